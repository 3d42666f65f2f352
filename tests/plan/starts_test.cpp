// Files of starts: the rows read, what is counted instead, and the load of
// the starts of a list's machines.
#include "input/starts_file.h"
#include "model/starts_load.h"

#include "fleet_of.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace stagger::planner;

namespace {

struct read_result {
    bool ok = false;
    std::vector<start_row> rows;
    starts_tally tally;
    std::string error;
};

read_result read_text(const std::string& text, name_model model = name_model::argument)
{
    FILE* in = scratch_file();
    std::fwrite(text.data(), 1, text.size(), in);
    std::rewind(in);
    read_result r;
    r.ok = read_starts(
        in, "log", {model, 0, false}, [&](const start_row& row) { r.rows.push_back(row); }, r.tally, r.error);
    std::fclose(in);
    return r;
}

TEST(StartsFile, RowsAndWhatIsCountedInstead)
{
    const struct {
        const char* text;
        std::vector<std::pair<std::string, int64_t>> rows;
        uint64_t counted, unreadable, unplannable;
        bool header;
    } cases[] = {
        {"WS-0042,1700000000\n", {{"WS-0042", 1700000000}}, 1, 0, 0, false},
        // A header, a byte-order mark, Windows line ends, no last line end.
        {"\xEF\xBB\xBFmachine,time\r\nA,1700000000\r\nB,1700000001",
         {{"A", 1700000000}, {"B", 1700000001}},
         2,
         0,
         0,
         true},
        // ISO 8601 with Z, with an offset, with a fraction; blanks around fields.
        {"A,2023-11-14T22:13:20Z\nB , 2023-11-14T23:13:20+01:00 \nC,2023-11-14 22:13:20.75Z\n",
         {{"A", 1700000000}, {"B", 1700000000}, {"C", 1700000000}},
         3,
         0,
         0,
         false},
        // Quoted names, with a comma and a quote in them; more fields after the time.
        {"\"a,b\",5,extra\n\"say \"\"hi\"\"\",6\n", {{"a,b", 5}, {"say \"hi\"", 6}}, 2, 0, 0, false},
        // A time that cannot be read, a time with no zone, no time at all,
        // past the first row: counted, not taken for a header.
        {"A,1\nB,yesterday\nC,2023-11-14T22:13:20\nD\n", {{"A", 1}}, 4, 3, 0, false},
        // No machine name: no name can be known.
        {"A,1\n ,2\n\"\",3\n", {{"A", 1}}, 3, 0, 2, false},
        // Blank lines are no rows.
        {"\n\nA,1\n\n", {{"A", 1}}, 1, 0, 0, false},
        // The same machine many times.
        {"A,1\nA,2\nA,1\n", {{"A", 1}, {"A", 2}, {"A", 1}}, 3, 0, 0, false},
    };
    for (const auto& c : cases) {
        const read_result r = read_text(c.text);
        ASSERT_TRUE(r.ok) << c.text << ": " << r.error;
        ASSERT_EQ(r.rows.size(), c.rows.size()) << c.text;
        for (size_t i = 0; i < c.rows.size(); ++i) {
            EXPECT_EQ(std::string(name_text(r.rows[i].name)), c.rows[i].first) << c.text;
            EXPECT_EQ(r.rows[i].time, c.rows[i].second) << c.text;
        }
        EXPECT_EQ(r.tally.rows, c.counted) << c.text;
        EXPECT_EQ(r.tally.unreadable_time, c.unreadable) << c.text;
        EXPECT_EQ(r.tally.unplannable, c.unplannable) << c.text;
        EXPECT_EQ(r.tally.header, c.header) << c.text;
        EXPECT_EQ(r.tally.warnings.size(), c.unreadable + c.unplannable) << c.text;
    }
}

TEST(StartsFile, NamesEachProblemWithItsLine)
{
    const read_result r = read_text("machine,time\nA,1\nB,soon\n,4\n");
    ASSERT_EQ(r.tally.warnings.size(), 2u);
    EXPECT_NE(r.tally.warnings[0].find("log line 3: 'soon' is not a time"), std::string::npos)
        << r.tally.warnings[0];
    EXPECT_NE(r.tally.warnings[1].find("log line 4"), std::string::npos) << r.tally.warnings[1];
}

TEST(StartsFile, MachinesAreNamedAsTheModelMakesThem)
{
    const read_result r = read_text("ws-0042.example.org,1\n", name_model::windows_computer);
    ASSERT_EQ(r.rows.size(), 1u);
    EXPECT_EQ(std::string(name_text(r.rows[0].name)), "WS-0042");
}

TEST(StartsFile, RefusesBinaryData)
{
    const read_result r = read_text(std::string("A,1\n\0\0\0", 7));
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("zero byte"), std::string::npos) << r.error;
}

std::string written(const std::string& text)
{
    const std::string path =
        (std::filesystem::temp_directory_path() / ("starts-" + std::to_string(getpid()) + ".csv")).string();
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

TEST(PlanStarts, EachListedStartWakesAfterItsDelay)
{
    const fleet names = fleet_of({"WS-0042", "WS-0043", "PC"});
    const std::string path = written("machine,time\n"
                                     "WS-0042,1700000000\n"
                                     "WS-0043,1700000000\n"
                                     "WS-0042,1700000100\n"
                                     "LAPTOP-9,1700000050\n"
                                     "LAPTOP-9,1700000060\n"
                                     "WS-0042,1600000000\n");
    const struct {
        starts_window window;
        uint64_t planned, outside;
        int64_t first;
    } cases[] = {
        // Without a window every start, which here spans more than a year.
        {{true, 1700000000, true, 101}, 3, 1, 1700000000},
        {{true, 1700000000, true, 100}, 2, 2, 1700000000},
        {{true, 1700000050, false, 0}, 1, 3, 1700000100},
    };
    for (const auto& c : cases) {
        starts_plan plan;
        std::string error;
        ASSERT_TRUE(plan_starts(names, path, c.window, 30, 90, plan, error)) << error;
        EXPECT_EQ(plan.planned, c.planned);
        EXPECT_EQ(plan.outside, c.outside);
        EXPECT_EQ(plan.not_listed, 2u);
        ASSERT_EQ(plan.not_listed_names.size(), 1u);
        EXPECT_EQ(std::string(name_text(plan.not_listed_names[0])), "LAPTOP-9");
        EXPECT_EQ(plan.load.first, c.first);
        // Every planned start once among the starts and once among the wake-ups.
        uint64_t starts = 0, woken = 0;
        for (const uint32_t n : plan.load.starts)
            starts += n;
        for (const uint32_t n : plan.load.wake_ups)
            woken += n;
        EXPECT_EQ(starts, c.planned);
        EXPECT_EQ(woken, c.planned);
    }
    // WS-0042 at 1700000000 waits 38 s, the worked example.
    starts_plan plan;
    std::string error;
    ASSERT_TRUE(plan_starts(names, path, {true, 1700000000, true, 1}, 30, 90, plan, error)) << error;
    std::vector<uint32_t> expected(91, 0);
    ++expected[38];
    ++expected[delay_at(name_weight("WS-0043"), 1700000000, 30, 90)];
    EXPECT_EQ(plan.load.wake_ups, expected);
    // Starts more than a year apart need a window.
    starts_plan wide;
    EXPECT_FALSE(plan_starts(names, path, {}, 30, 90, wide, error));
    EXPECT_NE(error.find("--window"), std::string::npos) << error;
    std::filesystem::remove(path);
}

// The seconds planned end at the latest a start can wake: no draw lands more
// than 131076 s above the lower bound, whatever the upper one (a range to
// 4294967295 would otherwise count 2^32 seconds).
TEST(PlanStarts, TheSecondsPlannedEndWhereTheWidestDrawCanWake)
{
    const fleet names = fleet_of({"WS-0042", "WS-0043"});
    const std::string path = written("WS-0042,1700000000\nWS-0043,1700000010\n");
    const struct {
        uint32_t lower, upper;
        starts_window window;
        size_t seconds;
    } cases[] = {
        {30, 90, {}, 10 + 90 + 1},
        {0, 131076, {}, 10 + 131076 + 1},
        {0, 4294967295u, {}, 10 + 131076 + 1},
        {100, 4294967295u, {}, 10 + 100 + 131076 + 1},
        {0, 4294967295u, {true, 1700000000, true, 60}, 60 + 131076},
    };
    for (const auto& c : cases) {
        starts_plan plan;
        std::string error;
        ASSERT_TRUE(plan_starts(names, path, c.window, c.lower, c.upper, plan, error)) << error;
        EXPECT_EQ(plan.load.wake_ups.size(), c.seconds) << c.lower << ".." << c.upper;
        EXPECT_EQ(plan.load.starts.size(), c.seconds) << c.lower << ".." << c.upper;
        uint64_t woken = 0;
        for (const uint32_t n : plan.load.wake_ups)
            woken += n;
        EXPECT_EQ(woken, 2u) << c.lower << ".." << c.upper;
    }
    std::filesystem::remove(path);
}

} // namespace
