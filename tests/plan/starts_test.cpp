// Files of starts: the rows read, what is counted instead, and the load of
// the starts of a list's machines.
#include "input/starts_file.h"
#include "model/starts_load.h"

#include "fleet_of.h"

#include <gtest/gtest.h>

#include <algorithm>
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
        in, "log", {model, 0, false}, 1, [&](size_t, const start_row& row) { r.rows.push_back(row); },
        [](size_t) {}, r.tally, r.error);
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

// A log of many blocks: a byte-order mark and a header, then rows in Unix
// and Windows line ends, blank lines, lines longer than is kept and than a
// block (their time early in them), a quoted name over a line end, rows of
// machines the list lacks, and rows that cannot be read, a few in each
// block. Lines of which just enough is kept to read their time begin more
// than that before each MiB, so that some go on from one block into the
// next with more than is kept before the cut; every other one of those
// cannot be read.
struct long_log {
    std::string text;
    std::vector<size_t> problem_lines;
    uint64_t rows = 0, unreadable = 0, unplannable = 0;
    uint64_t edge_rows = 0; // rows of the lines read up to their last byte kept
};

// A machine, a comma and a time that fill the bytes of a line that are kept.
const std::string edge_machine(4096 - 11, 'M');

long_log long_log_text()
{
    long_log log;
    log.text = "\xEF\xBB\xBFmachine,time\r\n";
    size_t line = 2, next_mib = 1;
    const auto add = [&](const std::string& text, bool row, bool unreadable = false,
                         bool unplannable = false) {
        log.text += text;
        log.rows += row ? 1u : 0u;
        log.unreadable += unreadable ? 1u : 0u;
        log.unplannable += unplannable ? 1u : 0u;
        if (unreadable || unplannable)
            log.problem_lines.push_back(line);
        line += static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
    };
    for (uint32_t i = 0; i < 300000; ++i) {
        const uint32_t h = (i * 2654435761u) >> 24;
        const std::string time = std::to_string(1700000000 + i % 86400);
        const std::string machine = "WS-" + std::to_string(h % 200);
        if (log.text.size() + 4300 > next_mib << 20) {
            const bool readable = next_mib++ % 4 != 0;
            add(edge_machine + "," + (readable ? "1700000000" : "soon000000") + ",more" +
                    std::string(300, 'm') + "\n",
                true, !readable);
            log.edge_rows += readable ? 1u : 0u;
        } else if (i == 50000)
            add(machine + "," + time + "," + std::string(3 << 20, 'Z') + "\n", true);
        else if (h < 8)
            add(machine + "," + time + "," + std::string(5000, 'z') + "\r\n", true);
        else if (h < 16)
            add(h % 2 == 0 ? "\n" : "  \r\n", false);
        else if (h < 24)
            add("LAPTOP-" + std::to_string(h) + "," + time + "\n", true);
        else if (i % 9973 != 0)
            add(machine + "," + time + (h % 3 == 0 ? "\r\n" : "\n"), true);
        else if (h < 80)
            add(machine + ",soon\n", true, true);
        else if (h < 140)
            add("," + time + "\r\n", true, false, true);
        else if (h < 200) {
            add("\"WS-1\n", true, true);
            add("WS-2\"," + time + "\n", true);
        } else
            add(std::string(5000, 'X') + "," + time + "\n", true, true);
    }
    log.text += "WS-7," + std::to_string(1700000000); // no last line end
    ++log.rows;
    return log;
}

// The rows a reading hands on, in the order of the blocks and their parts.
read_result read_on(const std::string& text, unsigned threads)
{
    FILE* in = scratch_file();
    std::fwrite(text.data(), 1, text.size(), in);
    std::rewind(in);
    read_result r;
    std::vector<std::vector<start_row>> parts(starts_parts(threads));
    r.ok = read_starts(
        in, "log", {name_model::argument, 0, false}, threads,
        [&](size_t part, const start_row& row) { parts[part].push_back(row); },
        [&](size_t count) {
            for (size_t k = 0; k < count; ++k) {
                r.rows.insert(r.rows.end(), parts[k].begin(), parts[k].end());
                parts[k].clear();
            }
        },
        r.tally, r.error);
    std::fclose(in);
    return r;
}

TEST(StartsFile, ManyBlocksReadAlikeOnAnyThreads)
{
    const long_log log = long_log_text();
    const read_result one = read_on(log.text, 1);
    ASSERT_TRUE(one.ok) << one.error;
    EXPECT_TRUE(one.tally.header);
    EXPECT_EQ(one.tally.rows, log.rows);
    EXPECT_EQ(one.tally.unreadable_time, log.unreadable);
    EXPECT_EQ(one.tally.unplannable, log.unplannable);
    EXPECT_EQ(one.rows.size(), log.rows - log.unreadable - log.unplannable);
    ASSERT_EQ(one.tally.warnings.size(), 10u);
    for (size_t i = 0; i < 10; ++i)
        EXPECT_EQ(one.tally.warnings[i].substr(0, one.tally.warnings[i].find(':')),
                  "log line " + std::to_string(log.problem_lines[i]));
    EXPECT_EQ(std::string(name_text(one.rows.back().name)), "WS-7");
    EXPECT_EQ(std::count_if(one.rows.begin(), one.rows.end(),
                            [](const start_row& row) {
                                return name_text(row.name) == edge_machine.substr(0, 15) &&
                                       row.time == 1700000000;
                            }),
              static_cast<std::ptrdiff_t>(log.edge_rows));
    for (const unsigned threads : {2u, 3u, 8u}) {
        const read_result many = read_on(log.text, threads);
        ASSERT_TRUE(many.ok) << many.error;
        EXPECT_EQ(many.tally.rows, one.tally.rows) << threads;
        EXPECT_EQ(many.tally.unreadable_time, one.tally.unreadable_time) << threads;
        EXPECT_EQ(many.tally.unplannable, one.tally.unplannable) << threads;
        EXPECT_EQ(many.tally.warnings, one.tally.warnings) << threads;
        ASSERT_EQ(many.rows.size(), one.rows.size()) << threads;
        for (size_t i = 0; i < one.rows.size(); ++i)
            if (many.rows[i].time != one.rows[i].time ||
                name_text(many.rows[i].name) != name_text(one.rows[i].name)) {
                ADD_FAILURE() << "row " << i << " on " << threads << " threads";
                break;
            }
    }
    // A zero byte far in is named by the line its piece of 64 KiB begins in.
    std::string binary = log.text;
    const size_t at = 5'000'000;
    binary[at] = '\0';
    const size_t line =
        1 + static_cast<size_t>(std::count(binary.begin(), binary.begin() + at / 65536 * 65536, '\n'));
    for (const unsigned threads : {1u, 8u}) {
        const read_result r = read_on(binary, threads);
        EXPECT_FALSE(r.ok);
        EXPECT_NE(r.error.find("line " + std::to_string(line) + " or after holds a zero byte"),
                  std::string::npos)
            << r.error;
    }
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
        ASSERT_TRUE(plan_starts(names, path, c.window, 30, 90, 1, plan, error)) << error;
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
    ASSERT_TRUE(plan_starts(names, path, {true, 1700000000, true, 1}, 30, 90, 1, plan, error)) << error;
    std::vector<uint32_t> expected(91, 0);
    ++expected[38];
    ++expected[delay_at(name_weight("WS-0043"), 1700000000, 30, 90)];
    EXPECT_EQ(plan.load.wake_ups, expected);
    // Starts more than a year apart need a window.
    starts_plan wide;
    EXPECT_FALSE(plan_starts(names, path, {}, 30, 90, 1, wide, error));
    EXPECT_NE(error.find("--window"), std::string::npos) << error;
    std::filesystem::remove(path);
}

TEST(PlanStarts, TheSameOnAnyThreads)
{
    std::vector<std::string> listed;
    for (int i = 0; i < 150; ++i)
        listed.push_back("WS-" + std::to_string(i));
    const fleet names = fleet_of(listed);
    const std::string path = written(long_log_text().text);
    const starts_window windows[] = {{true, 1700000000, true, 86400}, {true, 1700040000, true, 600}, {}};
    for (const starts_window& window : windows) {
        starts_plan one;
        std::string error;
        ASSERT_TRUE(plan_starts(names, path, window, 30, 90, 1, one, error)) << error;
        EXPECT_GT(one.planned, 0u);
        EXPECT_EQ(one.not_listed_names.size(), 10u);
        for (const unsigned threads : {3u, 8u}) {
            starts_plan many;
            ASSERT_TRUE(plan_starts(names, path, window, 30, 90, threads, many, error)) << error;
            EXPECT_EQ(many.planned, one.planned) << threads;
            EXPECT_EQ(many.outside, one.outside) << threads;
            EXPECT_EQ(many.not_listed, one.not_listed) << threads;
            ASSERT_EQ(many.not_listed_names.size(), one.not_listed_names.size()) << threads;
            for (size_t i = 0; i < one.not_listed_names.size(); ++i)
                EXPECT_EQ(name_text(many.not_listed_names[i]), name_text(one.not_listed_names[i])) << threads;
            EXPECT_EQ(many.earliest, one.earliest) << threads;
            EXPECT_EQ(many.latest, one.latest) << threads;
            EXPECT_EQ(many.load.first, one.load.first) << threads;
            EXPECT_EQ(many.load.starts, one.load.starts) << threads;
            EXPECT_EQ(many.load.wake_ups, one.load.wake_ups) << threads;
            EXPECT_EQ(many.tally.warnings, one.tally.warnings) << threads;
        }
    }
    // Starts that span more than a year, the far one late: the same first
    // pair of starts named.
    const std::string wide = written(long_log_text().text + "\nWS-3,1500000000\nWS-4,1800000000\n");
    std::string first_error;
    for (const unsigned threads : {1u, 8u}) {
        starts_plan plan;
        std::string error;
        EXPECT_FALSE(plan_starts(names, wide, {}, 30, 90, threads, plan, error));
        EXPECT_NE(error.find("span more than a year"), std::string::npos) << error;
        if (threads == 1)
            first_error = error;
        EXPECT_EQ(error, first_error);
    }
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
        ASSERT_TRUE(plan_starts(names, path, c.window, c.lower, c.upper, 1, plan, error)) << error;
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
