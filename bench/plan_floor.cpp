// The floors stagger-plan is measured against, each the plainest loop that
// does the job, built for the baseline instruction set:
//
//   plan_floor read < names         a read that weighs each line and counts
//                                   the names of each weight
//   plan_floor day MIN MAX START SECONDS < names
//                                   each distinct weight drawn under the mix
//                                   of each start second, in a loop the
//                                   compiler makes vector code of, and counted
//   plan_floor names COUNT SEED     COUNT random names of 6 to 15 of a-z 0-9 -
#include "bench_names.h"
#include "command.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Names by weight, in a direct array over every weight a name can have.
constexpr int32_t lightest = -128 * 105;
constexpr size_t weights = 128 * 105 + 127 * 105 + 1;

std::vector<uint32_t> names_by_weight()
{
    std::vector<uint32_t> count(weights, 0);
    for_each_line(stdin, [&](const char* name) {
        ++count[static_cast<size_t>(static_cast<int32_t>(name_weight(name)) - lightest)];
    });
    return count;
}

int read_only()
{
    const std::vector<uint32_t> count = names_by_weight();
    unsigned long long names = 0;
    size_t distinct = 0;
    for (const uint32_t c : count) {
        names += c;
        distinct += c > 0 ? 1 : 0;
    }
    std::printf("%llu names, %zu distinct weights\n", names, distinct);
    return 0;
}

int day(const bounds& range, long long start, long long seconds)
{
    const std::vector<uint32_t> count = names_by_weight();
    std::vector<uint32_t> group_weights, group_names;
    for (size_t i = 0; i < count.size(); ++i)
        if (count[i] > 0) {
            group_weights.push_back(static_cast<uint32_t>(static_cast<int32_t>(i) + lightest));
            group_names.push_back(count[i]);
        }
    const size_t n = group_weights.size();
    const uint32_t width = range.upper - range.lower;
    std::vector<uint32_t> offsets(n), even(size_t{std::min(width, max_offset)} + 1, 0), odd(even);
    uint32_t worst = 0;
    unsigned long long total = 0;
    for (long long t = start; t < start + seconds; ++t) {
        const uint32_t mix = mix_of(t);
        for (size_t g = 0; g < n; ++g)
            offsets[g] = pick_delay(first_draw(draw_seed(group_weights[g], mix)), 0, width);
        // Two sets of counts in turn, so that one sum does not wait on the one before.
        size_t g = 0;
        for (; g + 1 < n; g += 2) {
            even[offsets[g]] += group_names[g];
            odd[offsets[g + 1]] += group_names[g + 1];
        }
        if (g < n)
            even[offsets[g]] += group_names[g];
        uint32_t peak = 0;
        for (size_t s = 0; s < even.size(); ++s) {
            peak = std::max(peak, even[s] + odd[s]);
            even[s] = odd[s] = 0;
        }
        worst = std::max(worst, peak);
        total += peak;
    }
    std::printf("%zu weights, worst peak %u, mean peak %.3f\n", n, worst,
                static_cast<double>(total) / static_cast<double>(std::max(seconds, 1LL)));
    return 0;
}

int random_names(unsigned long long count, uint32_t seed)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789-";
    static char out[1 << 16];
    size_t used = 0;
    uint32_t state = seed;
    const auto next = [&](uint32_t below) {
        state = generator_step(state);
        return (state >> 8) % below;
    };
    for (unsigned long long i = 0; i < count; ++i) {
        const uint32_t length = 6 + next(10);
        for (uint32_t k = 0; k < length; ++k)
            out[used++] = letters[next(37)];
        out[used++] = '\n';
        if (used > sizeof out - 32) {
            std::fwrite(out, 1, used, stdout);
            used = 0;
        }
    }
    std::fwrite(out, 1, used, stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "read") == 0)
        return read_only();
    if (argc == 6 && std::strcmp(argv[1], "day") == 0)
        return day(read_bounds(argv[2], argv[3]), std::strtoll(argv[4], nullptr, 10),
                   std::strtoll(argv[5], nullptr, 10));
    if (argc == 4 && std::strcmp(argv[1], "names") == 0)
        return random_names(std::strtoull(argv[2], nullptr, 10),
                            static_cast<uint32_t>(std::strtoul(argv[3], nullptr, 10)));
    std::fprintf(stderr, "usage: plan_floor read | day MIN MAX START SECONDS | names COUNT SEED\n");
    return 2;
}
