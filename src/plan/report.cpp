#include "report.h"

#include "chart.h"
#include "printable.h"
#include "utc_time.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::string csv_field(std::string_view text)
{
    if (text.find_first_of(",\"\r\n") == std::string_view::npos)
        return std::string(text);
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
    std::vector<std::string> names; // at most names_listed, printable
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
            found->names.push_back(printable(name_text(names.names[i])));
    }
    return shared;
}

// Names one after another, cut to fit the rest of an 80-column line.
std::string name_list(const shared_weight& group, size_t room)
{
    std::string text;
    const size_t count = group.name_count;
    for (size_t i = 0; i < group.names.size(); ++i) {
        const std::string next = (i == 0 ? "" : ", ") + group.names[i];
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

const char* model_text(name_model model)
{
    switch (model) {
    case name_model::linux_host:
        return "linux (host name up to the first dot, 15 bytes)";
    case name_model::windows_computer:
        return "windows (computer name: up to a dot, 15 bytes, upper case)";
    case name_model::argument:
        break;
    }
    return "argument (as stagger's NAME argument, 15 bytes)";
}

// The CSV column read, its header cut to fit the line.
void write_csv_column(FILE* out, const csv_header& header)
{
    char where[96];
    std::snprintf(where, sizeof where, "column %zu of %zu; the header row is not a name", header.column + 1,
                  header.columns);
    const size_t room = 80 - std::strlen("  CSV column:        \"\", ") - std::strlen(where);
    std::string shown = printable(header.name);
    if (shown.size() > room)
        shown.replace(room > 3 ? room - 3 : 0, std::string::npos, "...");
    std::fprintf(out, "  CSV column:        \"%s\", %s\n", shown.c_str(), where);
}

void write_names_read(FILE* out, const fleet& names)
{
    std::fprintf(out, "names planned:       %zu\n", names.names.size());
    std::fprintf(out, "  name model:        %s\n", model_text(names.model));
    if (names.csv)
        write_csv_column(out, names.header);
    if (names.model != name_model::argument)
        std::fprintf(out, "  cut at a dot:      %zu\n", names.cut_at_dot);
    std::fprintf(out, "  cut to 15 bytes:   %zu\n", names.cut);
    std::fprintf(out, names.csv ? "  empty values:      %zu skipped\n" : "  blank lines:       %zu skipped\n",
                 names.blank);
    std::fprintf(out, "  blanks trimmed:    %zu\n", names.trimmed);
    if (names.model == name_model::windows_computer)
        std::fprintf(out, "  bytes 0x80-0xFF:   %zu names (as given; Windows uses its ANSI code page)\n",
                     names.high_bytes);
    if (names.model == name_model::argument && names.dotted_or_lower > 0)
        std::fprintf(out, "hint: %zu dotted or lower-case names; plain stagger: --names linux|windows\n",
                     names.dotted_or_lower);
    if (!names.csv && names.quotes_or_commas > 0)
        std::fprintf(out, "hint: %zu lines hold quotes or commas; for a CSV export, give --column\n",
                     names.quotes_or_commas);
}

void write_clock_mix(FILE* out, int64_t start)
{
    const int32_t reading = clock_reading(start);
    const uint32_t mix = clock_mix(reading, reading);
    std::fprintf(out, "clock mix:           %u (day %d XOR second of the day %d)\n", mix, reading / 86400,
                 reading % 86400);
    if (mix == 0)
        std::fprintf(out, "  at this second every name draws the same delay\n");
}

void write_fleet_counts(FILE* out, const fleet& names, const fleet_plan& plan)
{
    const uint64_t span = range_span(plan.lower, plan.upper);
    write_names_read(out, names);
    std::fprintf(out, "bounds:              %u..%u s (%llu seconds)\n", plan.lower, plan.upper,
                 static_cast<unsigned long long>(span));
    if (plan.length > 1) {
        std::fprintf(out, "start seconds:       %lld, from %s\n", static_cast<long long>(plan.length),
                     format_time(plan.start).c_str());
    } else {
        std::fprintf(out, "start second:        %s (%lld)\n", format_time(plan.start).c_str(),
                     static_cast<long long>(plan.start));
        write_clock_mix(out, plan.start);
    }
}

void write_weights(FILE* out, const fleet& names, const fleet_plan& plan)
{
    std::vector<shared_weight> shared = shared_weights(names, plan.groups);
    const auto zero =
        std::find_if(shared.begin(), shared.end(), [](const shared_weight& s) { return s.weight == 0; });
    if (zero == shared.end()) {
        std::fprintf(out, "names that weigh 0:  0\n");
    } else {
        // Their seed is 0 at any time, so they always draw the first value from 0.
        std::fprintf(out, "names that weigh 0:  %u  (they always wake at %u s, whatever the time)\n",
                     zero->name_count, delay_for_mix(0, 0, plan.lower, plan.upper));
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

// The start seconds at which every name draws alike, three a line.
void write_mix_zero_starts(FILE* out, const std::vector<int64_t>& starts)
{
    if (starts.empty()) {
        std::fprintf(out, "mix-0 seconds:       none in this window\n");
        return;
    }
    std::fprintf(out, "mix-0 seconds:       %zu  (every name draws the same delay then)\n", starts.size());
    const size_t listed = std::min<size_t>(starts.size(), 9);
    for (size_t i = 0; i < listed; ++i)
        std::fprintf(out, "%s%s%s", i % 3 == 0 ? "  " : ", ", format_time(starts[i]).c_str(),
                     i % 3 == 2 || i + 1 == listed ? "\n" : "");
    if (starts.size() > listed)
        std::fprintf(out, "  and %zu more, one a day at the second of the day equal to the day number\n",
                     starts.size() - listed);
}

void write_window_load(FILE* out, const window_plan& window, uint64_t ideal)
{
    write_mix_zero_starts(out, window.mix_zero_starts);
    std::fprintf(out, "peak load:           median %u, worst %u machines in one second (ideal %llu)\n",
                 window.all.median, window.all.worst, static_cast<unsigned long long>(ideal));
    const peak_stats& usual = window.without_mix_zero;
    if (!window.mix_zero_starts.empty() && usual.seconds > 0)
        std::fprintf(out, "  without mix 0:     median %u, worst %u, at %s\n", usual.median, usual.worst,
                     format_time(usual.worst_start).c_str());
    std::fprintf(out, "worst start second:  %s (%lld)\n", format_time(window.all.worst_start).c_str(),
                 static_cast<long long>(window.all.worst_start));
}

void write_load(FILE* out, const fleet& names, const fleet_plan& plan)
{
    const uint64_t ideal = ideal_load(names.names.size(), plan.lower, plan.upper);
    const auto distinct = static_cast<size_t>(
        std::count_if(plan.wake_ups.begin(), plan.wake_ups.end(), [](uint32_t c) { return c > 0; }));
    if (plan.length > 1) {
        write_window_load(out, plan.window, ideal);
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
        std::fprintf(out, "%s,%d,%u\n", csv_field(name_text(names.names[i])).c_str(),
                     weight_as_signed(names.weights[i]),
                     delay_at(names.weights[i], plan.start, plan.lower, plan.upper));
    return still_good(out);
}

bool write_this_machine(FILE* out, const fleet& names, const fleet_plan& plan, int64_t seconds, bool csv)
{
    const std::string_view name = name_text(names.names.front());
    const uint32_t weight = names.weights.front();
    const int64_t end = plan.start + seconds;
    if (csv)
        std::fprintf(out, "start,name,weight,delay\n");
    else
        std::fprintf(out, "this machine: \"%s\", weight %d, bounds %u..%u\n", printable(name).c_str(),
                     weight_as_signed(weight), plan.lower, plan.upper);
    // Checked at every row: a long listing into a full disk stops at once.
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

bool write_range_table(FILE* out, const range_table& table, bool csv)
{
    if (csv) {
        std::fprintf(out, "upper,median,p99,worst\n");
        for (const auto& row : table.rows)
            std::fprintf(out, "%u,%u,%u,%u\n", row.upper, row.stats.median, row.stats.p99, row.stats.worst);
        return still_good(out);
    }
    std::fprintf(out, "peak load for each upper bound, lower bound %u,\nover %lld start seconds from %s:\n",
                 table.lower, static_cast<long long>(table.length), format_time(table.start).c_str());
    std::fprintf(out, "  upper bound   median peak   p99 peak   worst peak\n");
    for (const auto& row : table.rows)
        std::fprintf(out, "  %11u   %11u   %8u   %10u\n", row.upper, row.stats.median, row.stats.p99,
                     row.stats.worst);
    const auto fits = std::find_if(table.rows.begin(), table.rows.end(),
                                   [&](const range_row& row) { return row.stats.p99 <= table.max_load; });
    if (fits == table.rows.end())
        std::fprintf(out, "no upper bound up to %u keeps the 99th-percentile peak at or below %u\n",
                     table.rows.back().upper, table.max_load);
    else
        std::fprintf(out, "first upper bound with a p99 peak of at most %u: %u  (stagger %u %u)\n",
                     table.max_load, fits->upper, table.lower, fits->upper);
    return still_good(out);
}
