// The services the command needs from the operating system.
#pragma once

#include <cstdint>

// Writes this machine's short name into seed_name, a zero-filled buffer of
// seed_name_size bytes: at most 15 bytes and a terminating zero. When the name
// cannot be had, the buffer is left as it is (the empty name).
void machine_name(char* seed_name);

// Makes a write to a closed pipe, or past the file-size limit, fail quietly
// instead of ending the program.
void keep_running_on_failed_writes();

// Suspends the program for the whole number of milliseconds given, however
// often the wait is interrupted and resumed. False, with errno set, when the
// system will not wait.
bool wait_milliseconds(uint64_t milliseconds);
