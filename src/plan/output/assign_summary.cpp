#include "summary.h"

#include "advice.h"
#include "base/printable.h"
#include "base/utc_time.h"
#include "local_time.h"

#include <string>

namespace stagger::planner {

namespace {

// A count of machines, what befell them, and the first of them on a line of
// their own, as many as fit 80 columns.
void write_odd(FILE* out, const char* label, const odd_machines& odd, const char* what)
{
    if (odd.count == 0)
        return;
    std::fprintf(out, "%-21s%zu %s %s\n", label, odd.count, odd.count == 1 ? "machine" : "machines", what);
    std::string line = "   ";
    size_t named = 0;
    for (const std::string& machine : odd.first) {
        const std::string next = " " + printable(machine) + (named + 1 < odd.count ? "," : "");
        const size_t rest = odd.count - named - 1;
        const size_t more = rest == 0 ? 0 : 14; // " and 999 more"
        if (named > 0 && line.size() + next.size() + more > 80)
            break;
        line += next;
        ++named;
    }
    if (named < odd.count)
        line += " and " + std::to_string(odd.count - named) + " more";
    std::fprintf(out, "%s\n", line.c_str());
}

// How the new machines' weights were chosen, where there was a choice.
std::string search_text(const assignment& map)
{
    const size_t mixes = map.searched_mixes, weights = assignable_weight_count();
    switch (map.search) {
    case weight_search::one_mix:
        return "for the one clock mix: each second's weights filled to the lowest peak";
    case weight_search::searched:
        return "by a search over " + std::to_string(mixes) + " clock mixes of the start seconds";
    case weight_search::weights_repeat:
        return "spread evenly, without a search: past " + std::to_string(weights) +
               " machines NAME weights repeat, and every weight serves " +
               std::to_string(map.weights.size() / weights) + " or " +
               std::to_string(map.weights.size() / weights + 1) + " machines whatever a search did";
    case weight_search::first_choice:
        return "distinct weights at random";
    case weight_search::none:
        break;
    }
    return {};
}

void write_bounds_and_starts(FILE* out, const plan_query& q)
{
    const uint64_t span = range_span(q.lower, q.upper);
    std::fprintf(out, "bounds:              %u..%u s (%llu %s)\n", q.lower, q.upper,
                 static_cast<unsigned long long>(span), span == 1 ? "second" : "seconds");
    std::fprintf(out, "start seconds:       %lld, from %s%s\n", static_cast<long long>(start_count(q)),
                 time_text(q.zone, q.start).c_str(),
                 q.step > 1 ? (", every " + std::to_string(q.step) + " s").c_str() : "");
}

} // namespace

bool write_assign_summary(FILE* out, const fleet& names, const assign_plan& plan, const std::string& map_path)
{
    const plan_query& q = plan.query;
    const assignment& map = plan.map;
    write_names_read(out, names, delay_for_mix(0, 0, q.lower, q.upper));
    write_bounds_and_starts(out, q);
    std::fprintf(out, "map written:         %s%s\n", printable(map_path).c_str(),
                 map.weights.empty() || map.job.empty() ? "" : (", job " + map.job).c_str());
    std::fprintf(out, "  machines:          %zu: %zu kept their NAME, %zu new, %zu dropped\n",
                 map.weights.size(), map.kept, map.added - map.renamed, map.dropped);
    write_odd(out, "  listed twice:", map.repeated, "listed more than once: each is one row, planned once");
    write_odd(out, "  made one:", map.merged,
              "from other values of the list that the name model cuts to one");
    write_odd(out, "  sharing a weight:", map.sharing,
              "kept with NAMEs that share a weight (a hand-edited map?)");
    if (map.renamed > 0)
        std::fprintf(out,
                     "  renamed:           %zu: their NAME weighed 0, which draws the same delay always\n",
                     map.renamed);
    if (const std::string how = search_text(map); !how.empty())
        std::fprintf(out, "  weights chosen:    %s\n", how.c_str());
    const peak_stats &a = plan.before.all, &b = plan.after.all;
    std::fprintf(out, "peak load            as it is   with the map   (ideal %llu)\n",
                 static_cast<unsigned long long>(ideal_load(map.weights.size(), q.lower, q.upper)));
    std::fprintf(out, "  distinct weights:  %8zu   %12zu\n", plan.weights_before, plan.weights_after);
    std::fprintf(out, "  median:            %8u   %12u\n", a.median, b.median);
    std::fprintf(out, "  99th percentile:   %8u   %12u\n", a.p99, b.p99);
    std::fprintf(out, "  99.9th percentile: %8u   %12u\n", a.p999, b.p999);
    std::fprintf(out, "  worst:             %8u   %12u\n", a.worst, b.worst);
    if (!plan.before.mix_zero_starts.empty()) {
        std::fprintf(out, "  worst, mix 0 aside:%8u   %12u\n", plan.before.without_mix_zero.worst,
                     plan.after.without_mix_zero.worst);
        std::fprintf(out,
                     "mix-0 seconds:       %zu: every NAME draws the same delay then; no map changes that\n",
                     plan.before.mix_zero_starts.size());
    }
    write_advice(out, map_advice(a.p99, b.p99, ideal_load(map.weights.size(), q.lower, q.upper), false));
    return std::ferror(out) == 0;
}

bool write_slot_summary(FILE* out, const fleet& names, const slot_plan& plan, const std::string& map_path)
{
    const plan_query& q = plan.query;
    write_names_read(out, names, delay_for_mix(0, 0, q.lower, q.upper));
    write_bounds_and_starts(out, q);
    std::fprintf(out, "map written:         %s (a fixed delay for each machine)\n",
                 printable(map_path).c_str());
    std::fprintf(out, "  machines:          %zu: %zu kept their slot, %zu new, %zu dropped\n",
                 plan.rows.rows.size(), plan.kept, plan.added - plan.moved, plan.dropped);
    if (plan.moved > 0)
        std::fprintf(out, "  moved:             %zu, whose slot lay outside %u..%u\n", plan.moved, q.lower,
                     q.upper);
    // A slot is the same delay at every start second: each figure is the slots' peak.
    const peak_stats& a = plan.before.all;
    std::fprintf(out, "peak load            names' draw   with the slots   (ideal %llu)\n",
                 static_cast<unsigned long long>(ideal_load(plan.rows.rows.size(), q.lower, q.upper)));
    std::fprintf(out, "  median:            %11u   %14u\n", a.median, plan.peak);
    std::fprintf(out, "  99th percentile:   %11u   %14u\n", a.p99, plan.peak);
    std::fprintf(out, "  99.9th percentile: %11u   %14u\n", a.p999, plan.peak);
    std::fprintf(out, "  worst:             %11u   %14u\n", a.worst, plan.peak);
    if (!plan.before.mix_zero_starts.empty()) {
        std::fprintf(out, "  worst, mix 0 aside:%11u   %14u\n", plan.before.without_mix_zero.worst,
                     plan.peak);
        std::fprintf(out,
                     "mix-0 seconds:       %zu: every NAME draws the same delay then; slots do not draw\n",
                     plan.before.mix_zero_starts.size());
    }
    write_advice(out,
                 map_advice(a.p99, plan.peak, ideal_load(plan.rows.rows.size(), q.lower, q.upper), true));
    return std::ferror(out) == 0;
}

} // namespace stagger::planner
