// --assign: a NAME argument of its own for every machine, kept in a map that
// logon scripts and cron jobs look themselves up in.
// Entry header of assign/.
#pragma once

#include "assign_map.h"
#include "assign_search.h"
#include "input/fleet.h"
#include "model/window.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace stagger::planner {

struct assignment {
    map_table rows;                             // each machine once, in the list's order
    map_table written;                          // the whole map: rows and other jobs' rows
    std::string job{};                          // the job of rows; empty in a map of one job
    std::vector<uint32_t> weights;              // for each row, the weight of its NAME
    std::vector<uint32_t> own_weights;          // for each row, the weight its machine draws with as it is
    size_t kept = 0;                            // machines that keep the name the old map gave them
    size_t added = 0;                           // machines given a new name
    size_t renamed = 0;                         // of them, machines whose old name was not kept
    size_t dropped = 0;                         // rows of the old map for machines no longer listed
    odd_machines repeated;                      // listed twice, as the same value
    odd_machines merged;                        // listed as values the name model makes one machine
    odd_machines sharing;                       // kept from the old map with names that share a weight
    weight_search search = weight_search::none; // how the new machines' weights were chosen
    size_t searched_mixes = 0;                  // the clock mixes they were chosen for
};

// The fleet as it is and with the map, over the same start seconds: each
// machine once, however often the list names it.
struct assign_plan {
    assignment map;
    plan_query query;
    size_t weights_before = 0; // distinct weights
    size_t weights_after = 0;
    window_plan before;
    window_plan after;
};

// What a map is chosen for: the start seconds it is planned over, and the
// threads that plan them.
struct assign_query {
    plan_query starts;
    unsigned threads = 1;
    bool allow_drop = false; // a list that keeps less than half of the old map may drop the rest
    std::string job{};       // the job whose rows the list gives; empty in a map of one job
    bool keep_rows = true;   // false: rows is left empty, the map only in written, for a large map's sake
};

// How many weights the planner's names can have: past that many machines, weights repeat.
size_t assignable_weight_count();

// Whether name is the NAME a map gives for its weight: a list of a map's
// names is the planner's own output, not host names.
bool is_map_name(std::string_view name);

// Names for the fleet's machines, chosen for the query's start seconds:
// machines in the old map keep theirs, new ones get names of weights no
// other machine has while there are such weights, never-used ones before
// those of the machines dropped. False, with error, for a machine that
// cannot stand in a map, and, unless the query allows it, for a list that
// keeps none of the old map's rows or drops more than half of them. The old
// rows are let go as soon as they are read, so that a refresh of a large
// map holds them no longer.
bool plan_assignment(const fleet& names, map_table old, const assign_query& query, assign_plan& plan,
                     std::string& error);

} // namespace stagger::planner
