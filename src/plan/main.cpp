// stagger-plan: how a fleet's delays spread, before the command is deployed.
#include "chart.h"
#include "cores.h"
#include "fleet.h"
#include "options.h"
#include "platform.h"
#include "ranges.h"
#include "report.h"
#include "save_file.h"
#include "standard_input.h"
#include "this_machine.h"
#include "window.h"
#include "write_error.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

namespace {

int fail(const std::string& message)
{
    std::fprintf(stderr, "stagger-plan: %s\n", message.c_str());
    return 2;
}

bool read_names(const plan_request& request, fleet& names, std::string& error)
{
    if (request.this_machine) {
        add_this_machine(names, machine_name, stderr);
        return true;
    }
    if (names_from_standard_input(request.names_path) && standard_input_is_terminal()) {
        error = "no NAMES-FILE given, and standard input is a terminal: give a file or pipe the names in";
        return false;
    }
    return read_fleet_file(request.names_path, request.list, names, error);
}

bool write_report(const plan_request& request, const fleet& names, const fleet_plan& plan)
{
    if (request.this_machine)
        return write_this_machine(stdout, names, plan, request.window, request.csv);
    if (request.csv)
        return write_csv(stdout, names, plan);
    return write_summary(stdout, names, plan);
}

fleet_plan plan_names(const plan_request& request, const fleet& names)
{
    return plan_fleet(group_by_weight(names.weights), request.lower, request.upper, request.start,
                      plans_a_window(request) ? request.window : 1, usable_cores(),
                      request.svg_path.empty() ? 0 : chart_points);
}

range_table plan_ranges(const plan_request& request, const fleet& names)
{
    return plan_ranges(group_by_weight(names.weights), request.lower, request.upper, request.start,
                       request.window, request.max_load, usable_cores());
}

// A plan cut short by a full disk or a closed pipe must not look complete.
int finish_output(bool written)
{
    if (!written || std::fflush(stdout) != 0)
        return fail(std::string("cannot write standard output: ") + std::strerror(write_error()));
    return 0;
}

int run(int argc, char** argv)
{
    plan_request request;
    switch (read_options(argc, argv, request, stdout, stderr)) {
    case options_outcome::plan:
        break;
    case options_outcome::stop_ok:
        return finish_output(true); // help or version, which must reach its reader too
    case options_outcome::stop_error:
        return 2;
    }
    fleet names;
    std::string error;
    if (!read_names(request, names, error))
        return fail(error);
    if (request.max_load > 0)
        return finish_output(write_range_table(stdout, plan_ranges(request, names), request.csv));
    const fleet_plan plan = plan_names(request, names);
    if (!request.svg_path.empty() &&
        !save_file(request.svg_path, plan_chart_svg(plan, names.names.size()), request.names_path, error))
        return fail("cannot write " + request.svg_path + ": " + error);
    return finish_output(write_report(request, names, plan));
}

} // namespace

int main(int argc, char** argv)
{
    read_standard_input_as_bytes();
    try {
        return run(argc, argv);
    } catch (const std::exception& e) { // out of memory, most likely
        return fail(e.what());
    }
}
