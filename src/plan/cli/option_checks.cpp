#include "option_checks.h"

#include "assign/assign_map.h"
#include "base/number.h"
#include "base/utc_time.h"
#include "input/code_page_name.h"
#include "input/csv_header_row.h"
#include "platform.h"
#include "platform/time_zone.h"

namespace stagger::planner {

namespace {

constexpr int64_t one_year = int64_t{365} * 86400;
constexpr int64_t one_day = 86400;

std::string at_problem(const std::string& at)
{
    const std::string problem = time_problem(at);
    return problem.empty() ? "is neither whole seconds since 1970 nor YYYY-MM-DDTHH:MM:SS with Z or an "
                             "offset such as +01:00"
                           : problem;
}

// A date and time of day with no zone: YYYY-MM-DDTHH:MM:SS.
bool read_civil(const std::string& text, unsigned (&f)[6])
{
    if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' ||
        text[16] != ':')
        return false;
    static constexpr size_t at[6] = {0, 5, 8, 11, 14, 17}, digits[6] = {4, 2, 2, 2, 2, 2};
    for (int i = 0; i < 6; ++i) {
        uint64_t value = 0;
        if (read_whole_number(text.substr(at[i], digits[i]), 9999, value) != number_reading::ok)
            return false;
        f[i] = static_cast<unsigned>(value);
    }
    return true;
}

// HH:MM as seconds of the day.
bool read_clock_time(const std::string& text, int32_t& seconds)
{
    if (text.size() != 5 || text[2] != ':')
        return false;
    uint64_t hours = 0, minutes = 0;
    if (read_whole_number(text.substr(0, 2), 23, hours) != number_reading::ok ||
        read_whole_number(text.substr(3, 2), 59, minutes) != number_reading::ok)
        return false;
    seconds = static_cast<int32_t>(hours * 3600 + minutes * 60);
    return true;
}

} // namespace

options_outcome read_zone(const option_texts& texts, plan_request& request, option_reading& reading)
{
    if (texts.time_zone.empty())
        return options_outcome::plan;
    std::string error;
    if (!load_time_zone(texts.time_zone, request.zone, error))
        return refuse(reading, "--time-zone '" + texts.time_zone + "' " + error);
    request.zone_given = true;
    return options_outcome::plan;
}

options_outcome refuse(option_reading& reading, const std::string& message)
{
    reading.error = message;
    return options_outcome::stop_error;
}

options_outcome read_start(const option_texts& texts, plan_request& request, option_reading& reading)
{
    unsigned f[6] = {};
    if (texts.at.empty()) {
        request.start = calendar_seconds();
    } else if (read_civil(texts.at, f)) {
        // A local time: as cron runs a job set for it, where the clock skips or repeats it.
        if (!request.zone_given)
            return refuse(reading, "--at '" + texts.at +
                                       "' has no zone: end it with Z or an offset such as +01:00, or give "
                                       "--time-zone");
        local_fit fit{};
        if (!utc_of_civil(request.zone, f[0], f[1], f[2], f[3], f[4], f[5], request.start, fit))
            return refuse(reading, "--at '" + texts.at + "' " + at_problem(texts.at + "Z"));
        request.at_local_given = true;
        request.at_local = days_of_date(f[0], f[1], f[2]) * 86400 + int64_t{f[3]} * 3600 +
                           int64_t{f[4]} * 60 + int64_t{f[5]};
    } else if (!parse_time(texts.at, request.start) && !parse_timestamp(texts.at, request.start)) {
        return refuse(reading, "--at '" + texts.at + "' " + at_problem(texts.at));
    }
    if (texts.window.empty())
        return options_outcome::plan;
    uint64_t window = 0;
    switch (read_whole_number(texts.window, one_year, window)) {
    case number_reading::not_a_number:
        return refuse(reading, "--window '" + texts.window + "' is not a whole number of seconds");
    case number_reading::too_large:
        return refuse(reading, "--window " + texts.window + " is over one year (" + std::to_string(one_year) +
                                   " seconds)");
    case number_reading::ok:
        break;
    }
    if (window < 1)
        return refuse(reading, "--window must be at least 1 second");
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
        return refuse(reading, "--names '" + texts.names + "' is not one of argument, linux, windows");
    request.list.layout.csv = !texts.column.empty();
    request.list.layout.column = texts.column;
    uint64_t column = 0;
    if (read_whole_number(texts.column, 1u << 20, column) == number_reading::ok && column == 0)
        return refuse(reading, "--column 0: columns are counted from 1");
    request.list.separator_given = !texts.separator.empty();
    if (request.list.separator_given && !separator_named(texts.separator, request.list.layout.separator))
        return refuse(reading, "--separator '" + texts.separator + "' is not one of , ; tab");
    if (request.list.separator_given && !request.list.layout.csv)
        return refuse(reading, "--separator splits a CSV export's rows; give --column too");
    // Windows computer names are in the code page of Western Europe and the Americas unless told otherwise.
    std::string error;
    if (texts.code_page.empty())
        request.list.code_page = request.list.model == name_model::windows_computer ? 1252 : 0;
    else if (!read_code_page(texts.code_page, request.list.code_page, error))
        return refuse(reading, error);
    return options_outcome::plan;
}

options_outcome read_max_load(const option_texts& texts, plan_request& request, option_reading& reading)
{
    if (texts.max_load.empty())
        return options_outcome::plan;
    uint64_t load = 0;
    if (read_whole_number(texts.max_load, 0xFFFFFFFFu, load) != number_reading::ok || load < 1)
        return refuse(reading, "--max-load '" + texts.max_load + "' is not a number of machines (1 or more)");
    request.max_load = static_cast<uint32_t>(load);
    if (!request.window_given)
        request.window = one_day;
    return options_outcome::plan;
}

options_outcome read_capacity(const option_texts& texts, plan_request& request, option_reading& reading)
{
    uint64_t value = 0;
    if (!texts.capacity.empty()) {
        if (read_whole_number(texts.capacity, 0xFFFFFFFFu, value) != number_reading::ok || value < 1)
            return refuse(reading, "--capacity '" + texts.capacity + "' is not a number of jobs (1 or more)");
        if (texts.duration.empty())
            return refuse(reading, "--capacity counts the jobs running at once: give --duration, the seconds "
                                   "a job runs");
        request.capacity = static_cast<uint32_t>(value);
        // With arrivals, the capacity is a line on their charts; else a search of ranges.
        request.capacity_search = texts.spread.empty() && texts.starts.empty() && texts.observed.empty();
        if (request.capacity_search && (request.this_machine || !request.svg_path.empty() ||
                                        request.max_load > 0 || !texts.assign.empty()))
            return refuse(reading, "--capacity plans a list over many ranges; drop --this-machine, --svg, "
                                   "--max-load and --assign");
        if (request.capacity_search && !request.window_given)
            request.window = one_day;
    }
    if (texts.max_wait.empty())
        return options_outcome::plan;
    if (read_whole_number(texts.max_wait, 0xFFFFFFFFu, value) != number_reading::ok)
        return refuse(reading, "--max-wait '" + texts.max_wait + "' is not a whole number of seconds");
    if (request.max_load == 0 && !request.capacity_search)
        return refuse(reading,
                      "--max-wait caps the MAX that --max-load and --capacity name; give one of them");
    if (value < request.upper)
        return refuse(reading, "--max-wait " + texts.max_wait + " is below MAX " +
                                   std::to_string(request.upper) +
                                   ", where the search starts: give a larger one, or a smaller MAX");
    request.max_wait = static_cast<uint32_t>(value);
    return options_outcome::plan;
}

options_outcome read_observed(const option_texts& texts, plan_request& request, option_reading& reading)
{
    if (request.observed_path.empty())
        return options_outcome::plan;
    if (request.this_machine || request.max_load > 0 || !request.svg_path.empty() || !texts.every.empty() ||
        !texts.spread.empty() || !texts.starts.empty() || texts.suggest || !texts.start_jitter.empty())
        return refuse(reading,
                      "--observed checks a log against a list; drop --this-machine, --max-load, --svg, "
                      "--every, --spread, --starts, --suggest and --start-jitter");
    if (request.window_given && !request.at_given)
        return refuse(reading, "--window needs --at with --observed: the window starts there");
    if (request.observed_path == "-" && request.names_on_standard_input)
        return refuse(reading,
                      "--observed - reads standard input, which the names come from: give NAMES-FILE "
                      "or the log as a file");
    // A log is read whole, or from --at over the window, a day unless told.
    if (request.at_given && !request.window_given)
        request.window = one_day;
    return options_outcome::plan;
}

// A map is judged over the window, or a day.
options_outcome read_assign(plan_request& request, option_reading& reading)
{
    if (request.allow_drop && (request.assign_path.empty() || !request.observed_path.empty()))
        return refuse(reading, "--allow-drop lets --assign drop rows of a map; give --assign too");
    if (!request.job.empty() && request.assign_path.empty())
        return refuse(reading, "--job names the job of a map's rows; give --assign too");
    if (!request.job.empty() && !is_job_name(request.job))
        return refuse(reading, "--job '" + request.job + "' is not 1 to 32 bytes of A-Z a-z 0-9 . _ -");
    if (request.slots && request.assign_path.empty())
        return refuse(reading,
                      "--slots gives the machines of an --assign map fixed delays: give --assign MAP too");
    if (request.slots && !request.job.empty())
        return refuse(reading, "--job is for a map of names; drop it with --slots");
    if (!request.svg_path.empty() && request.svg_path == request.assign_path)
        return refuse(reading, "--svg " + request.svg_path +
                                   " is the map --assign keeps: give the chart another file");
    // The chart is of names drawing before and after a map; slots draw nothing.
    if (request.slots && !request.svg_path.empty())
        return refuse(reading,
                      "--svg draws the fleet before and after a map of names, not of slots; drop --svg "
                      "with --slots");
    if (request.assign_path.empty() || !request.observed_path.empty())
        return options_outcome::plan;
    // - is standard input for NAMES-FILE; a map is a file read back next time.
    if (request.assign_path == "-")
        return refuse(reading, "--assign -: a map is a file the next run reads back, not a stream; give its "
                               "file name (./- for a file named -)");
    if (request.this_machine || request.max_load > 0 || request.csv)
        return refuse(reading, "--assign writes a map for a list; drop --this-machine, --max-load and --csv");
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
        return refuse(reading,
                      "--every '" + texts.every + "' is not a whole number of seconds from 1 to a year");
    if (static_cast<int64_t>(every) > request.window)
        return refuse(reading, "--every " + texts.every + " is longer than the window (" +
                                   std::to_string(request.window) +
                                   (request.window == 1 ? " second" : " seconds") +
                                   (request.window_given ? "): give a longer --window, or a shorter --every"
                                                         : "): give --window too"));
    request.every = static_cast<int64_t>(every);
    request.every_given = true;
    return options_outcome::plan;
}

options_outcome read_load_options(const option_texts& texts, plan_request& request, option_reading& reading)
{
    request.at_given = !texts.at.empty();
    request.starts_path = texts.starts;
    constexpr uint64_t one_week = uint64_t{7} * 86400;
    uint64_t value = 0;
    if (!texts.duration.empty()) {
        switch (read_whole_number(texts.duration, one_week, value)) {
        case number_reading::not_a_number:
            return refuse(reading, "--duration '" + texts.duration + "' is not a whole number of seconds");
        case number_reading::too_large:
            return refuse(reading, "--duration " + texts.duration + " is over a week (" +
                                       std::to_string(one_week) + " seconds)");
        case number_reading::ok:
            break;
        }
        if (value == 0)
            return refuse(reading, "--duration 0: a job runs for 1 second or more");
        request.duration = static_cast<uint32_t>(value);
    }
    if (!texts.spread.empty()) {
        switch (read_whole_number(texts.spread, one_week, value)) {
        case number_reading::not_a_number:
            return refuse(reading, "--spread '" + texts.spread + "' is not a whole number of seconds");
        case number_reading::too_large:
            return refuse(reading, "--spread " + texts.spread + " is over a week (" +
                                       std::to_string(one_week) + " seconds)");
        case number_reading::ok:
            break;
        }
        if (value == 0)
            return refuse(reading, "--spread 0: the machines start within 1 second or more");
        request.spread = static_cast<int64_t>(value);
    }
    const bool arrivals = request.spread > 0 || !request.starts_path.empty();
    if (request.spread > 0 && !request.starts_path.empty())
        return refuse(reading, "--spread and --starts are two ways to say when machines start; give one");
    if (request.spread > 0 && (request.window_given || request.every_given))
        return refuse(reading, "--spread gives the start seconds itself; drop --window and --every");
    if (!request.starts_path.empty() && request.every_given)
        return refuse(reading, "--starts gives the start seconds itself; drop --every");
    if (!request.starts_path.empty() && request.window_given && !request.at_given)
        return refuse(reading, "--starts with --window plans the starts from --at on: give --at too");
    if ((arrivals || request.duration > 0) && request.observed_path.empty() &&
        (request.this_machine || request.max_load > 0 || !request.assign_path.empty()))
        return refuse(reading, std::string(request.spread > 0 ? "--spread"
                                           : arrivals         ? "--starts"
                                                              : "--duration") +
                                   " plans the load of a list; drop --this-machine, --max-load and --assign");
    if (!request.svg_path.empty() && request.svg_path == request.starts_path)
        return refuse(reading, "--svg " + request.svg_path +
                                   " is the file --starts reads: give the chart another file");
    if (request.starts_path == "-" && request.names_on_standard_input)
        return refuse(reading, "--starts - reads standard input, which the names come from: give NAMES-FILE "
                               "or the starts as a file");
    return options_outcome::plan;
}

options_outcome read_suggest(const option_texts& texts, plan_request& request, option_reading& reading)
{
    request.suggest = texts.suggest;
    if (!request.suggest) {
        if (!texts.between.empty())
            return refuse(reading, "--between limits the times --suggest ranks; give --suggest too");
        if (!texts.suggest_step.empty())
            return refuse(reading, "--suggest-step spaces the times --suggest ranks; give --suggest too");
        return options_outcome::plan;
    }
    if (texts.every != "86400" && texts.every != "3600")
        return refuse(reading, "--suggest ranks the start times of a daily or hourly job: give --every 86400 "
                               "or --every 3600");
    const int64_t period = texts.every == "86400" ? one_day : 3600;
    if (request.this_machine || request.max_load > 0 || !request.assign_path.empty() ||
        !request.svg_path.empty())
        return refuse(reading, "--suggest ranks start times for a list; drop --this-machine, --max-load, "
                               "--assign and --svg");
    if (!request.window_given)
        request.window = one_year;
    if (!texts.suggest_step.empty()) {
        uint64_t step = 0;
        if (read_whole_number(texts.suggest_step, static_cast<uint64_t>(period), step) !=
                number_reading::ok ||
            step < 1)
            return refuse(reading, "--suggest-step '" + texts.suggest_step +
                                       "' is not a whole number of seconds from 1 to " +
                                       std::to_string(period));
        request.suggest_step = static_cast<int64_t>(step);
    }
    if (texts.between.empty())
        return options_outcome::plan;
    if (period != one_day)
        return refuse(reading, "--between limits the times of day of a daily job: give --every 86400");
    const size_t dash = texts.between.find('-');
    if (dash == std::string::npos || !read_clock_time(texts.between.substr(0, dash), request.between_from) ||
        !read_clock_time(texts.between.substr(dash + 1), request.between_to))
        return refuse(reading, "--between '" + texts.between + "' is not HH:MM-HH:MM, such as 01:00-05:00");
    return options_outcome::plan;
}

// A start that may come late covers each second it may come in: a window
// grows by those seconds; a single start or a job's starts take each of them.
options_outcome read_jitter(const option_texts& texts, plan_request& request, option_reading& reading)
{
    if (texts.start_jitter.empty())
        return options_outcome::plan;
    uint64_t jitter = 0;
    if (read_whole_number(texts.start_jitter, 3600, jitter) != number_reading::ok)
        return refuse(reading, "--start-jitter '" + texts.start_jitter +
                                   "' is not a whole number of seconds from 0 to 3600 (cron: 1)");
    const auto late = static_cast<int64_t>(jitter);
    // Arrivals say when each machine starts: a late start is one of them.
    if (late > 0 && (request.spread > 0 || !request.starts_path.empty()))
        return refuse(reading, std::string("--start-jitter covers starts that come late; ") +
                                   (request.spread > 0 ? "--spread" : "--starts") +
                                   " gives the starts themselves: drop --start-jitter");
    if (request.every_given && late >= request.every)
        return refuse(reading, "--start-jitter " + texts.start_jitter +
                                   " reaches the next start of --every " + std::to_string(request.every) +
                                   ": give less than the step");
    if (!request.every_given && request.window > 1)
        request.window += late;
    else
        request.jitter = late;
    return options_outcome::plan;
}

options_outcome check_combinations(const plan_request& request, option_reading& reading)
{
    if (request.suggest && (request.spread > 0 || !request.starts_path.empty() || request.duration > 0 ||
                            !request.observed_path.empty()))
        return refuse(reading,
                      "--suggest ranks the times a job starts at all at once; drop --spread, --starts, "
                      "--duration and --observed");
    if (request.this_machine && !request.names_path.empty())
        return refuse(reading, "--this-machine plans this machine alone; drop NAMES-FILE");
    if (request.this_machine && (request.list.layout.csv || request.list.model != name_model::argument))
        return refuse(reading, "--this-machine plans this machine's own name; drop --names and --column");
    if (request.this_machine && request.list.code_page != 0)
        return refuse(reading, "--this-machine plans this machine's own name as it has it; drop --code-page");
    if (request.svg_path == "-")
        return refuse(reading, "--svg -: - is standard input for NAMES-FILE, not an output; give the chart's "
                               "file name (./- for a file named -)");
    if (request.max_load > 0 && (request.this_machine || !request.svg_path.empty()))
        return refuse(reading, "--max-load plans a list over many ranges; drop --this-machine and --svg");
    if (request.csv && plans_a_window(request) && request.max_load == 0 && !request.capacity_search &&
        !request.every_given && request.starts_path.empty() && request.observed_path.empty())
        return refuse(reading,
                      "--csv lists one start second; give --every, drop --window, or --this-machine");
    return options_outcome::plan;
}

} // namespace stagger::planner
