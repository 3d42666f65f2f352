#include "command.h"

#include "seed_name.h"

#include <cerrno>
#include <cinttypes>
#include <cstring>

bool reads_as_number(const char* argument) { return argument[0] >= '0' && argument[0] <= '9'; }

uint32_t read_bound(const char* argument, uint32_t fallback)
{
    if (!reads_as_number(argument))
        return fallback;
    uint32_t value = 0;
    for (const char* p = argument; *p >= '0' && *p <= '9'; ++p)
        value = value * 10u + static_cast<uint32_t>(*p - '0');
    return value;
}

bounds read_bounds(const char* first, const char* second)
{
    const uint32_t a = read_bound(first, 10);
    const uint32_t b = second != nullptr ? read_bound(second, 0) : 0;
    if (a < b)
        return {a, b};
    return {b, a};
}

int run_command(int argc, const char* const* argv, const command_env& env)
{
    char seed_name[seed_name_size] = {};

    if (argc <= 1) {
        // An empty argument vector has no name to show (Linux hands such a
        // program one empty argument): use the program's own.
        const char* invoked = argc == 1 && argv[0][0] != '\0' ? argv[0] : "stagger";
        std::fprintf(env.out, "Usage:  %s min-sec max-sec\n", invoked);
        return 1;
    }

    const bounds range = read_bounds(argv[1], argc >= 3 ? argv[2] : nullptr);

    // A name that cannot be had is not an error: the draw goes on with what
    // the system left, the empty name as a rule.
    env.machine_name(seed_name);
    if (argc >= 4)
        copy_seed_name(seed_name, argv[3]);

    const uint32_t delay = draw_delay(seed_name, range.lower, range.upper, env.read_clock);

    // Unsigned, so that a delay of 2^31 seconds or more is not shown negative;
    // flushed, so that the line is not lost if the wait is cut short.
    std::fprintf(env.out, "sleep.. %" PRIu32 " sec.\n", delay);
    std::fflush(env.out);

    // In 64 bits: the wait is the announced delay, not a wrapped one. A run
    // that did not wait must not pass for one that did.
    if (!env.wait_milliseconds(static_cast<uint64_t>(delay) * 1000u)) {
        std::fprintf(env.err, "stagger: cannot wait: %s\n", std::strerror(errno));
        return 1;
    }
    return 0;
}
