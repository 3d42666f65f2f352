#include "mix_census.h"

#include "day_census.h"

#include <algorithm>

namespace {

constexpr uint32_t none = 0xFFFFFFFFu;

uint32_t& index_slot(mix_census& census, uint32_t mix)
{
    if (mix < mix_census::dense)
        return census.index_of_dense[mix];
    return census.index_of_rest.try_emplace(mix, none).first->second;
}

} // namespace

mix_census empty_census()
{
    mix_census census;
    census.index_of_dense.assign(mix_census::dense, none);
    return census;
}

mix_case& case_of(mix_census& census, uint32_t mix, int64_t start)
{
    uint32_t& index = index_slot(census, mix);
    if (index == none) {
        index = static_cast<uint32_t>(census.cases.size());
        census.cases.push_back({mix, 0, start, 0});
    }
    return census.cases[index];
}

void count_start(mix_census& census, uint32_t mix, int64_t start)
{
    ++case_of(census, mix, start).occurrences;
    // One second a day, at the second of the day equal to the day number.
    if (mix == 0)
        census.mix_zero_starts.push_back(start);
}

mix_census count_mixes(const plan_query& query)
{
    return query.step == 1 ? count_mixes_by_day(query.start, query.window) : count_mixes_one_by_one(query);
}

mix_census count_mixes_one_by_one(const plan_query& query)
{
    mix_census census = empty_census();
    for (int64_t t = query.start; t < query.start + query.window; t += query.step)
        count_start(census, start_mix(t), t);
    return census;
}

uint32_t case_index(const mix_census& census, uint32_t mix)
{
    if (mix < mix_census::dense)
        return census.index_of_dense[mix];
    return census.index_of_rest.at(mix);
}

std::vector<uint32_t> slice_peaks(const mix_census& census, const plan_query& query, int64_t per_slice)
{
    if (query.step == 1)
        return slice_peaks_by_day(census, query.start, query.window, per_slice);
    return slice_peaks_one_by_one(census, query, per_slice);
}

std::vector<uint32_t> slice_peaks_one_by_one(const mix_census& census, const plan_query& query,
                                             int64_t per_slice)
{
    const int64_t starts = start_count(query);
    std::vector<uint32_t> peaks(static_cast<size_t>((starts + per_slice - 1) / per_slice), 0);
    for (int64_t i = 0; i < starts; ++i) {
        uint32_t& worst = peaks[static_cast<size_t>(i / per_slice)];
        worst =
            std::max(worst, census.cases[case_index(census, start_mix(query.start + i * query.step))].peak);
    }
    return peaks;
}
