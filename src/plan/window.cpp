#include "window.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <system_error>
#include <thread>
#include <utility>

namespace {

// Scratch space of one thread: counts comes in and goes out all zero, with
// two slots for every second of the widest range; draws and offsets have one
// entry a group (there are at most as many groups as weights a 15-byte name
// can have).
struct mix_scratch {
    std::vector<uint32_t> counts;
    std::vector<uint32_t> draws;
    std::vector<uint32_t> offsets;
};

// The most names waking in one second, given each group's draw.
uint32_t peak_of_draws(const std::vector<weight_group>& groups, uint32_t lower, uint32_t upper,
                       mix_scratch& s)
{
    const size_t n = groups.size();
    for (size_t i = 0; i < n; ++i)
        s.offsets[i] = pick_delay(s.draws[i], lower, upper) - lower;
    uint32_t peak = 0;
    const size_t slots = range_slots(lower, upper);
    if (slots <= n) {
        // Fewer seconds than groups: count, then look over the seconds once.
        // Two sets of counts, taken in turn, keep one sum from waiting on the
        // one before.
        uint32_t* even = s.counts.data();
        uint32_t* odd = even + slots;
        size_t i = 0;
        for (; i + 1 < n; i += 2) {
            even[s.offsets[i]] += groups[i].name_count;
            odd[s.offsets[i + 1]] += groups[i + 1].name_count;
        }
        if (i < n)
            even[s.offsets[i]] += groups[i].name_count;
        for (size_t k = 0; k < slots; ++k) {
            peak = std::max(peak, even[k] + odd[k]);
            even[k] = odd[k] = 0;
        }
        return peak;
    }
    for (size_t i = 0; i < n; ++i)
        peak = std::max(peak, s.counts[s.offsets[i]] += groups[i].name_count);
    for (size_t i = 0; i < n; ++i)
        s.counts[s.offsets[i]] = 0;
    return peak;
}

// Plans the mixes in chunks taken in turn, until none is left; any number of
// threads can share the work, and the results do not depend on how many did.
// peaks[i * uppers.size() + k] is the peak of mix i under the k-th upper bound.
void plan_mixes(const std::vector<weight_group>& groups, uint32_t lower, const std::vector<uint32_t>& uppers,
                const std::vector<mix_case>& cases, std::vector<uint32_t>& peaks, std::atomic<size_t>& next)
{
    mix_scratch s;
    s.counts.assign(2 * range_slots(lower, *std::max_element(uppers.begin(), uppers.end())), 0);
    s.draws.resize(groups.size());
    s.offsets.resize(groups.size());
    const size_t chunk = 64;
    for (size_t from = next.fetch_add(chunk); from < cases.size(); from = next.fetch_add(chunk))
        for (size_t i = from; i < std::min(from + chunk, cases.size()); ++i) {
            for (size_t g = 0; g < groups.size(); ++g)
                s.draws[g] = first_draw(draw_seed(groups[g].weight, cases[i].mix));
            for (size_t k = 0; k < uppers.size(); ++k)
                peaks[i * uppers.size() + k] = peak_of_draws(groups, lower, uppers[k], s);
        }
}

std::vector<uint32_t> plan_all_mixes(const std::vector<weight_group>& groups, uint32_t lower,
                                     const std::vector<uint32_t>& uppers, const std::vector<mix_case>& cases,
                                     unsigned threads)
{
    std::vector<uint32_t> peaks(cases.size() * uppers.size());
    std::atomic<size_t> next{0};
    const auto work = [&] { plan_mixes(groups, lower, uppers, cases, peaks, next); };
    const size_t wanted = std::min<size_t>(threads, (cases.size() * uppers.size() + 255) / 256);
    std::vector<std::thread> helpers;
    for (size_t i = 1; i < wanted; ++i) {
        try {
            helpers.emplace_back(work);
        } catch (const std::system_error&) {
            break; // the threads that did start, and this one, share the work
        }
    }
    work();
    for (auto& h : helpers)
        h.join();
    return peaks;
}

} // namespace

std::vector<uint32_t> wake_ups(const std::vector<weight_group>& groups, int64_t start, uint32_t lower,
                               uint32_t upper)
{
    std::vector<uint32_t> counts(range_slots(lower, upper));
    for (const auto& g : groups)
        counts[delay_at(g.weight, start, lower, upper) - lower] += g.name_count;
    return counts;
}

std::vector<weight_group> group_by_weight(const weight_tally& tally)
{
    std::vector<weight_group> groups;
    const auto add = [&](size_t from, size_t to) {
        for (size_t slot = from; slot < to; ++slot)
            if (tally.counts[slot] > 0)
                groups.push_back({slot_weight(slot), tally.counts[slot]});
    };
    if (!tally.counts.empty()) {
        add(weight_slot(0), weight_slots); // 0 and up
        add(0, weight_slot(0));            // then the negative weights, as larger words
    }
    return groups;
}

namespace {

// The window's plan under the k-th of the upper bounds, from each mix's peaks.
window_plan window_of(mix_census& census, const std::vector<uint32_t>& peaks, size_t k, size_t uppers)
{
    for (size_t i = 0; i < census.cases.size(); ++i)
        census.cases[i].peak = peaks[i * uppers + k];
    window_plan plan;
    plan.distinct_mixes = static_cast<uint32_t>(census.cases.size());
    plan.all = stats_of_cases(census.cases, false);
    plan.without_mix_zero = stats_of_cases(census.cases, true);
    plan.mix_zero_starts = census.mix_zero_starts;
    return plan;
}

} // namespace

std::vector<window_plan> plan_window_uppers(const std::vector<weight_group>& groups, const plan_query& query,
                                            const std::vector<uint32_t>& uppers, unsigned threads)
{
    mix_census census = count_mixes(query);
    const std::vector<uint32_t> peaks =
        plan_all_mixes(groups, query.lower, uppers, census.cases, std::max(1u, threads));
    std::vector<window_plan> plans;
    for (size_t k = 0; k < uppers.size(); ++k)
        plans.push_back(window_of(census, peaks, k, uppers.size()));
    return plans;
}

window_plan plan_window(const std::vector<weight_group>& groups, const plan_query& query, unsigned threads,
                        size_t slices)
{
    mix_census census = count_mixes(query);
    const std::vector<uint32_t> peaks =
        plan_all_mixes(groups, query.lower, {query.upper}, census.cases, std::max(1u, threads));
    window_plan plan = window_of(census, peaks, 0, 1);
    if (slices > 0) {
        const int64_t starts = start_count(query);
        plan.slice_seconds = (starts + static_cast<int64_t>(slices) - 1) / static_cast<int64_t>(slices);
        plan.slice_peaks = slice_peaks(census, query, plan.slice_seconds);
    }
    return plan;
}
