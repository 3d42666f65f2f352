#include "window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

int32_t planned_reading;
int32_t planned_clock() { return planned_reading; }

TEST(DelayAt, IsTheCommandsDrawForThatSecond)
{
    const char* names[] = {"WS-0042", "A", "", "\x41\xE9", "web01", "ABCDEFGHIJKLMNO", "\xFF\xFF\xFF"};
    const int64_t starts[] = {0,          86399,      86400,      1700000000, 1799999999,
                              2147483647, 2147483648, 4294967295, -1};
    const uint32_t ranges[][2] = {{30, 90}, {0, 0}, {7, 7}, {0, 862}, {1000, 100000}, {0, 0xFFFFFFFFu}};
    for (const char* name : names)
        for (const int64_t start : starts)
            for (const auto& r : ranges) {
                planned_reading = clock_reading(start);
                EXPECT_EQ(delay_at(name_weight(name), start, r[0], r[1]),
                          draw_delay(name, r[0], r[1], planned_clock))
                    << name << " at " << start;
            }
    EXPECT_EQ(delay_at(1069, 1700000000, 30, 90), 38u);
}

TEST(WakeUps, SmallFleetByHand)
{
    // At 1700000000 with bounds 30..90: A and B weigh 0 and draw 30, WS-0042 draws 38.
    fleet f;
    for (const char* name : {"A", "WS-0042", "B"})
        add_name_line(f, name);
    const std::vector<uint32_t> counts = wake_ups(group_by_weight(f.weights), 1700000000, 30, 90);
    ASSERT_EQ(counts.size(), 61u);
    std::vector<uint32_t> expected(61, 0);
    expected[0] = 2;
    expected[8] = 1;
    EXPECT_EQ(counts, expected);
    // Wide ranges keep one slot per reachable offset only; the widest range's
    // span wraps to 0, so every name draws its lower bound.
    EXPECT_EQ(wake_ups(group_by_weight(f.weights), 0, 5, 400000).size(), size_t{max_offset} + 1);
    EXPECT_EQ(wake_ups(group_by_weight(f.weights), 1700000000, 0, 0xFFFFFFFFu)[0], 3u);
}

// The same plan, the slow way: every name drawn through the command's own path.
window_plan brute_force(const fleet& f, int64_t start, int64_t length, uint32_t lower, uint32_t upper)
{
    std::vector<uint32_t> peaks;
    window_plan plan;
    for (int64_t t = start; t < start + length; ++t) {
        std::vector<uint32_t> count(size_t{max_offset} + 1, 0);
        planned_reading = clock_reading(t);
        uint32_t peak = 0;
        for (const auto& name : f.names)
            peak = std::max(peak, ++count[draw_delay(name.c_str(), lower, upper, planned_clock) - lower]);
        peaks.push_back(peak);
        if (peak > plan.worst_peak) {
            plan.worst_peak = peak;
            plan.worst_start = t;
        }
    }
    std::sort(peaks.begin(), peaks.end());
    plan.median_peak = peaks[static_cast<size_t>((length - 1) / 2)];
    return plan;
}

TEST(PlanWindow, MatchesDrawingEveryNameEverySecond)
{
    fleet f;
    for (int i = 0; i < 300; ++i)
        add_name_line(f, "pc-" + std::to_string(i * 7919 % 1000));
    for (const char* name : {"A", "B", "ws-1243", "ws-1324", "WS-0042"})
        add_name_line(f, name);
    const auto groups = group_by_weight(f.weights);
    const struct {
        int64_t start;
        int64_t length;
        uint32_t lower;
        uint32_t upper;
    } cases[] = {
        {1700000000, 1, 30, 90},        {1700000000, 1500, 30, 90},
        {86400 * 3 - 700, 1400, 0, 59},                              // across midnight
        {1799999000, 1000, 60, 600},    {2147483000, 1300, 0, 3600}, // across the 32-bit clock's wrap
    };
    for (const auto& c : cases) {
        const window_plan expected = brute_force(f, c.start, c.length, c.lower, c.upper);
        for (const unsigned threads : {1u, 3u, 8u}) {
            const window_plan plan = plan_window(groups, c.start, c.length, c.lower, c.upper, threads);
            EXPECT_EQ(plan.median_peak, expected.median_peak) << c.start << " on " << threads;
            EXPECT_EQ(plan.worst_peak, expected.worst_peak) << c.start << " on " << threads;
            EXPECT_EQ(plan.worst_start, expected.worst_start) << c.start << " on " << threads;
        }
    }
}

TEST(PlanWindow, EarliestStartSecondWinsAcrossSlices)
{
    // Names of weight 0 wake together at every start second, so every slice
    // of the window reaches the worst peak: the first second must be named.
    // With WS-0042 as well, the worst (all four at once) comes back in
    // several slices of a day.
    fleet zero;
    for (const char* name : {"A", "B", "C"})
        add_name_line(zero, name);
    fleet mixed = zero;
    add_name_line(mixed, "WS-0042");
    for (const unsigned threads : {1u, 2u, 8u}) {
        const window_plan all_zero =
            plan_window(group_by_weight(zero.weights), 1700000000, 4096, 0, 100, threads);
        EXPECT_EQ(all_zero.worst_peak, 3u);
        EXPECT_EQ(all_zero.worst_start, 1700000000) << threads << " threads";
        const window_plan plan =
            plan_window(group_by_weight(mixed.weights), 1700000000, 86400, 0, 100, threads);
        EXPECT_EQ(plan.worst_peak, 4u);
        EXPECT_EQ(plan.worst_start, 1700000028) << threads << " threads";
    }
}

} // namespace
