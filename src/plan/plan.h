// A fleet's plan: every result the reports and the chart show, computed once.
#pragma once

#include "fleet.h"
#include "window.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// How the plan may work, and what beyond the summary it needs.
struct plan_work {
    unsigned threads = 1;
    size_t slices = 0; // with a window: the peak line's points, for the chart
    bool peaks = true; // the window's peaks; a listing of one machine needs none
};

// A weight that several names share, or weight 0, with the first of its names.
struct shared_weight {
    uint32_t weight = 0;
    uint32_t name_count = 0;
    std::vector<fleet_name> names; // at most names_listed, in the list's order
};

// At most this many names of one weight are ever listed: more never fit a line.
inline constexpr size_t names_listed = 40;

// The clock mix of one start second, and what it is made of.
struct mix_parts {
    uint32_t mix = 0;
    int32_t day = 0;
    int32_t second_of_day = 0;
};

struct fleet_plan {
    plan_query query;
    size_t name_count = 0;
    uint64_t ideal = 0; // the peak of names spread evenly over the range
    std::vector<weight_group> groups;
    std::vector<uint32_t> group_delays; // each group's delay at the query's start
    std::vector<shared_weight> shared;  // by weight
    uint32_t zero_weight_delay = 0;     // the delay of a name that weighs 0, at any time
    size_t possible_delays = 0;         // the distinct delays any name can draw in the range
    window_plan window;                 // when more than one start second is planned
    int64_t shown_start = 0;            // the second the details are for: the window's worst, or the start
    mix_parts shown_mix;
    std::vector<uint32_t> wake_ups; // at shown_start, by second from the lower bound
    uint32_t shown_peak = 0;
    size_t distinct_delays = 0; // at shown_start
};

// Plans the names over the query's start seconds.
fleet_plan plan_fleet(const fleet& names, const plan_query& query, const plan_work& work);

// The delay a name of this weight draws at the query's start.
uint32_t planned_delay(const fleet_plan& plan, uint32_t weight);

// The clock mix at a start second, and its parts.
mix_parts mix_at(int64_t start);

// One start second of a machine's listing.
struct machine_row {
    int64_t start;
    uint32_t delay;
};

// The delays of a name of this weight at count of the query's start seconds,
// from the first-th on (counted from 0).
std::vector<machine_row> machine_rows(const fleet_plan& plan, uint32_t weight, int64_t first, size_t count);

// Where a weight's group stands among the plan's groups.
size_t group_of(const fleet_plan& plan, uint32_t weight);

// Each group's delay at a start second, in the order of the groups.
std::vector<uint32_t> group_delays_at(const fleet_plan& plan, int64_t start);
