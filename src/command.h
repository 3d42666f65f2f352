// The command line and the run: bounds, name, draw, announcement, wait.
#pragma once

#include "delay.h"

#include <cstdint>
#include <cstdio>

// Whether a bound argument is read as a number: it begins with a digit.
bool reads_as_number(const char* argument);

// The value of the argument's leading decimal digits, modulo 2^32; fallback
// when it does not begin with a digit.
uint32_t read_bound(const char* argument, uint32_t fallback);

// The bounds of a command line, in order.
struct bounds {
    uint32_t lower;
    uint32_t upper;
};

// Reads and orders the two bounds; a missing second bound (nullptr) is 0.
bounds read_bounds(const char* first, const char* second);

// Everything a run takes from the outside world, so that tests and tools can
// stand in for the machine's name, the clock and the wait.
struct command_env {
    bool (*machine_name)(char* seed_name); // false when it could not be had
    clock_reader read_clock;
    bool (*wait_milliseconds)(uint64_t milliseconds); // false, with errno set, when it could not wait
    FILE* out;
    FILE* err;
};

// The whole run of the command; returns its exit status.
int run_command(int argc, const char* const* argv, const command_env& env);
