#include "options.h"

#include "arguments.h"
#include "bound_warnings.h"
#include "command.h"
#include "number.h"
#include "options_text.h"
#include "platform.h"
#include "utc_time.h"

#include <CLI/CLI.hpp>

#include <cstring>
#include <filesystem>
#include <sstream>

#ifndef STAGGER_VERSION
#define STAGGER_VERSION "unknown"
#endif

namespace {

constexpr int64_t one_year = int64_t{365} * 86400;
constexpr int64_t one_day = 86400;

options_outcome fail(option_reading& reading, const std::string& message)
{
    reading.error = message;
    return options_outcome::stop_error;
}

// Help and version are output, the same as a plan.
options_outcome help_or_version(const CLI::App& app, const CLI::Error& e, option_reading& reading)
{
    std::ostringstream text, unused;
    app.exit(e, text, unused);
    reading.output = text.str();
    return options_outcome::stop_ok;
}

// The texts of the command line, before they are checked.
struct option_texts {
    std::string min, max, at, window, every, names, column, max_load;
};

void describe(CLI::App& app, option_texts& texts, plan_request& request)
{
    app.formatter(plan_help());
    app.add_option("MIN", texts.min, "Lower bound in seconds, as given to stagger");
    app.add_option("MAX", texts.max, "Upper bound in seconds, as given to stagger");
    app.add_option("NAMES-FILE", request.names_path,
                   "Names, one a line, or a CSV export (default: standard input)");
    app.add_flag("--this-machine", request.this_machine,
                 "Plan this machine's own name instead of a list; with --window, its delay at each start "
                 "second");
    app.add_option("--at", texts.at,
                   "The first start second: seconds since 1970 or YYYY-MM-DDTHH:MM:SSZ (default: now)")
        ->type_name("TIME");
    app.add_option("--window", texts.window,
                   "Plan each start second of SECONDS seconds from --at, at most a year (31536000)")
        ->type_name("SECONDS");
    app.add_option("--every", texts.every,
                   "Plan only the start seconds --at, --at + SECONDS, ... within --window, as a job run at "
                   "a fixed time does (86400: daily)")
        ->type_name("SECONDS");
    app.add_option("--names", texts.names,
                   "How the machines draw: argument (stagger MIN MAX NAME, the default), linux (plain "
                   "stagger on Linux: the host name up to its first dot) or windows (plain stagger.exe: "
                   "the computer name, in upper case)")
        ->type_name("MODEL");
    app.add_option("--column", texts.column,
                   "Read the list as a CSV export with the names in this column (its header name, or its "
                   "number from 1)")
        ->type_name("COLUMN");
    app.add_option("--max-load", texts.max_load,
                   "Plan wider and wider ranges from MAX up and name the first whose 99th-percentile peak "
                   "is at most this many machines (over --window, or a day)")
        ->type_name("MACHINES");
    app.add_flag("--csv", request.csv,
                 "Rows instead of the summary: name,weight,delay (or the --max-load table)");
    app.add_option("--svg", request.svg_path, "Also write a chart of the plan as SVG to this file")
        ->type_name("FILE");
    app.add_option("--assign", request.assign_path,
                   "Give each machine a NAME argument of its own and write them to this CSV map "
                   "(machine,name); a second run keeps the names of machines already in it")
        ->type_name("MAP");
    app.set_version_flag("--version", "stagger-plan " STAGGER_VERSION, "Show the version and exit");
    app.set_help_flag("-h,--help", "Show this help and exit (/? too)");
    // Options start with - alone: /dir/names.txt and //server/share/names.txt
    // are file names on every platform, not options written the Windows way.
    app.allow_windows_style_options(false);
}

// cmd's way of asking for help, /?, asks for it here too, on every platform
// and wherever it stands, as in cmd's own commands: no Windows file is named
// so, and a Unix one at the root of the file system can still be given after
// --, where every argument is a name.
bool asks_for_help_the_cmd_way(int argc, const char* const* argv)
{
    for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i)
        if (std::strcmp(argv[i], "/?") == 0)
            return true;
    return false;
}

// Options given with nothing in them are mistakes, not defaults.
options_outcome refuse_empty_values(const CLI::App& app, const option_texts& texts,
                                    const plan_request& request, option_reading& reading)
{
    const struct {
        const char* option;
        const std::string& value;
        const char* hint;
    } values[] = {
        {"NAMES-FILE", request.names_path, "give a file, or - for standard input"},
        {"--at", texts.at, "give whole seconds since 1970 or YYYY-MM-DDTHH:MM:SSZ, or leave it out for now"},
        {"--window", texts.window, "give a number of seconds"},
        {"--every", texts.every, "give a number of seconds, such as 86400 for a daily job"},
        {"--names", texts.names, "give argument, linux or windows"},
        {"--column", texts.column, "give a header name or a column number"},
        {"--max-load", texts.max_load, "give a number of machines"},
        {"--svg", request.svg_path, "give the chart's file name"},
        {"--assign", request.assign_path, "give the map's file name"},
    };
    for (const auto& v : values)
        if (app.count(v.option) > 0 && v.value.empty())
            return fail(reading, std::string(v.option) + " is empty: " + v.hint);
    return options_outcome::plan;
}

// The bounds exactly as the command reads them, with a word where it reads a default.
options_outcome read_range(const CLI::App& app, const option_texts& texts, plan_request& request,
                           option_reading& reading)
{
    if (app.count("MIN") == 0)
        return fail(reading, "missing bounds: give MIN and MAX, as to stagger");
    if (app.count("MAX") == 0)
        return fail(reading, "missing bound: give MAX too, as to stagger");
    // One bound and a names file: the file went where MAX goes. A name of
    // digits alone is a bound, even where a file has that name.
    std::error_code ignored;
    const bool digits_alone = texts.max.find_first_not_of("0123456789") == std::string::npos;
    if (!digits_alone && std::filesystem::is_regular_file(texts.max, ignored))
        return fail(reading, "MAX '" + texts.max + "' is a file, not a bound; for stagger " + texts.min +
                                 ", write: stagger-plan 0 " + texts.min + " " + texts.max);
    const bounds range = read_bounds(texts.min.c_str(), texts.max.c_str());
    request.lower = range.lower;
    request.upper = range.upper;
    for (std::string& warning : bound_warnings(texts.min, texts.max))
        reading.warnings.push_back(std::move(warning));
    return options_outcome::plan;
}

std::string at_problem(const std::string& at)
{
    const std::string problem = time_problem(at);
    return problem.empty() ? "is neither whole seconds since 1970 nor YYYY-MM-DDTHH:MM:SSZ" : problem;
}

options_outcome read_start(const option_texts& texts, plan_request& request, option_reading& reading)
{
    if (texts.at.empty())
        request.start = calendar_seconds();
    else if (!parse_time(texts.at, request.start))
        return fail(reading, "--at '" + texts.at + "' " + at_problem(texts.at));
    if (texts.window.empty())
        return options_outcome::plan;
    uint64_t window = 0;
    switch (read_whole_number(texts.window, one_year, window)) {
    case number_reading::not_a_number:
        return fail(reading, "--window '" + texts.window + "' is not a whole number of seconds");
    case number_reading::too_large:
        return fail(reading, "--window " + texts.window + " is over one year (" + std::to_string(one_year) +
                                 " seconds)");
    case number_reading::ok:
        break;
    }
    if (window < 1)
        return fail(reading, "--window must be at least 1 second");
    request.window = static_cast<int64_t>(window);
    request.window_given = true;
    return options_outcome::plan;
}

options_outcome read_list_format(const option_texts& texts, plan_request& request, option_reading& reading)
{
    if (texts.names == "linux")
        request.list.model = name_model::linux_host;
    else if (texts.names == "windows")
        request.list.model = name_model::windows_computer;
    else if (!texts.names.empty() && texts.names != "argument")
        return fail(reading, "--names '" + texts.names + "' is not one of argument, linux, windows");
    request.list.layout.csv = !texts.column.empty();
    request.list.layout.column = texts.column;
    uint64_t column = 0;
    if (read_whole_number(texts.column, 1u << 20, column) == number_reading::ok && column == 0)
        return fail(reading, "--column 0: columns are counted from 1");
    return options_outcome::plan;
}

options_outcome read_max_load(const option_texts& texts, plan_request& request, option_reading& reading)
{
    if (texts.max_load.empty())
        return options_outcome::plan;
    uint64_t load = 0;
    if (read_whole_number(texts.max_load, 0xFFFFFFFFu, load) != number_reading::ok || load < 1)
        return fail(reading, "--max-load '" + texts.max_load + "' is not a number of machines (1 or more)");
    request.max_load = static_cast<uint32_t>(load);
    if (!request.window_given)
        request.window = one_day;
    return options_outcome::plan;
}

// A map is judged over the window, or a day.
options_outcome read_assign(plan_request& request, option_reading& reading)
{
    if (request.assign_path.empty())
        return options_outcome::plan;
    if (request.this_machine || request.max_load > 0 || request.csv || !request.svg_path.empty())
        return fail(reading,
                    "--assign writes a map for a list; drop --this-machine, --max-load, --csv and --svg");
    if (!request.window_given)
        request.window = one_day;
    return options_outcome::plan;
}

// A job that starts at the same clock time each day (or hour) is planned at those start seconds only.
options_outcome read_every(const option_texts& texts, plan_request& request, option_reading& reading)
{
    if (texts.every.empty())
        return options_outcome::plan;
    uint64_t every = 0;
    if (read_whole_number(texts.every, one_year, every) != number_reading::ok || every < 1)
        return fail(reading,
                    "--every '" + texts.every + "' is not a whole number of seconds from 1 to a year");
    if (static_cast<int64_t>(every) > request.window)
        return fail(reading, "--every " + texts.every + " is longer than the window (" +
                                 std::to_string(request.window) +
                                 (request.window == 1 ? " second" : " seconds") + "): give --window too");
    request.every = static_cast<int64_t>(every);
    request.every_given = true;
    return options_outcome::plan;
}

options_outcome check_combinations(const plan_request& request, option_reading& reading)
{
    if (request.this_machine && !request.names_path.empty())
        return fail(reading, "--this-machine plans this machine alone; drop NAMES-FILE");
    if (request.this_machine && (request.list.layout.csv || request.list.model != name_model::argument))
        return fail(reading, "--this-machine plans this machine's own name; drop --names and --column");
    if (request.max_load > 0 && (request.this_machine || !request.svg_path.empty()))
        return fail(reading, "--max-load plans a list over many ranges; drop --this-machine and --svg");
    if (request.csv && plans_a_window(request) && request.max_load == 0 && !request.every_given)
        return fail(reading, "--csv lists one start second; give --every, drop --window, or --this-machine");
    return options_outcome::plan;
}

} // namespace

bool plans_a_window(const plan_request& request) { return request.window > 1 && !request.this_machine; }

option_reading read_options(int argc, const char* const* argv, plan_request& request)
{
    CLI::App app{"Preview how a fleet's stagger delays spread: which second each machine wakes in,\n"
                 "and how many wake together.",
                 "stagger-plan"};
    option_reading reading;
    option_texts texts;
    describe(app, texts, request);
    if (asks_for_help_the_cmd_way(argc, argv)) {
        reading.outcome = help_or_version(app, CLI::CallForHelp(), reading);
        return reading;
    }
    try {
        const std::vector<std::string> with_values = options_with_values(app);
        const std::vector<const char*> args = empty_values_apart(argc, argv, with_values);
        app.parse(static_cast<int>(args.size()), args.data());
    } catch (const CLI::CallForHelp& e) {
        reading.outcome = help_or_version(app, e, reading);
        return reading;
    } catch (const CLI::CallForVersion& e) {
        reading.outcome = help_or_version(app, e, reading);
        return reading;
    } catch (const CLI::ParseError& e) {
        reading.outcome = fail(reading, parse_error_text(app, e) + " (see --help)");
        return reading;
    }
    request.names_on_standard_input = request.names_path.empty() || request.names_path == "-";
    options_outcome& o = reading.outcome;
    o = refuse_empty_values(app, texts, request, reading);
    if (o == options_outcome::plan)
        o = read_range(app, texts, request, reading);
    if (o == options_outcome::plan)
        o = read_start(texts, request, reading);
    if (o == options_outcome::plan)
        o = read_list_format(texts, request, reading);
    if (o == options_outcome::plan)
        o = read_max_load(texts, request, reading);
    if (o == options_outcome::plan)
        o = read_assign(request, reading);
    if (o == options_outcome::plan)
        o = read_every(texts, request, reading);
    if (o == options_outcome::plan)
        o = check_combinations(request, reading);
    return reading;
}
