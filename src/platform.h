// The services the command needs from the operating system.
#pragma once

#include <cstdint>

// The calendar clock on 64 bits, so past 2038 too: whole seconds since
// 1970-01-01 00:00:00 UTC, or -1 when it cannot be read.
int64_t calendar_seconds();

// Windows' system time, in 100-nanosecond ticks since 1601-01-01 00:00:00 UTC,
// as whole seconds since 1970, rounded down as a calendar clock counts them.
constexpr int64_t seconds_since_1970(uint64_t ticks_since_1601)
{
    constexpr uint64_t ticks_per_second = 10000000u;
    constexpr int64_t seconds_from_1601_to_1970 = 11644473600; // 369 years, 89 of them leap years
    return static_cast<int64_t>(ticks_since_1601 / ticks_per_second) - seconds_from_1601_to_1970;
}

// Writes this machine's short name into seed_name, a zero-filled buffer of
// seed_name_size bytes: at most 15 bytes and a terminating zero. False when
// the name cannot be had: the buffer then holds what the system left in it,
// as a rule nothing, the empty name.
bool machine_name(char* seed_name);

// Makes a write to a closed pipe, or past the file-size limit, fail quietly
// instead of ending the program.
void keep_running_on_failed_writes();

// Suspends the program for the whole number of milliseconds given, however
// often the wait is interrupted and resumed. False, with errno set, when the
// system will not wait.
bool wait_milliseconds(uint64_t milliseconds);
