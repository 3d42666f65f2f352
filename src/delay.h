// Seed and draw: turns a name, the clock and two ordered bounds into a delay.
//
// Every sum and product is formed on 32-bit words and keeps its low 32 bits,
// so a given name, clock reading and pair of bounds always give the same
// delay, on every platform.
#pragma once

#include <cstdint>

// Reads the calendar clock: whole seconds since 1970-01-01 00:00:00 UTC.
using clock_reader = int32_t (*)();

// A calendar time cut to the clock's signed 32-bit count: its low 32 bits, as
// a 32-bit clock would keep them.
constexpr int32_t clock_reading(int64_t seconds)
{
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(seconds)));
}

// The real calendar clock as a reading, its low 32 bits on every platform;
// -1 on failure.
int32_t clock_now();

// Sum of i * b(i) over the name's bytes, each read as a signed 8-bit value.
uint32_t name_weight(const char* seed_name);

// (first_reading / 86400) XOR (second_reading % 86400), truncating toward 0:
// the day number from the first reading, the second of the day from the second.
constexpr uint32_t clock_mix(int32_t first_reading, int32_t second_reading)
{
    const int32_t day = first_reading / 86400;
    const int32_t second_of_day = second_reading % 86400;
    return static_cast<uint32_t>(day) ^ static_cast<uint32_t>(second_of_day);
}

// The seed: the name's weight times the clock mix.
constexpr uint32_t draw_seed(uint32_t weight, uint32_t mix) { return weight * mix; }

// One step of the generator, and the 15 bits it yields from a state.
constexpr uint32_t generator_step(uint32_t state) { return state * 214013u + 2531011u; }
constexpr uint32_t generator_output(uint32_t state) { return (state >> 16) & 0x7FFFu; }

// The draw that the generator yields next from a state: what generator_next
// gives first after generator_seed(seed), without touching the generator's
// state, for callers that draw many seeds at once.
constexpr uint32_t first_draw(uint32_t seed) { return generator_output(generator_step(seed)); }

// The generator's single state word lives for the whole run.
void generator_seed(uint32_t value);
uint32_t generator_next();

// Largest value generator_next can return.
inline constexpr uint32_t draw_max = 0x7FFFu;

// Scales a draw into the closed range [lower, upper]; never exceeds upper.
constexpr uint32_t pick_delay(uint32_t draw, uint32_t lower, uint32_t upper)
{
    const uint32_t width = upper - lower;
    const uint32_t span = width + 1u;
    uint32_t offset = draw * span / draw_max;
    // Only the top draw, 32767, can land one past the range.
    if (offset > width)
        offset = width;
    return lower + offset;
}

// However wide the range, the product of draw and span wraps before the
// offset from the lower bound passes this.
inline constexpr uint32_t max_offset = 0xFFFFFFFFu / draw_max;

// The whole draw: weight the name, read the clock twice, seed, draw once, scale.
uint32_t draw_delay(const char* seed_name, uint32_t lower, uint32_t upper,
                    clock_reader read_clock = clock_now);
