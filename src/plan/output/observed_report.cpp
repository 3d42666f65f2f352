#include "observed_report.h"

#include "advice.h"
#include "base/printable.h"
#include "base/utc_time.h"
#include "report.h"

#include <string>
#include <vector>

namespace stagger::planner {

namespace {

const char* plural(uint64_t count, const char* one, const char* many) { return count == 1 ? one : many; }

size_t count_of(const observed_report& r, verdict v) { return r.counts[static_cast<size_t>(v)]; }

const std::vector<checked_record>& first_of(const observed_report& r, verdict v)
{
    return r.first[static_cast<size_t>(v)];
}

// "ws-0001, ws-0002, ... (and 8 more)".
std::string machine_list(const observed_report& r, verdict v)
{
    std::string text;
    for (const checked_record& c : first_of(r, v))
        text += (text.empty() ? "" : ", ") + printable(c.machine);
    const size_t more = count_of(r, v) - first_of(r, v).size();
    if (more > 0)
        text += ", and " + std::to_string(more) + " more";
    return text;
}

std::string window_text(const observed_query& q)
{
    if (!q.windowed)
        return "every record of the log (give --at and --window for a part)";
    return format_time(q.from) + " to " + format_time(q.to) + " (" + std::to_string(q.to - q.from) +
           (q.to - q.from == 1 ? " second)" : " seconds)");
}

void write_peak(FILE* out, const char* label, const char* one, const char* many, uint32_t observed,
                int64_t observed_at, uint32_t planned, int64_t planned_at)
{
    std::fprintf(out, "%-21sobserved %u %s at %s, planned %u at %s\n", label, observed,
                 plural(observed, one, many), format_time(observed_at).c_str(), planned,
                 format_time(planned_at).c_str());
}

void write_lines(FILE* out, const char* label, const std::vector<named_line>& lines)
{
    for (const named_line& l : lines)
        std::fprintf(out, "%-21sline %zu: %s\n", label, l.line, l.text.c_str());
}

} // namespace

bool write_observed_summary(FILE* out, const observed_query& q, const observed_sources& s,
                            const observed_report& r)
{
    std::fprintf(out, "log:                 %s, %zu %s, %s\n", printable(s.log_path).c_str(), r.lines,
                 plural(r.lines, "line", "lines"), log_form_text(r.form));
    if (r.form == log_form::syslog)
        std::fprintf(out,
                     "  syslog times:      no year in the lines: read in %d (%s) or the year beside, "
                     "whichever is nearer; in %s\n",
                     syslog_year(q.clock), s.at_given ? "from --at" : "now",
                     q.clock.zone == nullptr ? "UTC" : printable(q.clock.zone->name).c_str());
    std::fprintf(out, "window:              %s\n", window_text(q).c_str());
    std::fprintf(out, "records:             %zu in the window", r.records);
    if (r.records > 0)
        std::fprintf(out, ", from %s to %s", format_time(r.first_time).c_str(),
                     format_time(r.last_time).c_str());
    if (r.outside > 0)
        std::fprintf(out, "; %zu outside it", r.outside);
    std::fprintf(out, "\n");
    std::fprintf(out, "machines listed:     %zu (names: %s)", r.machines, s.model.c_str());
    if (!s.map_path.empty())
        std::fprintf(out, ", %zu with a NAME in %s", r.map_rows_used, printable(s.map_path).c_str());
    std::fprintf(out, "\n");
    std::fprintf(out, "bounds:              %u..%u s\n", q.lower, q.upper);
    std::fprintf(out, "as planned:          %zu\n", count_of(r, verdict::as_planned));
    std::fprintf(out, "differs:             %zu\n", count_of(r, verdict::differs));
    std::fprintf(out, "unknown machine:     %zu  (records of machines not listed)\n",
                 count_of(r, verdict::unknown_machine));
    std::fprintf(out, "did not run:         %zu  (listed, with no record in the window)\n",
                 count_of(r, verdict::did_not_run));
    if (count_of(r, verdict::as_planned) > 0)
        std::fprintf(out, "  as planned:        %s\n", machine_list(r, verdict::as_planned).c_str());
    for (const checked_record& c : first_of(r, verdict::differs)) {
        std::fprintf(out, "  differs:           %s at %s: %u s, planned %u s", printable(c.machine).c_str(),
                     format_time(c.time).c_str(), c.delay, c.planned);
        if (!c.drawn_by.empty())
            std::fprintf(out, "; drawn by %s", c.drawn_by.c_str());
        std::fprintf(out, "\n");
    }
    if (count_of(r, verdict::unknown_machine) > 0)
        std::fprintf(out, "  unknown machines:  %s\n", machine_list(r, verdict::unknown_machine).c_str());
    if (count_of(r, verdict::did_not_run) > 0)
        std::fprintf(out, "  did not run:       %s\n", machine_list(r, verdict::did_not_run).c_str());
    if (r.records > count_of(r, verdict::unknown_machine)) {
        write_peak(out, "busiest second:", "wake-up", "wake-ups", r.observed.busiest,
                   r.observed.busiest_second, r.planned.busiest, r.planned.busiest_second);
        if (q.duration > 0)
            write_peak(out, "jobs at once:", "job", "jobs", r.observed.running, r.observed.running_second,
                       r.planned.running, r.planned.running_second);
        std::fprintf(out, "  (the listed machines' records; planned: the delays drawn at the same starts)\n");
    }
    if (r.unrecognised > 0)
        std::fprintf(out, "lines not read:      %zu, of no form the log is in\n", r.unrecognised);
    write_lines(out, "", r.first_unrecognised);
    if (r.bad > 0)
        std::fprintf(out, "records not read:    %zu\n", r.bad);
    write_lines(out, "", r.first_bad);
    if (r.records > 0)
        write_advice(out, observed_advice(count_of(r, verdict::differs), count_of(r, verdict::did_not_run),
                                          count_of(r, verdict::unknown_machine)));
    return std::ferror(out) == 0;
}

bool write_observed_csv_header(FILE* out)
{
    std::fprintf(out, "machine,time,delay,planned,verdict\n");
    return std::ferror(out) == 0;
}

bool write_observed_csv_row(FILE* out, const checked_record& record)
{
    const checked_record& c = record;
    const std::string machine = csv_field(c.machine);
    if (c.kind == verdict::did_not_run)
        std::fprintf(out, "%s,,,,%s\n", machine.c_str(), verdict_text(c.kind));
    else if (c.kind == verdict::unknown_machine)
        std::fprintf(out, "%s,%s,%u,,%s\n", machine.c_str(), format_time(c.time).c_str(), c.delay,
                     verdict_text(c.kind));
    else
        std::fprintf(out, "%s,%s,%u,%u,%s\n", machine.c_str(), format_time(c.time).c_str(), c.delay,
                     c.planned, verdict_text(c.kind));
    return std::ferror(out) == 0;
}

std::vector<std::string> observed_line_messages(const observed_sources& s, const observed_report& r)
{
    std::vector<std::string> messages;
    if (r.unrecognised > 0)
        messages.push_back(s.log_path + ": " + std::to_string(r.unrecognised) +
                           (r.unrecognised == 1 ? " line" : " lines") + " of no form the log is in");
    for (const named_line& l : r.first_unrecognised)
        messages.push_back(s.log_path + ": line " + std::to_string(l.line) + ": " + l.text);
    for (const named_line& l : r.first_bad)
        messages.push_back(s.log_path + ": line " + std::to_string(l.line) + ": " + l.text);
    if (r.bad > r.first_bad.size())
        messages.push_back(s.log_path + ": " + std::to_string(r.bad) + " records not read in all");
    return messages;
}

} // namespace stagger::planner
