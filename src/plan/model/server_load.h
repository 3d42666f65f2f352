// The load a server sees when the machines do not all start in one second:
// arrivals spread at random over a span of seconds, or starts as they were
// logged. Each start wakes its machine after that machine's delay at that
// start second; the load is counted by the second since 1970.
// Entry header of model/.
#pragma once

#include "window.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace stagger::planner {

// Machines that each start at a uniformly random second of spread seconds
// from start. wake_up_sums[i] is the number of (machine, start second) pairs
// whose wake-up falls in second first + i: divided by spread, the expected
// number of wake-ups in that second, exactly. Every machine arrives in each
// second of the spread with chance 1 / spread.
struct expected_load {
    int64_t start = 0;  // the first second a machine may start in
    int64_t spread = 1; // the seconds it may start in
    int64_t first = 0;  // the second of wake_up_sums[0]: start + lower
    uint64_t names = 0;
    std::vector<uint64_t> wake_up_sums;
};

// The expected wake-ups of the groups' names over the spread, by the second,
// every start second of it planned on up to threads threads.
expected_load spread_load(const std::vector<weight_group>& groups, uint32_t lower, uint32_t upper,
                          int64_t start, int64_t spread, unsigned threads);

// The sums of a second and the duration - 1 before it: with a job that runs
// duration seconds from its wake-up, the jobs running at once (times spread).
std::vector<uint64_t> running_sums(const std::vector<uint64_t>& sums, uint32_t duration);

// How the busiest second of a run of random arrivals comes out over many
// runs: the lower median, the ceil(0.99 runs)-th smallest, and the largest.
struct drawn_peaks {
    uint32_t median = 0;
    uint32_t p99 = 0;
    uint32_t worst = 0;
};

// Random arrivals drawn runs times from a fixed seed, so that every run of
// the planner gives the same figures: the busiest second's wake-ups, and
// that of the starts alone (no stagger at all); with a duration, the jobs
// running at once, with stagger and without.
struct drawn_arrivals {
    uint32_t runs = 0;
    drawn_peaks wake_ups;
    drawn_peaks starts;
    drawn_peaks running; // with a duration
    drawn_peaks running_unstaggered;
};

inline constexpr uint32_t arrival_draws = 1000;

drawn_arrivals draw_spread_arrivals(const std::vector<weight_group>& groups, uint32_t lower, uint32_t upper,
                                    int64_t start, int64_t spread, uint32_t duration, uint32_t runs,
                                    unsigned threads);

// Starts counted by the second: wake_ups[i] machines wake in second
// first + i, and starts[i] start in it. Both cover the same seconds.
struct counted_load {
    int64_t first = 0;
    std::vector<uint32_t> wake_ups;
    std::vector<uint32_t> starts;
};

// The seconds from..to (both included) in the load, which grows to hold them.
void cover_seconds(counted_load& load, int64_t from, int64_t to);

// One machine started at second start and woke delay seconds later. The
// load must cover start to start + delay.
inline void add_start_delay(counted_load& load, int64_t start, uint32_t delay)
{
    const auto at = static_cast<size_t>(start - load.first);
    ++load.starts[at];
    ++load.wake_ups[at + delay];
}

// One machine of this weight started at second start: it wakes after its
// delay at that second. The load must cover start to start + lower +
// range_slots(lower, upper) - 1, the latest a draw wakes.
inline void add_start(counted_load& load, uint32_t weight, int64_t start, uint32_t lower, uint32_t upper)
{
    add_start_delay(load, start, delay_at(weight, start, lower, upper));
}

} // namespace stagger::planner
