#include "plan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace {

TEST(FleetReading, NamesAsTheCommandTakesThem)
{
    static const char text[] = "WS-0042\r\n"
                               "\n"
                               "   \t\n"
                               "\r\n"
                               " spaced\n"
                               "ABCDEFGHIJKLMNOPQRST\n"
                               "AB\0CD\n"
                               "last-without-newline";
    std::istringstream list(std::string(text, sizeof text - 1));
    const fleet f = read_fleet(list);
    const std::vector<std::string> names{"WS-0042", " spaced", "ABCDEFGHIJKLMNO", "AB", "last-without-ne"};
    EXPECT_EQ(f.names, names);
    EXPECT_EQ(f.blank, 3u);
    EXPECT_EQ(f.cut, 2u);
    ASSERT_EQ(f.weights.size(), names.size());
    for (size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(f.weights[i], name_weight(names[i].c_str())) << names[i];
}

TEST(WeightGroups, CountNamesPerWeight)
{
    fleet f;
    for (const char* name : {"ws-1243", "A", "ws-1324", "WS-0042", "B", "ws-2134"})
        add_name_line(f, name);
    const std::vector<weight_group> groups = group_by_weight(f.weights);
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0].weight, 0u);
    EXPECT_EQ(groups[0].names, 2u);
    EXPECT_EQ(groups[1].weight, 1069u);
    EXPECT_EQ(groups[1].names, 1u);
    EXPECT_EQ(groups[2].weight, name_weight("ws-1243"));
    EXPECT_EQ(groups[2].names, 3u);
}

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

TEST(Time, ParsesSecondsAndUtcTimestamps)
{
    const struct {
        const char* text;
        bool ok;
        int64_t seconds;
    } cases[] = {
        {"0", true, 0},
        {"1700000000", true, 1700000000},
        {"4294967296", true, 4294967296},
        {"1970-01-01T00:00:00Z", true, 0},
        {"2023-11-14T22:13:20Z", true, 1700000000},
        {"2038-01-19T03:14:08Z", true, 2147483648},
        {"2024-02-29T12:00:00Z", true, 1709208000},
        {"2000-02-29T00:00:00Z", true, 951782400},
        {"2023-02-29T00:00:00Z", false, 0},
        {"1900-02-29T00:00:00Z", false, 0},
        {"2023-13-01T00:00:00Z", false, 0},
        {"2023-04-31T00:00:00Z", false, 0},
        {"2023-11-14T24:00:00Z", false, 0},
        {"2023-11-14T22:60:00Z", false, 0},
        {"2023-11-14T22:13:60Z", false, 0},
        {"1969-12-31T23:59:59Z", false, 0},
        {"2023-11-14 22:13:20Z", false, 0},
        {"2023-11-14T22:13:20", false, 0},
        {"2023-11-14T22:13:20+01:00", false, 0},
        {"2023-1-14T22:13:20Z", false, 0},
        {"", false, 0},
        {"-5", false, 0},
        {"+5", false, 0},
        {"12x", false, 0},
        {"now", false, 0},
        {"9999999999999999999", false, 0},
    };
    for (const auto& c : cases) {
        int64_t seconds = -7;
        EXPECT_EQ(parse_time(c.text, seconds), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(seconds, c.seconds) << c.text;
            if (std::string_view(c.text).size() == 20) {
                EXPECT_EQ(format_time(seconds), c.text);
            }
        }
    }
    EXPECT_EQ(format_time(1700000000), "2023-11-14T22:13:20Z");
    EXPECT_EQ(format_time(-1), "1969-12-31T23:59:59Z");
}

TEST(Histogram, FitsEightyColumnsAndKeepsEveryWakeUp)
{
    const struct {
        uint32_t lower;
        size_t slots;
    } cases[] = {{30, 1}, {30, 61}, {0, 20}, {0, 21}, {0, 3601}, {0, 131077}, {4294967200u, 96}};
    for (const auto& c : cases) {
        std::vector<uint32_t> counts(c.slots, 0);
        uint64_t total = 0;
        for (size_t i = 0; i < c.slots; i += 3) {
            counts[i] = static_cast<uint32_t>(i % 1000 + 1);
            total += counts[i];
        }
        const std::string text = histogram_text(counts, c.lower);
        std::istringstream lines(text);
        std::string line;
        size_t rows = 0;
        uint64_t shown = 0;
        while (std::getline(lines, line)) {
            ++rows;
            EXPECT_LE(line.size(), 80u) << line;
            shown += std::stoull(line.substr(line.rfind(' ') + 1));
        }
        EXPECT_LE(rows, 20u);
        EXPECT_EQ(shown, total) << c.slots << " slots";
    }
}

TEST(Histogram, SvgHasOneBarPerBusySecondAndEscapesTheTitle)
{
    std::vector<uint32_t> counts(61, 0);
    counts[0] = 2;
    counts[8] = 1;
    const std::string svg = histogram_svg(counts, 30, "a <fleet> & \"more\"");
    EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
    EXPECT_NE(svg.find("</svg>\n"), std::string::npos);
    size_t bars = 0;
    for (size_t at = svg.find("<title>"); at != std::string::npos; at = svg.find("<title>", at + 1))
        ++bars;
    EXPECT_EQ(bars, 2u);
    EXPECT_NE(svg.find("<title>30 s: 2</title>"), std::string::npos);
    EXPECT_NE(svg.find("<title>38 s: 1</title>"), std::string::npos);
    EXPECT_NE(svg.find("a &lt;fleet&gt; &amp; &quot;more&quot;"), std::string::npos);
}

} // namespace
