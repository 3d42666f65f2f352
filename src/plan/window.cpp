#include "window.h"

#include <algorithm>
#include <cstddef>
#include <thread>
#include <utility>

namespace {

size_t range_slots(uint32_t lower, uint32_t upper) { return std::min(upper - lower, max_offset) + size_t{1}; }

// The most names waking in one second at this start; counts comes in and goes
// out all zero, offsets is scratch space of one entry per group.
uint32_t peak_at(const std::vector<weight_group>& groups, int64_t start, uint32_t lower, uint32_t upper,
                 std::vector<uint32_t>& counts, std::vector<uint32_t>& offsets)
{
    const size_t n = groups.size();
    for (size_t i = 0; i < n; ++i)
        offsets[i] = delay_at(groups[i].weight, start, lower, upper) - lower;
    uint32_t peak = 0;
    for (size_t i = 0; i < n; ++i)
        peak = std::max(peak, counts[offsets[i]] += groups[i].name_count);
    for (size_t i = 0; i < n; ++i)
        counts[offsets[i]] = 0;
    return peak;
}

// The peaks of one slice of the window: a run of start seconds for one thread.
struct slice_plan {
    std::vector<uint64_t> peaks; // peaks[p]: start seconds whose peak is p
    uint32_t worst = 0;
    int64_t worst_start = 0;
};

void plan_slice(const std::vector<weight_group>& groups, int64_t from, int64_t to, uint32_t lower,
                uint32_t upper, uint32_t names, slice_plan& out)
{
    std::vector<uint32_t> counts(range_slots(lower, upper));
    std::vector<uint32_t> offsets(groups.size());
    out.peaks.assign(size_t{names} + 1, 0);
    out.worst = 0;
    out.worst_start = from;
    for (int64_t start = from; start < to; ++start) {
        const uint32_t peak = peak_at(groups, start, lower, upper, counts, offsets);
        ++out.peaks[peak];
        if (peak > out.worst) {
            out.worst = peak;
            out.worst_start = start;
        }
    }
}

// The lower median of the peaks, given how many start seconds had each.
uint32_t median_peak(const std::vector<uint64_t>& peaks, int64_t length)
{
    const auto middle = static_cast<uint64_t>((length - 1) / 2);
    uint64_t seen = 0;
    for (size_t k = 0; k < peaks.size(); ++k) {
        seen += peaks[k];
        if (seen > middle)
            return static_cast<uint32_t>(k);
    }
    return 0;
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

window_plan plan_window(const std::vector<weight_group>& groups, int64_t start, int64_t length,
                        uint32_t lower, uint32_t upper, unsigned threads)
{
    const uint32_t names = count_names(groups);
    // Each thread takes an equal run of start seconds; short windows need one.
    const int64_t per_thread_minimum = 256;
    const int64_t wanted = std::max<int64_t>(1, std::min<int64_t>(threads, length / per_thread_minimum));
    std::vector<slice_plan> slices(static_cast<size_t>(wanted));
    std::vector<std::thread> workers;
    for (int64_t i = 0; i < wanted; ++i) {
        const int64_t from = start + length * i / wanted;
        const int64_t to = start + length * (i + 1) / wanted;
        slice_plan& slice = slices[static_cast<size_t>(i)];
        if (i + 1 == wanted)
            plan_slice(groups, from, to, lower, upper, names, slice);
        else
            workers.emplace_back([&groups, from, to, lower, upper, names, &slice] {
                plan_slice(groups, from, to, lower, upper, names, slice);
            });
    }
    for (auto& w : workers)
        w.join();

    window_plan plan;
    std::vector<uint64_t> peaks(size_t{names} + 1, 0);
    for (size_t i = 0; i < slices.size(); ++i) {
        const slice_plan& slice = slices[i];
        for (size_t k = 0; k < peaks.size(); ++k)
            peaks[k] += slice.peaks[k];
        // Slices run in order of time: the first worst one is the earliest.
        if (i == 0 || slice.worst > plan.worst_peak) {
            plan.worst_peak = slice.worst;
            plan.worst_start = slice.worst_start;
        }
    }
    plan.median_peak = median_peak(peaks, length);
    return plan;
}

fleet_plan plan_fleet(std::vector<weight_group> groups, uint32_t lower, uint32_t upper, int64_t start,
                      int64_t length, unsigned threads)
{
    fleet_plan plan;
    plan.lower = lower;
    plan.upper = upper;
    plan.start = start;
    plan.length = length;
    plan.groups = std::move(groups);
    plan.shown_start = start;
    if (length > 1) {
        plan.window = plan_window(plan.groups, start, length, lower, upper, threads);
        plan.shown_start = plan.window.worst_start;
    }
    plan.wake_ups = wake_ups(plan.groups, plan.shown_start, lower, upper);
    return plan;
}
