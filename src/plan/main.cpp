// stagger-plan: how a fleet's delays spread, before the command is deployed.
#include "chart.h"
#include "fleet.h"
#include "options.h"
#include "platform.h"
#include "report.h"
#include "save_file.h"
#include "seed_name.h"
#include "window.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iostream>
#include <string>
#include <thread>

namespace {

int fail(const std::string& message)
{
    std::fprintf(stderr, "stagger-plan: %s\n", message.c_str());
    return 2;
}

bool read_names(const plan_request& request, fleet& names, std::string& error)
{
    if (!request.this_machine)
        return read_fleet_file(request.names_path, std::cin, names, error);
    // Exactly the name the command draws with, even an empty one.
    char seed_name[seed_name_size] = {};
    machine_name(seed_name);
    add_seed_name(names, seed_name);
    return true;
}

bool write_report(const plan_request& request, const fleet& names, const fleet_plan& plan)
{
    if (request.this_machine)
        return write_this_machine(stdout, names, plan, request.window, request.csv);
    if (request.csv)
        return write_csv(stdout, names, plan);
    return write_summary(stdout, names, plan);
}

int run(int argc, char** argv)
{
    plan_request request;
    switch (read_options(argc, argv, request, stdout, stderr)) {
    case options_outcome::plan:
        break;
    case options_outcome::stop_ok:
        return 0;
    case options_outcome::stop_error:
        return 2;
    }
    fleet names;
    std::string error;
    if (!read_names(request, names, error))
        return fail(error);
    const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    const fleet_plan plan = plan_fleet(group_by_weight(names.weights), request.lower, request.upper,
                                       request.start, plans_a_window(request) ? request.window : 1, threads);
    if (!request.svg_path.empty() &&
        !save_file(request.svg_path, plan_chart_svg(plan, names.names.size()), request.names_path, error))
        return fail("cannot write " + request.svg_path + ": " + error);
    // A plan cut short by a full disk or a closed pipe must not look complete.
    if (!write_report(request, names, plan) || std::fflush(stdout) != 0)
        return fail(std::string("cannot write standard output: ") + std::strerror(errno));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    try {
        return run(argc, argv);
    } catch (const std::exception& e) { // out of memory, most likely
        return fail(e.what());
    }
}
