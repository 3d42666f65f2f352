#include "chart.h"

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

} // namespace
