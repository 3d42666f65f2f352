// Planning a fleet: which second each of many names would wake in, and how
// the wake-ups pile up, for any start second, without waiting.
#pragma once

#include "delay.h"

#include <cstddef>
#include <cstdint>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

// A fleet's names, each as the command takes its name argument.
struct fleet {
    std::vector<std::string> names; // each cut to 15 bytes
    std::vector<uint32_t> weights;  // name_weight of each name
    size_t cut = 0;                 // names that were longer than 15 bytes
    size_t blank = 0;               // blank lines skipped
};

// Adds one line of a names list: a trailing carriage return is dropped, and a
// line of nothing but blanks and tabs is skipped.
void add_name_line(fleet& f, std::string_view line);

// Reads a names list, one name a line.
fleet read_fleet(std::istream& in);

// Names of one weight always draw the same delay: planning needs each once.
struct weight_group {
    uint32_t weight;
    uint32_t names;
};

// The distinct weights of a fleet with their number of names, by weight.
std::vector<weight_group> group_by_weight(const std::vector<uint32_t>& weights);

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

// Reads a start time: whole seconds since 1970, or UTC as YYYY-MM-DDTHH:MM:SSZ.
bool parse_time(std::string_view text, int64_t& seconds);

// A start time as YYYY-MM-DDTHH:MM:SSZ.
std::string format_time(int64_t seconds);

// A text histogram of wake-ups, at most 80 columns wide and 20 rows high.
std::string histogram_text(const std::vector<uint32_t>& counts, uint32_t lower);

// The same as a small standalone SVG bar chart, one bar a second.
std::string histogram_svg(const std::vector<uint32_t>& counts, uint32_t lower, const std::string& title);
