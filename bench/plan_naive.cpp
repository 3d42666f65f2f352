// The plain way to plan a fleet: the command's whole draw, for every name at
// every start second, on one core. The reference stagger-plan is measured against.
//
//   plan_naive MIN MAX START SECONDS < names
#include "command.h"
#include "delay.h"
#include "fleet.h"
#include "window.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {
int32_t reading;
int32_t planned_clock() { return reading; }
} // namespace

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: plan_naive MIN MAX START SECONDS < names\n");
        return 2;
    }
    const bounds range = read_bounds(argv[1], argv[2]);
    const long long start = std::strtoll(argv[3], nullptr, 10);
    const long long seconds = std::strtoll(argv[4], nullptr, 10);
    if (seconds < 1) {
        std::fprintf(stderr, "plan_naive: SECONDS must be at least 1\n");
        return 2;
    }
    // Names as the planner and the command take them; only the drawing is plain.
    fleet f;
    std::string error;
    if (!read_fleet(stdin, "standard input", list_format{}, f, error)) {
        std::fprintf(stderr, "plan_naive: %s\n", error.c_str());
        return 2;
    }
    std::vector<uint32_t> counts(range_slots(range.lower, range.upper), 0);
    uint32_t worst = 0;
    unsigned long long total = 0;
    for (long long t = start; t < start + seconds; ++t) {
        reading = clock_reading(t);
        std::fill(counts.begin(), counts.end(), 0);
        uint32_t peak = 0;
        for (const auto& name : f.names)
            peak = std::max(
                peak,
                ++counts[draw_delay(name.bytes, range.lower, range.upper, planned_clock) - range.lower]);
        worst = std::max(worst, peak);
        total += peak;
    }
    std::printf("worst peak %u, mean peak %.3f\n", worst,
                static_cast<double>(total) / static_cast<double>(seconds));
    return 0;
}
