#include "summary.h"

#include "chart.h"
#include "code_page_name.h"
#include "name_notes.h"
#include "printable.h"
#include "utc_time.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

int weight_as_signed(uint32_t weight) { return static_cast<int32_t>(weight); }

// Names one after another, cut to fit the rest of an 80-column line.
std::string name_list(const shared_weight& group, size_t room, unsigned code_page)
{
    std::string text;
    const size_t count = group.name_count;
    for (size_t i = 0; i < group.names.size(); ++i) {
        const std::string next = (i == 0 ? "" : ", ") + printable(name_as_utf8(code_page, group.names[i]));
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
    const name_counts& counts = names.counts;
    std::fprintf(out, "names planned:       %zu\n", names.names.size());
    std::fprintf(out, "  name model:        %s\n", model_text(names.model));
    if (names.csv)
        write_csv_column(out, names.header);
    if (names.model != name_model::argument)
        std::fprintf(out, "  cut at a dot:      %zu\n", counts.cut_at_dot);
    std::fprintf(out, "  cut to 15 bytes:   %zu\n", counts.cut);
    std::fprintf(out, names.csv ? "  empty values:      %zu skipped\n" : "  blank lines:       %zu skipped\n",
                 counts.blank);
    std::fprintf(out, "  blanks trimmed:    %zu\n", counts.trimmed);
    if (names.model == name_model::windows_computer && (names.code_page == 0 || counts.high_bytes == 0))
        std::fprintf(out, "  bytes 0x80-0xFF:   %zu names (as given; Windows uses its ANSI code page)\n",
                     counts.high_bytes);
    else if (names.model == name_model::windows_computer)
        std::fprintf(out, "  bytes 0x80-0xFF:   %zu names (code page %u, as GetComputerNameA gives)\n",
                     counts.high_bytes, names.code_page);
    for (const std::string& line : name_count_lines(names))
        std::fprintf(out, "%s\n", line.c_str());
    if (names.model == name_model::argument && counts.dotted_or_lower > 0)
        std::fprintf(out, "hint: %zu dotted or lower-case names; plain stagger: --names linux|windows\n",
                     counts.dotted_or_lower);
    if (!names.csv && counts.quotes_or_commas > 0)
        std::fprintf(out, "hint: %zu lines hold quotes or commas; for a CSV export, give --column\n",
                     counts.quotes_or_commas);
    for (const auto& warning : name_warnings(names))
        for (const std::string& line : warning)
            std::fprintf(out, "%s\n", line.c_str());
}

void write_clock_mix(FILE* out, const mix_parts& parts)
{
    std::fprintf(out, "clock mix:           %u (day %d XOR second of the day %d)\n", parts.mix, parts.day,
                 parts.second_of_day);
    if (parts.mix == 0)
        std::fprintf(out, "  at this second every name draws the same delay\n");
}

void write_fleet_counts(FILE* out, const fleet& names, const fleet_plan& plan)
{
    const plan_query& q = plan.query;
    write_names_read(out, names);
    std::fprintf(out, "bounds:              %u..%u s (%llu seconds)\n", q.lower, q.upper,
                 static_cast<unsigned long long>(range_span(q.lower, q.upper)));
    if (start_count(q) > 1) {
        std::fprintf(out, "start seconds:       %lld, from %s\n", static_cast<long long>(start_count(q)),
                     format_time(q.start).c_str());
    } else {
        std::fprintf(out, "start second:        %s (%lld)\n", format_time(q.start).c_str(),
                     static_cast<long long>(q.start));
        write_clock_mix(out, plan.shown_mix);
    }
}

void write_weights(FILE* out, const fleet_plan& plan, unsigned code_page)
{
    std::vector<shared_weight> shared = plan.shared;
    const auto zero =
        std::find_if(shared.begin(), shared.end(), [](const shared_weight& s) { return s.weight == 0; });
    if (zero == shared.end()) {
        std::fprintf(out, "names that weigh 0:  0\n");
    } else {
        std::fprintf(out, "names that weigh 0:  %u  (they always wake at %u s, whatever the time)\n",
                     zero->name_count, plan.zero_weight_delay);
        std::fprintf(out, "  %s\n", name_list(*zero, 76, code_page).c_str());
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
        std::fprintf(out, "%s%s\n", head, name_list(shared[g], 78 - std::strlen(head), code_page).c_str());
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

void write_load(FILE* out, const fleet_plan& plan)
{
    if (start_count(plan.query) > 1) {
        write_window_load(out, plan.window, plan.ideal);
        std::fprintf(out, "distinct delays:     %zu at the worst start second\n", plan.distinct_delays);
        std::fprintf(out, "wake-ups by delay at the worst start second:\n");
    } else {
        std::fprintf(out, "distinct delays:     %zu\n", plan.distinct_delays);
        std::fprintf(out, "peak load:           %u machines in one second (ideal %llu)\n", plan.shown_peak,
                     static_cast<unsigned long long>(plan.ideal));
        std::fprintf(out, "wake-ups by delay:\n");
    }
    std::fputs(histogram_text(plan.wake_ups, plan.query.lower).c_str(), out);
}

} // namespace

bool write_summary(FILE* out, const fleet& names, const fleet_plan& plan)
{
    write_fleet_counts(out, names, plan);
    write_weights(out, plan, names.code_page);
    write_load(out, plan);
    return std::ferror(out) == 0;
}
