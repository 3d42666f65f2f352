#include "report.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

fleet fleet_of(const std::vector<std::string>& lines)
{
    fleet f;
    for (const auto& line : lines)
        add_name_line(f, line);
    return f;
}

fleet_plan plan_of(const fleet& f, uint32_t lower, uint32_t upper, int64_t start, int64_t length)
{
    return plan_fleet(group_by_weight(f.weights), lower, upper, start, length, 4);
}

// What a report writes, read back from a scratch file.
template <typename Write> std::string text_of(Write write)
{
    FILE* f = std::tmpfile();
    EXPECT_NE(f, nullptr);
    EXPECT_TRUE(write(f));
    std::string text;
    std::rewind(f);
    char buffer[4096];
    for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
        text.append(buffer, got);
    std::fclose(f);
    return text;
}

std::string empty_rows(int from, int to)
{
    std::string rows;
    char line[128];
    for (int r = from; r <= to; r += 6) {
        std::snprintf(line, sizeof line, "  %3d-%3d s |%-40s 0\n", r, r + 5 > 100 ? 100 : r + 5, "");
        rows += line;
    }
    return rows;
}

TEST(Summary, WindowShowsTheWorstStartSecondsDelays)
{
    // WS-0042 draws 13 at the window's first second but 0, with the three
    // names of weight 0, at its worst.
    const fleet f = fleet_of({"A", "B", "C", "WS-0042"});
    const std::string expected =
        "names planned:       4\n"
        "  name model:        argument (as stagger's NAME argument, 15 bytes)\n"
        "  cut to 15 bytes:   0\n"
        "  blank lines:       0 skipped\n"
        "  blanks trimmed:    0\n"
        "bounds:              0..100 s (101 seconds)\n"
        "start seconds:       600, from 2023-11-14T22:13:20Z\n"
        "names that weigh 0:  3  (they always wake at 0 s, whatever the time)\n"
        "  A, B, C\n"
        "distinct weights:    2\n"
        "shared weights:      1 groups, 3 names  (each group always wakes together)\n"
        "  weight 0, 3 names: A, B, C\n"
        "mix-0 seconds:       none in this window\n"
        "peak load:           median 3, worst 4 machines in one second (ideal 1)\n"
        "worst start second:  2023-11-14T22:13:48Z (1700000028)\n"
        "distinct delays:     1 at the worst start second\n"
        "wake-ups by delay at the worst start second:\n"
        "    0-  5 s |######################################## 4\n" +
        empty_rows(6, 96);
    EXPECT_EQ(text_of([&](FILE* out) { return write_summary(out, f, plan_of(f, 0, 100, 1700000000, 600)); }),
              expected);
}

TEST(Summary, LongGroupListsAreCutWithACount)
{
    std::vector<std::string> lines;
    for (const char c : std::string("abcdefghijklmnopqrstuvwxyz0123"))
        lines.emplace_back(1, c); // thirty names of weight 0
    for (int i = 1; i <= 12; ++i) {
        const std::string host = (i < 10 ? "host-0" : "host-") + std::to_string(i);
        lines.push_back(host);
        lines.push_back(host);
    }
    const fleet f = fleet_of(lines);
    const std::string text =
        text_of([&](FILE* out) { return write_summary(out, f, plan_of(f, 30, 90, 1700000000, 1)); });
    const std::string expected =
        "names that weigh 0:  30  (they always wake at 30 s, whatever the time)\n"
        "  a, b, c, d, e, f, g, h, i, j, k, l, m, n, o, p, q, r, s, t, u, v, and 8 more\n"
        "distinct weights:    13\n"
        "shared weights:      13 groups, 54 names  (each group always wakes together)\n"
        "  weight 0, 30 names: a, b, c, d, e, f, g, h, i, j, k, l, m, n, o, and 15 more\n"
        "  weight 1402, 2 names: host-10, host-10\n"
        "  weight 1403, 2 names: host-01, host-01\n"
        "  weight 1408, 2 names: host-11, host-11\n"
        "  weight 1409, 2 names: host-02, host-02\n"
        "  weight 1414, 2 names: host-12, host-12\n"
        "  weight 1415, 2 names: host-03, host-03\n"
        "  weight 1421, 2 names: host-04, host-04\n"
        "  weight 1427, 2 names: host-05, host-05\n"
        "  weight 1433, 2 names: host-06, host-06\n"
        "  and 3 more groups\n";
    const size_t at = text.find("names that weigh 0:");
    ASSERT_NE(at, std::string::npos) << text;
    EXPECT_EQ(text.substr(at, expected.size()), expected);
}

TEST(ThisMachine, CsvHeaderAndARowPerStartSecond)
{
    fleet f;
    add_seed_name(f, "WS-0042");
    const fleet_plan plan = plan_of(f, 30, 90, 1700000000, 1);
    EXPECT_EQ(text_of([&](FILE* out) { return write_this_machine(out, f, plan, 3, true); }),
              "start,name,weight,delay\n"
              "2023-11-14T22:13:20Z,WS-0042,1069,38\n"
              "2023-11-14T22:13:21Z,WS-0042,1069,31\n"
              "2023-11-14T22:13:22Z,WS-0042,1069,86\n");
    EXPECT_EQ(text_of([&](FILE* out) { return write_this_machine(out, f, plan, 2, false); }),
              "this machine: \"WS-0042\", weight 1069, bounds 30..90\n"
              "  started at 2023-11-14T22:13:20Z (1700000000): sleep.. 38 sec.\n"
              "  started at 2023-11-14T22:13:21Z (1700000001): sleep.. 31 sec.\n");
}

TEST(Csv, OneRowPerNameInListOrder)
{
    const fleet f = fleet_of({"WS-0042", "A", "a,b"});
    EXPECT_EQ(text_of([&](FILE* out) { return write_csv(out, f, plan_of(f, 30, 90, 1700000000, 1)); }),
              "name,weight,delay\nWS-0042,1069,38\nA,0,30\n\"a,b\",240,86\n");
}

} // namespace
