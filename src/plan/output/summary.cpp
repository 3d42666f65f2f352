#include "summary.h"

#include "advice.h"
#include "base/printable.h"
#include "base/utc_time.h"
#include "chart.h"
#include "input/code_page_name.h"
#include "local_time.h"
#include "model/possible_delays.h"
#include "name_list.h"
#include "name_notes.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace stagger::planner {

namespace {

int weight_as_signed(uint32_t weight) { return static_cast<int32_t>(weight); }

const char* plural(uint64_t count, const char* one, const char* many) { return count == 1 ? one : many; }

void write_clock_mix(FILE* out, const mix_parts& parts)
{
    std::fprintf(out, "clock mix:           %u (day %d XOR second of the day %d)\n", parts.mix, parts.day,
                 parts.second_of_day);
    if (parts.mix == 0)
        std::fprintf(out, "  at this second every name draws the same delay\n");
}

// A range of more seconds than the draw has values cannot give every second,
// and one so wide that it folds gives fewer still.
void write_possible_delays(FILE* out, const fleet_plan& plan)
{
    const plan_query& q = plan.query;
    if (plan.possible_delays >= range_span(q.lower, q.upper))
        return;
    if (range_folds(q.lower, q.upper))
        std::fprintf(out, "  possible delays:   %zu: wider than %u seconds, the range folds\n",
                     plan.possible_delays, max_offset);
    else
        std::fprintf(out, "  possible delays:   %zu, as a draw has %u values\n", plan.possible_delays,
                     draw_max + 1);
}

void write_fleet_counts(FILE* out, const fleet& names, const fleet_plan& plan, bool start_seconds = true)
{
    const plan_query& q = plan.query;
    write_names_read(out, names, plan.zero_weight_delay);
    const uint64_t span = range_span(q.lower, q.upper);
    std::fprintf(out, "bounds:              %u..%u s (%llu %s)\n", q.lower, q.upper,
                 static_cast<unsigned long long>(span), plural(span, "second", "seconds"));
    write_possible_delays(out, plan);
    if (!start_seconds)
        return;
    const std::string first = time_text(q.zone, q.start);
    // A job's start may come a few seconds late: those seconds are planned too.
    const std::string late = q.jitter > 0 ? ", each up to " + std::to_string(q.jitter) + " s late" : "";
    if (!q.local_starts.empty()) {
        std::fprintf(out, "start seconds:       %lld, from %s, every %lld s at %s local time%s\n",
                     static_cast<long long>(start_count(q)), first.c_str(), static_cast<long long>(q.step),
                     clock_text(nullptr, q.set_local).c_str(), late.c_str());
    } else if (q.step > 1) {
        std::fprintf(out, "start seconds:       %lld, from %s, every %lld s%s\n",
                     static_cast<long long>(start_count(q)), first.c_str(), static_cast<long long>(q.step),
                     late.c_str());
    } else if (start_count(q) > 1) {
        std::fprintf(out, "start seconds:       %lld, from %s%s\n", static_cast<long long>(start_count(q)),
                     first.c_str(), late.c_str());
    } else {
        std::fprintf(out, "start second:        %s (%lld)\n", first.c_str(), static_cast<long long>(q.start));
        write_clock_mix(out, plan.shown_mix);
    }
}

void write_weights(FILE* out, const fleet_plan& plan, unsigned code_page)
{
    // The plan's groups, looked at in place: they hold up to 40 names each.
    std::vector<const shared_weight*> shared;
    for (const auto& s : plan.shared)
        shared.push_back(&s);
    const auto zero =
        std::find_if(shared.begin(), shared.end(), [](const shared_weight* s) { return s->weight == 0; });
    if (zero == shared.end()) {
        std::fprintf(out, "names that weigh 0:  0\n");
    } else {
        std::fprintf(out, "names that weigh 0:  %u  (they always wake at %u s, whatever the time)\n",
                     (*zero)->name_count, plan.zero_weight_delay);
        std::fprintf(out, "  %s\n", name_list(**zero, 76, code_page).c_str());
        if ((*zero)->name_count == 1)
            shared.erase(zero);
    }
    // The largest groups first; among equals, by weight.
    std::stable_sort(shared.begin(), shared.end(), [](const shared_weight* a, const shared_weight* b) {
        return a->name_count > b->name_count;
    });
    size_t shared_names = 0;
    for (const auto* s : shared)
        shared_names += s->name_count;
    std::fprintf(out, "distinct weights:    %zu\n", plan.groups.size());
    std::fprintf(out, "shared weights:      %zu %s, %zu names  (each group always wakes together)\n",
                 shared.size(), plural(shared.size(), "group", "groups"), shared_names);
    const size_t groups_shown = 10;
    for (size_t g = 0; g < shared.size() && g < groups_shown; ++g) {
        char head[64];
        std::snprintf(head, sizeof head, "  weight %d, %u names: ", weight_as_signed(shared[g]->weight),
                      shared[g]->name_count);
        std::fprintf(out, "%s%s\n", head, name_list(*shared[g], 78 - std::strlen(head), code_page).c_str());
    }
    if (shared.size() > groups_shown)
        std::fprintf(out, "  and %zu more %s\n", shared.size() - groups_shown,
                     plural(shared.size() - groups_shown, "group", "groups"));
}

// The start seconds at which every name draws alike, three a line.
void write_mix_zero_starts(FILE* out, const std::vector<int64_t>& starts, const time_zone* zone)
{
    if (starts.empty()) {
        std::fprintf(out, "mix-0 seconds:       none in this window\n");
        return;
    }
    std::fprintf(out, "mix-0 seconds:       %zu  (every name draws the same delay then)\n", starts.size());
    // Three a line, or one with its local time.
    const size_t listed = std::min<size_t>(starts.size(), 9), per_line = zone == nullptr ? 3 : 1;
    for (size_t i = 0; i < listed; ++i)
        std::fprintf(out, "%s%s%s", i % per_line == 0 ? "  " : ", ", time_text(zone, starts[i]).c_str(),
                     i % per_line == per_line - 1 || i + 1 == listed ? "\n" : "");
    if (starts.size() > listed)
        std::fprintf(out, "  and %zu more, one a day at the second of the day equal to the day number\n",
                     starts.size() - listed);
}

void write_window_load(FILE* out, const fleet_plan& plan)
{
    const window_plan& window = plan.window;
    const uint64_t ideal = plan.ideal;
    const time_zone* zone = plan.query.zone;
    write_mix_zero_starts(out, window.mix_zero_starts, zone);
    std::fprintf(out, "peak load:           median %u, worst %u %s in one second (ideal %llu)\n",
                 window.all.median, window.all.worst, plural(window.all.worst, "machine", "machines"),
                 static_cast<unsigned long long>(ideal));
    const peak_stats& usual = window.without_mix_zero;
    if (!window.mix_zero_starts.empty() && usual.seconds > 0)
        std::fprintf(out, "  without mix 0:     median %u, worst %u, at %s\n", usual.median, usual.worst,
                     time_text(zone, usual.worst_start).c_str());
    const std::string worst = time_text(zone, window.all.worst_start);
    std::fprintf(out, "worst start second:  %s (%lld)\n", worst.c_str(),
                 static_cast<long long>(window.all.worst_start));
    // A job started at a fixed time: the day it does worst.
    if (plan.query.step > 1)
        std::fprintf(out, "worst day:           %s\n", day_text(zone, window.all.worst_start).c_str());
    if (window.duration > 0) {
        const peak_stats& jobs = window.running_all;
        std::fprintf(out, "jobs at once:        median %u, p99 %u, worst %u, each job running %u s\n",
                     jobs.median, jobs.p99, jobs.worst, window.duration);
        const peak_stats& usual_jobs = window.running_without_mix_zero;
        if (!window.mix_zero_starts.empty() && usual_jobs.seconds > 0)
            std::fprintf(out, "  without mix 0:     median %u, p99 %u, worst %u, at %s\n", usual_jobs.median,
                         usual_jobs.p99, usual_jobs.worst, time_text(zone, usual_jobs.worst_start).c_str());
    }
}

void write_load(FILE* out, const fleet_plan& plan)
{
    if (start_count(plan.query) > 1) {
        write_window_load(out, plan);
        std::fprintf(out, "distinct delays:     %zu at the worst start second\n", plan.distinct_delays);
        std::fprintf(out, "wake-ups by delay at the worst start second:\n");
    } else {
        std::fprintf(out, "distinct delays:     %zu\n", plan.distinct_delays);
        std::fprintf(out, "peak load:           %u %s in one second (ideal %llu)\n", plan.shown_peak,
                     plural(plan.shown_peak, "machine", "machines"),
                     static_cast<unsigned long long>(plan.ideal));
        if (plan.duration > 0) {
            const auto most = std::max_element(plan.running.begin(), plan.running.end());
            std::fprintf(
                out, "jobs at once:        %u at most, %u s after the start, each job running %u s\n", *most,
                plan.query.lower + static_cast<uint32_t>(most - plan.running.begin()), plan.duration);
        }
        std::fprintf(out, "wake-ups by delay:\n");
    }
    std::fputs(histogram_text(plan.wake_ups, plan.query.lower).c_str(), out);
}

} // namespace

bool write_load_summary(FILE* out, const fleet& names, const fleet_plan& plan, const std::string& load_text,
                        bool start_seconds)
{
    write_fleet_counts(out, names, plan, start_seconds);
    write_weights(out, plan, names.code_page);
    std::fputs(load_text.c_str(), out);
    write_advice(out, load_advice(plan));
    return std::ferror(out) == 0;
}

bool write_summary(FILE* out, const fleet& names, const fleet_plan& plan)
{
    write_fleet_counts(out, names, plan);
    write_weights(out, plan, names.code_page);
    write_load(out, plan);
    write_advice(out, summary_advice(names, plan));
    return std::ferror(out) == 0;
}

} // namespace stagger::planner
