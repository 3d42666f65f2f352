// The working state of the weight search (assign_search.h): which weights the
// machines have, the load of every second of every tracked mix, and the
// mixes whose peaks the search is lowering. Internal to the search.
#pragma once

#include "assign_figures.h"
#include "assign_threads.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace stagger::planner {

// The weights machines may be given, and how many have each.
struct weight_pool {
    std::vector<uint32_t> weights; // the assignable weights, ascending
    std::vector<uint32_t> usage;   // machines with each, kept and new
    std::vector<uint32_t> movable; // new machines with each: the search may move them
    std::vector<uint32_t> rank;    // a fixed shuffled rank of each, to break ties
    uint32_t most_use = 0; // the most machines on a weight new ones were given, after the first choice
};

// A mix the search is lowering: its loads count in the penalty above level;
// above guard too, unless guard is no_guard.
struct hot_mix {
    uint32_t row;
    int64_t counts; // how much the mix counts: its start seconds
    uint32_t level; // the search's level, or the mix's floor where that is higher
    uint32_t guard; // the 99th percentile, for mixes whose floor is below it
    int64_t charge; // what a second of load above guard costs
};

inline constexpr uint32_t no_guard = 0xFFFFFFFFu;

struct search_state {
    weight_pool pool;
    uint32_t lower = 0, upper = 0;
    size_t slots = 0;
    std::vector<uint32_t> mixes;                    // the tracked mixes, one row each
    std::vector<uint32_t> terms;                    // their mix_term
    std::vector<uint32_t> offset_of;                // offsets_by_draw of the range
    std::vector<int64_t> counts;                    // their start seconds
    int64_t unchanging = 0;                         // start seconds of mix 0, above every row's peak
    std::vector<uint16_t> loads;                    // rows x slots: machines waking in each second
    std::vector<uint32_t> peaks;                    // each row's peak; at least it, between syncs
    std::vector<uint32_t> floors;                   // each row's floor, 0 until needed
    std::vector<uint32_t> synced;                   // moves of the log each row has had
    std::vector<std::pair<uint32_t, uint32_t>> log; // moves: from weight, to weight
    std::vector<uint32_t> kept;                     // the kept machines' weights, for floors
    size_t new_machines = 0;
    uint32_t level = 0; // where the penalty starts
    uint32_t guard = 0; // the 99th percentile of the first choice's peaks
    std::vector<hot_mix> hot;
    std::vector<char> is_hot;               // by row
    std::vector<int64_t> removal, addition; // by pool index: penalty change of a move's two halves
    uint64_t work = 0;                      // weights drawn under a mix so far
    // What a second of load above the 99th percentile costs, at a mix that
    // could stay below it: by default more than lowering a load by several
    // seconds elsewhere.
    int64_t guard_charge = 3000;
    part_pool* workers = nullptr; // the search's threads, or none
};

inline uint32_t slot_of(const search_state& s, uint32_t weight, size_t row)
{
    return s.offset_of[draw_with_term(weight, s.terms[row])];
}

// Penalty changes when a machine leaves or joins a second of load l.
int64_t leave_cost(const hot_mix& h, uint32_t l);
int64_t join_cost(const hot_mix& h, uint32_t l);

// Loads of the tracked mixes for these weights, one a machine.
void fill_loads(search_state& s, const std::vector<uint32_t>& weights);

// Brings a row up to date with the log; keeps its peak an upper bound.
void sync_row(search_state& s, size_t row);

// Brings every row up to date, or every row that is not hot; with
// exact_peaks, sets each one's peak exactly. On the state's threads.
void sync_rows(search_state& s, bool cold_only, bool exact_peaks);

// The exact peak of a row, once it is up to date.
uint32_t row_peak(const search_state& s, size_t row);

// The lowest peak a row could have: its kept machines where they are, the
// new ones wherever weights with room for them wake.
uint32_t row_floor(search_state& s, size_t row);

// The floors of every row consider_row may make hot, on the state's threads.
void fill_floors(search_state& s);

// Makes the row a hot mix if its peak reaches where the penalty starts.
void consider_row(search_state& s, size_t row);

// Sums each weight's removal and addition costs over the hot mixes.
void sweep(search_state& s);

// The exact penalty change of moving a machine from one pool weight to another.
int64_t move_delta(search_state& s, size_t from, size_t to);

// Moves a machine: hot rows at once, the others through the log.
void apply_move(search_state& s, size_t from, size_t to);

} // namespace stagger::planner
