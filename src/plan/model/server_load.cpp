#include "server_load.h"

#include "base/share_out.h"
#include "mix_kernel.h"

#include <algorithm>

namespace stagger::planner {

namespace {

struct columns {
    std::vector<uint32_t> weights, names;
};

columns columns_of(const std::vector<weight_group>& groups)
{
    columns c;
    for (const auto& g : groups) {
        c.weights.push_back(g.weight);
        c.names.push_back(g.name_count);
    }
    return c;
}

uint32_t lower_median(std::vector<uint32_t>& values)
{
    std::sort(values.begin(), values.end());
    return values[(values.size() - 1) / 2];
}

drawn_peaks peaks_of_runs(std::vector<uint32_t> values)
{
    if (values.empty())
        return {};
    drawn_peaks p;
    p.median = lower_median(values);
    p.p99 = values[(values.size() * 99 + 99) / 100 - 1];
    p.worst = values.back();
    return p;
}

// The most of any duration seconds in a row, the counts of every second given.
uint32_t most_at_once(const std::vector<uint32_t>& counts, uint32_t duration)
{
    uint32_t now = 0, most = 0;
    for (size_t i = 0; i < counts.size(); ++i) {
        now += counts[i];
        if (i >= duration)
            now -= counts[i - duration];
        most = std::max(most, now);
    }
    return most;
}

// A small generator of the planner's own, seeded by the run's number, so
// that the draws of a run do not depend on the threads.
uint64_t next_random(uint64_t& state)
{
    uint64_t z = (state += 0x9E3779B97F4A7C15u);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
}

} // namespace

expected_load spread_load(const std::vector<weight_group>& groups, uint32_t lower, uint32_t upper,
                          int64_t start, int64_t spread, unsigned threads)
{
    expected_load load;
    load.start = start;
    load.spread = spread;
    load.first = start + lower;
    for (const auto& g : groups)
        load.names += g.name_count;
    const size_t slots = range_slots(lower, upper);
    const auto seconds = static_cast<size_t>(spread);
    load.wake_up_sums.assign(seconds + slots - 1, 0);
    const columns c = columns_of(groups);
    const size_t n = c.weights.size();
    // Each part's start seconds are summed apart, then added in order.
    const size_t part = 4096, parts = (seconds + part - 1) / part;
    std::vector<std::vector<uint64_t>> sums(parts);
    share_out(parts, threads, [&](size_t k) {
        const size_t from = k * part, to = std::min(seconds, from + part);
        std::vector<uint64_t>& mine = sums[k];
        mine.assign(to - from + slots - 1, 0);
        std::vector<uint32_t> offsets(n);
        for (size_t s = from; s < to; ++s) {
            mix_offsets(c.weights.data(), n, start_mix(start + static_cast<int64_t>(s)), upper - lower,
                        offsets.data());
            uint64_t* at = mine.data() + (s - from);
            for (size_t i = 0; i < n; ++i)
                at[offsets[i]] += c.names[i];
        }
    });
    for (size_t k = 0; k < parts; ++k) {
        uint64_t* at = load.wake_up_sums.data() + k * part;
        for (size_t i = 0; i < sums[k].size(); ++i)
            at[i] += sums[k][i];
    }
    return load;
}

std::vector<uint64_t> running_sums(const std::vector<uint64_t>& sums, uint32_t duration)
{
    std::vector<uint64_t> running(sums.empty() ? 0 : sums.size() + duration - 1);
    uint64_t now = 0;
    for (size_t i = 0; i < running.size(); ++i) {
        if (i < sums.size())
            now += sums[i];
        if (i >= duration && i - duration < sums.size())
            now -= sums[i - duration];
        running[i] = now;
    }
    return running;
}

drawn_arrivals draw_spread_arrivals(const std::vector<weight_group>& groups, uint32_t lower, uint32_t upper,
                                    int64_t start, int64_t spread, uint32_t duration, uint32_t runs,
                                    unsigned threads)
{
    const auto seconds = static_cast<size_t>(spread);
    const size_t slots = range_slots(lower, upper);
    const uint32_t width = upper - lower;
    std::vector<uint32_t> terms(seconds);
    for (size_t s = 0; s < seconds; ++s)
        terms[s] = mix_term(start_mix(start + static_cast<int64_t>(s)));
    std::vector<uint32_t> wake_peaks(runs), start_peaks(runs), running_peaks(runs), unstaggered_peaks(runs);
    const size_t part = 16, parts = (runs + part - 1) / part;
    share_out(parts, threads, [&](size_t k) {
        std::vector<uint32_t> wakes(seconds + slots - 1), starts(seconds);
        for (size_t run = k * part; run < std::min<size_t>(runs, (k + 1) * part); ++run) {
            uint64_t state = 0x5374616767657200u + run; // the same draws for every plan
            for (const auto& g : groups)
                for (uint32_t j = 0; j < g.name_count; ++j) {
                    const uint64_t r = next_random(state);
                    const auto s = static_cast<size_t>(((r >> 32) * seconds) >> 32);
                    ++starts[s];
                    ++wakes[s + offset_of_draw(draw_with_term(g.weight, terms[s]), width)];
                }
            wake_peaks[run] = *std::max_element(wakes.begin(), wakes.end());
            start_peaks[run] = *std::max_element(starts.begin(), starts.end());
            if (duration > 0) {
                running_peaks[run] = most_at_once(wakes, duration);
                unstaggered_peaks[run] = most_at_once(starts, duration);
            }
            std::fill(wakes.begin(), wakes.end(), 0);
            std::fill(starts.begin(), starts.end(), 0);
        }
    });
    drawn_arrivals d;
    d.runs = runs;
    d.wake_ups = peaks_of_runs(std::move(wake_peaks));
    d.starts = peaks_of_runs(std::move(start_peaks));
    if (duration > 0) {
        d.running = peaks_of_runs(std::move(running_peaks));
        d.running_unstaggered = peaks_of_runs(std::move(unstaggered_peaks));
    }
    return d;
}

void cover_seconds(counted_load& load, int64_t from, int64_t to)
{
    if (load.wake_ups.empty()) {
        load.first = from;
        load.wake_ups.assign(static_cast<size_t>(to - from + 1), 0);
        load.starts.assign(load.wake_ups.size(), 0);
        return;
    }
    const int64_t last = load.first + static_cast<int64_t>(load.wake_ups.size()) - 1;
    if (from < load.first) {
        // Twice as far back at least: starts logged out of order grow it seldom.
        const int64_t size = static_cast<int64_t>(load.wake_ups.size());
        const int64_t first = std::min(from, load.first - size);
        const auto more = static_cast<size_t>(load.first - first);
        load.wake_ups.insert(load.wake_ups.begin(), more, 0);
        load.starts.insert(load.starts.begin(), more, 0);
        load.first = first;
    }
    if (to > last) {
        const auto size = static_cast<size_t>(to - load.first + 1);
        // Amortised by the vector's own growth.
        load.wake_ups.resize(size, 0);
        load.starts.resize(size, 0);
    }
}

} // namespace stagger::planner
