// stagger-plan: how a fleet's delays spread, before the command is deployed.
#include "assign/assign.h"
#include "assign/assign_slots.h"
#include "base/printable.h"
#include "base/utc_time.h"
#include "input/fleet.h"
#include "input/this_machine.h"
#include "model/plan.h"
#include "model/ranges.h"
#include "model/server_load.h"
#include "model/starts_load.h"
#include "model/suggest.h"
#include "options.h"
#include "output/advice.h"
#include "output/chart.h"
#include "output/load_report.h"
#include "output/name_notes.h"
#include "output/observed_report.h"
#include "output/report.h"
#include "output/save_file.h"
#include "output/suggest_report.h"
#include "output/summary.h"
#include "platform.h"
#include "platform/code_page.h"
#include "platform/console_text.h"
#include "platform/process.h"
#include "platform/time_zone.h"
#include "platform/utf8_names.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace stagger::planner {
namespace {

// A line on standard error, as the console shows it. Messages name paths
// and option values as given: their control bytes reach the terminal as text.
void say(const std::string& message) { write_text(stderr, "stagger-plan: " + printable(message) + "\n"); }

int fail(const std::string& message)
{
    say(message);
    return 2;
}

bool read_names(const plan_request& request, fleet& names, std::string& error)
{
    if (request.this_machine) {
        names.keeps_every_name = true; // one name: as cheap kept as not
        add_this_machine(names, machine_name, stderr);
        names.code_page = system_code_page();
        return true;
    }
    if (request.names_on_standard_input && standard_input_is_terminal()) {
        error = "no NAMES-FILE given, and standard input is a terminal: give a file or pipe the names in";
        return false;
    }
    list_format format = request.list;
    // A row for each name, or a map entry for each.
    format.every_name = (request.csv && request.max_load == 0 && request.duration == 0 &&
                         request.spread == 0 && !request.suggest) ||
                        !request.assign_path.empty() || !request.starts_path.empty() ||
                        !request.observed_path.empty();
    format.map_machines = !request.assign_path.empty();
    return read_fleet_file(request.names_on_standard_input ? nullptr : &request.names_path, format, names,
                           error);
}

// The local second --at names: as written, even where the clock skips it.
int64_t local_at(const plan_request& request)
{
    return request.at_local_given ? request.at_local : local_second(request.zone, request.start);
}

plan_query query_of(const plan_request& request)
{
    plan_query query{request.lower, request.upper, request.start, request.window, request.every};
    query.jitter = request.jitter;
    if (request.zone_given) {
        query.zone = &request.zone;
        // A job set for a time of day runs at that local time, whatever the offset.
        if (request.every % 86400 == 0 && request.every_given && !request.zone.changes.empty()) {
            query.set_local = local_at(request);
            query.local_starts = local_steps(request.zone, request.start, local_at(request), request.every,
                                             (request.window + request.every - 1) / request.every);
        }
    }
    return query;
}

bool write_report(const plan_request& request, const fleet& names, const fleet_plan& plan)
{
    FILE* out = start_report();
    bool written = false;
    if (request.this_machine)
        written = write_this_machine(out, names, plan, request.csv);
    else if (request.csv && request.duration > 0)
        written = write_jobs_csv(out, plan);
    else if (request.csv)
        written = write_csv(out, names, plan);
    else
        written = write_summary(out, names, plan);
    return end_report(out) && written;
}

// A plan cut short by a full disk or a closed pipe must not look complete.
int finish_output(bool written)
{
    if (!written || std::fflush(stdout) != 0)
        return fail(std::string("cannot write standard output: ") + std::strerror(write_error()));
    return 0;
}

// --assign --slots: as --assign, with a delay for each machine.
int run_slots(const plan_request& request, const fleet& names, const plan_query& query)
{
    slot_map old;
    bool found = false;
    std::string error;
    if (!read_slot_map_file(request.assign_path, old, found, error))
        return fail(found ? request.assign_path + " is not a map of machines and delays (" + error +
                                "); it is left as it is: mend that line, or give another file"
                          : "cannot read " + request.assign_path + ": " + error);
    slot_plan plan;
    if (!plan_slots(names, old, {query, usable_cores(), request.allow_drop}, plan, error))
        return fail(error);
    const names_source source{request.names_on_standard_input, request.names_path};
    if (!save_file(request.assign_path, format_slot_map(plan.rows), source, error, saved_as::state))
        return fail("cannot write " + request.assign_path + ": " + error);
    FILE* out = start_report();
    const bool written = write_slot_summary(out, names, plan, request.assign_path);
    return finish_output(end_report(out) && written);
}

// --suggest: the candidate times of the day (or hour), each over the window.
suggest_query suggest_query_of(const plan_request& request)
{
    suggest_query query;
    query.lower = request.lower;
    query.upper = request.upper;
    query.period = request.every;
    query.zone = request.zone_given ? &request.zone : nullptr;
    const int64_t local = query.zone == nullptr ? request.start : local_second(request.zone, request.start);
    query.first_local = local - ((local % query.period) + query.period) % query.period;
    query.periods = (request.window + query.period - 1) / query.period;
    query.jitter = request.jitter;
    const int32_t to = query.period == 86400 ? request.between_to : static_cast<int32_t>(query.period - 1);
    query.times = candidate_times(query.period, request.suggest_step, request.between_from, to);
    return query;
}

int run_suggest(const plan_request& request, const fleet& names)
{
    const suggest_query query = suggest_query_of(request);
    const std::vector<ranked_time> ranked =
        rank_start_times(group_by_weight(names.tally), query, usable_cores());
    FILE* out = start_report();
    const bool written = write_suggestions(out, names, query, ranked, request.csv);
    return finish_output(end_report(out) && written);
}

// --assign: the map is read, planned against the fleet as it is, then written.
int run_assign(const plan_request& request, const fleet& names, const plan_query& query)
{
    const names_source source{request.names_on_standard_input, request.names_path};
    // Before it is read: reading a pipe or a terminal would wait on it.
    if (const std::string refused = state_file_refusal(request.assign_path, source); !refused.empty())
        return fail("cannot keep the map in " + request.assign_path + ": " + refused);
    if (request.slots)
        return run_slots(request, names, query);
    map_table old;
    bool found = false;
    std::string error;
    if (!read_map_file(request.assign_path, old, found, error))
        return fail(found ? request.assign_path + " is not a map of machines and names (" + error +
                                "); it is left as it is: mend that line, or give another file"
                          : "cannot read " + request.assign_path + ": " + error);
    assign_plan plan;
    if (!plan_assignment(names, std::move(old),
                         {query, usable_cores(), request.allow_drop, request.job, false}, plan, error))
        return fail(error);
    if (!save_file(request.assign_path, format_map(plan.map.written), source, error, saved_as::state))
        return fail("cannot write " + request.assign_path + ": " + error);
    if (!request.svg_path.empty()) {
        // The fleet as the map has it: each listed name drawing with its NAME's
        // weight; and as it is, each machine once, as the summary counts it.
        fleet mapped, own;
        mapped.model = names.model;
        own.model = names.model;
        for (const uint32_t weight : plan.map.weights)
            tally_weight(mapped.tally, weight);
        for (const uint32_t weight : plan.map.own_weights)
            tally_weight(own.tally, weight);
        const plan_work work{usable_cores(), chart_points, true, false, 0};
        names_source read = source;
        read.inputs.push_back({request.assign_path, "the map"});
        if (!save_file(request.svg_path,
                       assign_chart_svg(plan_fleet(own, query, work), plan_fleet(mapped, query, work)), read,
                       error))
            return fail("cannot write " + request.svg_path + ": " + error);
    }
    FILE* out = start_report();
    const bool written = write_assign_summary(out, names, plan, request.assign_path);
    return finish_output(end_report(out) && written);
}

// The figures of the fleet itself, for the summary beside the load.
fleet_plan fleet_figures(const fleet& names, const plan_query& query)
{
    return plan_fleet(names, query, {usable_cores(), 0, false, false, 0});
}

// --spread: every start second of the spread planned, and the arrivals drawn.
int run_spread(const plan_request& request, const fleet& names, const plan_query& query)
{
    spread_report report;
    const std::vector<weight_group> groups = group_by_weight(names.tally);
    report.duration = request.duration;
    report.load = spread_load(groups, query.lower, query.upper, query.start, request.spread, usable_cores());
    std::string error;
    const names_source source{request.names_on_standard_input, request.names_path};
    if (!request.svg_path.empty() &&
        !save_file(request.svg_path, load_chart_svg(spread_chart(report, request.capacity)), source, error))
        return fail("cannot write " + request.svg_path + ": " + error);
    FILE* out = start_report();
    if (request.csv) {
        const bool written = write_spread_csv(out, report);
        return finish_output(end_report(out) && written);
    }
    report.drawn = draw_spread_arrivals(groups, query.lower, query.upper, query.start, request.spread,
                                        request.duration, arrival_draws, usable_cores());
    const plan_query spread_query{query.lower, query.upper, query.start, request.spread, 1};
    const bool written =
        write_load_summary(out, names, fleet_figures(names, spread_query), spread_lines(report), true);
    return finish_output(end_report(out) && written);
}

// --starts: each start of a listed machine planned, the others counted.
int run_starts(const plan_request& request, const fleet& names, const plan_query& query)
{
    starts_window window;
    window.from_given = request.at_given || request.window_given;
    window.from = query.start;
    window.seconds_given = request.window_given;
    window.seconds = query.window;
    starts_plan plan;
    std::string error;
    if (!plan_starts(names, request.starts_path, window, query.lower, query.upper, usable_cores(), plan,
                     error))
        return fail(error);
    for (const std::string& warning : plan.tally.warnings)
        say(warning + "; not planned");
    const std::string source = request.starts_path == "-" ? "standard input" : request.starts_path;
    if (plan.planned == 0 && !request.svg_path.empty())
        return fail("no start in " + source + " is of a listed machine" +
                    (request.window_given ? " within the window" : "") + ": no chart to draw");
    names_source list{request.names_on_standard_input, request.names_path};
    if (request.starts_path != "-")
        list.inputs.push_back({request.starts_path, "the --starts file"});
    if (!request.svg_path.empty() && plan.planned > 0 &&
        !save_file(request.svg_path, load_chart_svg(starts_chart(plan, request.duration, request.capacity)),
                   list, error))
        return fail("cannot write " + request.svg_path + ": " + error);
    FILE* out = start_report();
    if (request.csv) {
        // No summary counts them: standard error does.
        for (const std::string& note : starts_notes(plan, source, names.code_page))
            say(note);
        const bool written = write_starts_csv(out, plan, request.duration);
        return finish_output(end_report(out) && written);
    }
    const plan_query first{query.lower, query.upper, plan.planned > 0 ? plan.earliest : query.start, 1, 1};
    const bool written =
        write_load_summary(out, names, fleet_figures(names, first),
                           starts_lines(plan, source, request.duration, names.code_page), false);
    return finish_output(end_report(out) && written);
}

const char* model_name(name_model model)
{
    switch (model) {
    case name_model::linux_host:
        return "linux";
    case name_model::windows_computer:
        return "windows";
    case name_model::argument:
        break;
    }
    return "argument";
}

// --observed: the log read against the list (and the map, read, never
// written); rows as they are read, or the summary at the end.
int run_observed(const plan_request& request, const fleet& names)
{
    map_table map;
    std::string error;
    if (!request.assign_path.empty()) {
        bool found = false;
        if (!read_map_file(request.assign_path, map, found, error) || !found)
            return fail(found ? request.assign_path + " is not a map of machines and names (" + error + ")"
                              : "cannot read " + request.assign_path + ": " +
                                    (error.empty() ? std::string("no such file") : error));
        // The rows of the job asked for, or of the map of one job.
        const bool any_rows = !map.rows.empty();
        keep_job(map, request.job);
        // Checked against none of the map's names, every record would be
        // judged by the machines' own.
        if (any_rows && map.rows.empty())
            return fail(
                request.job.empty()
                    ? request.assign_path + " holds the rows of named jobs only: give --job with the job "
                                            "the log is of"
                    : "--job " + request.job + ": " + request.assign_path + " holds no row of that job");
    }
    observed_query query;
    query.lower = request.lower;
    query.upper = request.upper;
    query.windowed = request.at_given;
    query.from = request.start;
    query.to = request.start + request.window;
    query.duration = request.duration;
    query.clock.reference = request.start;
    query.clock.zone = request.zone_given ? &request.zone : nullptr;
    const observed_sources sources{request.observed_path, model_name(request.list.model), request.assign_path,
                                   request.at_given};
    FILE* out = stdout;
    bool header_written = false;
    const record_sink sink = [&](const checked_record& record) {
        if (!request.csv)
            return true;
        if (!header_written && !write_observed_csv_header(out))
            return false;
        header_written = true;
        return write_observed_csv_row(out, record);
    };
    observed_report report;
    if (!check_observed_file(request.observed_path, names, map, query, sink, report, error))
        return fail(error);
    if (request.csv || report.records == 0)
        for (const std::string& message : observed_line_messages(sources, report))
            say(message);
    if (report.form == log_form::none)
        return fail(request.observed_path + " holds no line of a log stagger-plan reads (journal, syslog, " +
                    "CSV machine,time,delay, the Windows recipes' lines)");
    if (report.records == 0) {
        std::string why = request.observed_path + " has no record of stagger";
        if (query.windowed)
            why += " in the window, " + format_time(query.from) + " to " + format_time(query.to) + " (" +
                   std::to_string(report.outside) + (report.outside == 1 ? " record" : " records") +
                   " outside it)";
        if (report.bad > 0)
            why += "; " + std::to_string(report.bad) + " of its records could not be read";
        return fail(why);
    }
    if (!request.csv)
        return finish_output(write_observed_summary(stdout, query, sources, report));
    return finish_output(std::ferror(stdout) == 0);
}

int plan_names(const plan_request& request, fleet& names)
{
    std::string error;
    const bool read = read_names(request, names, error);
    // Without the summary, its warnings go to standard error too; a list
    // that cannot be read has only the names that could not be planned.
    for (const std::string& message :
         name_messages(names, read && (request.csv || request.max_load > 0 || request.capacity_search ||
                                       request.suggest)))
        say(message);
    if (!read)
        return fail(error);
    const plan_query query = query_of(request);
    if (!request.observed_path.empty())
        return run_observed(request, names);
    if (!request.assign_path.empty())
        return run_assign(request, names, query);
    if (request.suggest)
        return run_suggest(request, names);
    if (request.spread > 0)
        return run_spread(request, names, query);
    if (!request.starts_path.empty())
        return run_starts(request, names, query);
    if (request.max_load > 0 || request.capacity_search) {
        const std::vector<weight_group> groups = group_by_weight(names.tally);
        range_goal goal;
        goal.max_load = request.max_load;
        goal.capacity = request.capacity_search ? request.capacity : 0;
        goal.duration = request.capacity_search ? request.duration : 0;
        goal.max_wait = request.max_wait;
        goal.whole_table = request.csv;
        const range_table table = search_ranges(groups, query, goal, usable_cores());
        return finish_output(write_range_table(stdout, table, request.csv, range_help(table, groups)));
    }
    const bool chart = !request.svg_path.empty();
    // This machine's chart shows its delay at every start second of the window.
    const fleet_plan plan = plan_fleet(names, query,
                                       {usable_cores(), chart ? chart_points : 0, !request.this_machine,
                                        chart && request.this_machine, request.duration});
    const names_source source{request.names_on_standard_input, request.names_path};
    if (chart && !save_file(request.svg_path, plan_chart_svg(plan, request.capacity), source, error))
        return fail("cannot write " + request.svg_path + ": " + error);
    return finish_output(write_report(request, names, plan));
}

int run(int argc, char** argv)
{
    std::vector<std::string> arguments;
    std::string error;
    if (!utf8_arguments(argc, argv, arguments, error))
        return fail(error);
    std::vector<const char*> texts;
    texts.reserve(arguments.size());
    for (const std::string& argument : arguments)
        texts.push_back(argument.c_str());
    plan_request request;
    const option_reading options = read_options(static_cast<int>(texts.size()), texts.data(), request);
    for (const std::string& warning : options.warnings)
        say(warning);
    if (options.outcome == options_outcome::stop_error)
        return fail(options.error);
    if (options.outcome == options_outcome::stop_ok) // help or version, which must reach its reader too
        return finish_output(write_text(stdout, options.output));
    // Out of memory, the names read so far tell how far it got.
    fleet names;
    try {
        return plan_names(request, names);
    } catch (const std::bad_alloc&) {
        const auto read = static_cast<size_t>(name_count(names));
        return fail("out of memory after " + std::to_string(read) + (read == 1 ? " name" : " names") +
                    ": plan the list in parts, or on a machine with more memory");
    }
}

} // namespace
} // namespace stagger::planner

int main(int argc, char** argv)
{
    using namespace stagger::planner;
    read_standard_input_as_bytes();
    try {
        return run(argc, argv);
    } catch (const std::exception& e) { // out of memory, most likely
        return fail(e.what());
    }
}
