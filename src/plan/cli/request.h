// What the user asked stagger-plan to do, as the command line says it once
// it is read: the plain request that the rest of the program works from.
#pragma once

#include "input/fleet.h"
#include "platform/time_zone.h"

#include <cstdint>
#include <string>
#include <vector>

namespace stagger::planner {

// What the user asked stagger-plan to plan.
struct plan_request {
    uint32_t lower = 0; // the bounds, as the command reads and orders them
    uint32_t upper = 0;
    int64_t start = 0;  // the first start second
    int64_t window = 1; // start seconds from start on
    bool window_given = false;
    int64_t every = 1; // of those, every this many seconds
    bool every_given = false;
    std::string names_path; // empty or "-": standard input
    bool names_on_standard_input = false;
    list_format list;          // how the list is written and how its names draw
    std::string svg_path;      // empty: no chart
    std::string assign_path;   // with --assign: the map of NAME arguments to write
    uint32_t max_load = 0;     // with --max-load: the peak the fleet may reach
    std::string observed_path; // with --observed: the log of what ran, checked against the plan
    bool at_given = false;
    int64_t spread = 0;      // with --spread: each machine starts at a random second of this many from start
    std::string starts_path; // with --starts: the starts as logged, machine,time
    uint32_t duration = 0;   // with --duration: each job runs this many seconds from its wake-up
    uint32_t capacity = 0;   // with --capacity: the jobs the server runs at once, drawn on the charts
    bool capacity_search = false; // --capacity names the MAX that keeps to it
    uint32_t max_wait = 0;        // with --max-wait: the widest MAX the searches may name
    bool this_machine = false;
    bool csv = false;
    bool allow_drop = false; // with --assign: most of the map may go
    std::string job;         // with --assign: the job of the map's rows, or none
    bool slots = false;      // with --assign: fixed delays instead of names
    time_zone zone;          // with --time-zone: local times in it
    bool zone_given = false;
    // --at as a local time of the zone: the local second written, which
    // start differs from where the clock skips it.
    bool at_local_given = false;
    int64_t at_local = 0;
    int64_t jitter = 0; // each start up to this many seconds late
    // --suggest: times of day (or of the hour) a step apart, within the
    // seconds of the day from between_from to between_to, which may wrap.
    bool suggest = false;
    int64_t suggest_step = 60;
    int32_t between_from = 0;
    int32_t between_to = 86399;
};

// A list is planned over the window; this machine is listed second by second.
bool plans_a_window(const plan_request& request);

enum class options_outcome {
    plan,       // the request is complete
    stop_ok,    // help or version asked for: output holds it
    stop_error, // error says what is wrong
};

struct option_reading {
    options_outcome outcome = options_outcome::plan;
    std::string output;                // help or version text
    std::string error;                 // one line, without the program's name
    std::vector<std::string> warnings; // bounds that the command reads as their defaults
};

} // namespace stagger::planner
