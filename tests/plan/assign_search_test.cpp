#include "assign/assign_search.h"

#include "assign/assign_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <vector>

using namespace stagger::planner;

namespace {

// Machines on each weight, kept and new together.
std::map<uint32_t, size_t> uses(const std::vector<uint32_t>& kept, const std::vector<uint32_t>& chosen)
{
    std::map<uint32_t, size_t> count;
    for (const uint32_t w : kept)
        ++count[w];
    for (const uint32_t w : chosen)
        ++count[w];
    return count;
}

TEST(ChooseWeights, DistinctAssignableAndNoneOfTheKeptOnes)
{
    const std::vector<mix_case> mixes = count_mixes({0, 0, 1700000000, 1200, 1}).cases;
    const std::vector<uint32_t> kept = {1069, 1069, 5000, 0, 12810, 77777}; // a shared one, one no name has
    const struct {
        uint32_t lower, upper;
        size_t count;
        uint32_t effort;
    } cases[] = {{30, 40, 400, 3}, {30, 90, 50, 3}, {0, 1, 300, 3}, {30, 40, 400, 0}, {5, 5, 20, 3}};
    for (const auto& c : cases) {
        const std::vector<uint32_t> chosen =
            choose_weights(mixes, {c.lower, c.upper, kept, c.count, c.effort});
        ASSERT_EQ(chosen.size(), c.count);
        EXPECT_TRUE(std::is_sorted(chosen.begin(), chosen.end()));
        EXPECT_EQ(std::set<uint32_t>(chosen.begin(), chosen.end()).size(), c.count);
        for (const uint32_t w : chosen) {
            EXPECT_TRUE(is_assignable_weight(w)) << w;
            EXPECT_EQ(std::count(kept.begin(), kept.end(), w), 0) << w;
        }
        // A second run gives the same weights.
        EXPECT_EQ(choose_weights(mixes, {c.lower, c.upper, kept, c.count, c.effort}), chosen);
    }
    EXPECT_TRUE(choose_weights(mixes, {30, 90, kept, 0}).empty());
}

TEST(ChooseWeights, PastTheUnusedWeightsNoneServesMoreThanItMust)
{
    const size_t weights = assignable_weights().size();
    const std::vector<mix_case> mixes = count_mixes({0, 0, 1700000000, 3, 1}).cases;
    const struct {
        std::vector<uint32_t> kept;
        size_t count;
        size_t most; // machines on the busiest weight
    } cases[] = {
        {{}, weights, 1},
        {{}, weights + 100, 2},
        {{1069, 1069, 1069}, weights, 3}, // the kept weight stays as it was
        {{1069, 1069, 1069}, 2 * weights - 1, 3},
        {{}, 2 * weights + 1, 3},
    };
    for (const auto& c : cases) {
        const std::vector<uint32_t> chosen = choose_weights(mixes, {30, 90, c.kept, c.count, 0});
        ASSERT_EQ(chosen.size(), c.count);
        const auto count = uses(c.kept, chosen);
        size_t most = 0, fewest = SIZE_MAX;
        for (const uint32_t w : assignable_weights()) {
            const size_t n = count.count(w) > 0 ? count.at(w) : 0;
            most = std::max(most, n);
            fewest = std::min(fewest, n);
        }
        EXPECT_EQ(most, c.most) << c.count;
        // Every weight has as many machines as the others, or one fewer, but for the kept ones.
        for (const uint32_t w : assignable_weights())
            if (std::count(c.kept.begin(), c.kept.end(), w) == 0) {
                EXPECT_LE(count.count(w) > 0 ? count.at(w) : 0, fewest + 1) << w;
            }
    }
}

TEST(ChooseWeights, TheSearchLowersTheRareBadSeconds)
{
    // A few hours at 30..50: the first choice is distinct weights at random.
    const std::vector<mix_case> mixes = count_mixes({0, 0, 1700000000, 10000, 1}).cases;
    const assign_goal first{30, 50, {}, 400, 0}, searched{30, 50, {}, 400, 3};
    const peak_figures before = figures_of(choose_weights(mixes, first), mixes, 30, 50);
    const peak_figures after = figures_of(choose_weights(mixes, searched), mixes, 30, 50);
    EXPECT_LE(after.median, before.median);
    EXPECT_LE(after.p99, before.p99);
    EXPECT_LT(after.p999, before.p999);
    EXPECT_LT(after.worst_without_mix_zero, before.worst_without_mix_zero);
}

TEST(ChooseWeights, TheWorstSecondComesDownWithoutRaisingThePercentiles)
{
    // An hour around a clock mix at which the weights clump: the local
    // search's levels alone leave its worst second at 95.
    const std::vector<mix_case> mixes = count_mixes({0, 0, 1700069000, 3600, 1}).cases;
    const peak_figures random = figures_of(choose_weights(mixes, {30, 90, {}, 600, 0}), mixes, 30, 90);
    assign_goal goal{30, 90, {}, 600, 3};
    const std::vector<uint32_t> chosen = choose_weights(mixes, goal);
    const peak_figures searched = figures_of(chosen, mixes, 30, 90);
    EXPECT_LE(searched.p99, random.p99);
    EXPECT_LT(searched.p999, random.p999);
    EXPECT_LE(searched.worst_without_mix_zero, 90u); // at random 154
    // The runs side by side on the threads choose what they choose one after another.
    goal.threads = 5;
    EXPECT_EQ(choose_weights(mixes, goal), chosen);
}

TEST(ChooseWeights, OneStartSecondGetsTheIdealPeak)
{
    // 03:00Z on 2027-01-01, and a second whose names as they are clump.
    const std::vector<uint32_t> clumped(40, 1069);
    const struct {
        int64_t start;
        uint32_t lower, upper;
        std::vector<uint32_t> kept;
        size_t count;
        uint32_t peak;
    } cases[] = {
        {1798772400, 30, 90, {}, 2000, 33},      {1798772400, 30, 300, {}, 10000, 37},
        {1700000000, 30, 300, {}, 10000, 37},    {1700000000, 0, 1, {}, 301, 151},
        {1798772400, 30, 90, clumped, 1000, 40}, // the kept second takes no more
    };
    for (const auto& c : cases) {
        const std::vector<mix_case> mixes = count_mixes({0, 0, c.start, 1, 1}).cases;
        std::vector<uint32_t> weights = choose_weights(mixes, {c.lower, c.upper, c.kept, c.count});
        ASSERT_EQ(weights.size(), c.count);
        EXPECT_EQ(std::set<uint32_t>(weights.begin(), weights.end()).size(), c.count);
        weights.insert(weights.end(), c.kept.begin(), c.kept.end());
        EXPECT_EQ(figures_of(weights, mixes, c.lower, c.upper).worst, c.peak) << c.count;
    }
}

TEST(ChooseWeights, AFewStartSecondsComeNearTheIdeal)
{
    const std::vector<mix_case> mixes = count_mixes({0, 0, 1798772400, 5, 1}).cases;
    const std::vector<uint32_t> chosen = choose_weights(mixes, {30, 90, {}, 2000});
    EXPECT_LE(figures_of(chosen, mixes, 30, 90).worst, 34u); // ideal 33; at random 46
}

TEST(ChooseWeights, TheSameWeightsOnEveryPlatform)
{
    // A MAP written on Windows must be the one Linux writes: integers only,
    // and a generator of the program's own.
    const std::vector<mix_case> mixes = count_mixes({0, 0, 1700000000, 3600, 1}).cases;
    const std::vector<uint32_t> chosen = choose_weights(mixes, {30, 90, {1069, 5000}, 200, 3});
    ASSERT_EQ(chosen.size(), 200u);
    EXPECT_EQ(std::vector<uint32_t>(chosen.begin(), chosen.begin() + 8),
              (std::vector<uint32_t>{112, 121, 187, 230, 253, 372, 417, 458}));
    EXPECT_EQ(chosen[100], 6008u);
    EXPECT_EQ(chosen.back(), 12630u);
    uint64_t sum = 0;
    for (const uint32_t w : chosen)
        sum += w;
    EXPECT_EQ(sum, 1242628u);
    // Nor on how many threads the search runs.
    for (const unsigned threads : {2u, 3u, 8u}) {
        assign_goal goal{30, 90, {1069, 5000}, 200, 3};
        goal.threads = threads;
        EXPECT_EQ(choose_weights(mixes, goal), chosen) << threads;
    }
}

TEST(ChooseWeights, NothingToSearchGivesTheFirstChoice)
{
    const std::vector<mix_case> none, only_zero = {{0, 5, 0, 0}};
    for (const auto* mixes : {&none, &only_zero}) {
        const std::vector<uint32_t> chosen = choose_weights(*mixes, {30, 90, {}, 100, 3});
        EXPECT_EQ(chosen, choose_weights(*mixes, {30, 90, {}, 100, 0}));
        EXPECT_EQ(std::set<uint32_t>(chosen.begin(), chosen.end()).size(), 100u);
    }
}

} // namespace
