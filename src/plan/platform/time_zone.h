// Time zones: a zone's offsets from UTC as the system's zone data gives
// them, and local civil times to UTC the way cron runs a job set for them.
//
// A "local second" here is a civil date and time counted as if it were UTC:
// days since 1970-01-01 times 86400 plus the second of the day, with no zone.
// Entry header of platform/.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace stagger::planner {

// From the UTC second at on, local time is UTC + offset seconds.
struct zone_change {
    int64_t at;
    int32_t offset;
};

struct time_zone {
    std::string name;                 // as given: "Europe/Berlin", "UTC", "local"
    int32_t first_offset = 0;         // before the first change
    std::vector<zone_change> changes; // in time order
};

// The zone of an IANA name such as Europe/Berlin, of "UTC", or of "local"
// (the system's own zone). False, with why in error, for a zone the system
// does not know.
bool load_time_zone(const std::string& name, time_zone& zone, std::string& error);

// The zone's offset from UTC at a UTC second, in seconds east.
int32_t zone_offset(const time_zone& zone, int64_t utc);

// The local second of a UTC second.
int64_t local_second(const time_zone& zone, int64_t utc);

// How a local time falls on the clock.
enum class local_fit {
    once,     // one UTC second has it
    skipped,  // in the hour the clock skips when it moves forward
    repeated, // in the hour the clock goes through twice when it moves back
};

// The UTC second at which cron starts a job set for this local second:
// a time the clock skips runs at the first second after the skip, and a time
// it goes through twice runs once, the first time.
local_fit utc_of_local(const time_zone& zone, int64_t local, int64_t& utc);

// The same from a civil date and time (a log's time, with its year): false
// for a date or time that does not exist (2023-02-30, 24:00:00, before 1970).
bool utc_of_civil(const time_zone& zone, unsigned year, unsigned month, unsigned day, unsigned hour,
                  unsigned minute, unsigned second, int64_t& utc, local_fit& fit);

// The start seconds of a job run every step seconds of local time (a whole
// number of days), count times, from the UTC second first on: a 03:00 job
// stays at 03:00 local time through the changes of the clock.
std::vector<int64_t> local_steps(const time_zone& zone, int64_t first, int64_t step, int64_t count);

// The same for a job set for the local second local, which first is the
// start of: where the clock skips that time, first is the second after the
// skip, and the job is still set for local on the other days.
std::vector<int64_t> local_steps(const time_zone& zone, int64_t first, int64_t local, int64_t step,
                                 int64_t count);

// Days since 1970-01-01 of a proleptic Gregorian date.
int64_t days_of_date(int64_t year, unsigned month, unsigned day);

// An offset as +HH:MM (or +HH:MM:SS where it has seconds).
std::string offset_text(int32_t offset);

} // namespace stagger::planner
