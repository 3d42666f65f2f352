#include "day_census.h"

#include <algorithm>
#include <array>

namespace {

constexpr int32_t day_seconds = 86400;

// Blocks of 2^0 to 2^16 mixes: no aligned block of a day's seconds is larger.
constexpr uint32_t block_sizes = 17;

// A run of start seconds whose readings share a day number and grow by one
// a second: from a second of the day on, up to the day's end, the clock's
// wrap or the reading 0.
struct day_run {
    int64_t first_start;
    int32_t day;
    int32_t first_second; // of the day, at first_start
    int64_t seconds;
    bool by_blocks; // readings from 0 on: their mixes are the day XOR 0 to 86399
};

day_run run_at(int64_t start, int64_t until)
{
    const int32_t reading = clock_reading(start);
    const int32_t day = reading / day_seconds;
    const int64_t day_start = int64_t{day} * day_seconds;
    // Negative readings (before 1970, or past the wrap in 2038): a day ends
    // at its second 0, and the readings before 0 of day 0 at -1.
    const int64_t negative_end = day < 0 ? day_start : -1;
    const int64_t last =
        reading >= 0 ? std::min<int64_t>(day_start + day_seconds - 1, INT32_MAX) : negative_end;
    return {start, day, reading % day_seconds, std::min(last - reading + 1, until - start), reading >= 0};
}

// Calls each(first, k) on every aligned block of 2^k seconds of the
// day, from first on, that together make up the run of readings from 0 on.
template <typename Each> void for_each_block(const day_run& run, Each each)
{
    auto first = static_cast<uint32_t>(run.first_second);
    const uint32_t last = first + static_cast<uint32_t>(run.seconds) - 1;
    while (first <= last) {
        uint32_t k = 0;
        while (k + 1 < block_sizes && first % (2u << k) == 0 && first + (2u << k) - 1 <= last)
            ++k;
        each(first, k);
        first += 1u << k;
    }
}

// Calls each(run) on the runs of the window, in order.
template <typename Each> void for_each_run(int64_t start, int64_t window, Each each)
{
    for (int64_t t = start; t < start + window;) {
        const day_run run = run_at(t, start + window);
        each(run);
        t += run.seconds;
    }
}

// Where the mixes of the block of 2^k seconds from first on lie: the index
// of their block among the blocks of 2^k mixes.
uint32_t block_index(const day_run& run, uint32_t first, uint32_t k)
{
    return (first ^ static_cast<uint32_t>(run.day)) >> k;
}

// How many runs covered each block of each size, and the sizes used.
struct block_counts {
    std::array<std::vector<uint32_t>, block_sizes> runs;
    uint32_t sizes_used = 0;
};

void count_blocks(mix_census& census, block_counts& counts, const day_run& run)
{
    const auto day = static_cast<uint32_t>(run.day);
    const auto from = static_cast<uint32_t>(run.first_second);
    for_each_block(run, [&](uint32_t first, uint32_t k) {
        counts.sizes_used |= 1u << k;
        // A block new at its size may bring mixes not seen yet: its seconds in order.
        if (counts.runs[k][block_index(run, first, k)]++ == 0)
            for (uint32_t s = first; s < first + (1u << k); ++s)
                case_of(census, day ^ s, run.first_start + (s - from));
    });
    if (day >= from && day - from < run.seconds)
        census.mix_zero_starts.push_back(run.first_start + (day - from));
}

} // namespace

mix_census count_mixes_by_day(int64_t start, int64_t window)
{
    mix_census census = empty_census();
    block_counts counts;
    for (uint32_t k = 0; k < block_sizes; ++k)
        counts.runs[k].assign(mix_census::dense >> k, 0);
    for_each_run(start, window, [&](const day_run& run) {
        if (run.by_blocks) {
            count_blocks(census, counts, run);
            return;
        }
        for (int64_t i = 0; i < run.seconds; ++i)
            count_start(census, static_cast<uint32_t>(run.day) ^ static_cast<uint32_t>(run.first_second + i),
                        run.first_start + i);
    });
    for (mix_case& c : census.cases)
        if (c.mix < mix_census::dense)
            for (uint32_t k = 0; k < block_sizes; ++k)
                if ((counts.sizes_used >> k & 1u) != 0)
                    c.occurrences += counts.runs[k][c.mix >> k];
    return census;
}

std::vector<uint32_t> slice_peaks_by_day(const mix_census& census, int64_t start, int64_t window,
                                         int64_t per_slice)
{
    // The worst peak of each block of each size of mixes.
    std::array<std::vector<uint32_t>, block_sizes> worst;
    worst[0].assign(mix_census::dense, 0);
    for (const mix_case& c : census.cases)
        if (c.mix < mix_census::dense)
            worst[0][c.mix] = c.peak;
    for (uint32_t k = 1; k < block_sizes; ++k) {
        worst[k].resize(mix_census::dense >> k);
        for (size_t i = 0; i < worst[k].size(); ++i)
            worst[k][i] = std::max(worst[k - 1][2 * i], worst[k - 1][2 * i + 1]);
    }
    std::vector<uint32_t> peaks(static_cast<size_t>((window + per_slice - 1) / per_slice), 0);
    for (size_t slice = 0; slice < peaks.size(); ++slice) {
        const int64_t from = start + static_cast<int64_t>(slice) * per_slice;
        uint32_t& most = peaks[slice];
        for_each_run(from, std::min(per_slice, start + window - from), [&](const day_run& run) {
            if (run.by_blocks) {
                for_each_block(run, [&](uint32_t first, uint32_t k) {
                    most = std::max(most, worst[k][block_index(run, first, k)]);
                });
                return;
            }
            for (int64_t i = 0; i < run.seconds; ++i) {
                const uint32_t mix =
                    static_cast<uint32_t>(run.day) ^ static_cast<uint32_t>(run.first_second + i);
                most = std::max(most, census.cases[case_index(census, mix)].peak);
            }
        });
    }
    return peaks;
}
