// Which start seconds share which clock mix: start seconds with the same mix
// draw alike, so a plan looks at each mix once.
// Entry header of model/.
#pragma once

#include "base/draw_model.h"
#include "census.h"
#include "platform/time_zone.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace stagger::planner {

// What to plan: a range, and the start seconds from start on, every step
// seconds, within window seconds. A job run at a local time of day has its
// starts listed in local_starts instead (start is the first), as the clock's
// changes move them in UTC. With a jitter, each start is followed by each
// second up to jitter seconds later, as a job may begin that late.
struct plan_query {
    uint32_t lower = 0;
    uint32_t upper = 0;
    int64_t start = 0;
    int64_t window = 1;
    int64_t step = 1;
    std::vector<int64_t> local_starts{};
    int64_t set_local = 0; // with local_starts: the local second, read as UTC, the first is set for
    int64_t jitter = 0;
    const time_zone* zone = nullptr; // the zone reports show local times in; none: UTC alone
};

// The number of start seconds a query plans.
inline int64_t start_count(const plan_query& q)
{
    const int64_t starts = q.local_starts.empty() ? (q.window + q.step - 1) / q.step
                                                  : static_cast<int64_t>(q.local_starts.size());
    return starts * (q.jitter + 1);
}

// The number of starts of the job, each of which may come up to jitter seconds late.
inline int64_t job_count(const plan_query& q) { return start_count(q) / (q.jitter + 1); }

// The i-th start second of a query, counted from 0.
inline int64_t start_at(const plan_query& q, int64_t i)
{
    const int64_t job = i / (q.jitter + 1), late = i % (q.jitter + 1);
    return (q.local_starts.empty() ? q.start + job * q.step : q.local_starts[static_cast<size_t>(job)]) +
           late;
}

// Whether the start seconds are one second apart, from start on.
inline bool plain_seconds(const plan_query& q)
{
    return q.step == 1 && q.jitter == 0 && q.local_starts.empty();
}

// The mixes of the query's start seconds, in the order they first come. A
// window of one-second steps is counted a day at a time, so that a year
// costs little more than a day; other steps one start second at a time.
mix_census count_mixes(const plan_query& query);

// The same, one start second at a time, whatever the step.
mix_census count_mixes_one_by_one(const plan_query& query);

// The peaks of a run of start seconds: the worst, and the 99th percentile
// (the ceil(0.99 n)-th smallest); 0 for a run of none.
struct slice_peak {
    uint32_t worst = 0;
    uint32_t p99 = 0;
};

// The peaks of each run of per_slice start seconds of the query, in order
// (the last run may be shorter), from the census's peaks: over all the start
// seconds, and over those whose mix is not 0.
struct slice_peak_lines {
    std::vector<slice_peak> all;
    std::vector<slice_peak> without_mix_zero;
};
slice_peak_lines slice_peaks(const mix_census& census, const plan_query& query, int64_t per_slice);

} // namespace stagger::planner
