#include "load_report.h"

#include "base/utc_time.h"
#include "chart_panels.h"
#include "chart_svg.h"
#include "input/code_page_name.h"
#include "model/running_jobs.h"

#include <algorithm>

namespace stagger::planner {

namespace {

const char* plural(uint64_t count, const char* one, const char* many) { return count == 1 ? one : many; }

unsigned long long ull(uint64_t value) { return static_cast<unsigned long long>(value); }

bool still_good(FILE* out) { return std::ferror(out) == 0; }

void add_drawn(std::string& text, const char* head, const drawn_peaks& peaks, const char* what)
{
    append(text, "%sp99 %u %s, median %u, worst %u\n", head, peaks.p99, what, peaks.median, peaks.worst);
}

} // namespace

std::string decimal_text(uint64_t sum, uint64_t divisor, unsigned places)
{
    uint64_t whole = sum / divisor;
    const uint64_t rest = sum % divisor;
    uint64_t unit = 1;
    for (unsigned i = 0; i < std::min(places, 6u); ++i)
        unit *= 10;
    // rest < divisor, which is at most a week of seconds: no product wraps.
    uint64_t parts = (rest * 2 * unit + divisor) / (2 * divisor);
    if (parts == unit) {
        ++whole;
        parts = 0;
    }
    std::string text = std::to_string(whole);
    if (parts == 0)
        return text;
    char digits[8];
    std::snprintf(digits, sizeof digits, "%0*llu", static_cast<int>(std::min(places, 6u)), ull(parts));
    std::string fraction = digits;
    fraction.erase(fraction.find_last_not_of('0') + 1);
    return text + "." + fraction;
}

namespace {

// A summary's expectation to so many places, or to as many more as show it
// is not 0: a week's spread gives a few thousandths of a machine a second.
std::string expected_text(uint64_t sum, uint64_t divisor, unsigned places)
{
    std::string text = decimal_text(sum, divisor, places);
    while (sum > 0 && text == "0" && places < 6)
        text = decimal_text(sum, divisor, ++places);
    return text;
}

} // namespace

std::string spread_lines(const spread_report& report)
{
    const expected_load& load = report.load;
    const auto spread = static_cast<uint64_t>(load.spread);
    std::string text;
    append(text, "arrivals:            each machine starts at a random second of %llu s from %s\n",
           ull(spread), format_time(load.start).c_str());
    const series_figures wake = window_figures(load.wake_up_sums, load.first, 1);
    append(text, "expected wake-ups:   at most %s in one second, at %s; p99 %s\n",
           expected_text(wake.peak, spread, 2).c_str(), format_time(wake.peak_second).c_str(),
           expected_text(wake.p99, spread, 2).c_str());
    append(text, "  without stagger:   %s starts in each second\n",
           expected_text(load.names, spread, 2).c_str());
    append(text, "busiest second:      over %u drawn arrivals, the same in every run:\n", report.drawn.runs);
    add_drawn(text, "  with stagger:      ", report.drawn.wake_ups, "wake-ups");
    add_drawn(text, "  without stagger:   ", report.drawn.starts, "starts");
    if (report.duration > 0) {
        const series_figures jobs = window_figures(load.wake_up_sums, load.first, report.duration);
        append(text, "jobs at once:        each job running %u s, expected at most %s, at %s; p99 %s\n",
               report.duration, expected_text(jobs.peak, spread, 1).c_str(),
               format_time(jobs.peak_second).c_str(), expected_text(jobs.p99, spread, 1).c_str());
        add_drawn(text, "  busiest second:    ", report.drawn.running, "jobs");
        add_drawn(text, "  without stagger:   ", report.drawn.running_unstaggered, "jobs");
    }
    return text;
}

namespace {

// The first machines the list lacks, and "..." when there are more.
std::string not_listed_text(const starts_plan& plan, unsigned code_page)
{
    std::string names;
    for (const fleet_name& name : plan.not_listed_names)
        names += (names.empty() ? "" : ", ") + name_as_utf8(code_page, name);
    if (plan.more_not_listed)
        names += ", ...";
    return names;
}

} // namespace

std::vector<std::string> starts_notes(const starts_plan& plan, const std::string& source, unsigned code_page)
{
    std::vector<std::string> notes;
    if (plan.not_listed > 0)
        notes.push_back(
            source + ": " + std::to_string(plan.not_listed) + (plan.not_listed == 1 ? " row" : " rows") +
            " of machines the list does not hold, not planned: " + not_listed_text(plan, code_page));
    if (plan.outside > 0)
        notes.push_back(source + ": " + std::to_string(plan.outside) +
                        (plan.outside == 1 ? " row" : " rows") + " outside the window, not planned");
    return notes;
}

std::string starts_lines(const starts_plan& plan, const std::string& source, uint32_t duration,
                         unsigned code_page)
{
    const starts_tally& t = plan.tally;
    std::string text;
    append(text, "starts read:         %llu %s of %s%s\n", ull(t.rows), plural(t.rows, "row", "rows"),
           source.c_str(), t.header ? ", after its header" : "");
    append(text, "  planned:           %llu\n", ull(plan.planned));
    append(text, "  outside window:    %llu\n", ull(plan.outside));
    append(text, "  not in the list:   %llu\n", ull(plan.not_listed));
    if (!plan.not_listed_names.empty())
        append(text, "    %s\n", not_listed_text(plan, code_page).c_str());
    append(text, "  unreadable time:   %llu\n", ull(t.unreadable_time));
    append(text, "  machine unknown:   %llu  (no name can be known for it)\n", ull(t.unplannable));
    if (plan.planned == 0) {
        text += "no start to plan\n";
        return text;
    }
    const counted_load& load = plan.load;
    append(text, "seconds planned:     %zu, from %s\n", load.wake_ups.size(),
           format_time(load.first).c_str());
    const series_figures wake = window_figures(load.wake_ups, load.first, 1);
    const series_figures bare = window_figures(load.starts, load.first, 1);
    append(text, "busiest second:      %llu wake-ups at %s; p99 %llu\n", ull(wake.peak),
           format_time(wake.peak_second).c_str(), ull(wake.p99));
    append(text, "  without stagger:   %llu starts at %s; p99 %llu\n", ull(bare.peak),
           format_time(bare.peak_second).c_str(), ull(bare.p99));
    if (duration > 0) {
        const series_figures jobs = window_figures(load.wake_ups, load.first, duration);
        const series_figures jobs_bare = window_figures(load.starts, load.first, duration);
        append(text, "jobs at once:        each job running %u s, at most %llu, at %s; p99 %llu\n", duration,
               ull(jobs.peak), format_time(jobs.peak_second).c_str(), ull(jobs.p99));
        append(text, "  without stagger:   at most %llu, at %s; p99 %llu\n", ull(jobs_bare.peak),
               format_time(jobs_bare.peak_second).c_str(), ull(jobs_bare.p99));
    }
    return text;
}

load_chart spread_chart(const spread_report& report, uint32_t capacity)
{
    const expected_load& load = report.load;
    load_chart chart;
    chart.title = "Expected load on the server: " + std::to_string(load.names) +
                  " machines starting at random in " + duration_text(load.spread) + " from " +
                  format_time(load.start);
    chart.note = "Each an expectation, exact: the average over every start second of the spread.";
    chart.first = load.start;
    chart.seconds =
        load.first - load.start + static_cast<int64_t>(load.wake_up_sums.size()) + report.duration;
    chart.run = run_length(chart.seconds, 1, chart_points);
    chart.duration = report.duration;
    chart.capacity = capacity;
    const auto spread = static_cast<double>(load.spread);
    const std::vector<uint64_t>& sums = load.wake_up_sums;
    chart.wake_ups = run_peaks(chart, load.first, sums.size(), spread, [&](size_t i) { return sums[i]; });
    const auto seconds = static_cast<size_t>(load.spread);
    chart.starts = run_peaks(chart, load.start, seconds, spread, [&](size_t) { return load.names; });
    if (report.duration > 0) {
        const std::vector<uint64_t> running = running_sums(sums, report.duration);
        chart.running =
            run_peaks(chart, load.first, running.size(), spread, [&](size_t i) { return running[i]; });
        const std::vector<uint64_t> bare(seconds, load.names);
        const std::vector<uint64_t> bare_running = running_sums(bare, report.duration);
        chart.running_starts = run_peaks(chart, load.start, bare_running.size(), spread,
                                         [&](size_t i) { return bare_running[i]; });
    }
    return chart;
}

load_chart starts_chart(const starts_plan& plan, uint32_t duration, uint32_t capacity)
{
    const counted_load& load = plan.load;
    load_chart chart;
    chart.title =
        "Load on the server of " + std::to_string(plan.planned) + " starts from " + format_time(load.first);
    chart.first = load.first;
    chart.seconds = static_cast<int64_t>(load.wake_ups.size()) + duration;
    chart.run = run_length(chart.seconds, 1, chart_points);
    chart.duration = duration;
    chart.capacity = capacity;
    chart.wake_ups =
        run_peaks(chart, load.first, load.wake_ups.size(), 1.0, [&](size_t i) { return load.wake_ups[i]; });
    chart.starts =
        run_peaks(chart, load.first, load.starts.size(), 1.0, [&](size_t i) { return load.starts[i]; });
    if (duration > 0) {
        std::vector<double> running(chart.wake_ups.size(), 0.0), bare(chart.wake_ups.size(), 0.0);
        const auto peak_into = [&](std::vector<double>& peaks) {
            return [&](size_t i, uint64_t sum) {
                double& peak = peaks[i / static_cast<size_t>(chart.run)];
                peak = std::max(peak, static_cast<double>(sum));
            };
        };
        each_window_sum(load.wake_ups, duration, peak_into(running));
        each_window_sum(load.starts, duration, peak_into(bare));
        chart.running = std::move(running);
        chart.running_starts = std::move(bare);
    }
    return chart;
}

bool write_spread_csv(FILE* out, const spread_report& report)
{
    const expected_load& load = report.load;
    const auto spread = static_cast<uint64_t>(load.spread);
    std::fprintf(out, "second,wake_ups,running\n");
    const std::vector<uint64_t>& sums = load.wake_up_sums;
    const uint32_t duration = std::max(report.duration, 1u);
    each_window_sum(sums, duration, [&](size_t i, uint64_t running) {
        if (!still_good(out))
            return;
        const uint64_t wake = i < sums.size() ? sums[i] : 0;
        std::fprintf(out, "%lld,%s,%s\n", static_cast<long long>(load.first) + static_cast<long long>(i),
                     decimal_text(wake, spread).c_str(),
                     report.duration > 0 ? decimal_text(running, spread).c_str() : "");
    });
    return still_good(out);
}

bool write_starts_csv(FILE* out, const starts_plan& plan, uint32_t duration)
{
    const counted_load& load = plan.load;
    std::fprintf(out, "second,wake_ups,running\n");
    each_window_sum(load.wake_ups, std::max(duration, 1u), [&](size_t i, uint64_t running) {
        if (!still_good(out))
            return;
        const uint32_t wake = i < load.wake_ups.size() ? load.wake_ups[i] : 0;
        if (duration > 0)
            std::fprintf(out, "%lld,%u,%llu\n",
                         static_cast<long long>(load.first) + static_cast<long long>(i), wake, ull(running));
        else
            std::fprintf(out, "%lld,%u,\n", static_cast<long long>(load.first) + static_cast<long long>(i),
                         wake);
    });
    return still_good(out);
}

bool write_jobs_csv(FILE* out, const fleet_plan& plan)
{
    const plan_query& q = plan.query;
    const bool several = start_count(q) > 1;
    std::fprintf(out, several ? "start,second,wake_ups,running\n" : "second,wake_ups,running\n");
    for (int64_t k = 0; k < start_count(q) && still_good(out); ++k) {
        const int64_t t = start_at(q, k);
        const std::vector<uint32_t> counts =
            several ? wake_ups(plan.groups, t, q.lower, q.upper) : plan.wake_ups;
        const std::string start = several ? format_time(t) + "," : std::string();
        each_window_sum(counts, plan.duration, [&](size_t i, uint64_t running) {
            if (still_good(out))
                std::fprintf(out, "%s%lld,%u,%llu\n", start.c_str(),
                             static_cast<long long>(t) + q.lower + static_cast<long long>(i),
                             i < counts.size() ? counts[i] : 0u, ull(running));
        });
    }
    return still_good(out);
}

} // namespace stagger::planner
