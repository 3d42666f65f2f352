#include "chart.h"

#include "plan.h"
#include "utc_time.h"

#include <algorithm>
#include <cstdio>

std::string histogram_text(const std::vector<uint32_t>& counts, uint32_t lower)
{
    const size_t rows_wanted = 20;
    const size_t per_row = (counts.size() + rows_wanted - 1) / rows_wanted;
    std::vector<uint64_t> rows((counts.size() + per_row - 1) / per_row, 0);
    for (size_t i = 0; i < counts.size(); ++i)
        rows[i / per_row] += counts[i];
    const uint64_t most = std::max<uint64_t>(1, *std::max_element(rows.begin(), rows.end()));
    const uint32_t last = lower + static_cast<uint32_t>(counts.size() - 1);
    const int width = std::snprintf(nullptr, 0, "%u", last);
    const int bar_width = 40;
    std::string text;
    char line[128];
    for (size_t r = 0; r < rows.size(); ++r) {
        const uint32_t from = lower + static_cast<uint32_t>(r * per_row);
        const uint32_t to = std::min(last, from + static_cast<uint32_t>(per_row - 1));
        // Any wake-up at all shows at least one mark.
        const auto marks = static_cast<int>((rows[r] * bar_width + most - 1) / most);
        char label[32];
        if (per_row == 1)
            std::snprintf(label, sizeof label, "%*u s %*s", width, from, width, "");
        else
            std::snprintf(label, sizeof label, "%*u-%*u s", width, from, width, to);
        std::snprintf(line, sizeof line, "  %s |%-*s %llu\n", label, bar_width,
                      std::string(static_cast<size_t>(marks), '#').c_str(),
                      static_cast<unsigned long long>(rows[r]));
        text += line;
    }
    return text;
}

namespace {

// Appends printf-style text to a string.
template <typename... Values> void append(std::string& text, const char* format, Values... values)
{
    char buffer[512];
    const int length = std::snprintf(buffer, sizeof buffer, format, values...);
    if (length > 0)
        text.append(buffer, std::min(static_cast<size_t>(length), sizeof buffer - 1));
}

std::string xml_escaped(const std::string& text)
{
    std::string escaped;
    for (const char c : text) {
        switch (c) {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

// A plot's frame inside the picture; top is where its plotting area starts.
constexpr double chart_width = 720, chart_height = 240, chart_left = 60, panel_height = 300;

void append_frame(std::string& svg, double top, const char* first, const char* last, const char* axis,
                  uint32_t most)
{
    const double bottom = top + chart_height, right = chart_left + chart_width;
    append(svg, "<line x1=\"%.0f\" y1=\"%.0f\" x2=\"%.0f\" y2=\"%.0f\" stroke=\"black\"/>\n", chart_left,
           bottom, right, bottom);
    append(svg, "<line x1=\"%.0f\" y1=\"%.0f\" x2=\"%.0f\" y2=\"%.0f\" stroke=\"black\"/>\n", chart_left, top,
           chart_left, bottom);
    append(svg, "<text x=\"%.0f\" y=\"%.0f\">%s</text>\n", chart_left, bottom + 16, first);
    append(svg, "<text x=\"%.0f\" y=\"%.0f\" text-anchor=\"end\">%s</text>\n", right, bottom + 16, last);
    append(svg, "<text x=\"%.0f\" y=\"%.0f\" text-anchor=\"middle\">%s</text>\n",
           chart_left + chart_width / 2, bottom + 36, axis);
    append(svg, "<text x=\"%.0f\" y=\"%.0f\" text-anchor=\"end\">%u</text>\n", chart_left - 6, top + 10,
           most);
    append(svg, "<text x=\"%.0f\" y=\"%.0f\" text-anchor=\"end\">0</text>\n", chart_left - 6, bottom);
}

void append_heading(std::string& svg, double y, int size, const std::string& text)
{
    append(svg, "<text x=\"%.0f\" y=\"%.0f\" font-size=\"%d\">", chart_left, y, size);
    svg += xml_escaped(text) + "</text>\n";
}

std::string svg_start(double height)
{
    const double width = chart_left + chart_width + 20;
    std::string svg;
    append(svg,
           "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%.0f\" height=\"%.0f\" "
           "viewBox=\"0 0 %.0f %.0f\" font-family=\"sans-serif\" font-size=\"12\">\n"
           "<rect width=\"100%%\" height=\"100%%\" fill=\"white\"/>\n",
           width, height, width, height);
    return svg;
}

// Wake-ups by delay as bars, one a second, in the plotting area from top.
void append_histogram(std::string& svg, const std::vector<uint32_t>& counts, uint32_t lower, double top)
{
    const uint32_t most = std::max<uint32_t>(1, *std::max_element(counts.begin(), counts.end()));
    const double bar = chart_width / static_cast<double>(counts.size());
    for (size_t i = 0; i < counts.size(); ++i) {
        if (counts[i] == 0)
            continue;
        const double h = chart_height * counts[i] / most;
        append(svg,
               "<rect x=\"%.2f\" y=\"%.2f\" width=\"%.2f\" height=\"%.2f\" fill=\"#3465a4\">"
               "<title>%u s: %u</title></rect>\n",
               chart_left + bar * static_cast<double>(i), top + chart_height - h, std::max(bar, 0.5), h,
               lower + static_cast<uint32_t>(i), counts[i]);
    }
    const std::string first = std::to_string(lower) + " s";
    const std::string last = std::to_string(lower + static_cast<uint32_t>(counts.size() - 1)) + " s";
    append_frame(svg, top, first.c_str(), last.c_str(), "delay (wake-ups per second)", most);
}

// The worst peak of each slice of the window as a line, over the ideal load.
void append_peak_line(std::string& svg, const fleet_plan& plan, uint64_t ideal, double top)
{
    const std::vector<uint32_t>& peaks = plan.window.slice_peaks;
    const plan_query& q = plan.query;
    const uint32_t most =
        std::max({uint32_t{1}, static_cast<uint32_t>(std::min<uint64_t>(ideal, 0xFFFFFFFFu)),
                  *std::max_element(peaks.begin(), peaks.end())});
    const double step = peaks.size() > 1 ? chart_width / static_cast<double>(peaks.size() - 1) : 0;
    const double bottom = top + chart_height;
    svg += "<polyline fill=\"none\" stroke=\"#cc0000\" stroke-width=\"1\" points=\"";
    for (size_t i = 0; i < peaks.size(); ++i)
        append(svg, "%s%.1f,%.1f", i == 0 ? "" : " ", chart_left + step * static_cast<double>(i),
               bottom - chart_height * peaks[i] / most);
    svg += "\"/>\n";
    const double ideal_y = bottom - chart_height * static_cast<double>(ideal) / most;
    append(svg,
           "<line x1=\"%.0f\" y1=\"%.1f\" x2=\"%.0f\" y2=\"%.1f\" stroke=\"#4e9a06\" "
           "stroke-dasharray=\"6 4\"/>\n",
           chart_left, ideal_y, chart_left + chart_width, ideal_y);
    // The times between the ends, at the quarters of the window.
    for (int quarter = 1; quarter < 4; ++quarter) {
        const double x = chart_left + chart_width * quarter / 4;
        // Short enough not to run into the next: the time of day, or the day.
        const std::string when = format_time(q.start + q.window * quarter / 4);
        const size_t t = when.find('T');
        const std::string time = q.window <= int64_t{2} * 86400 ? when.substr(t + 1, 5) : when.substr(0, t);
        append(svg,
               "<line x1=\"%.0f\" y1=\"%.0f\" x2=\"%.0f\" y2=\"%.0f\" stroke=\"black\"/>\n"
               "<text x=\"%.0f\" y=\"%.0f\" text-anchor=\"middle\">%s</text>\n",
               x, bottom, x, bottom + 4, x, bottom + 16, time.c_str());
    }
    const std::string first = format_time(q.start);
    const std::string last = format_time(q.start + (start_count(q) - 1) * q.step);
    append_frame(svg, top, first.c_str(), last.c_str(), "start second (UTC)", most);
}

} // namespace

std::string histogram_svg(const std::vector<uint32_t>& counts, uint32_t lower, const std::string& title)
{
    std::string svg = svg_start(40 + chart_height + 50);
    append_heading(svg, 20, 14, title);
    append_histogram(svg, counts, lower, 40);
    svg += "</svg>\n";
    return svg;
}

std::string plan_chart_svg(const fleet_plan& plan)
{
    const plan_query& q = plan.query;
    const size_t names = plan.name_count;
    const std::string bounds = ", bounds " + std::to_string(q.lower) + ".." + std::to_string(q.upper) + " s";
    const std::string wake_ups_title = "Wake-ups of " + std::to_string(names) + " names started at " +
                                       format_time(plan.shown_start) + bounds;
    if (start_count(q) == 1 || plan.window.slice_peaks.empty())
        return histogram_svg(plan.wake_ups, q.lower, wake_ups_title);
    const uint64_t ideal = plan.ideal;
    std::string svg = svg_start(50 + panel_height + 30 + chart_height + 50);
    append_heading(svg, 20, 14,
                   "Peak load of " + std::to_string(names) + " names over " + std::to_string(start_count(q)) +
                       " start seconds" + bounds);
    append_heading(svg, 38, 12,
                   "red: most machines waking in one second, each point the worst of " +
                       std::to_string(plan.window.slice_seconds) +
                       " start seconds; green dashes: the ideal, " + std::to_string(ideal));
    append_peak_line(svg, plan, ideal, 50);
    append_heading(svg, 50 + panel_height + 10, 14, wake_ups_title + " (the worst start second)");
    append_histogram(svg, plan.wake_ups, q.lower, 50 + panel_height + 30);
    svg += "</svg>\n";
    return svg;
}
