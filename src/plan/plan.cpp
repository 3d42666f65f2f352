#include "plan.h"

#include "possible_delays.h"

#include <algorithm>

namespace {

// The names of each weight that more than one name has, and of weight 0, in
// the order of the list.
std::vector<shared_weight> shared_weights(const fleet& names, const std::vector<weight_group>& groups)
{
    std::vector<shared_weight> shared;
    for (const auto& g : groups)
        if (g.name_count > 1 || g.weight == 0)
            shared.push_back({g.weight, g.name_count, {}});
    for (size_t i = 0; i < names.names.size(); ++i) {
        const auto found = std::lower_bound(shared.begin(), shared.end(), names.weights[i],
                                            [](const shared_weight& s, uint32_t w) { return s.weight < w; });
        if (found != shared.end() && found->weight == names.weights[i] && found->names.size() < names_listed)
            found->names.push_back(names.names[i]);
    }
    return shared;
}

void plan_shown_second(fleet_plan& plan)
{
    const plan_query& q = plan.query;
    plan.shown_mix = mix_at(plan.shown_start);
    plan.wake_ups = wake_ups(plan.groups, plan.shown_start, q.lower, q.upper);
    plan.shown_peak = *std::max_element(plan.wake_ups.begin(), plan.wake_ups.end());
    plan.distinct_delays = static_cast<size_t>(
        std::count_if(plan.wake_ups.begin(), plan.wake_ups.end(), [](uint32_t c) { return c > 0; }));
}

} // namespace

mix_parts mix_at(int64_t start)
{
    const int32_t reading = clock_reading(start);
    return {clock_mix(reading, reading), reading / 86400, reading % 86400};
}

fleet_plan plan_fleet(const fleet& names, const plan_query& query, const plan_work& work)
{
    fleet_plan plan;
    plan.query = query;
    plan.name_count = names.names.size();
    plan.ideal = ideal_load(plan.name_count, query.lower, query.upper);
    plan.groups = group_by_weight(names.weights);
    plan.group_delays = group_delays_at(plan, query.start);
    plan.shared = shared_weights(names, plan.groups);
    // Their seed is 0 at any time, so they always draw the first value from 0.
    plan.zero_weight_delay = delay_for_mix(0, 0, query.lower, query.upper);
    plan.possible_delays = possible_delays(query.lower, query.upper);
    plan.shown_start = query.start;
    if (start_count(query) > 1 && work.peaks) {
        plan.window = plan_window(plan.groups, query, work.threads, work.slices);
        plan.shown_start = plan.window.all.worst_start;
    }
    plan_shown_second(plan);
    return plan;
}

size_t group_of(const fleet_plan& plan, uint32_t weight)
{
    const auto found = std::lower_bound(plan.groups.begin(), plan.groups.end(), weight,
                                        [](const weight_group& g, uint32_t w) { return g.weight < w; });
    return static_cast<size_t>(found - plan.groups.begin());
}

uint32_t planned_delay(const fleet_plan& plan, uint32_t weight)
{
    return plan.group_delays[group_of(plan, weight)];
}

std::vector<uint32_t> group_delays_at(const fleet_plan& plan, int64_t start)
{
    std::vector<uint32_t> delays;
    for (const auto& g : plan.groups)
        delays.push_back(delay_at(g.weight, start, plan.query.lower, plan.query.upper));
    return delays;
}

std::vector<machine_row> machine_rows(const fleet_plan& plan, uint32_t weight, int64_t first, size_t count)
{
    const plan_query& q = plan.query;
    std::vector<machine_row> rows;
    for (size_t i = 0; i < count; ++i) {
        const int64_t t = q.start + (first + static_cast<int64_t>(i)) * q.step;
        rows.push_back({t, delay_at(weight, t, q.lower, q.upper)});
    }
    return rows;
}
