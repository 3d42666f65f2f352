#include "cli/options.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

using namespace stagger::planner;

namespace {

struct parsed {
    options_outcome outcome;
    plan_request request;
    std::string out;
    std::string err;
};

parsed parse(std::vector<const char*> args)
{
    args.insert(args.begin(), "stagger-plan");
    parsed p{};
    const option_reading reading = read_options(static_cast<int>(args.size()), args.data(), p.request);
    p.outcome = reading.outcome;
    p.out = reading.output;
    // As the program writes them on standard error.
    for (const std::string& warning : reading.warnings)
        p.err += "stagger-plan: " + warning + "\n";
    if (!reading.error.empty())
        p.err += "stagger-plan: " + reading.error + "\n";
    return p;
}

TEST(Options, RequestFromTheCommandLine)
{
    const struct {
        std::vector<const char*> args;
        uint32_t lower, upper;
        int64_t start, window;
        const char* names_path;
        const char* warnings;
    } cases[] = {
        {{"30", "90", "--at", "1700000000"}, 30, 90, 1700000000, 1, "", ""},
        {{"90", "30", "fleet.txt", "--at", "2023-11-14T22:13:20Z", "--window", "3600"},
         30,
         90,
         1700000000,
         3600,
         "fleet.txt",
         ""},
        {{"abc", "-5", "--at", "0"},
         0,
         10,
         0,
         1,
         "",
         "stagger-plan: MIN 'abc' is not a number; stagger reads it as 10\n"
         "stagger-plan: MAX '-5' is not a number; stagger reads it as 0\n"},
        {{"30", "90", "--at=5", "--window=60"}, 30, 90, 5, 60, "", ""},
        // --every as long as the window: one start in it.
        {{"30", "90", "--at", "0", "--window", "86400", "--every", "86400"}, 30, 90, 0, 86400, "", ""},
        {{"30", "90", "--at", "5", "--", "--window="}, 30, 90, 5, 1, "--window=", ""}, // a file's name
        {{"15s", "4294967296", "--at", "5", "--window", "31536000"},
         0,
         15,
         5,
         31536000,
         "",
         "stagger-plan: MIN '15s' reads as 15, as stagger reads it\n"},
    };
    for (const auto& c : cases) {
        const parsed p = parse(c.args);
        ASSERT_EQ(p.outcome, options_outcome::plan) << p.err;
        EXPECT_EQ(p.request.lower, c.lower);
        EXPECT_EQ(p.request.upper, c.upper);
        EXPECT_EQ(p.request.start, c.start);
        EXPECT_EQ(p.request.window, c.window);
        EXPECT_EQ(p.request.names_path, c.names_path);
        EXPECT_EQ(p.err, c.warnings);
        EXPECT_EQ(p.out, "");
    }
}

TEST(Options, WindowPlansAListButListsThisMachine)
{
    EXPECT_TRUE(plans_a_window(parse({"0", "9", "--window", "2"}).request));
    EXPECT_FALSE(plans_a_window(parse({"0", "9", "--window", "1"}).request));
    EXPECT_FALSE(plans_a_window(parse({"0", "9", "--window", "2", "--this-machine"}).request));
}

TEST(Options, HelpAndVersionStopWithoutError)
{
    for (const char* flag : {"--help", "--version"}) {
        const parsed p = parse({flag});
        EXPECT_EQ(p.outcome, options_outcome::stop_ok) << flag;
        EXPECT_NE(p.out, "") << flag;
        EXPECT_EQ(p.err, "") << flag;
    }
}

TEST(Options, SlashesAreFileNamesAndSlashQuestionMarkIsHelp)
{
    // Whatever the platform: a Windows-style option would take these names
    // for options, and --csv for /csv.
    for (const char* path : {"/dir/names.txt", "//server/share/names.txt", "/csv", "/h", "/?/names.txt"}) {
        const parsed p = parse({"30", "90", path});
        ASSERT_EQ(p.outcome, options_outcome::plan) << path << ": " << p.err;
        EXPECT_EQ(p.request.names_path, path);
        EXPECT_FALSE(p.request.csv) << path;
        EXPECT_EQ(p.out, "") << path;
    }
    const std::string help = parse({"--help"}).out;
    for (const std::vector<const char*>& args : {std::vector<const char*>{"/?"},
                                                 {"30", "90", "/?"},
                                                 {"30", "/?", "90", "names.txt"},
                                                 {"30", "90", "--svg", "/?"}}) {
        const parsed p = parse(args);
        EXPECT_EQ(p.outcome, options_outcome::stop_ok) << args.size();
        EXPECT_EQ(p.out, help) << args.size();
        EXPECT_EQ(p.err, "") << args.size();
    }
    EXPECT_NE(help.find("/?"), std::string::npos) << help;
    // After --, every argument is a name, this one too.
    const parsed named = parse({"30", "90", "--", "/?"});
    ASSERT_EQ(named.outcome, options_outcome::plan) << named.err;
    EXPECT_EQ(named.request.names_path, "/?");
}

TEST(Options, BoundsAsTheCommandReadsThem)
{
    const struct {
        std::vector<const char*> args;
        uint32_t lower, upper;
        const char* warnings;
    } cases[] = {
        {{"", "", "-"},
         0,
         10,
         "stagger-plan: MIN '' is not a number; stagger reads it as 10\n"
         "stagger-plan: MAX '' is not a number; stagger reads it as 0\n"},
        {{"x", "5"}, 5, 10, "stagger-plan: MIN 'x' is not a number; stagger reads it as 10\n"},
        {{"0030", "0000000000000000090"}, 30, 90, ""},
        // More than digits: only the leading ones count.
        {{"30", "1,800"}, 1, 30, "stagger-plan: MAX '1,800' reads as 1, as stagger reads it\n"},
        {{"1e3", "90"}, 1, 90, "stagger-plan: MIN '1e3' reads as 1, as stagger reads it\n"},
        {{"30s", "1.5m"},
         1,
         30,
         "stagger-plan: MIN '30s' reads as 30, as stagger reads it\n"
         "stagger-plan: MAX '1.5m' reads as 1, as stagger reads it\n"},
        {{"4294967297 ", "90"}, 1, 90, "stagger-plan: MIN '4294967297 ' reads as 1, as stagger reads it\n"},
        // Ranges so wide that the draw folds.
        {{"0", "131075"}, 0, 131075, ""},
        {{"0", "131076"},
         0,
         131076,
         "stagger-plan: bounds 0..131076 span more than 131076 s: the draw folds, and stagger waits one of "
         "only 32767 delays\n"},
        {{"0", "2147483648"},
         0,
         2147483648u,
         "stagger-plan: bounds 0..2147483648 span more than 131076 s: the draw folds, and stagger waits one "
         "of only 3 delays\n"},
        {{"4294967295", "0"},
         0,
         4294967295u,
         "stagger-plan: bounds 0..4294967295 span more than 131076 s: the draw folds, and stagger always "
         "waits 0 s\n"},
    };
    for (const auto& c : cases) {
        const parsed p = parse(c.args);
        ASSERT_EQ(p.outcome, options_outcome::plan) << p.err;
        EXPECT_EQ(p.request.lower, c.lower);
        EXPECT_EQ(p.request.upper, c.upper);
        EXPECT_EQ(p.err, c.warnings);
    }
}

TEST(Options, NewOptionsIntoTheRequest)
{
    const parsed csv = parse({"30", "90", "inventory.csv", "--column", "Name", "--names", "windows"});
    ASSERT_EQ(csv.outcome, options_outcome::plan) << csv.err;
    EXPECT_TRUE(csv.request.list.layout.csv);
    EXPECT_EQ(csv.request.list.layout.column, "Name");
    EXPECT_EQ(csv.request.list.model, name_model::windows_computer);
    EXPECT_EQ(parse({"30", "90", "--names", "linux"}).request.list.model, name_model::linux_host);
    EXPECT_EQ(parse({"30", "90", "--names", "argument"}).request.list.model, name_model::argument);
    EXPECT_FALSE(parse({"30", "90"}).request.list.layout.csv);
    // --max-load plans a day unless a window is given.
    const parsed load = parse({"30", "90", "--max-load", "20", "--csv"});
    ASSERT_EQ(load.outcome, options_outcome::plan) << load.err;
    EXPECT_EQ(load.request.max_load, 20u);
    EXPECT_EQ(load.request.window, 86400);
    EXPECT_EQ(parse({"30", "90", "--max-load", "20", "--window", "600"}).request.window, 600);
    EXPECT_EQ(parse({"30", "90", "--window", "0000000000060"}).request.window, 60);
    // A daily job over a year; a table of ranges for an hourly one over the default day.
    const parsed daily = parse({"30", "90", "--window", "31536000", "--every", "86400", "--csv"});
    ASSERT_EQ(daily.outcome, options_outcome::plan) << daily.err;
    EXPECT_EQ(daily.request.every, 86400);
    EXPECT_EQ(daily.request.window, 31536000);
    EXPECT_EQ(parse({"30", "90", "--max-load", "5", "--every", "3600"}).request.every, 3600);
    EXPECT_EQ(parse({"30", "90"}).request.every, 1);
    // --capacity searches the ranges over a day, unless it is a line on the chart of arrivals.
    const parsed jobs =
        parse({"30", "90", "--duration", "30", "--capacity", "400", "--max-wait", "540", "--csv"});
    ASSERT_EQ(jobs.outcome, options_outcome::plan) << jobs.err;
    EXPECT_TRUE(jobs.request.capacity_search);
    EXPECT_EQ(jobs.request.capacity, 400u);
    EXPECT_EQ(jobs.request.max_wait, 540u);
    EXPECT_EQ(jobs.request.window, 86400);
    const parsed line = parse({"30", "90", "--spread", "1800", "--duration", "30", "--capacity", "400"});
    ASSERT_EQ(line.outcome, options_outcome::plan) << line.err;
    EXPECT_FALSE(line.request.capacity_search);
    EXPECT_EQ(parse({"30", "90", "--max-load", "5", "--max-wait", "90"}).request.max_wait, 90u);
}

TEST(Options, CodePageAndSeparator)
{
    const struct {
        std::vector<const char*> args;
        unsigned code_page;
        bool separator_given;
        char separator;
    } cases[] = {
        // Names keep the list's bytes, as a Linux machine's do, unless a code page is given;
        // a Windows computer's name is in 1252 unless another is.
        {{"30", "90"}, 0, false, ','},
        {{"30", "90", "--names", "linux"}, 0, false, ','},
        {{"30", "90", "--names", "windows"}, 1252, false, ','},
        {{"30", "90", "--names", "windows", "--code-page", "1250"}, 1250, false, ','},
        {{"30", "90", "--code-page", "1258"}, 1258, false, ','},
        {{"30", "90", "--names", "linux", "--code-page", "01251"}, 1251, false, ','},
        {{"30", "90", "--code-page", "932"}, 932, false, ','},
        {{"30", "90", "--column", "Name", "--separator", ";"}, 0, true, ';'},
        {{"30", "90", "--column", "Name", "--separator", "tab"}, 0, true, '\t'},
        {{"30", "90", "--column", "Name", "--separator", "\t"}, 0, true, '\t'},
        {{"30", "90", "--column", "Name", "--separator", ","}, 0, true, ','},
    };
    for (const auto& c : cases) {
        const parsed p = parse(c.args);
        ASSERT_EQ(p.outcome, options_outcome::plan) << p.err;
        EXPECT_EQ(p.request.list.code_page, c.code_page) << c.args.size();
        EXPECT_EQ(p.request.list.separator_given, c.separator_given);
        EXPECT_EQ(p.request.list.layout.separator, c.separator);
    }
    const struct {
        std::vector<const char*> args;
        const char* message;
    } mistakes[] = {
        {{"30", "90", "--code-page", "65001"},
         "--code-page '65001' is not a Windows code page of names: give 1250 to 1258, 874, 932, 936, 949 or "
         "950; without --code-page, --names argument already plans names as UTF-8"},
        {{"30", "90", "--code-page", "1259"},
         "--code-page '1259' is not a Windows code page of names: give 1250 to 1258, 874, 932, 936, 949 or "
         "950"},
        {{"30", "90", "--code-page", "cp1252"},
         "--code-page 'cp1252' is not a Windows code page of names: give 1250 to 1258, 874, 932, 936, 949 or "
         "950"},
        {{"30", "90", "--code-page", ""}, "--code-page is empty: give a Windows code page such as 1252"},
        {{"30", "90", "--this-machine", "--code-page", "1252"},
         "--this-machine plans this machine's own name as it has it; drop --code-page"},
        {{"30", "90", "--column", "Name", "--separator", "|"}, "--separator '|' is not one of , ; tab"},
        {{"30", "90", "--column", "Name", "--separator", ""}, "--separator is empty: give , ; or tab"},
        {{"30", "90", "--separator", ";"}, "--separator splits a CSV export's rows; give --column too"},
    };
    for (const auto& m : mistakes) {
        const parsed p = parse(m.args);
        EXPECT_EQ(p.outcome, options_outcome::stop_error) << m.message;
        EXPECT_EQ(p.err, std::string("stagger-plan: ") + m.message + "\n");
    }
}

TEST(Options, MistakesAreRefusedWithAReason)
{
    // A file that exists, given where MAX goes.
    const std::string fleet = (std::filesystem::temp_directory_path() / "stagger-options-fleet.txt").string();
    std::fclose(std::fopen(fleet.c_str(), "w"));
    // Such a name starts with digits, but stagger-plan 30 2024-hosts.txt means the file.
    const std::string dated = "2024-stagger-options-hosts.txt"; // here, so that it starts with digits
    std::fclose(std::fopen(dated.c_str(), "w"));
    const struct {
        std::vector<const char*> args;
        std::string message;
    } cases[] = {
        {{"30", "90", "--svg", ""}, "stagger-plan: --svg is empty: give the chart's file name\n"},
        {{"30", "90", "--at", ""},
         "stagger-plan: --at is empty: give whole seconds since 1970 or YYYY-MM-DDTHH:MM:SSZ, or leave it "
         "out for "
         "now\n"},
        {{"30", "90", "--window", ""}, "stagger-plan: --window is empty: give a number of seconds\n"},
        // Nothing after the equals sign is an empty value too.
        {{"30", "90", "--window="}, "stagger-plan: --window is empty: give a number of seconds\n"},
        {{"30", "90", "--at="},
         "stagger-plan: --at is empty: give whole seconds since 1970 or YYYY-MM-DDTHH:MM:SSZ, or leave it "
         "out for now\n"},
        {{"30", "90", "--svg="}, "stagger-plan: --svg is empty: give the chart's file name\n"},
        {{"30", "90", "--max-load="}, "stagger-plan: --max-load is empty: give a number of machines\n"},
        {{"30", "90", "--every="},
         "stagger-plan: --every is empty: give a number of seconds, such as 86400 for a daily job\n"},
        {{"30", "90", "--assign="}, "stagger-plan: --assign is empty: give the map's file name\n"},
        {{"30", "90", ""}, "stagger-plan: NAMES-FILE is empty: give a file, or - for standard input\n"},
        {{"30", "90", "--names", ""}, "stagger-plan: --names is empty: give argument, linux or windows\n"},
        {{"30", "90", "--column", ""},
         "stagger-plan: --column is empty: give a header name or a column number\n"},
        {{"30", "90", "--max-load", ""}, "stagger-plan: --max-load is empty: give a number of machines\n"},
        {{"30", dated.c_str()},
         "stagger-plan: MAX '" + dated +
             "' is a file, not a bound; for stagger 30, write: stagger-plan 0 30 " + dated + "\n"},
        {{"30", fleet.c_str()},
         "stagger-plan: MAX '" + fleet +
             "' is a file, not a bound; for stagger 30, write: stagger-plan 0 30 " + fleet + "\n"},
        {{"30", "90", "--window", "31536001"},
         "stagger-plan: --window 31536001 is over one year (31536000 seconds)\n"},
        {{"30", "90", "--every", ""},
         "stagger-plan: --every is empty: give a number of seconds, such as 86400 for a daily job\n"},
        {{"30", "90", "--window", "86400", "--every", "0"},
         "stagger-plan: --every '0' is not a whole number of seconds from 1 to a year\n"},
        {{"30", "90", "--window", "86400", "--every", "1h"},
         "stagger-plan: --every '1h' is not a whole number of seconds from 1 to a year\n"},
        {{"30", "90", "--window", "3600", "--every", "86400"},
         "stagger-plan: --every 86400 is longer than the window (3600 seconds): give a longer --window, or a "
         "shorter --every\n"},
        {{"30", "90", "--every", "60"},
         "stagger-plan: --every 60 is longer than the window (1 second): give --window too\n"},
        {{"30", "90", "--job", "backup"},
         "stagger-plan: --job names the job of a map's rows; give --assign too\n"},
        {{"30", "90", "--assign", "map.csv", "--job", "back up"},
         "stagger-plan: --job 'back up' is not 1 to 32 bytes of A-Z a-z 0-9 . _ -\n"},
        {{"30", "90", "--assign", "map.csv", "--slots", "--job", "backup"},
         "stagger-plan: --job is for a map of names; drop it with --slots\n"},
        {{"30", "90", "--assign", "map.csv", "--svg", "map.csv"},
         "stagger-plan: --svg map.csv is the map --assign keeps: give the chart another file\n"},
        {{"30", "90", "--starts", "logons.csv", "--svg", "logons.csv"},
         "stagger-plan: --svg logons.csv is the file --starts reads: give the chart another file\n"},
        {{"30", "90", "--assign", "map.csv", "--slots", "--svg", "chart.svg"},
         "stagger-plan: --svg draws the fleet before and after a map of names, not of slots; drop --svg with "
         "--slots\n"},
        {{"30", "90", "--allow-drop"},
         "stagger-plan: --allow-drop lets --assign drop rows of a map; give --assign too\n"},
        {{"30", "90", "--assign", "-"},
         "stagger-plan: --assign -: a map is a file the next run reads back, not a stream; give its file "
         "name (./- for a file named -)\n"},
        {{"30", "90", "--svg", "-"},
         "stagger-plan: --svg -: - is standard input for NAMES-FILE, not an output; give the chart's file "
         "name (./- for a file named -)\n"},
        {{"30", "90", "--window", "99999999999999999999999"},
         "stagger-plan: --window 99999999999999999999999 is over one year (31536000 seconds)\n"},
        {{"30", "90", "--window", "1h"}, "stagger-plan: --window '1h' is not a whole number of seconds\n"},
        {{"30", "90", "--names", "macos"},
         "stagger-plan: --names 'macos' is not one of argument, linux, windows\n"},
        {{"30", "90", "--column", "0"}, "stagger-plan: --column 0: columns are counted from 1\n"},
        {{"30", "90", "--max-load", "0"},
         "stagger-plan: --max-load '0' is not a number of machines (1 or more)\n"},
        {{"30", "90", "--max-load", "5", "--svg", "x.svg"},
         "stagger-plan: --max-load plans a list over many ranges; drop --this-machine and --svg\n"},
        {{"30", "90", "--max-load", "5", "--this-machine"},
         "stagger-plan: --max-load plans a list over many ranges; drop --this-machine and --svg\n"},
        {{"30", "90", "--capacity", "0", "--duration", "30"},
         "stagger-plan: --capacity '0' is not a number of jobs (1 or more)\n"},
        {{"30", "90", "--capacity", "5", "--duration", "30", "--this-machine"},
         "stagger-plan: --capacity plans a list over many ranges; drop --this-machine, --svg, --max-load and "
         "--assign\n"},
        {{"30", "90", "--max-wait", "600"},
         "stagger-plan: --max-wait caps the MAX that --max-load and --capacity name; give one of them\n"},
        {{"30", "90", "--max-load", "5", "--max-wait", "60"},
         "stagger-plan: --max-wait 60 is below MAX 90, where the search starts: give a larger one, or a "
         "smaller MAX\n"},
        {{"30", "90", "--max-load", "5", "--max-wait", "10m"},
         "stagger-plan: --max-wait '10m' is not a whole number of seconds\n"},
        {{"30", "90", "--this-machine", "--names", "linux"},
         "stagger-plan: --this-machine plans this machine's own name; drop --names and --column\n"},
    };
    for (const auto& c : cases) {
        const parsed p = parse(c.args);
        EXPECT_EQ(p.outcome, options_outcome::stop_error) << c.message;
        EXPECT_EQ(p.err, c.message);
    }
    std::remove(fleet.c_str());
    std::remove(dated.c_str());
}

TEST(Options, CommandLineMistakesReadLikeTheProgramsOwn)
{
    const struct {
        std::vector<const char*> args;
        const char* message;
    } cases[] = {
        {{"30", "90", "--at", "1", "--at", "2"}, "--at is given 2 times; give it once"},
        {{"30", "90", "--svg", "a", "--svg", "b", "--svg", "c"}, "--svg is given 3 times; give it once"},
        {{"30", "90", "--window"}, "--window needs a value: --window SECONDS"},
        {{"30", "90", "--names"}, "--names needs a value: --names MODEL"},
        {{"30", "90", "--max-load"}, "--max-load needs a value: --max-load MACHINES"},
        {{"30", "90", "--csv=maybe"}, "--csv takes no value"},
        {{"30", "90", "--bogus"}, "unknown option '--bogus'"},
        {{"-x", "30", "90"}, "unknown option '-x'"},
        {{"30", "90", "a.txt", "b.txt"},
         "too many arguments from 'b.txt' on: give MIN, MAX and at most one NAMES-FILE"},
    };
    for (const auto& c : cases) {
        const parsed p = parse(c.args);
        EXPECT_EQ(p.outcome, options_outcome::stop_error) << c.message;
        EXPECT_EQ(p.err, std::string("stagger-plan: ") + c.message + " (see --help)\n");
    }
}

std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    for (size_t from = 0; from < text.size();) {
        const size_t to = text.find('\n', from);
        lines.push_back(text.substr(from, to - from));
        from = to == std::string::npos ? text.size() : to + 1;
    }
    return lines;
}

TEST(Options, HelpFitsEightyColumnsAndNamesEveryValue)
{
    const std::string help = parse({"--help"}).out;
    const std::vector<std::string> lines = lines_of(help);
    for (const std::string& line : lines)
        EXPECT_LE(line.size(), 80u) << line;
    EXPECT_EQ(lines.at(0), "Usage: stagger-plan [OPTIONS] MIN MAX [NAMES-FILE]");
    EXPECT_EQ(help.find("TEXT"), std::string::npos) << help;
    EXPECT_EQ(help.find("[MIN]"), std::string::npos) << help;
    for (const char* value :
         {"--at TIME ", "--window SECONDS ", "--names MODEL ", "--column COLUMN ", "--max-load MACHINES ",
          "--svg FILE ", "--this-machine ", "--csv ", "-h, --help ", "--version "})
        EXPECT_NE(help.find("\n  " + std::string(value)), std::string::npos) << value;
    // It ends with two examples, each a command line that plans, and the exit statuses.
    const auto examples = std::find(lines.begin(), lines.end(), "Examples:");
    const auto statuses = std::find(lines.begin(), lines.end(), "Exit status:");
    ASSERT_NE(examples, lines.end());
    ASSERT_NE(statuses, lines.end());
    std::vector<std::string> commands;
    for (auto line = examples + 1; line != statuses; ++line)
        if (line->rfind("  stagger-plan ", 0) == 0)
            commands.push_back(line->substr(15));
    ASSERT_EQ(commands.size(), 2u);
    for (const std::string& command : commands) {
        std::vector<std::string> words;
        for (size_t from = 0; from < command.size();) {
            const size_t to = std::min(command.find(' ', from), command.size());
            words.push_back(command.substr(from, to - from));
            from = to + 1;
        }
        std::vector<const char*> args;
        for (const std::string& w : words)
            args.push_back(w.c_str());
        const parsed p = parse(args);
        EXPECT_EQ(p.outcome, options_outcome::plan) << command << ": " << p.err;
    }
    EXPECT_EQ(std::vector<std::string>(statuses + 1, statuses + 3).at(0).rfind("  0  ", 0), 0u);
    EXPECT_EQ(std::vector<std::string>(statuses + 1, statuses + 3).at(1).rfind("  2  ", 0), 0u);
    EXPECT_EQ(help.back(), '\n') << "the help ends its last line";
}

} // namespace

namespace {

TEST(Options, ZonesOffsetsAndLateStarts)
{
    const struct {
        std::vector<const char*> args;
        int64_t start, window, jitter;
    } cases[] = {
        {{"30", "90", "--at", "2027-07-01T03:00:00+02:00"}, 1814403600, 1, 0},
        {{"30", "90", "--at", "2027-07-01T03:00:00-04:30"}, 1814427000, 1, 0},
        {{"30", "90", "--at", "2027-07-01T03:00:00", "--time-zone", "UTC"}, 1814410800, 1, 0},
        {{"30", "90", "--at", "2027-07-01T03:00:00Z", "--time-zone", "UTC"}, 1814410800, 1, 0},
        // A window grows by the seconds a start may come late; single starts and a job's starts take them.
        {{"30", "90", "--at", "0", "--window", "60", "--start-jitter", "1"}, 0, 61, 0},
        {{"30", "90", "--at", "0", "--start-jitter", "1"}, 0, 1, 1},
        {{"30", "90", "--at", "0", "--window", "86400", "--every", "3600", "--start-jitter", "2"},
         0,
         86400,
         2},
        {{"30", "90", "--at", "0", "--start-jitter", "0"}, 0, 1, 0},
    };
    for (const auto& c : cases) {
        const parsed p = parse(c.args);
        ASSERT_EQ(p.outcome, options_outcome::plan) << c.args[3] << p.err;
        EXPECT_EQ(p.request.start, c.start) << c.args[3];
        EXPECT_EQ(p.request.window, c.window) << c.args[3];
        EXPECT_EQ(p.request.jitter, c.jitter) << c.args[3];
    }
    const struct {
        std::vector<const char*> args;
        const char* message;
    } mistakes[] = {
        {{"30", "90", "--at", "2027-07-01T03:00:00"},
         "--at '2027-07-01T03:00:00' has no zone: end it with Z or an offset such as +01:00, or give "
         "--time-zone"},
        {{"30", "90", "--at", "2027-02-29T03:00:00", "--time-zone", "UTC"},
         "--at '2027-02-29T03:00:00' names no day: 2027-02 has 28 days"},
        {{"30", "90", "--time-zone", "Nowhere/Atlantis"}, nullptr},
        {{"30", "90", "--time-zone", ""},
         "--time-zone is empty: give a zone such as Europe/Berlin, or local"},
        {{"30", "90", "--start-jitter", "-1"},
         "--start-jitter '-1' is not a whole number of seconds from 0 to 3600 (cron: 1)"},
        {{"30", "90", "--start-jitter", "3601"},
         "--start-jitter '3601' is not a whole number of seconds from 0 to 3600 (cron: 1)"},
        {{"30", "90", "--window", "600", "--every", "60", "--start-jitter", "60"},
         "--start-jitter 60 reaches the next start of --every 60: give less than the step"},
        {{"30", "90", "--spread", "600", "--start-jitter", "1"},
         "--start-jitter covers starts that come late; --spread gives the starts themselves: drop "
         "--start-jitter"},
        {{"30", "90", "--starts", "starts.csv", "--start-jitter", "1"},
         "--start-jitter covers starts that come late; --starts gives the starts themselves: drop "
         "--start-jitter"},
        {{"30", "90", "--at", "0", "--window", "60", "--starts", "starts.csv", "--start-jitter", "5"},
         "--start-jitter covers starts that come late; --starts gives the starts themselves: drop "
         "--start-jitter"},
    };
    for (const auto& m : mistakes) {
        const parsed p = parse(m.args);
        EXPECT_EQ(p.outcome, options_outcome::stop_error) << m.args[3];
        if (m.message != nullptr)
            EXPECT_EQ(p.err, std::string("stagger-plan: ") + m.message + "\n");
        else
            EXPECT_EQ(p.err.rfind("stagger-plan: --time-zone 'Nowhere/Atlantis' ", 0), 0u) << p.err;
    }
}

} // namespace

namespace {

TEST(Options, SuggestReadsItsCandidates)
{
    const struct {
        std::vector<const char*> args;
        int64_t window, step;
        int32_t from, to;
    } cases[] = {
        {{"30", "90", "--suggest", "--every", "86400"}, 31536000, 60, 0, 86399},
        {{"30", "90", "--suggest", "--every", "86400", "--between", "22:00-02:00", "--suggest-step", "1"},
         31536000,
         1,
         79200,
         7200},
        {{"30", "90", "--suggest", "--every", "86400", "--between", "00:00-23:59"}, 31536000, 60, 0, 86340},
        {{"30", "90", "--suggest", "--every", "3600", "--window", "86400"}, 86400, 60, 0, 86399},
    };
    for (const auto& c : cases) {
        const parsed p = parse(c.args);
        ASSERT_EQ(p.outcome, options_outcome::plan) << p.err;
        EXPECT_TRUE(p.request.suggest);
        EXPECT_EQ(p.request.window, c.window);
        EXPECT_EQ(p.request.suggest_step, c.step);
        EXPECT_EQ(p.request.between_from, c.from);
        EXPECT_EQ(p.request.between_to, c.to);
    }
    const struct {
        std::vector<const char*> args;
        const char* message;
    } mistakes[] = {
        {{"30", "90", "--suggest"},
         "--suggest ranks the start times of a daily or hourly job: give --every 86400 or --every 3600"},
        {{"30", "90", "--suggest", "--every", "600", "--window", "3600"},
         "--suggest ranks the start times of a daily or hourly job: give --every 86400 or --every 3600"},
        {{"30", "90", "--between", "01:00-02:00"},
         "--between limits the times --suggest ranks; give --suggest too"},
        {{"30", "90", "--suggest-step", "1"},
         "--suggest-step spaces the times --suggest ranks; give --suggest too"},
        {{"30", "90", "--suggest", "--every", "86400", "--suggest-step", "0"},
         "--suggest-step '0' is not a whole number of seconds from 1 to 86400"},
        {{"30", "90", "--suggest", "--every", "3600", "--suggest-step", "3601"},
         "--suggest-step '3601' is not a whole number of seconds from 1 to 3600"},
        {{"30", "90", "--suggest", "--every", "3600", "--between", "01:00-02:00"},
         "--between limits the times of day of a daily job: give --every 86400"},
        {{"30", "90", "--suggest", "--every", "86400", "--between", "1:00-02:00"},
         "--between '1:00-02:00' is not HH:MM-HH:MM, such as 01:00-05:00"},
        {{"30", "90", "--suggest", "--every", "86400", "--between", "01:60-02:00"},
         "--between '01:60-02:00' is not HH:MM-HH:MM, such as 01:00-05:00"},
        {{"30", "90", "--suggest", "--every", "86400", "--between", "01:00"},
         "--between '01:00' is not HH:MM-HH:MM, such as 01:00-05:00"},
        {{"30", "90", "--suggest", "--every", "86400", "--max-load", "5"},
         "--suggest ranks start times for a list; drop --this-machine, --max-load, --assign and --svg"},
        {{"30", "90", "--suggest", "--every", "86400", "--duration", "30"},
         "--suggest ranks the times a job starts at all at once; drop --spread, --starts, --duration and "
         "--observed"},
        {{"30", "90", "--suggest", "--every", "86400", "--between", ""},
         "--between is empty: give two times of day, such as 01:00-05:00"},
    };
    for (const auto& m : mistakes) {
        const parsed p = parse(m.args);
        EXPECT_EQ(p.outcome, options_outcome::stop_error) << m.message;
        EXPECT_EQ(p.err, std::string("stagger-plan: ") + m.message + "\n");
    }
}

} // namespace
