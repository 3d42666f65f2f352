#include "report.h"

#include "chart.h"
#include "utc_time.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::string csv_field(const std::string& text)
{
    if (text.find_first_of(",\"\r\n") == std::string::npos)
        return text;
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

int weight_as_signed(uint32_t weight) { return static_cast<int32_t>(weight); }

bool still_good(FILE* out) { return std::ferror(out) == 0; }

// At most this many names of one weight are ever listed: more never fit a line.
constexpr size_t names_listed = 40;

// A weight shared by several names, with the first of those names.
struct shared_weight {
    uint32_t weight = 0;
    uint32_t name_count = 0;
    std::vector<const std::string*> names; // at most names_listed
};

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
            found->names.push_back(&names.names[i]);
    }
    return shared;
}

// Names one after another, cut to fit the rest of an 80-column line.
std::string name_list(const shared_weight& group, size_t room)
{
    std::string text;
    const size_t count = group.name_count;
    for (size_t i = 0; i < group.names.size(); ++i) {
        const std::string next = (i == 0 ? "" : ", ") + *group.names[i];
        const std::string more = ", and " + std::to_string(count - i) + " more";
        if (text.size() + next.size() + (i + 1 < count ? more.size() : 0) > room) {
            text += i == 0 ? more.substr(2) : more;
            return text;
        }
        text += next;
    }
    if (group.names.size() < count)
        text += ", and " + std::to_string(count - group.names.size()) + " more";
    return text;
}

void write_fleet_counts(FILE* out, const fleet& names, const fleet_plan& plan)
{
    const uint64_t span = uint64_t{plan.upper} - plan.lower + 1;
    std::fprintf(out, "names planned:       %zu\n", names.names.size());
    std::fprintf(out, "  cut to 15 bytes:   %zu\n", names.cut);
    std::fprintf(out, "  blank lines:       %zu skipped\n", names.blank);
    std::fprintf(out, "bounds:              %u..%u s (%llu seconds)\n", plan.lower, plan.upper,
                 static_cast<unsigned long long>(span));
    if (plan.length > 1)
        std::fprintf(out, "start seconds:       %lld, from %s\n", static_cast<long long>(plan.length),
                     format_time(plan.start).c_str());
    else
        std::fprintf(out, "start second:        %s (%lld)\n", format_time(plan.start).c_str(),
                     static_cast<long long>(plan.start));
}

void write_weights(FILE* out, const fleet& names, const fleet_plan& plan)
{
    std::vector<shared_weight> shared = shared_weights(names, plan.groups);
    const auto zero =
        std::find_if(shared.begin(), shared.end(), [](const shared_weight& s) { return s.weight == 0; });
    if (zero == shared.end()) {
        std::fprintf(out, "names that weigh 0:  0\n");
    } else {
        std::fprintf(out, "names that weigh 0:  %u  (they wake at or next to the lower bound, every time)\n",
                     zero->name_count);
        std::fprintf(out, "  %s\n", name_list(*zero, 76).c_str());
        if (zero->name_count == 1)
            shared.erase(zero);
    }
    // The largest groups first; among equals, by weight.
    std::stable_sort(shared.begin(), shared.end(), [](const shared_weight& a, const shared_weight& b) {
        return a.name_count > b.name_count;
    });
    size_t shared_names = 0;
    for (const auto& s : shared)
        shared_names += s.name_count;
    std::fprintf(out, "distinct weights:    %zu\n", plan.groups.size());
    std::fprintf(out, "shared weights:      %zu groups, %zu names  (each group always wakes together)\n",
                 shared.size(), shared_names);
    const size_t groups_shown = 10;
    for (size_t g = 0; g < shared.size() && g < groups_shown; ++g) {
        char head[64];
        std::snprintf(head, sizeof head, "  weight %d, %u names: ", weight_as_signed(shared[g].weight),
                      shared[g].name_count);
        std::fprintf(out, "%s%s\n", head, name_list(shared[g], 78 - std::strlen(head)).c_str());
    }
    if (shared.size() > groups_shown)
        std::fprintf(out, "  and %zu more groups\n", shared.size() - groups_shown);
}

void write_load(FILE* out, const fleet& names, const fleet_plan& plan)
{
    const uint64_t span = uint64_t{plan.upper} - plan.lower + 1;
    const uint64_t ideal = (names.names.size() + span - 1) / span;
    const auto distinct = static_cast<size_t>(
        std::count_if(plan.wake_ups.begin(), plan.wake_ups.end(), [](uint32_t c) { return c > 0; }));
    if (plan.length > 1) {
        std::fprintf(out, "peak load:           median %u, worst %u machines in one second (ideal %llu)\n",
                     plan.window.median_peak, plan.window.worst_peak, static_cast<unsigned long long>(ideal));
        std::fprintf(out, "worst start second:  %s (%lld)\n", format_time(plan.window.worst_start).c_str(),
                     static_cast<long long>(plan.window.worst_start));
        std::fprintf(out, "distinct delays:     %zu at the worst start second\n", distinct);
        std::fprintf(out, "wake-ups by delay at the worst start second:\n");
    } else {
        const uint32_t peak = *std::max_element(plan.wake_ups.begin(), plan.wake_ups.end());
        std::fprintf(out, "distinct delays:     %zu\n", distinct);
        std::fprintf(out, "peak load:           %u machines in one second (ideal %llu)\n", peak,
                     static_cast<unsigned long long>(ideal));
        std::fprintf(out, "wake-ups by delay:\n");
    }
    std::fputs(histogram_text(plan.wake_ups, plan.lower).c_str(), out);
}

} // namespace

bool write_summary(FILE* out, const fleet& names, const fleet_plan& plan)
{
    write_fleet_counts(out, names, plan);
    write_weights(out, names, plan);
    write_load(out, names, plan);
    return still_good(out);
}

bool write_csv(FILE* out, const fleet& names, const fleet_plan& plan)
{
    std::fprintf(out, "name,weight,delay\n");
    for (size_t i = 0; i < names.names.size() && still_good(out); ++i)
        std::fprintf(out, "%s,%d,%u\n", csv_field(names.names[i]).c_str(), weight_as_signed(names.weights[i]),
                     delay_at(names.weights[i], plan.start, plan.lower, plan.upper));
    return still_good(out);
}

bool write_this_machine(FILE* out, const fleet& names, const fleet_plan& plan, int64_t seconds, bool csv)
{
    const std::string& name = names.names.front();
    const uint32_t weight = names.weights.front();
    const int64_t end = plan.start + seconds;
    if (csv)
        std::fprintf(out, "start,name,weight,delay\n");
    else
        std::fprintf(out, "this machine: \"%s\", weight %d, bounds %u..%u\n", name.c_str(),
                     weight_as_signed(weight), plan.lower, plan.upper);
    for (int64_t t = plan.start; t < end && still_good(out); ++t) {
        const uint32_t delay = delay_at(weight, t, plan.lower, plan.upper);
        if (csv)
            std::fprintf(out, "%s,%s,%d,%u\n", format_time(t).c_str(), csv_field(name).c_str(),
                         weight_as_signed(weight), delay);
        else
            std::fprintf(out, "  started at %s (%lld): sleep.. %u sec.\n", format_time(t).c_str(),
                         static_cast<long long>(t), delay);
    }
    return still_good(out);
}
