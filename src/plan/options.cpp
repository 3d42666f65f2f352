#include "options.h"

#include "code_page_name.h"
#include "command.h"
#include "csv_header_row.h"
#include "number.h"
#include "utc_time.h"

#include <CLI/CLI.hpp>

#include <ctime>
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
    std::string min, max, at, window, names, column, max_load, code_page, separator;
};

void describe(CLI::App& app, option_texts& texts, plan_request& request)
{
    app.add_option("MIN", texts.min, "Lower bound in seconds, as given to stagger");
    app.add_option("MAX", texts.max, "Upper bound in seconds, as given to stagger");
    app.add_option("NAMES-FILE", request.names_path,
                   "Names, one a line, or a CSV export (default: standard input)");
    app.add_flag("--this-machine", request.this_machine,
                 "Plan for this machine's own name instead of a list");
    app.add_option("--at", texts.at,
                   "Start second: seconds since 1970 or YYYY-MM-DDTHH:MM:SSZ (default: now)");
    app.add_option("--window", texts.window, "Plan every start second of this many seconds from --at");
    app.add_option(
        "--names", texts.names,
        "How the machines draw: argument (stagger MIN MAX NAME, the default), linux (plain stagger "
        "on Linux: the host name up to its first dot) or windows (plain stagger.exe: the computer "
        "name, in upper case)");
    app.add_option("--column", texts.column,
                   "Read the list as a CSV export; the names are in this column (header "
                   "name or number from 1)");
    app.add_option("--separator", texts.separator,
                   "The CSV export's separator: , ; or tab (default: the one its header row holds)");
    app.add_option("--code-page", texts.code_page,
                   "Weigh names as the machines have them in this Windows code page, converted from UTF-8 "
                   "(1250-1258, 874, 932, 936, 949, 950; --names windows: 1252)");
    app.add_option(
        "--max-load", texts.max_load,
        "Plan wider and wider ranges from MAX up and name the first whose 99th-percentile peak is at "
        "most this many machines (over --window, or a day)");
    app.add_flag("--csv", request.csv,
                 "Rows instead of the summary: name,weight,delay (or the --max-load table)");
    app.add_option("--svg", request.svg_path, "Also write a chart of the plan as SVG to this file");
    app.set_version_flag("--version", "stagger-plan " STAGGER_VERSION);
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
        {"--names", texts.names, "give argument, linux or windows"},
        {"--column", texts.column, "give a header name or a column number"},
        {"--separator", texts.separator, "give , ; or tab"},
        {"--code-page", texts.code_page, "give a Windows code page such as 1252"},
        {"--max-load", texts.max_load, "give a number of machines"},
        {"--svg", request.svg_path, "give the chart's file name"},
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
    const std::u8string max(reinterpret_cast<const char8_t*>(texts.max.data()), texts.max.size());
    if (!digits_alone && std::filesystem::is_regular_file(max, ignored))
        return fail(reading, "MAX '" + texts.max + "' is a file, not a bound; for stagger " + texts.min +
                                 ", write: stagger-plan 0 " + texts.min + " " + texts.max);
    const bounds range = read_bounds(texts.min.c_str(), texts.max.c_str());
    request.lower = range.lower;
    request.upper = range.upper;
    if (!reads_as_number(texts.min.c_str()))
        reading.warnings.push_back("MIN '" + texts.min + "' is not a number; stagger reads it as 10");
    if (!reads_as_number(texts.max.c_str()))
        reading.warnings.push_back("MAX '" + texts.max + "' is not a number; stagger reads it as 0");
    return options_outcome::plan;
}

options_outcome read_start(const option_texts& texts, plan_request& request, option_reading& reading)
{
    if (texts.at.empty())
        request.start = static_cast<int64_t>(std::time(nullptr));
    else if (!parse_time(texts.at, request.start))
        return fail(reading,
                    "--at '" + texts.at + "' is neither whole seconds since 1970 nor YYYY-MM-DDTHH:MM:SSZ");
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
    request.list.separator_given = !texts.separator.empty();
    if (request.list.separator_given && !separator_named(texts.separator, request.list.layout.separator))
        return fail(reading, "--separator '" + texts.separator + "' is not one of , ; tab");
    if (request.list.separator_given && !request.list.layout.csv)
        return fail(reading, "--separator splits a CSV export's rows; give --column too");
    // Windows computer names are in the code page of Western Europe and the Americas unless told otherwise.
    std::string error;
    if (texts.code_page.empty())
        request.list.code_page = request.list.model == name_model::windows_computer ? 1252 : 0;
    else if (!read_code_page(texts.code_page, request.list.code_page, error))
        return fail(reading, error);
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

options_outcome check_combinations(const plan_request& request, option_reading& reading)
{
    if (request.this_machine && !request.names_path.empty())
        return fail(reading, "--this-machine plans this machine alone; drop NAMES-FILE");
    if (request.this_machine && (request.list.layout.csv || request.list.model != name_model::argument))
        return fail(reading, "--this-machine plans this machine's own name; drop --names and --column");
    if (request.this_machine && request.list.code_page != 0)
        return fail(reading, "--this-machine plans this machine's own name as it has it; drop --code-page");
    if (request.max_load > 0 && (request.this_machine || !request.svg_path.empty()))
        return fail(reading, "--max-load plans a list over many ranges; drop --this-machine and --svg");
    if (request.csv && plans_a_window(request) && request.max_load == 0)
        return fail(reading, "--csv lists one start second; drop --window or plan with --this-machine");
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
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        reading.outcome = help_or_version(app, e, reading);
        return reading;
    } catch (const CLI::CallForVersion& e) {
        reading.outcome = help_or_version(app, e, reading);
        return reading;
    } catch (const CLI::ParseError& e) {
        reading.outcome = fail(reading, std::string(e.what()) + " (see --help)");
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
        o = check_combinations(request, reading);
    return reading;
}
