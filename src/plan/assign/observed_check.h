// --observed: a log of what ran, each record's delay checked against the
// one its machine draws at the logged second, from the name it was planned
// with (the list's, or the map's for it).
// Entry header of assign/.
#pragma once

#include "assign_map.h"
#include "input/fleet.h"
#include "input/observed_log.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace stagger::planner {

struct observed_query {
    uint32_t lower = 0;
    uint32_t upper = 0;
    bool windowed = false; // else every record counts
    int64_t from = 0;      // with windowed: records of from <= time < to
    int64_t to = 0;
    uint32_t duration = 0; // each job runs this long after it wakes; 0: not asked
    log_clock clock;
};

enum class verdict { as_planned, differs, unknown_machine, did_not_run };

// The verdict as the reports spell it.
const char* verdict_text(verdict v);

// One record of the window, checked.
struct checked_record {
    verdict kind = verdict::as_planned;
    std::string machine; // the listed machine's name, or the log's for an unknown one
    int64_t time = 0;
    uint32_t delay = 0;
    uint32_t planned = 0; // at the logged second; none for an unknown machine
    std::string drawn_by; // with differs, for the first few: the name that draws the delay, in words
};

// A line named in the report, with its number.
struct named_line {
    size_t line = 0;
    std::string text; // the line, or what is wrong with it
};

// A busiest second and a running peak.
struct observed_peaks {
    uint32_t busiest = 0;
    int64_t busiest_second = 0; // the first second of that many wake-ups
    uint32_t running = 0;       // with a duration: jobs at once
    int64_t running_second = 0;
};

// Of each kind, this many machines or lines are named.
inline constexpr size_t observed_listed = 5;

struct observed_report {
    log_form form = log_form::none;
    size_t lines = 0;
    size_t other_lines = 0; // of the form, but no run: other programs, notes, a header
    size_t outside = 0;     // records outside the window
    size_t records = 0;     // records in the window
    size_t counts[4] = {};  // by verdict
    int64_t first_time = 0; // of the records in the window
    int64_t last_time = 0;
    size_t machines = 0;      // listed, each once
    size_t map_rows_used = 0; // machines planned with the map's name
    std::array<std::vector<checked_record>, 4> first;
    size_t unrecognised = 0;
    std::vector<named_line> first_unrecognised;
    size_t bad = 0; // bad times and announcements
    std::vector<named_line> first_bad;
    observed_peaks observed, planned;
};

// What to do with each checked record as it is read; false stops the reading
// (its output failed).
using record_sink = std::function<bool(const checked_record&)>;

// Reads the log from in, checks each record of the window against the fleet
// (with the map's names where map is not empty) and ends with the machines
// that did not run, each given to sink. False, with error, when in cannot be
// read, holds no line of any form, or sink fails.
bool check_observed(FILE* in, const fleet& names, const map_table& map, const observed_query& query,
                    const record_sink& sink, observed_report& report, std::string& error);

// The same for the file at path, or standard input for -.
bool check_observed_file(const std::string& path, const fleet& names, const map_table& map,
                         const observed_query& query, const record_sink& sink, observed_report& report,
                         std::string& error);

// How a machine is found in a log: ASCII letters in lower case, up to the
// first dot, 15 bytes.
std::string machine_key(std::string_view machine);

} // namespace stagger::planner
