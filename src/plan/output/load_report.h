// The server's load by the second, when machines start at random over a
// spread of seconds or as a file of starts says: the summary's lines, and the
// CSV rows second,wake_ups,running.
// Entry header of output/.
#pragma once

#include "model/plan.h"
#include "model/server_load.h"
#include "model/starts_load.h"
#include "output/chart.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace stagger::planner {

// Random arrivals over a spread: the exact expectation, and the draws.
struct spread_report {
    expected_load load;
    drawn_arrivals drawn;
    uint32_t duration = 0;
};

// The summary's lines of the load, each ending in a line end.
std::string spread_lines(const spread_report& report);
std::string starts_lines(const starts_plan& plan, const std::string& source, uint32_t duration,
                         unsigned code_page);

// With --csv, which has no summary: the rows not planned for a machine the
// list lacks or a time outside the window, one message each, for standard
// error (none when every row was planned).
std::vector<std::string> starts_notes(const starts_plan& plan, const std::string& source, unsigned code_page);

// A value of sum / divisor to places decimals (at most 6), rounded half up,
// without trailing zeros.
std::string decimal_text(uint64_t sum, uint64_t divisor, unsigned places = 6);

// The charts of the load, with the capacity (0: none) as a line.
load_chart spread_chart(const spread_report& report, uint32_t capacity);
load_chart starts_chart(const starts_plan& plan, uint32_t duration, uint32_t capacity);

// The rows second,wake_ups,running, the second in seconds since 1970. Under a
// spread, wake_ups and running are expectations; running is empty without a
// duration. False when out fails.
bool write_spread_csv(FILE* out, const spread_report& report);
bool write_starts_csv(FILE* out, const starts_plan& plan, uint32_t duration);

// With a duration and all machines starting together: the same rows for each
// start second planned, second by second as its machines wake and run; with
// several start seconds, a start column first.
bool write_jobs_csv(FILE* out, const fleet_plan& plan);

} // namespace stagger::planner
