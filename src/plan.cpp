#include "plan.h"

#include "command.h"

#include <algorithm>
#include <thread>

void add_name_line(fleet& f, std::string_view line)
{
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    if (line.find_first_not_of(" \t") == std::string_view::npos) {
        ++f.blank;
        return;
    }
    // Exactly what the command keeps of a name argument: up to 15 bytes,
    // ending early at a zero byte.
    char seed_name[seed_name_size];
    const std::string argument(line);
    copy_seed_name(seed_name, argument.c_str());
    if (line.size() > seed_name_size - 1)
        ++f.cut;
    f.names.emplace_back(seed_name);
    f.weights.push_back(name_weight(seed_name));
}

fleet read_fleet(std::istream& in)
{
    fleet f;
    std::string line;
    while (std::getline(in, line))
        add_name_line(f, line);
    return f;
}

std::vector<weight_group> group_by_weight(const std::vector<uint32_t>& weights)
{
    std::vector<uint32_t> sorted(weights);
    std::sort(sorted.begin(), sorted.end());
    std::vector<weight_group> groups;
    for (const uint32_t w : sorted) {
        if (groups.empty() || groups.back().weight != w)
            groups.push_back({w, 0});
        ++groups.back().names;
    }
    return groups;
}

namespace {

size_t range_slots(uint32_t lower, uint32_t upper) { return std::min(upper - lower, max_offset) + size_t{1}; }

// The most names waking in one second at this start; counts comes in and goes
// out all zero, offsets is scratch space of one entry per group.
uint32_t peak_at(const std::vector<weight_group>& groups, int64_t start, uint32_t lower, uint32_t upper,
                 std::vector<uint32_t>& counts, std::vector<uint32_t>& offsets)
{
    const size_t n = groups.size();
    for (size_t i = 0; i < n; ++i)
        offsets[i] = delay_at(groups[i].weight, start, lower, upper) - lower;
    uint32_t peak = 0;
    for (size_t i = 0; i < n; ++i)
        peak = std::max(peak, counts[offsets[i]] += groups[i].names);
    for (size_t i = 0; i < n; ++i)
        counts[offsets[i]] = 0;
    return peak;
}

struct part {
    std::vector<uint64_t> peaks; // peaks[p]: start seconds whose peak is p
    uint32_t worst = 0;
    int64_t worst_start = 0;
};

void plan_part(const std::vector<weight_group>& groups, int64_t from, int64_t to, uint32_t lower,
               uint32_t upper, uint32_t names, part& out)
{
    std::vector<uint32_t> counts(range_slots(lower, upper));
    std::vector<uint32_t> offsets(groups.size());
    out.peaks.assign(size_t{names} + 1, 0);
    out.worst = 0;
    out.worst_start = from;
    for (int64_t start = from; start < to; ++start) {
        const uint32_t peak = peak_at(groups, start, lower, upper, counts, offsets);
        ++out.peaks[peak];
        if (peak > out.worst) {
            out.worst = peak;
            out.worst_start = start;
        }
    }
}

} // namespace

std::vector<uint32_t> wake_ups(const std::vector<weight_group>& groups, int64_t start, uint32_t lower,
                               uint32_t upper)
{
    std::vector<uint32_t> counts(range_slots(lower, upper));
    for (const auto& g : groups)
        counts[delay_at(g.weight, start, lower, upper) - lower] += g.names;
    return counts;
}

window_plan plan_window(const std::vector<weight_group>& groups, int64_t start, int64_t length,
                        uint32_t lower, uint32_t upper, unsigned threads)
{
    uint32_t names = 0;
    for (const auto& g : groups)
        names += g.names;
    // Each thread takes an equal run of start seconds; short windows need one.
    const int64_t per_thread_minimum = 256;
    const int64_t wanted = std::max<int64_t>(1, std::min<int64_t>(threads, length / per_thread_minimum));
    std::vector<part> parts(static_cast<size_t>(wanted));
    std::vector<std::thread> workers;
    for (int64_t i = 0; i < wanted; ++i) {
        const int64_t from = start + length * i / wanted;
        const int64_t to = start + length * (i + 1) / wanted;
        part& p = parts[static_cast<size_t>(i)];
        if (i + 1 == wanted)
            plan_part(groups, from, to, lower, upper, names, p);
        else
            workers.emplace_back([&groups, from, to, lower, upper, names, &p] {
                plan_part(groups, from, to, lower, upper, names, p);
            });
    }
    for (auto& w : workers)
        w.join();

    window_plan plan;
    std::vector<uint64_t> peaks(size_t{names} + 1, 0);
    for (size_t i = 0; i < parts.size(); ++i) {
        const part& p = parts[i];
        for (size_t k = 0; k < peaks.size(); ++k)
            peaks[k] += p.peaks[k];
        // Parts run in order of time: the first worst one is the earliest.
        if (i == 0 || p.worst > plan.worst_peak) {
            plan.worst_peak = p.worst;
            plan.worst_start = p.worst_start;
        }
    }
    // The lower median of the peaks over the window.
    const auto middle = static_cast<uint64_t>((length - 1) / 2);
    uint64_t seen = 0;
    for (size_t k = 0; k < peaks.size(); ++k) {
        seen += peaks[k];
        if (seen > middle) {
            plan.median_peak = static_cast<uint32_t>(k);
            break;
        }
    }
    return plan;
}

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
int64_t days_from_civil(int64_t y, unsigned m, unsigned d)
{
    // The year runs from March, so that the leap day comes last.
    if (m <= 2)
        y -= 1;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void civil_from_days(int64_t z, int64_t& y, unsigned& m, unsigned& d)
{
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = static_cast<int64_t>(yoe) + era * 400 + (m <= 2 ? 1 : 0);
}

bool read_digits(std::string_view text, size_t from, size_t count, unsigned& value)
{
    value = 0;
    for (size_t i = from; i < from + count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        value = value * 10 + static_cast<unsigned>(text[i] - '0');
    }
    return true;
}

} // namespace

bool parse_time(std::string_view text, int64_t& seconds)
{
    if (!text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos) {
        if (text.size() > 18)
            return false;
        int64_t value = 0;
        for (const char c : text)
            value = value * 10 + (c - '0');
        seconds = value;
        return true;
    }
    // YYYY-MM-DDTHH:MM:SSZ
    if (text.size() != 20 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' ||
        text[16] != ':' || text[19] != 'Z')
        return false;
    unsigned year, month, day, hour, minute, second;
    if (!read_digits(text, 0, 4, year) || !read_digits(text, 5, 2, month) || !read_digits(text, 8, 2, day) ||
        !read_digits(text, 11, 2, hour) || !read_digits(text, 14, 2, minute) ||
        !read_digits(text, 17, 2, second))
        return false;
    static constexpr unsigned month_days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (year < 1970 || month < 1 || month > 12 || day < 1 || day > month_days[month - 1] ||
        (month == 2 && day == 29 && !leap) || hour > 23 || minute > 59 || second > 59)
        return false;
    seconds =
        days_from_civil(year, month, day) * 86400 + int64_t{hour} * 3600 + int64_t{minute} * 60 + second;
    return true;
}

std::string format_time(int64_t seconds)
{
    const int64_t days = (seconds >= 0 ? seconds : seconds - 86399) / 86400;
    const int64_t of_day = seconds - days * 86400;
    int64_t y;
    unsigned m, d;
    civil_from_days(days, y, m, d);
    char text[64];
    std::snprintf(text, sizeof text, "%04lld-%02u-%02uT%02lld:%02lld:%02lldZ", static_cast<long long>(y), m,
                  d, static_cast<long long>(of_day / 3600), static_cast<long long>(of_day / 60 % 60),
                  static_cast<long long>(of_day % 60));
    return text;
}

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

std::string histogram_svg(const std::vector<uint32_t>& counts, uint32_t lower, const std::string& title)
{
    const double chart_width = 720, chart_height = 240, left = 60, top = 40;
    const uint32_t most = std::max<uint32_t>(1, *std::max_element(counts.begin(), counts.end()));
    const double bar = chart_width / static_cast<double>(counts.size());
    std::string escaped;
    for (const char c : title) {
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
    std::string svg;
    char buffer[512];
    std::snprintf(buffer, sizeof buffer,
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                  "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%.0f\" height=\"%.0f\" "
                  "viewBox=\"0 0 %.0f %.0f\" font-family=\"sans-serif\" font-size=\"12\">\n"
                  "<rect width=\"100%%\" height=\"100%%\" fill=\"white\"/>\n",
                  left + chart_width + 20, top + chart_height + 50, left + chart_width + 20,
                  top + chart_height + 50);
    svg += buffer;
    std::snprintf(buffer, sizeof buffer, "<text x=\"%.0f\" y=\"20\" font-size=\"14\">", left);
    svg += buffer;
    svg += escaped;
    svg += "</text>\n";
    for (size_t i = 0; i < counts.size(); ++i) {
        if (counts[i] == 0)
            continue;
        const double h = chart_height * counts[i] / most;
        std::snprintf(buffer, sizeof buffer,
                      "<rect x=\"%.2f\" y=\"%.2f\" width=\"%.2f\" height=\"%.2f\" fill=\"#3465a4\">"
                      "<title>%u s: %u</title></rect>\n",
                      left + bar * static_cast<double>(i), top + chart_height - h, std::max(bar, 0.5), h,
                      lower + static_cast<uint32_t>(i), counts[i]);
        svg += buffer;
    }
    std::snprintf(buffer, sizeof buffer,
                  "<line x1=\"%.0f\" y1=\"%.0f\" x2=\"%.0f\" y2=\"%.0f\" stroke=\"black\"/>\n"
                  "<line x1=\"%.0f\" y1=\"%.0f\" x2=\"%.0f\" y2=\"%.0f\" stroke=\"black\"/>\n"
                  "<text x=\"%.0f\" y=\"%.0f\">%u s</text>\n"
                  "<text x=\"%.0f\" y=\"%.0f\" text-anchor=\"end\">%u s</text>\n"
                  "<text x=\"%.0f\" y=\"%.0f\" text-anchor=\"middle\">delay (wake-ups per second)</text>\n"
                  "<text x=\"%.0f\" y=\"%.0f\" text-anchor=\"end\">%u</text>\n"
                  "<text x=\"%.0f\" y=\"%.0f\" text-anchor=\"end\">0</text>\n"
                  "</svg>\n",
                  left, top + chart_height, left + chart_width, top + chart_height, left, top, left,
                  top + chart_height, left, top + chart_height + 16, lower, left + chart_width,
                  top + chart_height + 16, lower + static_cast<uint32_t>(counts.size() - 1),
                  left + chart_width / 2, top + chart_height + 36, left - 6, top + 10, most, left - 6,
                  top + chart_height);
    svg += buffer;
    return svg;
}
