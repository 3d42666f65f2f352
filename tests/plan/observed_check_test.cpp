#include "assign/observed_check.h"

#include "base/draw_model.h"
#include "delay.h"
#include "fleet_of.h"
#include "map_of.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace stagger::planner;

namespace {

constexpr uint32_t lower = 30, upper = 90;
constexpr int64_t t0 = 1797822000; // 2026-12-21T03:00:00Z

uint32_t weight_of(const char* name) { return name_weight(name); }

uint32_t planned(const char* name, int64_t t) { return delay_at(weight_of(name), t, lower, upper); }

observed_query bounds_only()
{
    observed_query q;
    q.lower = lower;
    q.upper = upper;
    return q;
}

struct checked {
    observed_report report;
    std::vector<checked_record> rows;
    bool ok = false;
    std::string error;
};

checked check(const std::string& log, const fleet& names, const map_table& map = {},
              observed_query q = bounds_only())
{
    checked c;
    FILE* in = scratch_file();
    std::fwrite(log.data(), 1, log.size(), in);
    std::rewind(in);
    q.clock.reference = t0;
    c.ok = check_observed(
        in, names, map, q,
        [&](const checked_record& r) {
            c.rows.push_back(r);
            return true;
        },
        c.report, c.error);
    std::fclose(in);
    return c;
}

std::string row(const std::string& machine, int64_t t, uint32_t delay)
{
    return machine + "," + std::to_string(t) + "," + std::to_string(delay) + "\n";
}

// The first start second from t0 on at which the delays of the distinct
// weights named differ from each other and from the planned one, at that
// second and the one before: where a test needs a delay that only one name
// draws.
int64_t second_where_only(std::vector<uint32_t> weights, uint32_t planned_weight)
{
    std::sort(weights.begin(), weights.end());
    weights.erase(std::unique(weights.begin(), weights.end()), weights.end());
    std::erase(weights, planned_weight);
    for (int64_t t = t0; t < t0 + 100000; ++t) {
        std::vector<uint32_t> seen{delay_at(planned_weight, t, lower, upper),
                                   delay_at(planned_weight, t - 1, lower, upper)};
        bool alone = true;
        for (const uint32_t w : weights) {
            const uint32_t d = delay_at(w, t, lower, upper);
            for (const uint32_t s : seen)
                alone = alone && s != d && s != delay_at(w, t - 1, lower, upper);
            seen.push_back(d);
            seen.push_back(delay_at(w, t - 1, lower, upper));
        }
        if (alone)
            return t;
    }
    ADD_FAILURE() << "no such second";
    return t0;
}

TEST(ObservedCheck, EachRecordAgainstTheDelayItsMachineDraws)
{
    const fleet hosts = fleet_of({"ws-0001.corp.example", "ws-0002", "ws-0003"}, name_model::linux_host);
    const int64_t t = t0;
    const std::string log = row("ws-0001", t, planned("ws-0001", t)) +             // at the logged second
                            row("WS-0002.corp", t + 1, planned("ws-0002", t)) +    // logged just after
                            row("ws-0002", t + 7, planned("ws-0002", t + 7) + 0) + // runs twice
                            row("lab-01", t, 40);                                  // no such machine
    const checked c = check(log, hosts);
    ASSERT_TRUE(c.ok) << c.error;
    ASSERT_EQ(c.rows.size(), 5u);
    const struct {
        const char* machine;
        verdict kind;
    } expected[] = {{"ws-0001", verdict::as_planned},
                    {"ws-0002", verdict::as_planned},
                    {"ws-0002", verdict::as_planned},
                    {"lab-01", verdict::unknown_machine},
                    {"ws-0003", verdict::did_not_run}};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(c.rows[i].machine, expected[i].machine) << i;
        EXPECT_EQ(c.rows[i].kind, expected[i].kind) << i;
    }
    EXPECT_EQ(c.report.counts[static_cast<size_t>(verdict::as_planned)], 3u);
    EXPECT_EQ(c.report.counts[static_cast<size_t>(verdict::unknown_machine)], 1u);
    EXPECT_EQ(c.report.counts[static_cast<size_t>(verdict::did_not_run)], 1u);
    EXPECT_EQ(c.report.form, log_form::csv);
}

TEST(ObservedCheck, ADelayThatDiffersWithTheNameThatDrawsIt)
{
    const map_table map = map_of({{"ws-0001", "saaby"}, {"ws-0002", "sbaaa"}});
    const fleet hosts = fleet_of({"ws-0001", "ws-0002"}, name_model::linux_host);
    const struct {
        const char* drawn_with; // what ws-0001 ran with
        const char* said;       // how the report names it
        bool with_map;
    } cases[] = {
        {"", "the empty NAME", false},
        {"WS-0001", "the name written WS-0001", false},
        {"ws-0001", "its own name ws-0001 (the map gives it saaby)", true},
        {"sbaaa", "the map's name sbaaa (ws-0002's)", true},
    };
    for (const auto& k : cases) {
        const uint32_t expected_weight = k.with_map ? weight_of("saaby") : weight_of("ws-0001");
        // The names tried before the one that drew it draw other delays.
        const int64_t t = second_where_only(
            {weight_of(k.drawn_with), 0, weight_of("ws-0001"), weight_of("WS-0001")}, expected_weight);
        const std::string log = row("ws-0001", t, planned(k.drawn_with, t));
        const checked c = check(log, hosts, k.with_map ? map : map_table{});
        ASSERT_TRUE(c.ok) << c.error;
        ASSERT_FALSE(c.rows.empty());
        EXPECT_EQ(c.rows[0].kind, verdict::differs) << k.drawn_with;
        EXPECT_EQ(c.rows[0].planned, delay_at(expected_weight, t, lower, upper)) << k.drawn_with;
        EXPECT_EQ(c.rows[0].drawn_by, k.said) << k.drawn_with;
    }
}

TEST(ObservedCheck, TheWindowAndTheLinesNotRead)
{
    const fleet hosts = fleet_of({"ws-0001", "ws-0002"}, name_model::linux_host);
    const std::string log = "machine,time,delay\n" + row("ws-0001", t0 - 1, 40) + "not a record\n" +
                            row("ws-0001", t0, planned("ws-0001", t0)) + "ws-0002,never,40\n" +
                            row("ws-0002", t0 + 60, 40);
    observed_query q = bounds_only();
    q.windowed = true;
    q.from = t0;
    q.to = t0 + 60;
    const checked c = check(log, hosts, {}, q);
    ASSERT_TRUE(c.ok) << c.error;
    EXPECT_EQ(c.report.records, 1u);
    EXPECT_EQ(c.report.outside, 2u);
    EXPECT_EQ(c.report.unrecognised, 1u);
    ASSERT_EQ(c.report.first_unrecognised.size(), 1u);
    EXPECT_EQ(c.report.first_unrecognised[0].line, 3u);
    ASSERT_EQ(c.report.first_bad.size(), 1u);
    EXPECT_EQ(c.report.first_bad[0].line, 5u);
    EXPECT_EQ(c.report.counts[static_cast<size_t>(verdict::did_not_run)], 1u);
}

// Wake-ups at start + delay; a job of 10 s runs through wake-up + 9.
TEST(ObservedCheck, BusiestSecondAndJobsAtOnce)
{
    const fleet hosts = fleet_of({"a", "b", "c", "d"}); // one byte: weight 0, lower bound always
    const std::string log =
        row("a", t0, 30) + row("b", t0, 30) + row("c", t0 + 9, 30) + row("d", t0 + 10, 30);
    observed_query q = bounds_only();
    q.duration = 10;
    const checked c = check(log, hosts, {}, q);
    ASSERT_TRUE(c.ok) << c.error;
    EXPECT_EQ(c.report.observed.busiest, 2u);
    EXPECT_EQ(c.report.observed.busiest_second, t0 + 30);
    EXPECT_EQ(c.report.observed.running, 3u);
    EXPECT_EQ(c.report.observed.running_second, t0 + 39);
    EXPECT_EQ(c.report.planned.running, 3u);
}

TEST(ObservedCheck, MachinesFoundAsStaggerNamesThem)
{
    const struct {
        const char* listed;
        const char* logged;
        bool found;
    } cases[] = {
        {"ws-0001", "WS-0001", true},
        {"ws-0001", "ws-0001.corp.example", true},
        {"averyveryverylonghostname", "averyveryverylo", true},
        {"ws-0001", "ws-00011", false},
        {"ws-0001", "ws-000", false},
    };
    for (const auto& k : cases)
        EXPECT_EQ(machine_key(k.listed) == machine_key(k.logged), k.found) << k.listed << " " << k.logged;
}

} // namespace
