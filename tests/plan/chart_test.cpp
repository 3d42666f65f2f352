#include "chart.h"

#include "plan.h"
#include "utc_time.h"

#include "fleet_of.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace {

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

TEST(Histogram, WindowChartDrawsThePeakLoadOverTime)
{
    std::vector<std::string> names;
    for (int i = 0; i < 100; ++i)
        names.push_back("pc-" + std::to_string(i));
    const fleet f = fleet_of(names);
    // A day from midnight: 1500 slices of 58 seconds, the mix-0 second among them.
    const fleet_plan plan = plan_fleet(f, {30, 90, 1797724800, 86400, 1}, {2, chart_points});
    const std::string svg = plan_chart_svg(plan);
    ASSERT_EQ(plan.window.slice_seconds, 58);
    const size_t at = svg.find("points=\"", svg.find("<polyline"));
    ASSERT_NE(at, std::string::npos);
    const size_t from = at + 8;
    const std::string points = svg.substr(from, svg.find('"', from) - from);
    std::istringstream in(points);
    size_t count = 0;
    double highest = 1e9;
    for (std::string point; in >> point; ++count)
        highest = std::min(highest, std::stod(point.substr(point.find(',') + 1)));
    EXPECT_EQ(count, plan.window.slice_peaks.size());
    EXPECT_LE(count, chart_points);
    EXPECT_DOUBLE_EQ(highest, 50.0) << "the worst slice reaches the top of the plot";
    EXPECT_NE(svg.find("stroke-dasharray"), std::string::npos) << "the ideal load";
    EXPECT_NE(svg.find("green dashes: the ideal, 2</text>"), std::string::npos) << "100 names in 61 seconds";
    EXPECT_NE(svg.find(">2026-12-20T00:00:00Z<"), std::string::npos);
    EXPECT_NE(svg.find(">12:00<"), std::string::npos);
    EXPECT_NE(svg.find(">2026-12-20T23:59:59Z<"), std::string::npos);
    EXPECT_NE(svg.find("started at " + format_time(plan.shown_start)), std::string::npos)
        << "the worst second";
    // One start second has no line to draw.
    EXPECT_EQ(plan_chart_svg(plan_fleet(f, {30, 90, 0, 1, 1}, {2, chart_points})).find("<polyline"),
              std::string::npos);
}

TEST(Histogram, WindowChartNamesTimesOfDayUpToTwoDays)
{
    const fleet f = fleet_of({"WS-0042"});
    const struct {
        int64_t length;
        const char* shown;     // a time between the ends
        const char* not_shown; // what the other choice would show there
    } cases[] = {
        {2 * 86400, ">00:00<", ">2026-12-21<"},
        {2 * 86400 + 1, ">2026-12-21<", ">00:00<"},
    };
    for (const auto& c : cases) {
        const fleet_plan plan = plan_fleet(f, {30, 90, 1797724800, c.length, 1}, {2, chart_points});
        const std::string svg = plan_chart_svg(plan);
        EXPECT_NE(svg.find(c.shown), std::string::npos) << c.length;
        EXPECT_EQ(svg.find(c.not_shown), std::string::npos) << c.length;
    }
}

} // namespace
