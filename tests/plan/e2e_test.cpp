// Runs the built stagger-plan as an administrator would, next to stagger itself.
#include "child_process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <iterator>
#include <sched.h>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace process;
namespace fs = std::filesystem;

const char* plan_path() { return program_under_test("STAGGER_PLAN", STAGGER_PLAN_BUILT); }
const char* command_path() { return program_under_test("STAGGER", STAGGER_BUILT); }

outcome plan(std::vector<std::string> args, const std::string& input = {})
{
    args.insert(args.begin(), "stagger-plan");
    return run(plan_path(), args, output::pipe, input);
}

std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        result.push_back(line);
    return result;
}

fs::path scratch_dir()
{
    const fs::path dir = fs::temp_directory_path() / ("stagger-plan-test-" + std::to_string(getpid()));
    fs::create_directories(dir);
    return dir;
}

TEST(PlanCsv, KnownDelays)
{
    const struct {
        const char* at;
        const char* min;
        const char* max;
        const char* names;
        const char* rows;
    } cases[] = {
        // The worked example, and the same second written in UTC.
        {"1700000000", "30", "90", "WS-0042\n", "WS-0042,1069,38\n"},
        {"2023-11-14T22:13:20Z", "90", "30", "WS-0042\n", "WS-0042,1069,38\n"},
        // Names that weigh 0 draw the lower bound for spans up to 862 seconds.
        {"1799999999", "1", "862", "A\nZ\n", "A,0,1\nZ,0,1\n"},
        {"0", "0", "862", "A\n", "A,0,1\n"},
        // Signed bytes, equal bounds, default bounds and a name cut to 15 bytes.
        {"1700000000", "7", "7", "A\xE9\n", "A\\xE9,-23,7\n"},
        {"1700000000", "x", "0", "A\n", "A,0,0\n"},
        {"1700000000", "0", "131075", "ABCDEFGHIJKLMNOPQRST\nABCDEFGHIJKLMNO\n",
         "ABCDEFGHIJKLMNO,7840,42398\nABCDEFGHIJKLMNO,7840,42398\n"},
        // Names a spreadsheet must see as one field.
        {"1700000000", "7", "7", "a,b\nsay \"hi\"\n", "\"a,b\",240,7\n\"say \"\"hi\"\"\",1959,7\n"},
    };
    for (const auto& c : cases) {
        const outcome o = plan({c.min, c.max, "--csv", "--at", c.at}, c.names);
        EXPECT_EQ(exit_status(o), 0) << o.errors;
        EXPECT_EQ(o.output, std::string("name,weight,delay\n") + c.rows) << c.names;
    }
}

TEST(PlanCsv, SameDelaysAsTheCommandInTheSameSecond)
{
    const char* names[] = {"WS-0042", "web01", "ABCDEFGHIJKLMNOPQRST", "x"};
    for (const char* name : names) {
        bool compared = false;
        for (int attempt = 0; attempt < 5 && !compared; ++attempt) {
            const std::time_t before = std::time(nullptr);
            child c = start(command_path(), {"stagger", "1000", "100000", name});
            const std::string announced = read_line(c);
            kill(c.pid, SIGKILL);
            finish(c);
            const outcome o =
                plan({"1000", "100000", "--csv", "--at", std::to_string(before)}, std::string(name) + "\n");
            if (std::time(nullptr) != before)
                continue;
            const std::string row = lines(o.output).at(1);
            EXPECT_EQ("sleep.. " + row.substr(row.rfind(',') + 1) + " sec.\n", announced) << name;
            compared = true;
        }
        EXPECT_TRUE(compared) << "no run of " << name << " stayed within one second";
    }
}

TEST(PlanCsv, ANameTypedOnWindowsDrawsInItsCodePage)
{
    // stagger.exe 1000 100000 J\u00FCrgen gets the name in the ANSI code page;
    // the command given those bytes draws what a Windows machine draws.
    bool compared = false;
    for (int attempt = 0; attempt < 5 && !compared; ++attempt) {
        const std::time_t before = std::time(nullptr);
        child c = start(command_path(), {"stagger", "1000", "100000", "J\xFCrgen"});
        const std::string announced = read_line(c);
        kill(c.pid, SIGKILL);
        finish(c);
        const outcome o =
            plan({"1000", "100000", "--csv", "--code-page", "1252", "--at", std::to_string(before)},
                 "J\xC3\xBCrgen\n");
        if (std::time(nullptr) != before)
            continue;
        const std::string row = lines(o.output).at(1);
        EXPECT_EQ(row.substr(0, row.find(',')), "J\xC3\xBCrgen") << "shown in UTF-8";
        EXPECT_EQ("sleep.. " + row.substr(row.rfind(',') + 1) + " sec.\n", announced);
        compared = true;
    }
    EXPECT_TRUE(compared) << "no run stayed within one second";
}

TEST(PlanCsv, WindowsExportsAndWhatIsSaidOfTheirNames)
{
    // Select-Object Name | Out-File: UTF-16 with its mark, and a table's heading.
    std::string out_file = "\xFF\xFE";
    for (const char c : std::string("\r\nName\r\n----\r\nWS-0042\r\n\r\n\r\n"))
        out_file += std::string{c, '\0'};
    const struct {
        std::vector<std::string> args;
        std::string input;
        const char* rows;
        const char* errors;
    } cases[] = {
        {{"--names", "windows"},
         "m\xC3\xBCller-pc\n",
         "M\xC3\x9CLLER-PC,2396,41\n",
         "stagger-plan: warning: 1 computer name holds characters other than A-Z, 0-9 and -, which Windows "
         "may "
         "map otherwise than planned (Wine makes each byte an _); the first is \"M\xC3\x9CLLER-PC\"\n"},
        {{"--column", "SamAccountName", "--names", "windows"},
         "#TYPE Selected.Microsoft.ActiveDirectory.Management.ADComputer\r\n\"Name\";\"SamAccountName\"\r\n"
         "\"WS-0042\";\"WS-0042$\"\r\n",
         "WS-0042,1069,38\n",
         ""},
        {{"--column", "2", "--separator", "tab"}, "Enabled\tName\nTrue\tWS-0042\n", "WS-0042,1069,38\n", ""},
        {{}, out_file, "WS-0042,1069,38\n", ""},
        {{"--code-page", "1252"},
         "WS-0042\n\xCE\xA9\xCE\xA9\nJ?rgen\n",
         "WS-0042,1069,38\nJ?rgen,1554,58\n",
         "stagger-plan: standard input line 2: \"\xCE\xA9\xCE\xA9\" holds \xCE\xA9 (U+03A9), which code page "
         "1252 has no byte for (--code-page 1253 has it); as a NAME argument on Windows it arrives as \"OO\" "
         "(best fit); not planned\n"
         "stagger-plan: warning: 1 name holds characters code page 1252 lacks, not planned; given as NAME "
         "arguments, they reach stagger as Windows' best fit (a look-alike, or ?): the first arrives as "
         "\"OO\"\n"
         "stagger-plan: hint: 1 name holds ?, which Export-Csv writes for letters outside ASCII by default "
         "in "
         "Windows PowerShell 5.1: export with -Encoding UTF8\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"30", "90", "--csv", "--at", "1700000000"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const outcome o = plan(args, c.input);
        EXPECT_EQ(exit_status(o), 0) << o.errors;
        EXPECT_EQ(o.output, std::string("name,weight,delay\n") + c.rows) << c.input;
        EXPECT_EQ(o.errors, c.errors) << c.input;
    }
    // The summary says it, on standard output; a list of names none of which
    // can be planned is no plan.
    const outcome summary = plan({"30", "90", "--at", "1700000000", "--names", "windows"}, out_file);
    EXPECT_NE(summary.output.find("  table heading:     \"Name\" and the dashes under it, skipped\n"),
              std::string::npos)
        << summary.output;
    const outcome none = plan({"30", "90", "--code-page", "1251"}, "\xCE\xA9\n");
    EXPECT_EQ(exit_status(none), 2);
    EXPECT_EQ(
        none.errors,
        "stagger-plan: standard input line 1: \"\xCE\xA9\" holds \xCE\xA9 (U+03A9), which code "
        "page 1251 has no byte for (--code-page 1253 has it); as a NAME argument on Windows it arrives as "
        "\"?\" (best fit); not planned\nstagger-plan: no names to plan\n");
    // Names in UTF-8 planned as NAME arguments: the CSV says nothing, so
    // standard error says once what a Windows machine weighs instead.
    const outcome utf8 =
        plan({"1000", "100000", "--csv", "--at", "1700000000"}, "\xC5\x82\xC3\xB3"
                                                                "d\xC5\xBA\nWS-1\n\xC5\x82\xC3\xB3"
                                                                "d\xC5\xBA\n");
    EXPECT_EQ(exit_status(utf8), 0);
    EXPECT_EQ(utf8.errors,
              "stagger-plan: hint: 2 names hold bytes beyond ASCII, planned as they are (UTF-8); Windows "
              "weighs them in its ANSI code page: give it, as --code-page 1250\n");
}

TEST(PlanOutput, BytesThatAreNoCharacterAreShownAsText)
{
    // A double-byte character that the cut to 15 bytes splits, and a lone
    // C1 byte: the summary, the CSV and MAP show them as \xNN, so that each
    // stays UTF-8 text that grep and a spreadsheet read.
    const fs::path dir = scratch_dir();
    const std::string map = (dir / "odd-bytes-map.csv").string();
    const struct {
        std::vector<std::string> args;
        std::string names;
        const char* shown;
        char raw;
    } cases[] = {
        {{"--code-page", "932"},
         "ABCDEFGHIJKLMN\xE3\x82\xAB\nABCDEFGHIJKLMN\xE3\x82\xAB\n",
         "ABCDEFGHIJKLMN\\x83",
         '\x83'},
        {{},
         "xy\x9B"
         "z\nxy\x9B"
         "z\n",
         "xy\\x9B"
         "z",
         '\x9B'},
    };
    for (const auto& c : cases) {
        for (const char* output : {"summary", "--csv", "--assign"}) {
            std::vector<std::string> args{"30", "90", "--at", "1700000000"};
            args.insert(args.end(), c.args.begin(), c.args.end());
            fs::remove(map);
            if (std::string(output) == "--csv")
                args.push_back(output);
            else if (std::string(output) == "--assign")
                args.insert(args.end(), {output, map});
            const outcome o = plan(args, c.names);
            ASSERT_EQ(exit_status(o), 0) << o.errors;
            std::string text = o.output;
            if (std::string(output) == "--assign") {
                std::ifstream in(map);
                text.assign(std::istreambuf_iterator<char>(in), {});
            }
            EXPECT_NE(text.find(c.shown), std::string::npos) << output << ": " << text;
            EXPECT_EQ(text.find(c.raw), std::string::npos) << output;
        }
    }
}

TEST(PlanSummary, SmallFleetByHand)
{
    // At the worked example's second with bounds 30..90: A and B weigh 0 and
    // draw 30; WS-0042 draws 38; the three ws- names share a weight and draw 67.
    const std::string fleet = "WS-0042\nws-1243\nws-1324\r\nws-2134\nA\n\nB\nverylongmachinename-01\n";
    const outcome o = plan({"30", "90", "--at", "1700000000"}, fleet);
    ASSERT_EQ(exit_status(o), 0) << o.errors;
    const std::string expected_head =
        "names planned:       7\n"
        "  name model:        argument (as stagger's NAME argument, 15 bytes)\n"
        "  cut to 15 bytes:   1\n"
        "  blank lines:       1 skipped\n"
        "  blanks trimmed:    0\n"
        "hint: 4 dotted or lower-case names; plain stagger: --names linux|windows\n"
        "bounds:              30..90 s (61 seconds)\n"
        "start second:        2023-11-14T22:13:20Z (1700000000)\n"
        "clock mix:           95323 (day 19675 XOR second of the day 80000)\n"
        "names that weigh 0:  2  (they always wake at 30 s, whatever the time)\n"
        "  A, B\n"
        "distinct weights:    4\n"
        "shared weights:      2 groups, 5 names  (each group always wakes together)\n"
        "  weight 1118, 3 names: ws-1243, ws-1324, ws-2134\n"
        "  weight 0, 2 names: A, B\n"
        "distinct delays:     4\n"
        "peak load:           3 machines in one second (ideal 1)\n"
        "wake-ups by delay:\n";
    EXPECT_EQ(o.output.substr(0, expected_head.size()), expected_head);
    const auto rows = lines(o.output.substr(expected_head.size()));
    ASSERT_EQ(rows.size(), 16u + 3); // 61 seconds, 4 a row; the advice
    EXPECT_EQ(rows[0], "  30-33 s |###########################              2");
    EXPECT_EQ(rows[9], "  66-69 s |######################################## 3");
    // Names of distinct weights would each wake alone.
    EXPECT_EQ(rows[16], "advice:              5 names share 2 weights and wake together: --assign FILE");
    EXPECT_EQ(rows[18], "                     about 1 machine in one second instead of 3");
    for (const auto& line : lines(o.output))
        EXPECT_LE(line.size(), 80u) << line;
}

TEST(PlanSummary, WindowReportsMedianAndWorstStartSecond)
{
    // Three names of weight 0 wake together at every start second.
    const outcome o = plan({"0", "100", "--at", "1700000000", "--window", "600"}, "A\nB\nC\nWS-0042\n");
    ASSERT_EQ(exit_status(o), 0) << o.errors;
    EXPECT_NE(o.output.find("start seconds:       600, from 2023-11-14T22:13:20Z\n"), std::string::npos);
    EXPECT_NE(o.output.find("peak load:           median 3, worst 4 machines in one second (ideal 1)\n"),
              std::string::npos)
        << o.output;
    EXPECT_NE(o.output.find("worst start second:  "), std::string::npos);
}

TEST(PlanAssign, TheSummarysFiguresAreThoseOfTheMapsNames)
{
    // The map's names planned again as NAME arguments, the ordinary way,
    // give the figures the summary puts under "with the map".
    const fs::path dir = scratch_dir();
    const std::string map = (dir / "map.csv").string();
    fs::remove(map);
    std::string names;
    for (int i = 1; i <= 400; ++i)
        names += "ws-" + std::to_string(1000 + i) + ".corp.example\n";
    const outcome o = plan(
        {"30", "90", "--names", "linux", "--at", "1797745000", "--window", "1200", "--assign", map}, names);
    ASSERT_EQ(exit_status(o), 0) << o.errors;
    std::ifstream in(map);
    std::string line, listed;
    std::getline(in, line);
    EXPECT_EQ(line, "machine,name");
    size_t rows = 0;
    for (; std::getline(in, line); ++rows) {
        EXPECT_EQ(line.rfind("ws-" + std::to_string(1001 + rows) + ",", 0), 0u) << line;
        listed += line.substr(line.find(',') + 1) + "\n";
    }
    EXPECT_EQ(rows, 400u);
    // All but the window's mix-0 second.
    EXPECT_NE(o.output.find("  weights chosen:    by a search over 1199 clock mixes"), std::string::npos)
        << o.output;
    const outcome again = plan({"30", "90", "--at", "1797745000", "--window", "1200"}, listed);
    ASSERT_EQ(exit_status(again), 0) << again.errors;
    EXPECT_EQ(again.output.find("hint:"), std::string::npos) << "the map's names are no host names";
    const auto after = [&](const char* label) {
        const size_t at = o.output.find(label);
        EXPECT_NE(at, std::string::npos) << label << " in " << o.output;
        std::istringstream row(o.output.substr(at + std::strlen(label)));
        unsigned before = 0, with_map = 0;
        row >> before >> with_map;
        return std::to_string(with_map);
    };
    const std::string usual = "peak load:           median " + after("  median:") + ", worst " +
                              after("  worst:") + " machines in one second";
    EXPECT_NE(again.output.find(usual), std::string::npos) << usual << "\n" << again.output;
    EXPECT_NE(again.output.find("without mix 0:     median"), std::string::npos);
    EXPECT_NE(again.output.find(", worst " + after("  worst, mix 0 aside:") + ", at"), std::string::npos)
        << again.output;
    EXPECT_NE(again.output.find("distinct weights:    " + after("  distinct weights:") + "\n"),
              std::string::npos);
    fs::remove_all(dir);
}

TEST(PlanAssign, SlotsAreFixedDelaysAndAreRefusedWithoutAMap)
{
    const fs::path dir = scratch_dir();
    const std::string map = (dir / "slots.csv").string();
    fs::remove(map);
    std::string names;
    for (int i = 1; i <= 100; ++i)
        names += "ws-" + std::to_string(i) + "\n";
    const outcome o =
        plan({"0", "9", "--at", "1797745000", "--window", "60", "--assign", map, "--slots"}, names);
    ASSERT_EQ(exit_status(o), 0) << o.errors;
    EXPECT_NE(o.output.find("peak load            names' draw   with the slots   (ideal 10)"),
              std::string::npos)
        << o.output;
    EXPECT_NE(o.output.find("  worst:             "), std::string::npos);
    std::ifstream in(map);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "machine,delay");
    std::vector<int> load(10, 0);
    size_t rows = 0;
    for (; std::getline(in, line); ++rows) {
        EXPECT_EQ(line.rfind("ws-" + std::to_string(rows + 1) + ",", 0), 0u) << line;
        ++load.at(static_cast<size_t>(std::stoi(line.substr(line.find(',') + 1))));
    }
    EXPECT_EQ(rows, 100u);
    EXPECT_EQ(load, std::vector<int>(10, 10));
    // A map of names is not a map of slots, nor the other way round: each is refused and kept.
    const std::string names_map = (dir / "names.csv").string();
    {
        std::ofstream out(names_map);
        out << "machine,name\nws-1,saaby\n";
    }
    const outcome slots_on_names = plan({"0", "9", "--assign", names_map, "--slots"}, names);
    EXPECT_EQ(exit_status(slots_on_names), 2);
    EXPECT_NE(slots_on_names.errors.find("is not a map of machines and delays"), std::string::npos)
        << slots_on_names.errors;
    const outcome names_on_slots = plan({"0", "9", "--assign", map}, names);
    EXPECT_EQ(exit_status(names_on_slots), 2);
    std::ifstream kept(names_map);
    std::getline(kept, line);
    EXPECT_EQ(line, "machine,name");
    const outcome alone = plan({"0", "9", "--slots"}, names);
    EXPECT_EQ(exit_status(alone), 2);
    EXPECT_NE(alone.errors.find("--slots"), std::string::npos) << alone.errors;
    fs::remove_all(dir);
}

TEST(PlanSummary, AJobAtAFixedTimeIsPlannedAtThoseStartSecondsOnly)
{
    // A daily job at 03:00 UTC for a year: 365 start seconds, the worst of them by day.
    std::string names;
    for (int i = 1; i <= 300; ++i)
        names += "ws-" + std::to_string(i) + "\n";
    const outcome daily =
        plan({"30", "90", "--at", "2027-01-01T03:00:00Z", "--window", "31536000", "--every", "86400"}, names);
    ASSERT_EQ(exit_status(daily), 0) << daily.errors;
    EXPECT_NE(daily.output.find("start seconds:       365, from 2027-01-01T03:00:00Z, every 86400 s\n"),
              std::string::npos)
        << daily.output;
    const size_t worst = daily.output.find("worst start second:  2027-");
    ASSERT_NE(worst, std::string::npos) << daily.output;
    const std::string day = daily.output.substr(worst + 21, 10);
    EXPECT_NE(daily.output.find("worst day:           " + day + "\n"), std::string::npos) << daily.output;
    EXPECT_NE(daily.output.find(day + "T03:00:00Z"), std::string::npos) << "the worst start is at 03:00";
    // The same start seconds as CSV rows, and as a table of ranges.
    const outcome rows =
        plan({"30", "90", "--at", "2027-01-01T03:00:00Z", "--window", "259200", "--every", "86400", "--csv"},
             "WS-0042\n");
    ASSERT_EQ(exit_status(rows), 0) << rows.errors;
    EXPECT_EQ(lines(rows.output).size(), 4u) << rows.output;
    EXPECT_EQ(lines(rows.output)[3].rfind("2027-01-03T03:00:00Z,WS-0042,1069,", 0), 0u) << rows.output;
    const outcome table =
        plan({"30", "90", "--at", "2027-01-01T03:00:00Z", "--every", "3600", "--max-load", "50"}, names);
    ASSERT_EQ(exit_status(table), 0) << table.errors;
    EXPECT_NE(table.output.find("over 24 start seconds from 2027-01-01T03:00:00Z"), std::string::npos)
        << table.output;
}

TEST(PlanSuggest, RanksTimesOfDayAndNamesTheMixZeroOneLast)
{
    std::string names;
    for (int i = 1; i <= 300; ++i)
        names += "ws-" + std::to_string(i) + "\n";
    // Ten days from 2027-01-01 (day 20819): at 05:47:00, second 20820 of the day, the second day has mix 0.
    const outcome rows = plan({"30", "90", "--at", "2027-01-01T00:00:00Z", "--window", "864000", "--every",
                               "86400", "--suggest", "--between", "05:45-05:55", "--csv"},
                              names);
    ASSERT_EQ(exit_status(rows), 0) << rows.errors;
    const std::vector<std::string> table = lines(rows.output);
    ASSERT_EQ(table.size(), 12u) << rows.output;
    EXPECT_EQ(table[0], "time,worst,worst_day,p99,median");
    EXPECT_EQ(table[11].rfind("05:47:00,300,2027-01-02,300,", 0), 0u) << rows.output;
    // Local times of day, and in the summary the same worst.
    const outcome summary = plan({"30", "90", "--at", "2027-01-01T00:00:00", "--time-zone", "UTC", "--window",
                                  "864000", "--every", "86400", "--suggest", "--between", "05:45-05:55"},
                                 names);
    ASSERT_EQ(exit_status(summary), 0) << summary.errors;
    EXPECT_NE(summary.output.find("  05:47:00     300  2027-01-02     300"), std::string::npos)
        << summary.output;
    EXPECT_NE(summary.output.find("1 time has a mix-0 second for the worst day"), std::string::npos)
        << summary.output;
}

// A daily job set for a local time the clock skips on one day starts right
// after the skip that day, and at the time it is set for on the others.
TEST(PlanTimeZone, ADailyJobSetInASkippedHourKeepsItsTimeOnTheOtherDays)
{
    const struct {
        const char* at;
        const char* zone;
        std::vector<std::string> starts;
        const char* every; // the summary's time of day
    } cases[] = {
        {"2027-03-28T02:30:00",
         "Europe/Berlin",
         {"2027-03-28T01:00:00Z", "2027-03-29T00:30:00Z", "2027-03-30T00:30:00Z"},
         "at 02:30:00 local time"},
        {"2027-03-27T02:30:00",
         "Europe/Berlin",
         {"2027-03-27T01:30:00Z", "2027-03-28T01:00:00Z", "2027-03-29T00:30:00Z"},
         "at 02:30:00 local time"},
        {"2027-10-31T02:30:00",
         "Europe/Berlin",
         {"2027-10-31T00:30:00Z", "2027-11-01T01:30:00Z", "2027-11-02T01:30:00Z"},
         "at 02:30:00 local time"},
        {"2027-10-03T02:15:00",
         "Australia/Lord_Howe",
         {"2027-10-02T15:30:00Z", "2027-10-03T15:15:00Z", "2027-10-04T15:15:00Z"},
         "at 02:15:00 local time"},
        {"2027-03-28T01:00:00Z",
         "Europe/Berlin",
         {"2027-03-28T01:00:00Z", "2027-03-29T01:00:00Z", "2027-03-30T01:00:00Z"},
         "at 03:00:00 local time"},
    };
    for (const auto& c : cases) {
        const std::vector<std::string> args = {"30",   "90",      "--at",  c.at,       "--time-zone",
                                               c.zone, "--every", "86400", "--window", "259200"};
        std::vector<std::string> with_csv = args;
        with_csv.push_back("--csv");
        const outcome rows = plan(with_csv, "ws-1\n");
        ASSERT_EQ(exit_status(rows), 0) << rows.errors;
        const std::vector<std::string> table = lines(rows.output);
        std::vector<std::string> starts;
        for (size_t i = 1; i < table.size(); ++i)
            starts.push_back(table[i].substr(0, table[i].find(',')));
        EXPECT_EQ(starts, c.starts) << c.at << " " << c.zone;
        const outcome summary = plan(args, "ws-1\n");
        EXPECT_NE(summary.output.find(std::string("every 86400 s ") + c.every), std::string::npos)
            << c.at << summary.output;
    }
}

TEST(PlanThisMachine, ListsWhatTheCommandWouldDrawHere)
{
    char host[256] = {};
    ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
    std::string name(host);
    name = name.substr(0, std::min(name.find('.'), size_t{15}));
    const outcome o = plan({"30", "90", "--this-machine", "--at", "1700000000", "--window", "10"});
    ASSERT_EQ(exit_status(o), 0) << o.errors;
    const auto out = lines(o.output);
    ASSERT_EQ(out.size(), 11u);
    EXPECT_EQ(out[0].rfind("this machine: \"" + name + "\", weight ", 0), 0u) << out[0];
    EXPECT_EQ(out[1].rfind("  started at 2023-11-14T22:13:20Z (1700000000): sleep.. ", 0), 0u) << out[1];
    EXPECT_EQ(out[10].rfind("  started at 2023-11-14T22:13:29Z (1700000009): sleep.. ", 0), 0u) << out[10];
    // The same as planning the name from a list.
    const outcome listed = plan({"30", "90", "--csv", "--at", "1700000000"}, name + "\n");
    const std::string row = lines(listed.output).at(1);
    EXPECT_EQ(out[1].substr(out[1].rfind("sleep.. ") + 8), row.substr(row.rfind(',') + 1) + " sec.");
}

TEST(PlanThisMachine, ADaySummarisedAsItsListingShows)
{
    const std::vector<std::string> day = {
        "30", "90", "--this-machine", "--at", "2026-12-20T00:00:00Z", "--window", "86400"};
    const outcome summary = plan(day);
    std::vector<std::string> csv_args = day;
    csv_args.push_back("--csv");
    const outcome csv = plan(csv_args);
    ASSERT_EQ(exit_status(summary), 0) << summary.errors;
    ASSERT_EQ(exit_status(csv), 0) << csv.errors;
    // The listing, counted by delay, with the first second of MIN and MAX.
    const std::vector<std::string> rows = lines(csv.output);
    ASSERT_EQ(rows.size(), 86401u);
    std::vector<int> drawn(91, 0);
    std::string first_min, first_max;
    for (size_t i = 1; i < rows.size(); ++i) {
        const int delay = std::stoi(rows[i].substr(rows[i].rfind(',') + 1));
        ++drawn.at(static_cast<size_t>(delay));
        if (delay == 30 && first_min.empty())
            first_min = rows[i].substr(0, rows[i].find(','));
        if (delay == 90 && first_max.empty())
            first_max = rows[i].substr(0, rows[i].find(','));
    }
    const int most = *std::max_element(drawn.begin(), drawn.end());
    const auto most_drawn = static_cast<int>(std::max_element(drawn.begin(), drawn.end()) - drawn.begin());
    const std::vector<std::string> out = lines(summary.output);
    ASSERT_EQ(out.size(), 7u) << summary.output;
    EXPECT_EQ(out[0].rfind("this machine: \"", 0), 0u) << out[0];
    EXPECT_EQ(out[1], "  start seconds:     86400 from 2026-12-20T00:00:00Z to 2026-12-20T23:59:59Z");
    const int shortest = static_cast<int>(
        std::find_if(drawn.begin(), drawn.end(), [](int n) { return n > 0; }) - drawn.begin());
    const int longest = static_cast<int>(drawn.rend() - std::find_if(drawn.rbegin(), drawn.rend(),
                                                                     [](int n) { return n > 0; })) -
                        1;
    EXPECT_EQ(out[2].rfind("  delays:            " + std::to_string(shortest) + ".." +
                               std::to_string(longest) + " s, ",
                           0),
              0u)
        << out[2];
    EXPECT_EQ(out[3].rfind(
                  "  most frequent:     " + std::to_string(most_drawn) + " s at " + std::to_string(most), 0),
              0u)
        << out[3];
    EXPECT_EQ(out[4],
              "  MIN 30 s at:       " + std::to_string(drawn[30]) + " start seconds, the first " + first_min);
    EXPECT_EQ(out[5],
              "  MAX 90 s at:       " + std::to_string(drawn[90]) + " start seconds, the first " + first_max);
    EXPECT_EQ(out[6], "  each start second: listed by --csv");
}

TEST(PlanSvg, WritesAWholeChart)
{
    const fs::path svg = scratch_dir() / "fleet.svg";
    const outcome o = plan({"30", "90", "--at", "1700000000", "--svg", svg.string()}, "A\nWS-0042\nB\n");
    ASSERT_EQ(exit_status(o), 0) << o.errors;
    std::ifstream in(svg);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text.rfind("<?xml", 0), 0u);
    EXPECT_NE(text.find("<title>30 s: 2</title>"), std::string::npos);
    EXPECT_NE(text.find("<title>38 s: 1</title>"), std::string::npos);
    EXPECT_NE(text.find("</svg>\n"), std::string::npos);
    fs::remove_all(svg.parent_path());
}

TEST(PlanSvg, FailedWriteLeavesNothingBehind)
{
    const fs::path dir = scratch_dir();
    const fs::path taken = dir / "a-directory.svg"; // a name the chart cannot replace
    fs::create_directories(taken);
    const struct {
        fs::path target;
    } cases[] = {{dir / "missing" / "chart.svg"}, {taken}};
    for (const auto& c : cases) {
        const outcome o = plan({"30", "90", "--svg", c.target.string()}, "WS-0042\n");
        EXPECT_EQ(exit_status(o), 2);
        EXPECT_EQ(o.errors.rfind("stagger-plan: cannot write " + c.target.string() + ": ", 0), 0u)
            << o.errors;
        EXPECT_EQ(o.output, "") << "no summary after a failed chart";
    }
    EXPECT_TRUE(fs::is_directory(taken));
    EXPECT_TRUE(fs::is_empty(taken));
    size_t entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir))
        ++entries;
    EXPECT_EQ(entries, 1u) << "a partial chart was left in " << dir;
    fs::remove_all(dir);
}

std::string file_text(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_text(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// The names of what stands in dir, sorted.
std::vector<std::string> entries(const fs::path& dir)
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

const std::string chart_fleet = "A\nWS-0042\nB\n";
const std::vector<std::string> chart_args = {"30", "90", "--at", "1700000000"};

// The whole command line of a run that charts the reference fleet into svg.
std::vector<std::string> chart_command(const fs::path& svg)
{
    std::vector<std::string> args = {"stagger-plan"};
    args.insert(args.end(), chart_args.begin(), chart_args.end());
    args.insert(args.end(), {"--svg", svg.string()});
    return args;
}

// The chart for chart_fleet, as written to a new file.
std::string reference_chart()
{
    const fs::path dir = scratch_dir() / "reference";
    fs::create_directories(dir);
    std::vector<std::string> args = chart_args;
    args.insert(args.end(), {"--svg", (dir / "chart.svg").string()});
    const outcome o = plan(args, chart_fleet);
    EXPECT_EQ(exit_status(o), 0) << o.errors;
    std::string chart = file_text(dir / "chart.svg");
    fs::remove_all(dir);
    EXPECT_NE(chart.find("</svg>\n"), std::string::npos);
    return chart;
}

mode_t current_umask()
{
    const mode_t mask = umask(022);
    umask(mask);
    return mask;
}

// The file the child reads its standard input from, for a child setup.
std::string standard_input_path;
void read_standard_input_from_the_path()
{
    const int fd = open(standard_input_path.c_str(), O_RDONLY);
    if (fd < 0 || dup2(fd, STDIN_FILENO) < 0)
        _exit(126);
}

TEST(PlanSvg, TheListOfNamesIsNeverReplaced)
{
    const fs::path dir = scratch_dir() / "names";
    fs::create_directories(dir);
    const fs::path names = dir / "fleet.txt";
    write_text(names, chart_fleet);
    fs::create_symlink("fleet.txt", dir / "link.txt");
    fs::create_hard_link(names, dir / "hard.txt");
    standard_input_path = names.string();
    const std::string refused = "; choose another file\n";
    const struct {
        std::vector<std::string> args;
        const char* svg;
        const char* reason;
    } cases[] = {
        {{names.string()}, "fleet.txt", "it is the names file"},
        {{names.string()}, "link.txt", "it is the names file"}, // a link to it
        {{names.string()}, "hard.txt", "it is the names file"}, // another name of it
        {{(dir / "link.txt").string()}, "fleet.txt", "it is the names file"},
        {{}, "fleet.txt", "it is standard input, the list of names"},
        {{"-"}, "link.txt", "it is standard input, the list of names"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"stagger-plan", "30", "90"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const std::string svg = (dir / c.svg).string();
        args.insert(args.end(), {"--svg", svg});
        const outcome o = run(plan_path(), args, output::pipe, {}, read_standard_input_from_the_path);
        EXPECT_EQ(exit_status(o), 2) << svg;
        EXPECT_EQ(o.errors, "stagger-plan: cannot write " + svg + ": " + c.reason + refused);
        EXPECT_EQ(o.output, "");
        EXPECT_EQ(file_text(names), chart_fleet) << "the list was replaced through " << svg;
        EXPECT_TRUE(fs::is_symlink(dir / "link.txt"));
        EXPECT_EQ(entries(dir), (std::vector<std::string>{"fleet.txt", "hard.txt", "link.txt"}));
    }
    fs::remove_all(scratch_dir());
}

TEST(PlanSvg, WhatStandsAtThePathIsKept)
{
    const std::string chart = reference_chart();
    const fs::path dir = scratch_dir() / "kept";
    const auto new_mode = static_cast<mode_t>(0666 & ~current_umask());
    const struct {
        const char* what;
        const char* svg;     // the path given to --svg, in dir
        const char* link_to; // when svg is a symbolic link: where it leads
        mode_t mode;         // of the file there before, 0: none
        const char* written; // the file that holds the chart after
        mode_t mode_after;
    } cases[] = {
        {"a file keeps its mode", "chart.svg", nullptr, 0640, "chart.svg", 0640},
        {"a file for its owner alone keeps its mode", "chart.svg", nullptr, 0600, "chart.svg", 0600},
        {"a set-user-ID file keeps the bit", "chart.svg", nullptr, 04750, "chart.svg", 04750},
        {"a new file gets the umask's mode", "chart.svg", nullptr, 0, "chart.svg", new_mode},
        {"a link is followed and stays", "link.svg", "chart.svg", 0604, "chart.svg", 0604},
        {"a link to a folder is followed", "link.svg", "sub/chart.svg", 0640, "sub/chart.svg", 0640},
        {"a dangling link makes its file", "link.svg", "sub/new.svg", 0, "sub/new.svg", new_mode},
    };
    for (const auto& c : cases) {
        fs::create_directories(dir / "sub");
        if (c.mode != 0) {
            const fs::path old = dir / (c.link_to != nullptr ? c.link_to : c.svg);
            write_text(old, "old chart\n");
            ASSERT_EQ(chmod(old.c_str(), c.mode), 0);
        }
        if (c.link_to != nullptr)
            fs::create_symlink(c.link_to, dir / c.svg);
        std::vector<std::string> args = chart_args;
        args.insert(args.end(), {"--svg", (dir / c.svg).string()});
        const outcome o = plan(args, chart_fleet);
        EXPECT_EQ(exit_status(o), 0) << c.what << ": " << o.errors;
        EXPECT_EQ(file_text(dir / c.written), chart) << c.what;
        struct stat after {};
        ASSERT_EQ(stat((dir / c.written).c_str(), &after), 0) << c.what;
        EXPECT_EQ(after.st_mode & 07777, c.mode_after) << c.what;
        EXPECT_EQ(fs::is_symlink(dir / c.svg), c.link_to != nullptr) << c.what;
        // The chart, the link if there is one, and the folder sub.
        const auto left = entries(dir / "sub").size() + entries(dir).size();
        EXPECT_EQ(left, (c.link_to != nullptr ? 2u : 1u) + 1u) << c.what << ": a temporary file was left";
        fs::remove_all(dir);
    }
    fs::remove_all(scratch_dir());
}

TEST(PlanSvg, AWriteCutShortLeavesTheOldChartAndNoPartOfTheNew)
{
    const fs::path dir = scratch_dir() / "short";
    const fs::path svg = dir / "chart.svg";
    const struct {
        const char* what;
        bool old; // a chart stands there before
    } cases[] = {{"a new chart", false}, {"over an old chart", true}};
    for (const auto& c : cases) {
        fs::create_directories(dir);
        if (c.old)
            write_text(svg, "old chart\n");
        const std::vector<std::string> args = chart_command(svg);
        // No file may grow past 100 bytes, and the signal for one that would
        // is ignored: the chart's write fails with EFBIG.
        const outcome o = run(plan_path(), args, output::pipe, chart_fleet, [] {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit small{100, 100};
            setrlimit(RLIMIT_FSIZE, &small);
        });
        EXPECT_EQ(exit_status(o), 2) << c.what;
        EXPECT_EQ(o.errors, "stagger-plan: cannot write " + svg.string() + ": File too large\n") << c.what;
        EXPECT_EQ(o.output, "") << c.what;
        EXPECT_EQ(entries(dir), c.old ? std::vector<std::string>{"chart.svg"} : std::vector<std::string>{})
            << c.what << ": a partial chart was left";
        if (c.old) {
            EXPECT_EQ(file_text(svg), "old chart\n") << c.what;
        }
        fs::remove_all(dir);
    }
    fs::remove_all(scratch_dir());
}

TEST(PlanSvg, PipesAreWrittenInPlace)
{
    const std::string chart = reference_chart();
    const fs::path dir = scratch_dir() / "pipes";
    fs::create_directories(dir);
    // A named pipe, read after the run: the chart fits in its buffer.
    const fs::path fifo = dir / "chart.svg";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    std::vector<std::string> args = chart_args;
    args.insert(args.end(), {"--svg", fifo.string()});
    const outcome o = plan(args, chart_fleet);
    EXPECT_EQ(exit_status(o), 0) << o.errors;
    std::string got(chart.size() + 1, '\0');
    const ssize_t length = read(reader, got.data(), got.size());
    close(reader);
    got.resize(length > 0 ? static_cast<size_t>(length) : 0);
    EXPECT_EQ(got, chart);
    struct stat after {};
    EXPECT_EQ(lstat(fifo.c_str(), &after), 0);
    EXPECT_TRUE(S_ISFIFO(after.st_mode)) << "the pipe was replaced";

    // Standard output, through /dev/stdout: the chart, then the summary.
    fs::create_symlink("/dev/stdout", dir / "out.svg");
    args = chart_args;
    args.insert(args.end(), {"--svg", (dir / "out.svg").string()});
    const outcome out = plan(args, chart_fleet);
    EXPECT_EQ(exit_status(out), 0) << out.errors;
    EXPECT_EQ(out.output.substr(0, chart.size()), chart);
    EXPECT_EQ(out.output.find("names planned:       3\n"), chart.size());
    EXPECT_TRUE(fs::is_symlink(dir / "out.svg"));
    EXPECT_EQ(entries(dir), (std::vector<std::string>{"chart.svg", "out.svg"}));
    fs::remove_all(scratch_dir());
}

TEST(PlanSvg, RunsWritingTheSameChartAtOnceAllSucceed)
{
    const std::string chart = reference_chart();
    const fs::path dir = scratch_dir() / "together";
    fs::create_directories(dir);
    const fs::path svg = dir / "chart.svg";
    const std::vector<std::string> args = chart_command(svg);
    for (int round = 0; round < 3; ++round) {
        std::vector<child> runs;
        for (int i = 0; i < 16; ++i)
            runs.push_back(start(plan_path(), args, output::pipe, chart_fleet));
        for (auto& r : runs) {
            const outcome o = finish(r);
            EXPECT_EQ(exit_status(o), 0) << o.errors;
            EXPECT_EQ(o.errors, "");
        }
        EXPECT_EQ(file_text(svg), chart);
        EXPECT_EQ(entries(dir), std::vector<std::string>{"chart.svg"}) << "temporary files were left";
    }
    fs::remove_all(scratch_dir());
}

// A run as nobody when the tests run as root, so that the folder below is
// closed to it as it is to any user.
void run_as_nobody_when_root()
{
    if (getuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
        _exit(126);
}

TEST(PlanSvg, AWritableFileIsWrittenWhereItCannotBeReplaced)
{
    const std::string chart = reference_chart();
    const fs::path dir = scratch_dir() / "closed";
    fs::create_directories(dir);
    const fs::path svg = dir / "chart.svg";
    write_text(svg, "old chart\n");
    // A web server's folder: the chart file is the user's to write, the folder is not.
    ASSERT_EQ(chmod(svg.c_str(), 0666), 0);
    ASSERT_EQ(chmod(dir.c_str(), 0555), 0);
    const std::vector<std::string> args = chart_command(svg);
    const outcome o = run(plan_path(), args, output::pipe, chart_fleet, run_as_nobody_when_root);
    EXPECT_EQ(exit_status(o), 0) << o.errors;
    EXPECT_EQ(file_text(svg), chart);
    chmod(dir.c_str(), 0755);
    fs::remove_all(scratch_dir());
}

TEST(PlanSvg, AFileNameAsLongAsTheSystemAllowsIsWritten)
{
    const std::string chart = reference_chart();
    const fs::path dir = scratch_dir() / "long";
    fs::create_directories(dir);
    const long longest = pathconf(dir.c_str(), _PC_NAME_MAX);
    ASSERT_GT(longest, 4);
    const fs::path svg = dir / (std::string(static_cast<size_t>(longest) - 4, 'c') + ".svg");
    for (const bool exists : {false, true}) {
        if (exists)
            write_text(svg, "old chart\n");
        std::vector<std::string> args = chart_args;
        args.insert(args.end(), {"--svg", svg.string()});
        const outcome o = plan(args, chart_fleet);
        EXPECT_EQ(exit_status(o), 0) << (exists ? "over a file: " : "a new file: ") << o.errors;
        EXPECT_EQ(file_text(svg), chart);
        fs::remove(svg);
    }
    fs::remove_all(scratch_dir());
}

TEST(PlanErrors, OneLineAndStatusTwo)
{
    const struct {
        std::vector<std::string> args;
        const char* input;
        const char* message;
    } cases[] = {
        {{}, "", "stagger-plan: missing bounds: give MIN and MAX, as to stagger\n"},
        {{"30"}, "", "stagger-plan: missing bound: give MAX too, as to stagger\n"},
        {{"30", "90", "--bogus"}, "", "stagger-plan: unknown option '--bogus' (see --help)\n"},
        {{"30", "90", "--capacity", "5"},
         "A\n",
         "stagger-plan: --capacity counts the jobs running at once: give --duration, the seconds a job "
         "runs\n"},
        {{"30", "90", "/nonexistent/names.txt"},
         "",
         "stagger-plan: cannot read /nonexistent/names.txt: No such file or directory\n"},
        {{"30", "90", "/"}, "", "stagger-plan: cannot read /: Is a directory\n"},
        {{"30", "90", "--at", "yesterday"},
         "A\n",
         "stagger-plan: --at 'yesterday' is neither whole seconds since 1970 nor YYYY-MM-DDTHH:MM:SS with Z "
         "or an offset such as +01:00\n"},
        {{"30", "90", "--at", "2023-02-29T00:00:00Z"},
         "A\n",
         "stagger-plan: --at '2023-02-29T00:00:00Z' names no day: 2023-02 has 28 days\n"},
        {{"30", "90", "--at", "2016-12-31T23:59:60Z"},
         "A\n",
         "stagger-plan: --at '2016-12-31T23:59:60Z' is a leap second, which seconds since 1970 do not count: "
         "give the second before or after it\n"},
        {{"30", "90", "--window", "1h"},
         "A\n",
         "stagger-plan: --window '1h' is not a whole number of seconds\n"},
        {{"30", "90", "--window", "0"}, "A\n", "stagger-plan: --window must be at least 1 second\n"},
        {{"30", "90", "--window", "31536001"},
         "A\n",
         "stagger-plan: --window 31536001 is over one year (31536000 seconds)\n"},
        {{"30", "90", "--window", "10", "--csv"},
         "A\n",
         "stagger-plan: --csv lists one start second; give --every, drop --window, or --this-machine\n"},
        {{"30", "90", "names.txt", "--this-machine"},
         "",
         "stagger-plan: --this-machine plans this machine alone; drop NAMES-FILE\n"},
        {{"30", "90", "--time-zone", "Nowhere/Atlantis"},
         "A\n",
         "stagger-plan: --time-zone 'Nowhere/Atlantis' is not a time zone this system knows (an IANA name "
         "such "
         "as Europe/Berlin, UTC, or local)\n"},
        {{"30", "90", "--suggest"},
         "A\n",
         "stagger-plan: --suggest ranks the start times of a daily or hourly job: give --every 86400 or "
         "--every "
         "3600\n"},
        {{"30", "90", "--suggest", "--every", "86400", "--between", "22-02"},
         "A\n",
         "stagger-plan: --between '22-02' is not HH:MM-HH:MM, such as 01:00-05:00\n"},
        {{"30", "90", "--suggest", "--every", "86400", "--between", "22:00-24:00"},
         "A\n",
         "stagger-plan: --between '22:00-24:00' is not HH:MM-HH:MM, such as 01:00-05:00\n"},
        {{"30", "90"}, "", "stagger-plan: no names to plan\n"},
        {{"30", "90"}, "\n  \n\r\n", "stagger-plan: no names to plan\n"},
        // Paths and option values as text, whatever control bytes they hold.
        {{"30", "90", "/nonexistent/\x1b]0;owned\x07.txt"},
         "",
         "stagger-plan: cannot read /nonexistent/\\x1B]0;owned\\x07.txt: No such file or directory\n"},
        {{"30", "90", "--at",
          "\xC2\x9B"
          "2J"},
         "A\n",
         "stagger-plan: --at '\\xC2\\x9B2J' is neither whole seconds since 1970 nor YYYY-MM-DDTHH:MM:SS with "
         "Z or an offset such as +01:00\n"},
        {{"30", "90", "--names", "\x1b[2J"},
         "A\n",
         "stagger-plan: --names '\\x1B[2J' is not one of argument, linux, windows\n"},
        {{"30", "90", "--\x1b[2J"}, "", "stagger-plan: unknown option '--\\x1B[2J' (see --help)\n"},
        {{"30", "90", "--svg", "/nonexistent/\x1b[2J.svg"},
         "A\n",
         "stagger-plan: cannot write /nonexistent/\\x1B[2J.svg: No such file or directory\n"},
        {{"30", "90", "--duration", "0"},
         "A\n",
         "stagger-plan: --duration 0: a job runs for 1 second or more\n"},
        {{"30", "90", "--duration", "30s"},
         "A\n",
         "stagger-plan: --duration '30s' is not a whole number of seconds\n"},
        {{"30", "90", "--spread", "0"},
         "A\n",
         "stagger-plan: --spread 0: the machines start within 1 second or more\n"},
        {{"30", "90", "--spread", "604801"},
         "A\n",
         "stagger-plan: --spread 604801 is over a week (604800 seconds)\n"},
        {{"30", "90", "--spread", "60", "--window", "60"},
         "A\n",
         "stagger-plan: --spread gives the start seconds itself; drop --window and --every\n"},
        {{"30", "90", "--spread", "60", "--starts", "log.csv"},
         "A\n",
         "stagger-plan: --spread and --starts are two ways to say when machines start; give one\n"},
        {{"30", "90", "--starts", "log.csv", "--window", "86400", "--every", "3600"},
         "A\n",
         "stagger-plan: --starts gives the start seconds itself; drop --every\n"},
        {{"30", "90", "--duration", "30", "--max-load", "5"},
         "A\n",
         "stagger-plan: --duration plans the load of a list; drop --this-machine, --max-load and --assign\n"},
        {{"30", "90", "--starts", "-"},
         "A\n",
         "stagger-plan: --starts - reads standard input, which the names come from: give NAMES-FILE or the "
         "starts as a file\n"},
        {{"30", "90", "--starts", "log.csv", "--window", "60"},
         "A\n",
         "stagger-plan: --starts with --window plans the starts from --at on: give --at too\n"},
        {{"30", "90", "--starts", "/nonexistent/log.csv"},
         "A\n",
         "stagger-plan: cannot read /nonexistent/log.csv: No such file or directory\n"},
    };
    for (const auto& c : cases) {
        const outcome o = plan(c.args, c.input);
        EXPECT_EQ(exit_status(o), 2) << c.message;
        EXPECT_EQ(o.errors, c.message);
        EXPECT_EQ(o.output, "");
    }
}

TEST(PlanRanges, SearchesStopAtTheAnswerOrTheCapAndSayWhatWouldHelp)
{
    // Three names of one weight always wake together, in any range.
    const std::string fleet = "ws-1243\nws-1324\nws-2134\nWS-0042\nA\n";
    const struct {
        std::vector<std::string> args;
        std::string last_rows;
    } cases[] = {
        {{"--max-load", "1", "--max-wait", "100"},
         "          100             3          3            3\n"
         "no upper bound up to 100 keeps the 99th-percentile peak at or below 1 (--max-wait)\n"
         "advice:              no wider wait within --max-wait: 3 names share 1 weight\n"
         "                     and always wake together; --assign FILE gives each\n"
         "                     machine a NAME of its own weight\n"
         "advice:              or spreading the starts over more time (--spread shows\n"
         "                     what that does)\n"},
        {{"--duration", "20", "--capacity", "3"},
         "          393             3          3            3          3            3\n"
         "first upper bound with at most 3 jobs at once (p99, each running 20 s): 393  (stagger 30 393)\n"},
        {{"--duration", "20", "--capacity", "3", "--csv", "--max-wait", "124"},
         "upper,median,p99,worst,jobs_median,jobs_p99,jobs_worst\n90,3,3,3,3,4,4\n105,3,3,3,3,4,4\n"
         "124,3,3,3,3,4,4\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"30", "90", "--at", "1700000000", "--window", "60"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const outcome o = plan(args, fleet);
        EXPECT_EQ(exit_status(o), 0) << o.errors;
        ASSERT_GE(o.output.size(), c.last_rows.size()) << o.output;
        EXPECT_EQ(o.output.substr(o.output.size() - c.last_rows.size()), c.last_rows) << o.output;
    }
}

// The load by the second as CSV rows: for starts as logged, for machines
// starting at random over a spread, and for a fleet starting together.
TEST(PlanLoad, SecondBySecondRows)
{
    const fs::path dir = scratch_dir();
    const std::string log = (dir / "log.csv").string();
    std::ofstream(log)
        << "machine,time\nWS-0042,1700000000\nWS-0042,2023-11-14T23:13:21+01:00\nLAPTOP,1700000000\n"
           "WS-0042,soon\n";
    const struct {
        std::vector<std::string> args;
        const char* names;
        std::vector<std::string> rows; // those with some load
        bool from_log;
    } cases[] = {
        // The worked example: started at 1700000000, WS-0042 wakes 38 s later.
        {{"30", "90", "--starts", log, "--csv", "--at", "1700000000", "--window", "1"},
         "WS-0042\n",
         {"1700000038,1,"},
         true},
        {{"30", "90", "--starts", log, "--csv", "--at", "1700000000", "--window", "1", "--duration", "2"},
         "WS-0042\n",
         {"1700000038,1,1", "1700000039,0,1"},
         true},
        // No delay but 7 s, starts spread over 2 s: half a machine wakes in each.
        {{"7", "7", "--spread", "2", "--at", "1700000000", "--csv"},
         "A\n",
         {"1700000007,0.5,", "1700000008,0.5,"},
         false},
        {{"7", "7", "--spread", "2", "--at", "1700000000", "--csv", "--duration", "3"},
         "A\n",
         {"1700000007,0.5,0.5", "1700000008,0.5,1", "1700000009,0,1", "1700000010,0,0.5"},
         false},
        // All at once: the delay of 38 s, the job running on for 2 s.
        {{"30", "90", "--at", "1700000000", "--csv", "--duration", "2"},
         "WS-0042\n",
         {"1700000038,1,1", "1700000039,0,1"},
         false},
    };
    for (const auto& c : cases) {
        const outcome o = plan(c.args, c.names);
        ASSERT_EQ(exit_status(o), 0) << o.errors;
        const std::vector<std::string> rows = lines(o.output);
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(rows[0], "second,wake_ups,running");
        std::vector<std::string> loaded;
        for (size_t i = 1; i < rows.size(); ++i)
            if (!rows[i].ends_with(",0,") && !rows[i].ends_with(",0,0"))
                loaded.push_back(rows[i]);
        EXPECT_EQ(loaded, c.rows) << c.args[2];
        if (c.from_log)
            EXPECT_NE(o.errors.find("log.csv line 5: 'soon' is not a time"), std::string::npos) << o.errors;
        else
            EXPECT_EQ(o.errors, "");
    }
    // Without a window, both starts of the log, the second written with an
    // offset, one second after the first.
    const outcome both = plan({"30", "90", "--starts", log, "--csv"}, "WS-0042\n");
    ASSERT_EQ(exit_status(both), 0) << both.errors;
    const std::vector<std::string> rows = lines(both.output);
    EXPECT_EQ(rows.at(1).substr(0, 11), "1700000000,");
    EXPECT_EQ(
        std::count_if(rows.begin(), rows.end(), [](const std::string& r) { return r.ends_with(",1,"); }), 2);
    // The summary counts what was not planned and names the machines the list lacks.
    const outcome summary = plan({"30", "90", "--starts", log}, "WS-0042\n");
    ASSERT_EQ(exit_status(summary), 0) << summary.errors;
    for (const char* line :
         {"starts read:         4 rows of ", "  planned:           2\n", "  not in the list:   1\n",
          "    LAPTOP\n", "  unreadable time:   1\n", "busiest second:      1 wake-ups at "})
        EXPECT_NE(summary.output.find(line), std::string::npos) << line << "\n" << summary.output;
    fs::remove_all(dir);
}

// With --csv there is no summary to count the rows not planned: standard
// error does, and names the first machines the list lacks.
TEST(PlanLoad, RowsNotPlannedAreToldBesideTheCsv)
{
    const fs::path dir = scratch_dir();
    const std::string log = (dir / "log.csv").string();
    std::ofstream(log) << "machine,time\nWS-0042,1700000000\nWS-0042,1700000001\nLAPTOP,1700000000\n";
    const std::string lacks =
        "stagger-plan: " + log + ": 1 row of machines the list does not hold, not planned: ";
    const struct {
        std::vector<std::string> window;
        const char* names;
        std::string said;
    } cases[] = {
        {{"--at", "1700000000", "--window", "1"},
         "WS-0042\n",
         lacks + "LAPTOP\nstagger-plan: " + log + ": 1 row outside the window, not planned\n"},
        {{}, "WS-0042\n", lacks + "LAPTOP\n"},
        {{}, "WS-0042\nLAPTOP\n", ""},
        {{},
         "PC-1\n",
         "stagger-plan: " + log +
             ": 3 rows of machines the list does not hold, not planned: WS-0042, LAPTOP\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"30", "90", "--starts", log, "--csv"};
        args.insert(args.end(), c.window.begin(), c.window.end());
        const outcome o = plan(args, c.names);
        EXPECT_EQ(exit_status(o), 0) << o.errors;
        EXPECT_EQ(o.errors, c.said) << c.names;
        EXPECT_EQ(o.output.rfind("second,wake_ups,running\n", 0), 0u) << o.output;
    }
    // Past the first ten machines the list lacks, "..." says there are more.
    std::ofstream many(log);
    for (int i = 1; i <= 11; ++i)
        many << "PC-" << i << ",1700000000\n";
    many.close();
    const outcome o = plan({"30", "90", "--starts", log, "--csv"}, "WS-0042\n");
    EXPECT_EQ(o.errors,
              "stagger-plan: " + log +
                  ": 11 rows of machines the list does not hold, not planned: PC-1, PC-2, PC-3, PC-4, "
                  "PC-5, PC-6, PC-7, PC-8, PC-9, PC-10, ...\n");
    fs::remove_all(dir);
}

TEST(PlanAssign, TheChartShowsTheFleetBeforeAndWithTheMap)
{
    const fs::path dir = scratch_dir();
    const std::string map = (dir / "map.csv").string(), chart = (dir / "map.svg").string();
    const outcome o =
        plan({"30", "90", "--at", "1700000000", "--window", "600", "--assign", map, "--svg", chart},
             "WS-0001\nWS-0002\nWS-0010\nWS-0100\n");
    ASSERT_EQ(exit_status(o), 0) << o.errors;
    std::ifstream in(chart);
    const std::string svg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(svg.find("Before the map"), std::string::npos);
    EXPECT_NE(svg.find("With the map"), std::string::npos);
    EXPECT_TRUE(fs::exists(map));
    fs::remove_all(dir);
}

// The chart's fleet as it is counts each machine once, as the summary beside
// it does, however often the list names it.
TEST(PlanAssign, TheChartCountsAMachineListedTwiceOnce)
{
    const struct {
        const char* names;
        const char* before; // the title of the fleet as it is
    } cases[] = {
        {"WS-0001\nWS-0002\nWS-0010\n", "Peak load of 3 names,"},
        {"WS-0001\nWS-0002\nWS-0010\nWS-0001\nWS-0002\nWS-0010\n", "Peak load of 3 names,"},
        {"WS-0001\nWS-0001\nWS-0001\nWS-0002\n", "Peak load of 2 names,"},
    };
    for (const auto& c : cases) {
        const fs::path dir = scratch_dir();
        const std::string map = (dir / "map.csv").string(), chart = (dir / "map.svg").string();
        const outcome o = plan(
            {"30", "90", "--at", "1700000000", "--window", "600", "--assign", map, "--svg", chart}, c.names);
        ASSERT_EQ(exit_status(o), 0) << o.errors;
        std::ifstream in(chart);
        const std::string svg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const size_t before = svg.find("Before the map"), with = svg.find("With the map");
        ASSERT_NE(before, std::string::npos);
        ASSERT_NE(with, std::string::npos);
        const size_t title = svg.find(c.before, before);
        EXPECT_LT(title, with) << c.names;
        EXPECT_NE(svg.find(c.before, with), std::string::npos) << c.names;
        fs::remove_all(dir);
    }
}

// Without the options of the load, the summary says nothing of it.
TEST(PlanLoad, SpreadSummarySaysWithStaggerAndWithout)
{
    std::string names;
    for (int i = 1; i <= 200; ++i)
        names += "WS-" + std::to_string(1000 + i) + "\n";
    const outcome o = plan({"30", "90", "--at", "1700000000", "--spread", "600", "--duration", "30"}, names);
    ASSERT_EQ(exit_status(o), 0) << o.errors;
    for (const char* line :
         {"arrivals:            each machine starts at a random second of 600 s from 2023-11-14T22:13:20Z\n",
          "expected wake-ups:   at most ", "  without stagger:   0.33 starts in each second\n",
          "busiest second:      over 1000 drawn arrivals", "  with stagger:      p99 ",
          "  without stagger:   p99 ", "jobs at once:        each job running 30 s, expected at most "})
        EXPECT_NE(o.output.find(line), std::string::npos) << line << "\n" << o.output;
    const outcome plain = plan({"30", "90", "--at", "1700000000", "--window", "600"}, names);
    EXPECT_EQ(plain.output.find("jobs at once"), std::string::npos);
    EXPECT_EQ(plain.output.find("arrivals"), std::string::npos);
    const outcome jobs =
        plan({"30", "90", "--at", "1700000000", "--window", "600", "--duration", "30"}, names);
    EXPECT_NE(jobs.output.find("jobs at once:        median "), std::string::npos) << jobs.output;
    // The figures are the same from run to run.
    EXPECT_EQ(plan({"30", "90", "--at", "1700000000", "--spread", "600", "--duration", "30"}, names).output,
              o.output);
}

TEST(PlanBounds, DefaultsAreReadAsTheCommandReadsThemAndSaidSo)
{
    const outcome o = plan({"abc", "-5", "--csv", "--at", "1700000000"}, "A\n");
    EXPECT_EQ(exit_status(o), 0);
    EXPECT_EQ(o.output, "name,weight,delay\nA,0,0\n"); // 0..10
    EXPECT_EQ(o.errors, "stagger-plan: MIN 'abc' is not a number; stagger reads it as 10\n"
                        "stagger-plan: MAX '-5' is not a number; stagger reads it as 0\n");
}

TEST(PlanOptions, HelpAndVersion)
{
    const outcome help = plan({"--help"});
    EXPECT_EQ(exit_status(help), 0);
    EXPECT_NE(help.output.find("--this-machine"), std::string::npos);
    const outcome version = plan({"--version"});
    EXPECT_EQ(exit_status(version), 0);
    EXPECT_EQ(version.output.rfind("stagger-plan ", 0), 0u);
}

} // namespace

namespace {

TEST(PlanBadInput, EveryByteAndAMegabyteLine)
{
    std::string list;
    for (int b = 1; b <= 0xFF; ++b)
        list += static_cast<char>(b); // 0x0A and 0x0D break it into lines
    list += '\n' + std::string(size_t{1} << 20, 'x') + "\n";
    const outcome o = plan({"30", "90", "--csv", "--at", "1700000000"}, list);
    EXPECT_EQ(exit_status(o), 0) << o.errors;
    const auto rows = lines(o.output);
    // The header, bytes 1-8 (the tab after them is trimmed), 11-12 (the
    // carriage return after them ends their line), 14-28, and the long line.
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[1], "\x01\x02\x03\x04\x05\x06\x07\x08,168,87");
    EXPECT_EQ(rows[2], "\x0b\x0c,12,90");
    EXPECT_EQ(rows[3], "\x0e\x0f\x10\x11\x12\x13\x14\x15\x16\x17\x18\x19\x1a\x1b\x1c,2485,69");
    EXPECT_EQ(rows[4], "xxxxxxxxxxxxxxx,12600,72");
    const outcome summary = plan({"30", "90", "--at", "1700000000"}, list);
    EXPECT_EQ(exit_status(summary), 0);
    EXPECT_NE(summary.output.find("  cut to 15 bytes:   2\n"), std::string::npos) << summary.output;
    // Control bytes reach the terminal as text, never as themselves: these
    // names weigh 0, so the summary lists them.
    const outcome escaped = plan({"30", "90", "--at", "1700000000"}, "\x1b\n\x7f\nA\n");
    EXPECT_NE(escaped.output.find("\n  \\x1B, \\x7F, A\n"), std::string::npos) << escaped.output;
    EXPECT_EQ(escaped.output.find_first_of("\x1b\x7f"), std::string::npos);
    // So do C1 controls (U+009B is ESC [ to many terminals), here names that share a weight.
    const outcome c1 = plan({"30", "90", "--at", "1700000000"}, "\xC2\x9B\n\xC2\x9B\n");
    EXPECT_NE(c1.output.find(" names: \\xC2\\x9B, \\xC2\\x9B\n"), std::string::npos) << c1.output;
    EXPECT_EQ(c1.output.find("\xC2\x9B"), std::string::npos);
    // A zero byte is never part of a names list.
    const outcome zero =
        plan({"30", "90", "--csv", "--at", "1700000000"}, list + std::string("zero\0byte\n", 10));
    EXPECT_EQ(exit_status(zero), 2);
    EXPECT_EQ(zero.errors,
              "stagger-plan: cannot read standard input: line 5 holds a zero byte: not a names list "
              "(or UTF-16 without its byte-order mark)\n");
    EXPECT_EQ(zero.output, "");
}

TEST(PlanBadInput, ClosedStandardOutputIsAnError)
{
    const outcome o = run(plan_path(), {"stagger-plan", "30", "90"}, output::closed, "WS-0042\n");
    EXPECT_EQ(exit_status(o), 2);
    EXPECT_EQ(o.errors.rfind("stagger-plan: cannot write standard output: ", 0), 0u) << o.errors;
}

TEST(PlanBadInput, HelpAndVersionThatCannotBeWrittenAreErrors)
{
    for (const char* option : {"--help", "--version"}) {
        const outcome o = run(plan_path(), {"stagger-plan", option}, output::closed);
        EXPECT_EQ(exit_status(o), 2) << option;
        EXPECT_EQ(o.errors.rfind("stagger-plan: cannot write standard output: ", 0), 0u)
            << option << ": " << o.errors;
    }
}

} // namespace

namespace {

// What the planner makes of a names list on standard input that cannot be read.
TEST(PlanInput, StandardInputThatCannotBeReadIsAnError)
{
    // A terminal nobody types names into: said at once, not waited on (the
    // alarm ends a run that waits).
    const child_setup terminal = [] {
        alarm(10);
        const int master = posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
            _exit(126);
        dup2(open(ptsname(master), O_RDWR | O_NOCTTY), STDIN_FILENO);
    };
    const struct {
        const char* what;
        std::vector<std::string> args; // after the bounds
        child_setup setup;
        const char* message;
    } cases[] = {
        {"a directory",
         {},
         [] {
             const int dir = open("/", O_RDONLY);
             dup2(dir, STDIN_FILENO);
         },
         "stagger-plan: cannot read standard input: Is a directory\n"},
        {"closed",
         {},
         [] { close(STDIN_FILENO); },
         "stagger-plan: cannot read standard input: Bad file descriptor\n"},
        {"a terminal",
         {},
         terminal,
         "stagger-plan: no NAMES-FILE given, and standard input is a terminal: give a file or pipe the names "
         "in\n"},
        {"a terminal, named as -",
         {"-"},
         terminal,
         "stagger-plan: no NAMES-FILE given, and standard input is a terminal: give a file or pipe the names "
         "in\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"stagger-plan", "30", "90"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const outcome o = run(plan_path(), args, output::pipe, "WS-0042\n", c.setup);
        EXPECT_EQ(exit_status(o), 2) << c.what;
        EXPECT_EQ(o.errors, c.message) << c.what;
        EXPECT_EQ(o.output, "") << c.what;
    }
}

bool have_strace() { return std::system("strace -V >/dev/null 2>&1") == 0; }

TEST(PlanInput, ReadErrorPartWayIsAnErrorNotAShortPlan)
{
    if (!have_strace()) {
        if (const char* ci = std::getenv("CI"); ci != nullptr && std::string(ci) == "true")
            FAIL() << "CI runs this test, but strace is missing";
        GTEST_SKIP() << "strace is missing";
    }
    const fs::path names = scratch_dir() / "many-names.txt";
    {
        std::ofstream out(names);
        for (int i = 0; i < 100000; ++i)
            out << "ws-" << i << "\n";
    }
    // The second read of the list fails, as a failing disk's would.
    // A sanitizer's leak check cannot run under strace: it is left out.
    const std::string command = "ASAN_OPTIONS=detect_leaks=0 strace -o /dev/null -P " + names.string() +
                                " -e trace=read -e inject=read:error=EIO:when=2 " + plan_path() +
                                " 30 90 --at 0 - <" + names.string() + " 2>&1";
    FILE* p = popen(command.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string said;
    char buffer[4096];
    for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, p)) > 0;)
        said.append(buffer, got);
    const int status = pclose(p);
    EXPECT_EQ(WEXITSTATUS(status), 2) << said;
    EXPECT_EQ(said, "stagger-plan: cannot read standard input: Input/output error\n");
    fs::remove_all(names.parent_path());
}

TEST(PlanSvg, AFailedCloseOfAPipeIsAnError)
{
    if (!have_strace()) {
        if (const char* ci = std::getenv("CI"); ci != nullptr && std::string(ci) == "true")
            FAIL() << "CI runs this test, but strace is missing";
        GTEST_SKIP() << "strace is missing";
    }
    const fs::path dir = scratch_dir() / "close";
    fs::create_directories(dir);
    const fs::path fifo = dir / "chart.svg";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    // Closing the pipe fails, as a write that a device reports late would.
    const std::string command =
        "printf 'A\\nWS-0042\\n' | ASAN_OPTIONS=detect_leaks=0 strace -o /dev/null -P " + fifo.string() +
        " -e trace=close -e inject=close:error=EIO " + plan_path() + " 30 90 --at 1700000000 --svg " +
        fifo.string() + " 2>&1 >/dev/null";
    FILE* p = popen(command.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string said;
    char buffer[4096];
    for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, p)) > 0;)
        said.append(buffer, got);
    const int status = pclose(p);
    close(reader);
    EXPECT_EQ(WEXITSTATUS(status), 2) << said;
    EXPECT_EQ(said, "stagger-plan: cannot write " + fifo.string() + ": Input/output error\n");
    fs::remove_all(scratch_dir());
}

TEST(PlanInput, ALongLineTakesNoMoreMemoryThanAShortOne)
{
    const fs::path dir = scratch_dir();
    const fs::path small = dir / "small.txt", huge = dir / "one-line.txt";
    std::ofstream(small) << "WS-0042\n";
    {
        std::ofstream out(huge, std::ios::binary);
        const std::string piece(1 << 20, 'x');
        for (int i = 0; i < 64; ++i)
            out << piece;
        out << "\n";
    }
    const outcome base = run(plan_path(), {"stagger-plan", "30", "90", "--csv", "--at", "0", small.string()});
    const outcome o = run(plan_path(), {"stagger-plan", "30", "90", "--csv", "--at", "0", huge.string()});
    EXPECT_EQ(exit_status(o), 0) << o.errors;
    EXPECT_EQ(lines(o.output).at(1).rfind("xxxxxxxxxxxxxxx,12600,", 0), 0u) << o.output;
    // A 64 MB line read whole would show here; its 15 bytes do not.
    EXPECT_LT(o.max_rss_kib, base.max_rss_kib + 16 * 1024) << "one line of 64 MB";
    fs::remove_all(dir);
}

TEST(PlanInput, OutOfMemorySaysHowManyNamesWereRead)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer needs more address space than the limit leaves";
#endif
    const fs::path dir = scratch_dir();
    const fs::path names = dir / "sixteen-million.txt";
    {
        std::ofstream out(names, std::ios::binary);
        const std::string block(2 << 20, 'a');
        std::string lines;
        for (size_t i = 0; i < block.size(); i += 2)
            lines += "a\n";
        for (int i = 0; i < 16; ++i)
            out << lines;
    }
    // 64 MB of address space, where the names alone take 256 MB: --csv keeps
    // every name for its rows.
    const outcome o = run(plan_path(), {"stagger-plan", "30", "90", "--at", "0", "--csv", names.string()},
                          output::pipe, {}, [] {
                              const rlimit small{64 << 20, 64 << 20};
                              setrlimit(RLIMIT_AS, &small);
                          });
    EXPECT_EQ(exit_status(o), 2) << o.errors;
    const std::string head = "stagger-plan: out of memory after ";
    const std::string tail = " names: plan the list in parts, or on a machine with more memory\n";
    ASSERT_EQ(o.errors.rfind(head, 0), 0u) << o.errors;
    ASSERT_GT(o.errors.size(), head.size() + tail.size());
    EXPECT_EQ(o.errors.substr(o.errors.size() - tail.size()), tail);
    const long read = std::stol(o.errors.substr(head.size()));
    EXPECT_GT(read, 0);
    EXPECT_LT(read, 16L << 20);
    EXPECT_EQ(o.output, "");
    fs::remove_all(dir);
}

// In a child before it runs the planner: no process or thread more may start,
// as the user ROOT_AS when run as root.
void hold_to_one_process(uid_t root_as)
{
    const rlimit none{1, 1};
    setrlimit(RLIMIT_NPROC, &none);
    if (geteuid() == 0 && (setgid(root_as) != 0 || setuid(root_as) != 0))
        _exit(126);
}

TEST(PlanWindow, PlansAloneWhenNoThreadCanStart)
{
    std::string fleet;
    for (int i = 0; i < 3000; ++i)
        fleet += "pc-" + std::to_string(i * 7919 % 5000) + "\n";
    const std::vector<std::string> args{"stagger-plan", "30",       "90",   "--at",
                                        "1700000000",   "--window", "20000"};
    const outcome all = run(plan_path(), args, output::pipe, fleet);
    ASSERT_EQ(exit_status(all), 0) << all.errors;
    // No process or thread more for this user. Root is not held to the
    // limit, so a root run takes a user of its own, which no other test's
    // process shares: one that did would make even the program's start fail.
    // A sanitizer's leak check needs a thread of its own at exit, so it is
    // left out here.
    child_environment = {"ASAN_OPTIONS=detect_leaks=0"};
    const outcome alone = run(plan_path(), args, output::pipe, fleet, [] { hold_to_one_process(65531); });
    child_environment.clear();
    EXPECT_EQ(exit_status(alone), 0) << alone.errors;
    EXPECT_EQ(alone.output, all.output);
}

// A log of starts far longer than one thread's share, planned on one
// processor, on all of them, and where no thread can start: the same
// report and the same messages, in the same order.
TEST(PlanLoad, StartsPlanTheSameOnAnyNumberOfThreads)
{
    const fs::path dir = scratch_dir();
    const std::string names = (dir / "names.txt").string(), log = (dir / "log.csv").string();
    {
        std::ofstream list(names);
        for (int i = 0; i < 3000; ++i)
            list << "pc-" << i << "\n";
        std::ofstream out(log, std::ios::binary);
        out << "\xEF\xBB\xBFmachine,time\r\n";
        for (uint32_t i = 0; i < 200000; ++i) {
            const uint32_t h = i * 2654435761u >> 20;
            out << (i % 20011 == 7
                        ? "pc-1,soon"
                        : "pc-" + std::to_string(h % 3300) + "," + std::to_string(1700000000 + h % 7200))
                << (i % 3 == 0 ? "\r\n" : "\n");
        }
    }
    for (const auto& args :
         std::vector<std::vector<std::string>>{{"stagger-plan", "30", "90", names, "--starts", log},
                                               {"stagger-plan", "30", "90", names, "--starts", log, "--at",
                                                "1700003600", "--window", "600", "--csv"}}) {
        const outcome all = run(plan_path(), args);
        ASSERT_EQ(exit_status(all), 0) << all.errors;
        // Its unreadable rows, the first at line 9, one in each 20011 rows.
        EXPECT_NE(all.errors.find("log.csv line 9: 'soon'"), std::string::npos) << all.errors;
        EXPECT_NE(all.errors.find("log.csv line 180108: 'soon'"), std::string::npos) << all.errors;
        const outcome one = run(plan_path(), args, output::pipe, {}, [] {
            cpu_set_t first;
            CPU_ZERO(&first);
            CPU_SET(0, &first);
            sched_setaffinity(0, sizeof first, &first);
        });
        EXPECT_EQ(one.output, all.output);
        EXPECT_EQ(one.errors, all.errors);
        child_environment = {"ASAN_OPTIONS=detect_leaks=0"};
        const outcome alone = run(plan_path(), args, output::pipe, {}, [] { hold_to_one_process(65532); });
        child_environment.clear();
        EXPECT_EQ(exit_status(alone), 0) << alone.errors;
        EXPECT_EQ(alone.output, all.output);
        EXPECT_EQ(alone.errors, all.errors);
    }
    fs::remove_all(dir);
}

TEST(PlanOutput, AFullDiskStopsALongListingAtOnce)
{
    // A year of rows would take many seconds to format; the first failed
    // write ends the run.
    const outcome o =
        run(plan_path(),
            {"stagger-plan", "0", "9", "--this-machine", "--at", "0", "--window", "31536000", "--csv"},
            output::pipe, "", [] { dup2(open("/dev/full", O_WRONLY), STDOUT_FILENO); });
    EXPECT_EQ(exit_status(o), 2);
    EXPECT_EQ(o.errors, "stagger-plan: cannot write standard output: No space left on device\n");
    EXPECT_LT(o.cpu, 2.0) << "the listing went on after the disk was full";
}

} // namespace

namespace {

// Whether the tool the test needs is here; CI must have it.
bool have_tool(const char* check)
{
    if (std::system((std::string(check) + " >/dev/null 2>&1").c_str()) == 0)
        return true;
    if (const char* ci = std::getenv("CI"); ci != nullptr && std::string(ci) == "true")
        ADD_FAILURE() << "CI runs this test, but this fails: " << check;
    return false;
}

struct shell_outcome {
    int status = -1; // the shell's, 128 + N for a run a signal ended
    std::string said;
};

// Runs a shell command line in dir, with what it writes on both outputs.
// In it, $P is the planner.
shell_outcome shell(const fs::path& dir, const std::string& command)
{
    const std::string line = "cd '" + dir.string() + "' && P='" + plan_path() +
                             "' ASAN_OPTIONS=detect_leaks=0; export ASAN_OPTIONS; { " + command + "; } 2>&1";
    shell_outcome o;
    FILE* p = popen(line.c_str(), "r");
    if (p == nullptr)
        return o;
    char buffer[4096];
    for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, p)) > 0;)
        o.said.append(buffer, got);
    const int status = pclose(p);
    o.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return o;
}

ino_t inode(const fs::path& path)
{
    struct stat s {};
    return stat(path.c_str(), &s) == 0 ? s.st_ino : 0;
}

// Who the next run is, for a child setup: a user, a group and its groups.
uid_t run_uid = 0;
gid_t run_gid = 0;
std::vector<gid_t> run_groups;
void run_as_the_user()
{
    if (setgroups(run_groups.size(), run_groups.data()) != 0 || setgid(run_gid) != 0 || setuid(run_uid) != 0)
        _exit(126);
}

TEST(PlanSvg, ReplacingKeepsAccessListsAndExtendedAttributes)
{
    if (!have_tool("setfacl --version") || !have_tool("setfattr --version"))
        GTEST_SKIP() << "setfacl or setfattr is missing (packages acl, attr)";
    const std::string chart = reference_chart();
    const fs::path dir = scratch_dir() / "acl";
    const struct {
        const char* what;
        const char* on_chart;  // run on the old chart first
        const char* on_folder; // run on its folder first
    } cases[] = {
        {"a named user's access and the group's own", "setfacl -m u:nobody:rw,g::r chart.svg", "true"},
        {"a note in an extended attribute", "setfattr -n user.note -v 'kept' chart.svg", "true"},
        {"a folder's default access list, which the old chart did not have", "true",
         "setfacl -d -m u:daemon:rw ."},
        {"both, in a folder with a default list",
         "setfacl -m u:nobody:rw chart.svg && setfattr -n user.a -v 1 chart.svg",
         "setfacl -d -m u:daemon:rw ."},
    };
    const std::string facts =
        "getfacl -cp chart.svg; getfattr -d -m - chart.svg; stat -c '%a %U %G' chart.svg";
    for (const auto& c : cases) {
        fs::create_directories(dir);
        write_text(dir / "chart.svg", "old chart\n");
        ASSERT_EQ(chmod((dir / "chart.svg").c_str(), 0640), 0);
        ASSERT_EQ(shell(dir, std::string(c.on_chart) + " && " + c.on_folder).status, 0) << c.what;
        write_text(dir / "names.txt", chart_fleet);
        const shell_outcome before = shell(dir, facts);
        const shell_outcome o = shell(dir, "$P 30 90 --at 1700000000 names.txt --svg chart.svg >/dev/null");
        EXPECT_EQ(o.status, 0) << c.what << ": " << o.said;
        EXPECT_EQ(file_text(dir / "chart.svg"), chart) << c.what;
        EXPECT_EQ(shell(dir, facts).said, before.said) << c.what;
        EXPECT_EQ(entries(dir), (std::vector<std::string>{"chart.svg", "names.txt"})) << c.what;
        fs::remove_all(dir);
    }
    fs::remove_all(scratch_dir());
}

TEST(PlanSvg, AnotherUsersFileInASharedFolderKeepsItsOwnerAndGroup)
{
    if (getuid() != 0)
        GTEST_SKIP() << "setting up other users' files needs root";
    const std::string chart = reference_chart();
    const fs::path dir = scratch_dir() / "shared";
    // daemon (1) in the group staff (50) writes a chart in staff's folder.
    const struct {
        const char* what;
        uid_t owner;
        gid_t group;
        bool in_place; // written where it stands rather than replaced
    } cases[] = {
        {"another member's file", 65534, 50, true},
        {"the user's own file keeps the shared group", 1, 50, false},
    };
    for (const auto& c : cases) {
        fs::create_directories(dir);
        const fs::path svg = dir / "chart.svg";
        write_text(svg, "old chart\n");
        ASSERT_EQ(chown(dir.c_str(), 0, 50), 0);
        ASSERT_EQ(chmod(dir.c_str(), 0775), 0);
        ASSERT_EQ(chown(svg.c_str(), c.owner, c.group), 0);
        ASSERT_EQ(chmod(svg.c_str(), 0664), 0);
        const ino_t before = inode(svg);
        run_uid = 1;
        run_gid = 1;
        run_groups = {1, 50};
        const outcome o = run(plan_path(), chart_command(svg), output::pipe, chart_fleet, run_as_the_user);
        EXPECT_EQ(exit_status(o), 0) << c.what << ": " << o.errors;
        EXPECT_EQ(file_text(svg), chart) << c.what;
        struct stat after {};
        ASSERT_EQ(stat(svg.c_str(), &after), 0);
        EXPECT_EQ(after.st_uid, c.owner) << c.what;
        EXPECT_EQ(after.st_gid, c.group) << c.what;
        EXPECT_EQ(after.st_mode & 07777, 0664u) << c.what;
        EXPECT_EQ(after.st_ino == before, c.in_place) << c.what;
        EXPECT_EQ(entries(dir), std::vector<std::string>{"chart.svg"}) << c.what;
        fs::remove_all(dir);
    }
    fs::remove_all(scratch_dir());
}

TEST(PlanSvg, AChartTheUserMayNotWriteIsRefused)
{
    if (getuid() != 0)
        GTEST_SKIP() << "setting up other users' files needs root";
    const fs::path dir = scratch_dir() / "read-only";
    const std::string read_only = "it is read-only; make it writable or choose another file";
    const struct {
        const char* what;
        uid_t owner;
        mode_t mode;
        uid_t runner; // nobody or root
        std::string reason;
    } cases[] = {
        {"read-only to its owner", 65534, 0444, 65534, read_only},
        {"read-only, for root too", 0, 0444, 0, read_only},
        {"another user's read-only file", 0, 0444, 65534, read_only},
        {"another user's file", 0, 0644, 65534, "Permission denied"},
    };
    for (const auto& c : cases) {
        fs::create_directories(dir);
        ASSERT_EQ(chmod(dir.c_str(), 0777), 0); // anyone may replace files here
        const fs::path svg = dir / "chart.svg";
        write_text(svg, "old chart\n");
        ASSERT_EQ(chown(svg.c_str(), c.owner, c.owner), 0);
        ASSERT_EQ(chmod(svg.c_str(), c.mode), 0);
        run_uid = c.runner;
        run_gid = c.runner;
        run_groups = {c.runner};
        const outcome o = run(plan_path(), chart_command(svg), output::pipe, chart_fleet, run_as_the_user);
        EXPECT_EQ(exit_status(o), 2) << c.what;
        EXPECT_EQ(o.errors, "stagger-plan: cannot write " + svg.string() + ": " + c.reason + "\n") << c.what;
        EXPECT_EQ(o.output, "") << c.what;
        EXPECT_EQ(file_text(svg), "old chart\n") << c.what;
        struct stat after {};
        ASSERT_EQ(stat(svg.c_str(), &after), 0);
        EXPECT_EQ(after.st_uid, c.owner) << c.what;
        EXPECT_EQ(entries(dir), std::vector<std::string>{"chart.svg"}) << c.what;
        fs::remove_all(dir);
    }
    fs::remove_all(scratch_dir());
}

TEST(PlanSvg, StandardStreamsAsTheChartAreNeverReplaced)
{
    const std::string chart = reference_chart();
    const fs::path dir = scratch_dir() / "streams";
    const std::string plan = "$P 30 90 --at 1700000000 ";
    const std::string no_chart = "; choose another file\n";
    const struct {
        const char* what;
        std::string command;
        int status;
        std::string said;      // on standard output and error
        std::string log_after; // log, which held "earlier\n"
    } cases[] = {
        {"the pipe of names", "printf 'A\\nWS-0042\\nB\\n' | " + plan + "--svg /dev/stdin", 2,
         "stagger-plan: cannot write /dev/stdin: it is standard input, the list of names" + no_chart,
         "earlier\n"},
        {"a pipe on standard input", "echo x | " + plan + "names.txt --svg /dev/stdin", 2,
         "stagger-plan: cannot write /dev/stdin: it is standard input" + no_chart, "earlier\n"},
        {"the file on standard input", plan + "names.txt --svg log < log", 2,
         "stagger-plan: cannot write log: it is standard input" + no_chart, "earlier\n"},
        {"standard error, a log", plan + "names.txt --svg /dev/stderr 2>>log >/dev/null", 0, "",
         "earlier\n" + chart},
        {"another open descriptor", plan + "names.txt --svg /proc/self/fd/3 3>>log >/dev/null", 0, "",
         "earlier\n" + chart},
        {"standard output, the file named", plan + "names.txt --svg log >>log", 0, "",
         "earlier\n" + chart + "names planned:"},
    };
    for (const auto& c : cases) {
        fs::create_directories(dir);
        write_text(dir / "names.txt", chart_fleet);
        write_text(dir / "log", "earlier\n");
        const ino_t before = inode(dir / "log");
        const shell_outcome o = shell(dir, c.command);
        EXPECT_EQ(o.status, c.status) << c.what << ": " << o.said;
        EXPECT_EQ(o.said, c.said) << c.what;
        EXPECT_EQ(file_text(dir / "log").substr(0, c.log_after.size()), c.log_after) << c.what;
        EXPECT_EQ(inode(dir / "log"), before) << c.what << ": the log was replaced";
        EXPECT_EQ(entries(dir), (std::vector<std::string>{"log", "names.txt"})) << c.what;
        fs::remove_all(dir);
    }
    fs::remove_all(scratch_dir());
}

TEST(PlanSvg, AStoppedRunLeavesTheOldChartAndNoPartOfTheNew)
{
    if (!have_tool("strace -V") || !have_tool("prlimit --version"))
        GTEST_SKIP() << "strace or prlimit is missing (packages strace, util-linux)";
    const fs::path dir = scratch_dir() / "stopped";
    const std::string plan = "$P 30 90 names.txt --svg chart.svg >/dev/null";
    // The signal comes as the new chart is put on the disk.
    const std::string at_sync = "strace -o /dev/null -e trace=fsync -e inject=fsync:signal=";
    const struct {
        const char* what;
        std::string command;
        int status;
        std::string said;
        const char* left; // what else stands in the folder after
    } cases[] = {
        {"a file size limit", "prlimit --fsize=512 " + plan, 2,
         "stagger-plan: cannot write chart.svg: File too large\n", nullptr},
        {"an interrupt", at_sync + "SIGINT " + plan, 128 + SIGINT, "", nullptr},
        {"a request to end", at_sync + "SIGTERM " + plan, 128 + SIGTERM, "", nullptr},
        {"a hang-up", at_sync + "SIGHUP " + plan, 128 + SIGHUP, "", nullptr},
        {"a quit", at_sync + "SIGQUIT " + plan, 128 + SIGQUIT, "", nullptr},
        {"a user's signal", at_sync + "SIGUSR1 " + plan, 128 + SIGUSR1, "", nullptr},
        {"an alarm", at_sync + "SIGALRM " + plan, 128 + SIGALRM, "", nullptr},
        {"a broken pipe", at_sync + "SIGPIPE " + plan, 128 + SIGPIPE, "", nullptr},
        // Nothing can clean up after SIGKILL: what is left says what it is.
        {"a kill", at_sync + "SIGKILL " + plan, 128 + SIGKILL, "", "chart.svg.stagger-plan-"},
    };
    for (const auto& c : cases) {
        fs::create_directories(dir);
        write_text(dir / "names.txt", chart_fleet);
        write_text(dir / "chart.svg", "old chart\n");
        const shell_outcome o = shell(dir, c.command);
        EXPECT_EQ(o.status, c.status) << c.what << ": " << o.said;
        EXPECT_EQ(o.said.substr(0, c.said.size()), c.said) << c.what;
        EXPECT_EQ(file_text(dir / "chart.svg"), "old chart\n") << c.what;
        std::vector<std::string> left = entries(dir);
        left.erase(std::remove(left.begin(), left.end(), "chart.svg"), left.end());
        left.erase(std::remove(left.begin(), left.end(), "names.txt"), left.end());
        if (c.left == nullptr) {
            EXPECT_EQ(left, std::vector<std::string>{}) << c.what;
        } else {
            ASSERT_EQ(left.size(), 1u) << c.what;
            EXPECT_EQ(left[0].rfind(c.left, 0), 0u) << left[0];
            EXPECT_EQ(left[0].substr(left[0].size() - 8), ".partial") << left[0];
        }
        fs::remove_all(dir);
    }
    fs::remove_all(scratch_dir());
}

} // namespace

namespace {

// --observed: the verdicts as rows, the refusals, and no file written, not
// even the map it reads.
TEST(PlanObserved, RowsRefusalsAndNoFileWritten)
{
    const fs::path dir = scratch_dir() / "observed";
    fs::create_directories(dir);
    write_text(dir / "hosts.txt", "ws-0001\nws-0002\n");
    write_text(dir / "map.csv", "machine,name\nws-0001,saaby\n");
    // 1700000000 with ws-0001's map name saaby (the worked example's weight,
    // 1069) draws 38 between 30 and 90; ws-0002 is not in the log.
    write_text(dir / "run.log", "2023-11-14T22:13:21+0000 ws-0001 stagger[9]: sleep.. 38 sec.\n"
                                "2023-11-14T22:13:21+0000 lab-01 stagger[9]: sleep.. 40 sec.\n");
    write_text(dir / "other.log", "2023-11-14T22:13:21+0000 ws-0001 cron[9]: (root) CMD (true)\n");
    const std::string log = (dir / "run.log").string(), map = (dir / "map.csv").string();
    const std::string hosts = (dir / "hosts.txt").string();
    const struct {
        std::vector<std::string> args;
        int status;
        const char* output; // all of it, or with said, its start
        const char* said;   // the start of standard error
    } cases[] = {
        {{"30", "90", hosts, "--names", "linux", "--observed", log, "--assign", map, "--csv"},
         0,
         "machine,time,delay,planned,verdict\n"
         "ws-0001,2023-11-14T22:13:21Z,38,38,as planned\n"
         "lab-01,2023-11-14T22:13:21Z,40,,unknown machine\n"
         "ws-0002,,,,did not run\n",
         ""},
        {{"30", "90", hosts, "--observed", log, "--at", "2023-11-15T00:00:00Z", "--csv"},
         2,
         "",
         "stagger-plan: "},
        {{"30", "90", hosts, "--observed", (dir / "other.log").string()}, 2, "", "stagger-plan: "},
        {{"30", "90", hosts, "--observed", hosts}, 2, "", "stagger-plan: "},
        {{"30", "90", hosts, "--observed", log, "--svg", (dir / "x.svg").string()},
         2,
         "",
         "stagger-plan: --observed"},
        {{"30", "90", hosts, "--observed", log, "--duration", "0"}, 2, "", "stagger-plan: --duration"},
        {{"30", "90", hosts, "--observed", log, "--window", "60"}, 2, "", "stagger-plan: --window"},
        {{"30", "90", "--observed", "-"}, 2, "", "stagger-plan: --observed -"},
    };
    for (const auto& c : cases) {
        const outcome o = plan(c.args);
        EXPECT_EQ(exit_status(o), c.status) << c.args.back() << ": " << o.errors;
        if (c.status == 0)
            EXPECT_EQ(o.output, c.output) << o.errors;
        else
            EXPECT_EQ(o.output.substr(0, std::strlen(c.output)), c.output) << c.args.back();
        EXPECT_EQ(o.errors.substr(0, std::strlen(c.said)), c.said) << c.args.back() << ": " << o.errors;
    }
    // The summary: the counts, the machines of each kind, the peak; the log
    // from standard input.
    const outcome summary =
        plan({"30", "90", hosts, "--names", "linux", "--observed", "-", "--assign", map}, file_text(log));
    EXPECT_EQ(exit_status(summary), 0) << summary.errors;
    for (const char* line : {"as planned:          1\n", "differs:             0\n",
                             "unknown machine:     1  (records of machines not listed)\n",
                             "did not run:         1  (listed, with no record in the window)\n",
                             "  unknown machines:  lab-01\n", "  did not run:       ws-0002\n",
                             "busiest second:      observed 1 wake-up at 2023-11-14T22:13:58Z, planned 1 at "
                             "2023-11-14T22:13:58Z\n"})
        EXPECT_NE(summary.output.find(line), std::string::npos) << line << summary.output;
    EXPECT_EQ(file_text(dir / "map.csv"), "machine,name\nws-0001,saaby\n");
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(dir))
        left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"hosts.txt", "map.csv", "other.log", "run.log"}));
    fs::remove_all(scratch_dir());
}

// A log checked against a map of several jobs is checked against the job's
// rows: a job the map lacks is a mistake, not a fleet that kept no NAME.
TEST(PlanObserved, AJobTheMapLacksIsRefused)
{
    const fs::path dir = scratch_dir() / "observed-job";
    fs::create_directories(dir);
    write_text(dir / "hosts.txt", "ws-0001\n");
    write_text(dir / "jobs.csv", "machine,job,name\nws-0001,backup,saaby\n");
    write_text(dir / "plain.csv", "machine,name\nws-0001,saaby\n");
    // saaby weighs 1069, the worked example's weight: 38 s at 1700000000.
    write_text(dir / "run.log", "ws-0001,1700000000,38\n");
    const std::string hosts = (dir / "hosts.txt").string(), log = (dir / "run.log").string();
    const std::string jobs = (dir / "jobs.csv").string(), plain = (dir / "plain.csv").string();
    const struct {
        std::vector<std::string> args;
        int status;
        std::string said; // standard error, whole
        const char* planned;
    } cases[] = {
        {{"--assign", jobs, "--job", "backup"}, 0, "", "as planned:          1\n"},
        {{"--assign", plain}, 0, "", "as planned:          1\n"},
        {{"--assign", jobs, "--job", "bakup"},
         2,
         "stagger-plan: --job bakup: " + jobs + " holds no row of that job\n",
         ""},
        {{"--assign", jobs},
         2,
         "stagger-plan: " + jobs +
             " holds the rows of named jobs only: give --job with the job the log is of\n",
         ""},
        {{"--assign", plain, "--job", "backup"},
         2,
         "stagger-plan: --job backup: " + plain + " holds no row of that job\n",
         ""},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"30", "90", hosts, "--observed", log};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const outcome o = plan(args);
        EXPECT_EQ(exit_status(o), c.status) << c.args.back() << ": " << o.errors;
        EXPECT_EQ(o.errors, c.said) << c.args.back();
        if (c.status == 0)
            EXPECT_NE(o.output.find(c.planned), std::string::npos) << o.output;
        else
            EXPECT_EQ(o.output, "");
    }
    fs::remove_all(scratch_dir());
}

// A traditional syslog line has no zone: it is read in --time-zone's, and
// the summary names the zone it was read in.
TEST(PlanObserved, SyslogTimesReadInTheZoneTheSummaryNames)
{
    const fs::path dir = scratch_dir() / "observed-syslog";
    fs::create_directories(dir);
    write_text(dir / "hosts.txt", "ws-0001\n");
    const std::string hosts = (dir / "hosts.txt").string();
    // ws-0001 draws 38 between 30 and 90 at 1700000000, 2023-11-14T22:13:20Z,
    // which is 23:13:20 in Berlin.
    const struct {
        const char* line;
        std::vector<std::string> zone;
        const char* times;   // the summary's line on syslog times
        const char* planned; // its line of records as planned
    } cases[] = {
        {"Nov 14 22:13:20 ws-0001 stagger: sleep.. 38 sec.", {}, "; in UTC\n", "as planned:          1\n"},
        {"Nov 14 23:13:20 ws-0001 stagger: sleep.. 38 sec.",
         {"--time-zone", "Europe/Berlin"},
         "; in Europe/Berlin\n",
         "as planned:          1\n"},
        {"Nov 14 22:13:20 ws-0001 stagger: sleep.. 38 sec.",
         {"--time-zone", "Europe/Berlin"},
         "; in Europe/Berlin\n",
         "as planned:          0\n"},
    };
    for (const auto& c : cases) {
        write_text(dir / "run.log", std::string(c.line) + "\n");
        std::vector<std::string> args = {"30",
                                         "90",
                                         hosts,
                                         "--observed",
                                         (dir / "run.log").string(),
                                         "--at",
                                         "2023-11-14T00:00:00Z",
                                         "--window",
                                         "172800"};
        args.insert(args.end(), c.zone.begin(), c.zone.end());
        const outcome o = plan(args);
        EXPECT_EQ(exit_status(o), 0) << o.errors;
        const size_t at =
            o.output.find("  syslog times:      no year in the lines: read in 2023 (from --at)");
        ASSERT_NE(at, std::string::npos) << o.output;
        EXPECT_EQ(o.output.substr(o.output.find(';', at), std::strlen(c.times)), c.times) << o.output;
        EXPECT_NE(o.output.find(c.planned), std::string::npos) << c.line << c.times << o.output;
    }
    fs::remove_all(scratch_dir());
}

} // namespace
