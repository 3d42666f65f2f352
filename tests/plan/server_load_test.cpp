// The server's load over time, against the plainest count of it: every
// machine at every start second, one delay at a time.
#include "model/running_jobs.h"
#include "model/server_load.h"
#include "model/window.h"
#include "output/load_report.h"

#include "fleet_of.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

using namespace stagger::planner;

namespace {

std::vector<std::string> numbered(const char* prefix, int count)
{
    std::vector<std::string> names;
    for (int i = 1; i <= count; ++i)
        names.push_back(prefix + std::to_string(i));
    return names;
}

TEST(SpreadLoad, IsEveryStartSecondOfTheSpreadSummed)
{
    const struct {
        int names;
        uint32_t lower, upper;
        int64_t start, spread;
    } cases[] = {
        {300, 30, 90, 1700000000, 1800}, // a half-hour of logons
        {50, 0, 0, 1700000000, 7},       // no delay at all: the starts themselves
        {80, 5, 200000, 86390, 40},      // a range that folds, over a midnight
        {20, 7, 7, 0, 1},                // one second, one delay
        {500, 30, 300, 1799999000, 5000},
    };
    for (const auto& c : cases) {
        const std::vector<weight_group> groups = group_by_weight(fleet_of(numbered("ws-", c.names)).tally);
        std::vector<uint64_t> plain(static_cast<size_t>(c.spread) + range_slots(c.lower, c.upper) - 1, 0);
        for (int64_t s = 0; s < c.spread; ++s)
            for (const auto& g : groups)
                plain[static_cast<size_t>(s) + delay_at(g.weight, c.start + s, c.lower, c.upper) - c.lower] +=
                    g.name_count;
        for (const unsigned threads : {1u, 3u}) {
            const expected_load load = spread_load(groups, c.lower, c.upper, c.start, c.spread, threads);
            EXPECT_EQ(load.wake_up_sums, plain) << c.names << " names over " << c.spread << " s";
            EXPECT_EQ(load.first, c.start + c.lower);
            EXPECT_EQ(load.names, static_cast<uint64_t>(c.names));
        }
    }
}

TEST(SpreadLoad, OfOneSecondIsTheFleetStartingTogether)
{
    const std::vector<weight_group> groups = group_by_weight(fleet_of(numbered("WS-", 400)).tally);
    const expected_load load = spread_load(groups, 30, 90, 1700000000, 1, 2);
    const std::vector<uint32_t> together = wake_ups(groups, 1700000000, 30, 90);
    EXPECT_EQ(load.wake_up_sums, std::vector<uint64_t>(together.begin(), together.end()));
}

TEST(DrawnArrivals, AreTheSameWhateverTheThreadsAndAgreeWithTheirBounds)
{
    const std::vector<weight_group> groups = group_by_weight(fleet_of(numbered("WS-", 600)).tally);
    const drawn_arrivals one = draw_spread_arrivals(groups, 30, 90, 1700000000, 600, 20, 200, 1);
    const drawn_arrivals four = draw_spread_arrivals(groups, 30, 90, 1700000000, 600, 20, 200, 4);
    const auto same = [](const drawn_peaks& a, const drawn_peaks& b) {
        return a.median == b.median && a.p99 == b.p99 && a.worst == b.worst;
    };
    EXPECT_TRUE(same(one.wake_ups, four.wake_ups));
    EXPECT_TRUE(same(one.starts, four.starts));
    EXPECT_TRUE(same(one.running, four.running));
    EXPECT_TRUE(same(one.running_unstaggered, four.running_unstaggered));
    EXPECT_EQ(one.runs, 200u);
    for (const drawn_peaks& p : {one.wake_ups, one.starts, one.running, one.running_unstaggered}) {
        EXPECT_LE(p.median, p.p99);
        EXPECT_LE(p.p99, p.worst);
        EXPECT_LE(p.worst, 600u);
    }
    // 600 machines in 600 seconds: some second holds two at least.
    EXPECT_GE(one.starts.median, 2u);
    // Jobs of 20 s hold at least as many as any one second does.
    EXPECT_GE(one.running.median, one.wake_ups.median);
    // All in one second: every draw puts every machine there.
    const drawn_arrivals at_once = draw_spread_arrivals(groups, 30, 90, 1700000000, 1, 0, 10, 2);
    const std::vector<uint32_t> together = wake_ups(groups, 1700000000, 30, 90);
    EXPECT_EQ(at_once.starts.worst, 600u);
    EXPECT_EQ(at_once.starts.median, 600u);
    EXPECT_EQ(at_once.wake_ups.median, *std::max_element(together.begin(), together.end()));
}

TEST(WindowFigures, SumsEachSecondWithTheOnesBefore)
{
    const struct {
        std::vector<uint32_t> counts;
        uint32_t duration;
        uint64_t peak;
        int64_t peak_second; // from 100
        uint64_t p99;
        uint64_t seconds;
    } cases[] = {
        {{}, 1, 0, 0, 0, 0},
        {{3}, 1, 3, 100, 3, 1},
        {{3}, 4, 3, 100, 3, 4}, // the job runs on after its second
        {{1, 0, 2, 0, 0}, 2, 2, 102, 2, 6},
        {{1, 1, 1, 1}, 3, 3, 102, 3, 6}, // sums 1 2 3 3 2 1
    };
    for (const auto& c : cases) {
        const series_figures f = window_figures(c.counts, 100, c.duration);
        EXPECT_EQ(f.peak, c.peak) << c.counts.size() << " counts, " << c.duration << " s";
        EXPECT_EQ(f.seconds, c.seconds);
        EXPECT_EQ(f.p99, c.p99);
        if (c.seconds > 0) {
            EXPECT_EQ(f.peak_second, c.peak_second);
        }
        // Counted by value or sorted, the same: values far above the seconds' number.
        std::vector<uint64_t> large(c.counts.begin(), c.counts.end());
        for (uint64_t& v : large)
            v *= 1000000;
        const series_figures big = window_figures(large, 100, c.duration);
        EXPECT_EQ(big.peak, c.peak * 1000000);
        EXPECT_EQ(big.p99, c.p99 * 1000000);
    }
    // One second in a hundred: the 99th percentile is the next highest.
    std::vector<uint32_t> hundred(100, 0);
    hundred[0] = 5;
    hundred[99] = 1;
    const series_figures f = window_figures(hundred, 100, 1);
    EXPECT_EQ(f.peak, 5u);
    EXPECT_EQ(f.p99, 1u);
    // running_sums gives the same series.
    const std::vector<uint64_t> sums = running_sums({1, 1, 1, 1}, 3);
    EXPECT_EQ(sums, (std::vector<uint64_t>{1, 2, 3, 3, 2, 1}));
}

TEST(DecimalText, IsTheQuotientRoundedHalfUp)
{
    const struct {
        uint64_t sum, divisor;
        unsigned places;
        const char* text;
    } cases[] = {
        {0, 7, 6, "0"},         {2000, 1800, 6, "1.111111"}, {2000, 1800, 2, "1.11"},
        {3, 2, 6, "1.5"},       {5, 3, 6, "1.666667"},       {1999999, 1000000, 2, "2"},
        {7, 7, 6, "1"},         {1, 604800, 6, "0.000002"},  {1, 3000000, 6, "0"},
        {12345, 1, 6, "12345"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(decimal_text(c.sum, c.divisor, c.places), c.text) << c.sum << "/" << c.divisor;
}

// The summary never shows a load that is there as 0: a machine or two over
// a week's spread is a few thousandths of a machine a second.
TEST(SpreadLines, AnExpectationAboveZeroIsNeverShownAsZero)
{
    const struct {
        uint64_t names;
        int64_t spread;
        std::vector<uint64_t> sums; // wake-ups by the second, times spread
        uint32_t duration;
        const char* line;
    } cases[] = {
        {2000, 1800, {2000, 4000}, 0, "  without stagger:   1.11 starts in each second\n"},
        {2000, 1800, {2000, 4000}, 0, "expected wake-ups:   at most 2.22 in one second"},
        {2000, 604800, {2000}, 0, "  without stagger:   0.003 starts in each second\n"},
        {1, 100, {1}, 0, "expected wake-ups:   at most 0.01 in one second"},
        {1, 604800, {1}, 0, "  without stagger:   0.000002 starts in each second\n"},
        {1, 100, {1, 1}, 1, "jobs at once:        each job running 1 s, expected at most 0.01, at"},
        {60, 100, {60, 60}, 2, "jobs at once:        each job running 2 s, expected at most 1.2, at"},
    };
    for (const auto& c : cases) {
        spread_report report;
        report.load.start = 1700000000;
        report.load.first = 1700000030;
        report.load.spread = c.spread;
        report.load.names = c.names;
        report.load.wake_up_sums = c.sums;
        report.duration = c.duration;
        const std::string lines = spread_lines(report);
        EXPECT_NE(lines.find(c.line), std::string::npos) << c.line << "\n" << lines;
    }
}

TEST(CountedLoad, GrowsEitherWayAndKeepsItsCounts)
{
    counted_load load;
    cover_seconds(load, 1000, 1100);
    add_start(load, 1069, 1000, 30, 90);
    cover_seconds(load, 900, 1000); // an earlier start, logged later
    add_start(load, 1069, 900, 30, 90);
    cover_seconds(load, 5000, 5090);
    add_start(load, 1069, 5000, 30, 90);
    ASSERT_LE(load.first, 900);
    const auto at = [&](const std::vector<uint32_t>& v, int64_t t) {
        return v[static_cast<size_t>(t - load.first)];
    };
    EXPECT_EQ(at(load.starts, 900), 1u);
    EXPECT_EQ(at(load.starts, 1000), 1u);
    EXPECT_EQ(at(load.starts, 5000), 1u);
    EXPECT_EQ(at(load.wake_ups, 1000 + delay_at(1069, 1000, 30, 90)), 1u);
    EXPECT_EQ(at(load.wake_ups, 900 + delay_at(1069, 900, 30, 90)), 1u);
    EXPECT_EQ(at(load.wake_ups, 5000 + delay_at(1069, 5000, 30, 90)), 1u);
    uint64_t woken = 0;
    for (const uint32_t c : load.wake_ups)
        woken += c;
    EXPECT_EQ(woken, 3u);
}

TEST(WindowRunning, IsTheMostJobsAtOnceAtEachStartSecond)
{
    // Dense and sparse ranges for the fleet's groups, with jobs short and long.
    const struct {
        int names;
        uint32_t lower, upper, duration;
        int64_t step;
    } cases[] = {
        {400, 30, 90, 30, 1}, {400, 30, 90, 1, 1},     {60, 0, 3600, 300, 1},
        {60, 0, 3600, 5, 7},  {900, 30, 300, 600, 13}, {30, 5, 200000, 40, 1},
    };
    for (const auto& c : cases) {
        const std::vector<weight_group> groups = group_by_weight(fleet_of(numbered("pc", c.names)).tally);
        const plan_query q{c.lower, c.upper, 1799990000, 400 * c.step, c.step};
        const window_plan w = plan_window(groups, q, 2, 0, c.duration);
        uint32_t worst = 0;
        int64_t worst_start = 0;
        for (int64_t k = 0; k < start_count(q); ++k) {
            const int64_t t = q.start + k * q.step;
            const std::vector<uint32_t> wake = wake_ups(groups, t, c.lower, c.upper);
            const uint32_t most = running_peak(wake.data(), wake.size(), c.duration);
            if (most > worst || k == 0) {
                worst = std::max(worst, most);
                worst_start = t;
            }
        }
        EXPECT_EQ(w.running_all.worst, worst) << c.names << " names, " << c.lower << ".." << c.upper;
        EXPECT_EQ(w.running_all.worst_start, worst_start);
        EXPECT_EQ(w.duration, c.duration);
        EXPECT_LE(w.running_all.median, w.running_all.p99);
        // The wake-ups are as they are without a duration.
        const window_plan plain = plan_window(groups, q, 2);
        EXPECT_EQ(plain.all.worst, w.all.worst);
        EXPECT_EQ(plain.all.median, w.all.median);
    }
}

} // namespace
