// Wake-ups and peaks: which second each name wakes in, for one start second
// or for every start second of a window.
#pragma once

#include "delay.h"
#include "fleet.h"

#include <cstdint>
#include <vector>

// The delay the command draws for a weight when both clock readings are start.
constexpr uint32_t delay_at(uint32_t weight, int64_t start, uint32_t lower, uint32_t upper)
{
    const int32_t reading = clock_reading(start);
    return pick_delay(first_draw(draw_seed(weight, clock_mix(reading, reading))), lower, upper);
}

// How many names wake in each second from the lower bound on: counts[i] is
// the number that wait lower + i seconds.
std::vector<uint32_t> wake_ups(const std::vector<weight_group>& groups, int64_t start, uint32_t lower,
                               uint32_t upper);

// The most names waking in one second, for every start second of a window.
struct window_plan {
    uint32_t median_peak = 0;
    uint32_t worst_peak = 0;
    int64_t worst_start = 0; // the first start second that gives the worst peak
};

// Plans every start second from start to start + length - 1 on up to threads
// threads. Memory stays flat in the window's length.
window_plan plan_window(const std::vector<weight_group>& groups, int64_t start, int64_t length,
                        uint32_t lower, uint32_t upper, unsigned threads);

// A fleet planned for one start second, or for every start second of a window.
struct fleet_plan {
    uint32_t lower = 0;
    uint32_t upper = 0;
    int64_t start = 0;
    int64_t length = 1; // start seconds planned
    std::vector<weight_group> groups;
    window_plan window;             // when length > 1
    int64_t shown_start = 0;        // the second the details are for: the window's worst, or the start
    std::vector<uint32_t> wake_ups; // wake_ups at shown_start
};

// Plans the groups over length start seconds from start.
fleet_plan plan_fleet(std::vector<weight_group> groups, uint32_t lower, uint32_t upper, int64_t start,
                      int64_t length, unsigned threads);
