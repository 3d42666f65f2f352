#include "options.h"

#include "command.h"
#include "number.h"
#include "utc_time.h"

#include <CLI/CLI.hpp>

#include <ctime>
#include <sstream>

#ifndef STAGGER_VERSION
#define STAGGER_VERSION "unknown"
#endif

namespace {

constexpr int64_t one_year = int64_t{365} * 86400;

options_outcome fail(FILE* err, const std::string& message)
{
    std::fprintf(err, "stagger-plan: %s\n", message.c_str());
    return options_outcome::stop_error;
}

// Help and version go to the same stream as everything else.
options_outcome print_help_or_version(const CLI::App& app, const CLI::Error& e, FILE* out)
{
    std::ostringstream text, unused;
    app.exit(e, text, unused);
    std::fputs(text.str().c_str(), out);
    return options_outcome::stop_ok;
}

// The texts of the command line, before they are checked.
struct option_texts {
    std::string min, max, at, window;
};

void describe(CLI::App& app, option_texts& texts, plan_request& request)
{
    app.add_option("MIN", texts.min, "Lower bound in seconds, as given to stagger");
    app.add_option("MAX", texts.max, "Upper bound in seconds, as given to stagger");
    app.add_option("NAMES-FILE", request.names_path, "Names, one a line (default: standard input)");
    app.add_flag("--this-machine", request.this_machine,
                 "Plan for this machine's own name instead of a list");
    app.add_option("--at", texts.at,
                   "Start second: seconds since 1970 or YYYY-MM-DDTHH:MM:SSZ (default: now)");
    app.add_option("--window", texts.window, "Plan every start second of this many seconds from --at");
    app.add_flag("--csv", request.csv, "One row per name (name,weight,delay) instead of the summary");
    app.add_option("--svg", request.svg_path, "Also write the histogram as an SVG bar chart to this file");
    app.set_version_flag("--version", "stagger-plan " STAGGER_VERSION);
}

// The bounds exactly as the command reads them, with a word where it reads a default.
options_outcome read_range(const CLI::App& app, const option_texts& texts, plan_request& request, FILE* err)
{
    if (texts.max.empty() && texts.min.empty())
        return fail(err, "missing bounds: give MIN and MAX, as to stagger");
    if (app.count("MAX") == 0)
        return fail(err, "missing bound: give MAX too, as to stagger");
    const bounds range = read_bounds(texts.min.c_str(), texts.max.c_str());
    request.lower = range.lower;
    request.upper = range.upper;
    if (!reads_as_number(texts.min.c_str()))
        std::fprintf(err, "stagger-plan: MIN '%s' is not a number; stagger reads it as 10\n",
                     texts.min.c_str());
    if (!reads_as_number(texts.max.c_str()))
        std::fprintf(err, "stagger-plan: MAX '%s' is not a number; stagger reads it as 0\n",
                     texts.max.c_str());
    return options_outcome::plan;
}

options_outcome read_start(const option_texts& texts, plan_request& request, FILE* err)
{
    if (texts.at.empty())
        request.start = static_cast<int64_t>(std::time(nullptr));
    else if (!parse_time(texts.at, request.start))
        return fail(err,
                    "--at '" + texts.at + "' is neither whole seconds since 1970 nor YYYY-MM-DDTHH:MM:SSZ");
    if (texts.window.empty())
        return options_outcome::plan;
    uint64_t window = 0;
    if (texts.window.size() > 12 ||
        read_whole_number(texts.window, uint64_t{999999999999}, window) != number_reading::ok)
        return fail(err, "--window '" + texts.window + "' is not a whole number of seconds");
    if (window < 1)
        return fail(err, "--window must be at least 1 second");
    if (window > one_year)
        return fail(err, "--window " + texts.window + " is over one year (" + std::to_string(one_year) +
                             " seconds)");
    request.window = static_cast<int64_t>(window);
    return options_outcome::plan;
}

options_outcome check_combinations(const plan_request& request, FILE* err)
{
    if (request.csv && plans_a_window(request))
        return fail(err, "--csv lists one start second; drop --window or plan with --this-machine");
    if (request.this_machine && !request.names_path.empty())
        return fail(err, "--this-machine plans this machine alone; drop NAMES-FILE");
    return options_outcome::plan;
}

} // namespace

bool plans_a_window(const plan_request& request) { return request.window > 1 && !request.this_machine; }

options_outcome read_options(int argc, const char* const* argv, plan_request& request, FILE* out, FILE* err)
{
    CLI::App app{"Preview how a fleet's stagger delays spread: which second each machine wakes in,\n"
                 "and how many wake together.",
                 "stagger-plan"};
    option_texts texts;
    describe(app, texts, request);
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return print_help_or_version(app, e, out);
    } catch (const CLI::CallForVersion& e) {
        return print_help_or_version(app, e, out);
    } catch (const CLI::ParseError& e) {
        return fail(err, std::string(e.what()) + " (see --help)");
    }
    if (const options_outcome o = read_range(app, texts, request, err); o != options_outcome::plan)
        return o;
    if (const options_outcome o = read_start(texts, request, err); o != options_outcome::plan)
        return o;
    return check_combinations(request, err);
}
