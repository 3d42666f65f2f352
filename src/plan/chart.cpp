#include "chart.h"

#include "utc_time.h"
#include "window.h"

#include <algorithm>
#include <cstdarg>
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
[[gnu::format(printf, 2, 3)]] void append(std::string& text, const char* format, ...)
{
    char buffer[512];
    va_list args;
    va_start(args, format);
    const int length = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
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

// The chart's frame: where the plot goes inside the picture.
constexpr double chart_width = 720, chart_height = 240, chart_left = 60, chart_top = 40;

void append_axes(std::string& svg, uint32_t first, uint32_t last, uint32_t most)
{
    const double bottom = chart_top + chart_height, right = chart_left + chart_width;
    append(svg, "<line x1=\"%.0f\" y1=\"%.0f\" x2=\"%.0f\" y2=\"%.0f\" stroke=\"black\"/>\n", chart_left,
           bottom, right, bottom);
    append(svg, "<line x1=\"%.0f\" y1=\"%.0f\" x2=\"%.0f\" y2=\"%.0f\" stroke=\"black\"/>\n", chart_left,
           chart_top, chart_left, bottom);
    append(svg, "<text x=\"%.0f\" y=\"%.0f\">%u s</text>\n", chart_left, bottom + 16, first);
    append(svg, "<text x=\"%.0f\" y=\"%.0f\" text-anchor=\"end\">%u s</text>\n", right, bottom + 16, last);
    append(svg, "<text x=\"%.0f\" y=\"%.0f\" text-anchor=\"middle\">delay (wake-ups per second)</text>\n",
           chart_left + chart_width / 2, bottom + 36);
    append(svg, "<text x=\"%.0f\" y=\"%.0f\" text-anchor=\"end\">%u</text>\n", chart_left - 6, chart_top + 10,
           most);
    append(svg, "<text x=\"%.0f\" y=\"%.0f\" text-anchor=\"end\">0</text>\n", chart_left - 6, bottom);
}

} // namespace

std::string histogram_svg(const std::vector<uint32_t>& counts, uint32_t lower, const std::string& title)
{
    const uint32_t most = std::max<uint32_t>(1, *std::max_element(counts.begin(), counts.end()));
    const double bar = chart_width / static_cast<double>(counts.size());
    const double width = chart_left + chart_width + 20, height = chart_top + chart_height + 50;
    std::string svg;
    append(svg,
           "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%.0f\" height=\"%.0f\" "
           "viewBox=\"0 0 %.0f %.0f\" font-family=\"sans-serif\" font-size=\"12\">\n"
           "<rect width=\"100%%\" height=\"100%%\" fill=\"white\"/>\n",
           width, height, width, height);
    svg += "<text x=\"60\" y=\"20\" font-size=\"14\">" + xml_escaped(title) + "</text>\n";
    for (size_t i = 0; i < counts.size(); ++i) {
        if (counts[i] == 0)
            continue;
        const double h = chart_height * counts[i] / most;
        append(svg,
               "<rect x=\"%.2f\" y=\"%.2f\" width=\"%.2f\" height=\"%.2f\" fill=\"#3465a4\">"
               "<title>%u s: %u</title></rect>\n",
               chart_left + bar * static_cast<double>(i), chart_top + chart_height - h, std::max(bar, 0.5), h,
               lower + static_cast<uint32_t>(i), counts[i]);
    }
    append_axes(svg, lower, lower + static_cast<uint32_t>(counts.size() - 1), most);
    svg += "</svg>\n";
    return svg;
}

std::string plan_chart_svg(const fleet_plan& plan, size_t names)
{
    const std::string title = "Wake-ups of " + std::to_string(names) + " names started at " +
                              format_time(plan.shown_start) + ", bounds " + std::to_string(plan.lower) +
                              ".." + std::to_string(plan.upper) + " s";
    return histogram_svg(plan.wake_ups, plan.lower, title);
}
