#include "advice.h"

#include "assign/assign.h"
#include "base/utc_time.h"
#include "model/mix_census.h"
#include "model/window.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace stagger::planner {

namespace {

using rule = std::optional<std::string> (*)(const fleet& names, const fleet_plan& plan);

// Draws of one weight under one mix that a rule may spend on its figures:
// about what the plan itself costs for a day of a few thousand names.
constexpr uint64_t draws_to_spend = 40000000;

std::string time_of_day(int64_t t) { return format_time(t).substr(11, 8); }

std::string machines(uint64_t n) { return std::to_string(n) + (n == 1 ? " machine" : " machines"); }

// A job started at a fixed time whose start falls on a mix-0 second: the
// nearest start, a whole number of minutes away, that no mix-0 second
// reaches and whose worst is lowest.
std::optional<std::string> move_off_mix_zero(const fleet&, const fleet_plan& plan)
{
    const plan_query& q = plan.query;
    const bool one_start = start_count(q) == 1;
    if (one_start ? plan.shown_mix.mix != 0 : q.step < 60 || plan.window.mix_zero_starts.empty())
        return std::nullopt;
    const int64_t zero = one_start ? q.start : plan.window.mix_zero_starts.front();
    const uint64_t cost = static_cast<uint64_t>(start_count(q)) * plan.groups.size();
    const int64_t reach = cost * 60 <= draws_to_spend ? 30 : cost * 10 <= draws_to_spend ? 5 : 0;
    int64_t best_shift = 0;
    uint32_t best = 0;
    for (int64_t k = 1; k <= reach; ++k)
        for (const int64_t shift : {k * 60, -k * 60}) {
            plan_query moved = q;
            moved.start += shift;
            for (int64_t& t : moved.local_starts)
                t += shift;
            const window_plan w = plan_window(plan.groups, moved, 1);
            if (!w.mix_zero_starts.empty() || (best_shift != 0 && w.all.worst >= best))
                continue;
            best_shift = shift;
            best = w.all.worst;
        }
    std::string said = time_of_day(zero) + " is a mix-0 second" +
                       (one_start ? std::string() : " on " + format_time(zero).substr(0, 10)) +
                       ", when every machine waits " + std::to_string(plan.zero_weight_delay) + " s";
    if (best_shift == 0)
        return said + ": start the job at another time";
    return said + ": start at " + time_of_day(q.start + best_shift) + " UTC instead, " +
           (one_start ? "a peak of " : "whose worst start has ") + machines(best) + " in one second";
}

// "N names share G weights", for the names that share a weight (groups of
// more than one name); empty where none do.
template <typename Groups> std::string names_sharing(const Groups& groups)
{
    size_t shared_groups = 0, shared = 0;
    for (const auto& g : groups)
        if (g.name_count > 1) {
            ++shared_groups;
            shared += g.name_count;
        }
    if (shared_groups == 0)
        return {};
    return std::to_string(shared) + " names share " + std::to_string(shared_groups) +
           (shared_groups == 1 ? " weight" : " weights");
}

// Names that share weights wake together: --assign gives each machine a
// NAME of a weight of its own. The figures are those of the map's first
// choice of weights, which its search only lowers; the mix-0 seconds,
// where no choice of names helps, are left out of the worst.
std::optional<std::string> assign_names(const fleet&, const fleet_plan& plan)
{
    const std::string sharing = names_sharing(plan.shared);
    if (sharing.empty())
        return std::nullopt;
    const plan_query& q = plan.query;
    const std::string said =
        sharing + " and wake together: --assign FILE gives each machine a NAME of its own weight";
    // Past the weights the names can have, --assign spreads them over all of
    // them; figures for so many names would cost more than the plan.
    if (plan.name_count > assignable_weight_count())
        return sharing + " and wake together: --assign FILE spreads the machines evenly over the " +
               std::to_string(assignable_weight_count()) + " weights a NAME can have";
    mix_census census = count_mixes(q);
    const uint64_t cost = static_cast<uint64_t>(census.cases.size()) * plan.name_count;
    if (cost > draws_to_spend)
        return said;
    assign_goal goal;
    goal.lower = q.lower;
    goal.upper = q.upper;
    goal.count = plan.name_count;
    // One start second: its weights filled to the lowest peak, which is cheap;
    // more: distinct weights at random, which cost one plan of them.
    goal.effort = census.cases.size() == 1 ? 1 : 0;
    const peak_figures after = figures_of(choose_weights(census.cases, goal), census.cases, q.lower, q.upper);
    if (start_count(q) == 1) {
        if (after.worst >= plan.shown_peak || plan.shown_mix.mix == 0)
            return std::nullopt;
        return said + ", a peak of about " + machines(after.worst) + " in one second instead of " +
               std::to_string(plan.shown_peak);
    }
    const bool zeros = !plan.window.mix_zero_starts.empty();
    const uint32_t before = zeros ? plan.window.without_mix_zero.worst : plan.window.all.worst;
    const uint32_t worst = zeros ? after.worst_without_mix_zero : after.worst;
    if (worst >= before)
        return std::nullopt;
    return said + "; over these start seconds a worst of about " + machines(worst) +
           (zeros ? " besides mix 0" : "") + " instead of " + std::to_string(before) + ", a median of " +
           std::to_string(after.median) + " instead of " + std::to_string(plan.window.all.median);
}

// Nothing above applies: how near the ideal the load is, or how to widen it.
std::optional<std::string> otherwise(const fleet& names, const fleet_plan& plan)
{
    const uint64_t peak = start_count(plan.query) > 1 ? plan.window.all.p99 : plan.shown_peak;
    if (peak <= std::max<uint64_t>(2 * plan.ideal, 1))
        return "nothing to change: the load stays within twice the ideal";
    std::string said = "a wider range spreads the wake-ups: --max-load MACHINES names the smallest MAX that "
                       "keeps the 99th-percentile peak within MACHINES";
    if (names.model == name_model::windows_computer)
        said += "; a logon script has 600 s in all, so add --max-wait 600 less what the script takes";
    return said;
}

const rule rules[] = {move_off_mix_zero, assign_names, otherwise};

} // namespace

std::vector<std::string> summary_advice(const fleet& names, const fleet_plan& plan)
{
    std::vector<std::string> lines;
    for (const rule r : rules) {
        if (lines.size() == 2 || (r == otherwise && !lines.empty()))
            break;
        if (std::optional<std::string> line = r(names, plan))
            lines.push_back(*line);
    }
    return lines;
}

std::vector<std::string> load_advice(const fleet_plan& plan)
{
    const std::string sharing = names_sharing(plan.shared);
    if (sharing.empty())
        return {};
    return {
        sharing +
        " and wake together wherever they start: --assign FILE gives each machine a NAME of its own weight"};
}

std::vector<std::string> range_help(const range_table& table, const std::vector<weight_group>& groups)
{
    std::vector<std::string> lines;
    const std::string sharing = names_sharing(groups);
    const std::string cap = table.capped ? "within --max-wait" : "within the widest range";
    if (!sharing.empty())
        lines.push_back(
            "no wider wait " + cap + ": " + sharing +
            " and always wake together; --assign FILE gives each machine a NAME of its own weight");
    std::string other = "spreading the starts over more time (--spread shows what that does)";
    if (table.goal.capacity > 0)
        other += ", or a shorter job than " + std::to_string(table.goal.duration) + " s";
    lines.push_back((sharing.empty() ? "no wider wait " + cap + ": what would help is " : "or ") + other);
    return lines;
}

std::vector<std::string> map_advice(uint32_t p99_before, uint32_t p99_after, uint64_t ideal, bool slots)
{
    const char* lookup = slots ? "contrib/stagger-slot.sh or contrib/stagger-slot.cmd"
                               : "contrib/stagger-map.sh or contrib/stagger-map.cmd";
    std::vector<std::string> lines;
    if (p99_after >= p99_before && p99_before <= ideal)
        lines.push_back("the names as they are already reach the ideal: the map adds nothing");
    else if (p99_after >= p99_before)
        lines.push_back(
            "the map does no better than the names as they are: keep the names, or widen MIN..MAX");
    else
        lines.push_back(std::string("deploy the map with ") + lookup +
                        ", and run this again on each new list: listed machines keep what they have");
    // A tail far above the ideal is the range's to mend, not the map's.
    if (p99_after > 2 * ideal)
        lines.push_back("its 99th percentile is still " + std::to_string(p99_after) +
                        ", over twice the ideal " + std::to_string(ideal) +
                        ": --max-load names a MAX that reaches a peak you choose");
    return lines;
}

std::vector<std::string> suggest_advice(const std::string& best_time, uint32_t worst,
                                        const std::string& worst_day, uint64_t ideal)
{
    std::vector<std::string> lines{"start the job at " + best_time + ": at worst " + machines(worst) +
                                   " in one second, on " + worst_day};
    if (worst > 2 * ideal)
        lines.push_back("that is over twice the ideal " + std::to_string(ideal) +
                        ": a wider MIN..MAX or --assign lowers every time's peak");
    return lines;
}

std::vector<std::string> observed_advice(size_t differs, size_t did_not_run, size_t unknown)
{
    std::vector<std::string> lines;
    if (differs > 0)
        lines.push_back(std::to_string(differs) + (differs == 1 ? " record differs" : " records differ") +
                        " from the plan: those machines ran with another NAME (a stale map, a lost lookup, "
                        "another code page, an unquoted \"%USERNAME%\")");
    if (did_not_run > 0)
        lines.push_back(machines(did_not_run) + " left no record in the window: see that the job runs there "
                                                "and that its log reaches you");
    if (lines.empty() && unknown > 0)
        lines.push_back(machines(unknown) + " not in the list ran stagger: add them to the list, or plan "
                                            "without them");
    if (lines.empty())
        lines.push_back("nothing to change: every record ran as planned");
    return lines;
}

void write_advice(FILE* out, const std::vector<std::string>& lines)
{
    const size_t width = 78, indent = 21;
    for (const std::string& line : lines) {
        std::string text = "advice:";
        text.append(indent - text.size(), ' ');
        size_t column = indent;
        size_t from = 0;
        while (from < line.size()) {
            size_t end = line.find(' ', from);
            if (end == std::string::npos)
                end = line.size();
            const std::string word = line.substr(from, end - from);
            if (column > indent && column + 1 + word.size() > width) {
                text += "\n" + std::string(indent, ' ');
                column = indent;
            } else if (column > indent) {
                text += ' ';
                ++column;
            }
            text += word;
            column += word.size();
            from = end + 1;
        }
        std::fprintf(out, "%s\n", text.c_str());
    }
}

} // namespace stagger::planner
