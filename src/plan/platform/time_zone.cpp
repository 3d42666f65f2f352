#include "time_zone.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iterator>

namespace stagger::planner {

namespace {

bool is_leap(int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

unsigned month_days(int64_t year, unsigned month)
{
    static constexpr unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return days[month - 1] + (month == 2 && is_leap(year) ? 1 : 0);
}

} // namespace

int64_t days_of_date(int64_t y, unsigned m, unsigned d)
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

int32_t zone_offset(const time_zone& zone, int64_t utc)
{
    const auto later = std::upper_bound(zone.changes.begin(), zone.changes.end(), utc,
                                        [](int64_t t, const zone_change& c) { return t < c.at; });
    return later == zone.changes.begin() ? zone.first_offset : std::prev(later)->offset;
}

int64_t local_second(const time_zone& zone, int64_t utc) { return utc + zone_offset(zone, utc); }

local_fit utc_of_local(const time_zone& zone, int64_t local, int64_t& utc)
{
    // The offsets that could apply: those in effect a little before and
    // after, as no zone moves its clock by more than a day or twice a day.
    constexpr int64_t near = int64_t{2} * 86400;
    const auto from = std::lower_bound(zone.changes.begin(), zone.changes.end(), local - near,
                                       [](const zone_change& c, int64_t t) { return c.at < t; });
    std::vector<int32_t> offsets{from == zone.changes.begin() ? zone.first_offset : std::prev(from)->offset};
    auto to = from;
    for (; to != zone.changes.end() && to->at <= local + near; ++to)
        offsets.push_back(to->offset);
    std::vector<int64_t> seconds; // the distinct UTC seconds that read as local
    for (const int32_t offset : offsets) {
        const int64_t candidate = local - offset;
        if (zone_offset(zone, candidate) == offset &&
            std::find(seconds.begin(), seconds.end(), candidate) == seconds.end())
            seconds.push_back(candidate);
    }
    if (!seconds.empty()) {
        utc = *std::min_element(seconds.begin(), seconds.end());
        return seconds.size() > 1 ? local_fit::repeated : local_fit::once;
    }
    // In a gap: the change whose skip holds it.
    int32_t before = from == zone.changes.begin() ? zone.first_offset : std::prev(from)->offset;
    for (auto c = from; c != to; ++c) {
        if (c->at + before <= local && local < c->at + c->offset) {
            utc = c->at;
            return local_fit::skipped;
        }
        before = c->offset;
    }
    utc = local - zone_offset(zone, local); // not reached for a sound table
    return local_fit::skipped;
}

bool utc_of_civil(const time_zone& zone, unsigned year, unsigned month, unsigned day, unsigned hour,
                  unsigned minute, unsigned second, int64_t& utc, local_fit& fit)
{
    if (year < 1970 || year > 9999 || month < 1 || month > 12 || day < 1 || day > month_days(year, month) ||
        hour > 23 || minute > 59 || second > 59)
        return false;
    const int64_t local =
        days_of_date(year, month, day) * 86400 + int64_t{hour} * 3600 + int64_t{minute} * 60 + second;
    fit = utc_of_local(zone, local, utc);
    return true;
}

std::vector<int64_t> local_steps(const time_zone& zone, int64_t first, int64_t step, int64_t count)
{
    return local_steps(zone, first, local_second(zone, first), step, count);
}

std::vector<int64_t> local_steps(const time_zone& zone, int64_t first, int64_t local, int64_t step,
                                 int64_t count)
{
    std::vector<int64_t> starts;
    // The first is as given, even in an hour the clock goes through twice.
    for (int64_t k = 0; k < count; ++k) {
        int64_t utc = first;
        if (k > 0)
            utc_of_local(zone, local + k * step, utc);
        starts.push_back(utc);
    }
    return starts;
}

std::string offset_text(int32_t offset)
{
    const int32_t size = offset < 0 ? -offset : offset;
    char text[16];
    if (size % 60 != 0)
        std::snprintf(text, sizeof text, "%c%02d:%02d:%02d", offset < 0 ? '-' : '+', size / 3600,
                      size / 60 % 60, size % 60);
    else
        std::snprintf(text, sizeof text, "%c%02d:%02d", offset < 0 ? '-' : '+', size / 3600, size / 60 % 60);
    return text;
}

} // namespace stagger::planner
