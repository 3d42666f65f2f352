// The load of starts read from a file: each start of a listed machine wakes
// it after its delay at that start second, exactly.
// Entry header of model/.
#pragma once

#include "input/fleet.h"
#include "input/starts_file.h"
#include "server_load.h"

#include <cstdint>
#include <string>
#include <vector>

namespace stagger::planner {

// The seconds whose starts are planned: from..from + seconds - 1, or, where
// not given, as far as the starts go that way.
struct starts_window {
    bool from_given = false;
    int64_t from = 0;
    bool seconds_given = false;
    int64_t seconds = 0;
};

// The starts of a file, planned.
struct starts_plan {
    starts_tally tally;
    counted_load load;                        // from the first start planned to the last one's latest wake-up
    uint64_t planned = 0;                     // starts of listed machines within the window
    uint64_t not_listed = 0;                  // starts of machines the list does not hold
    uint64_t outside = 0;                     // starts of listed machines outside the window
    std::vector<fleet_name> not_listed_names; // the first few, each once
    bool more_not_listed = false;             // machines the list lacks beyond those named
    int64_t earliest = 0, latest = 0;         // of the starts planned
};

// The starts are at most this far apart without a window: a year.
inline constexpr int64_t longest_starts_span = int64_t{365} * 86400;

// Plans the starts in the file at path (or standard input for "-") for the
// names of the fleet, which must keep every name, reading it on up to
// threads threads (the plan is the same for any number). False, with error
// set, when the file cannot be read, or, without a window, its starts span
// more than a year.
bool plan_starts(const fleet& names, const std::string& path, const starts_window& window, uint32_t lower,
                 uint32_t upper, unsigned threads, starts_plan& plan, std::string& error);

} // namespace stagger::planner
