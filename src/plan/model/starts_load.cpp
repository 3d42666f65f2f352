#include "starts_load.h"

#include "base/draw_model.h"
#include "base/utc_time.h"

#include <algorithm>
#include <cstring>

namespace stagger::planner {

namespace {

bool same_name(const fleet_name& a, const fleet_name& b)
{
    return std::memcmp(a.bytes, b.bytes, sizeof a.bytes) == 0;
}

// The fleet's names, each once, in a table looked up by a hash of their 16
// bytes: a start row costs a lookup or two, however long the list.
struct name_table {
    std::vector<fleet_name> names;
    std::vector<uint8_t> used;
    size_t mask = 0;
};

size_t slot_of(const fleet_name& name, size_t mask)
{
    uint64_t a = 0, b = 0;
    std::memcpy(&a, name.bytes, 8);
    std::memcpy(&b, name.bytes + 8, 8);
    // Every byte moves every bit: names alike differ in a few bytes only.
    uint64_t h = a ^ (b * 0x9E3779B97F4A7C15u + (a << 31 | a >> 33));
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDu;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53u;
    h ^= h >> 33;
    return static_cast<size_t>(h & mask);
}

// The slot of the name, or of the empty slot where it would go.
size_t find_slot(const name_table& t, const fleet_name& name)
{
    size_t slot = slot_of(name, t.mask);
    while (t.used[slot] != 0 && !same_name(t.names[slot], name))
        slot = (slot + 1) & t.mask;
    return slot;
}

name_table table_of(const fleet& names)
{
    name_table t;
    size_t size = 16;
    while (size < 2 * names.every_name.size())
        size *= 2;
    t.names.resize(size);
    t.used.assign(size, 0);
    t.mask = size - 1;
    for (const fleet_name& name : names.every_name) {
        const size_t slot = find_slot(t, name);
        t.names[slot] = name;
        t.used[slot] = 1;
    }
    return t;
}

bool listed(const name_table& t, const fleet_name& name) { return t.used[find_slot(t, name)] != 0; }

constexpr size_t not_listed_shown = 10;

// What a name of the reader's slot was found to be: listed or not, and its
// weight. A log names the same machines again and again.
struct known_start {
    fleet_name name;
    bool valid = false;
    bool listed = false;
    uint32_t weight = 0;
};

const known_start& look_up(std::vector<known_start>& known, const name_table& t, const start_row& row,
                           known_start& scratch)
{
    known_start& k = row.slot < known.size() ? known[row.slot] : scratch;
    if (k.valid && same_name(k.name, row.name))
        return k;
    k.name = row.name;
    k.valid = true;
    k.listed = listed(t, row.name);
    k.weight = padded_name_weight(row.name.bytes);
    return k;
}

} // namespace

bool plan_starts(const fleet& names, const std::string& path, const starts_window& window, uint32_t lower,
                 uint32_t upper, starts_plan& plan, std::string& error)
{
    const name_table table = table_of(names);
    const name_rules rules{names.model, names.code_page, false};
    const int64_t from = window.from_given || window.seconds_given ? window.from : INT64_MIN;
    const int64_t to = window.seconds_given ? window.from + window.seconds - 1 : INT64_MAX;
    counted_load& load = plan.load;
    // The latest a start wakes: no draw lands further than max_offset above
    // the lower bound, however wide the range.
    const int64_t reach = int64_t{lower} + static_cast<int64_t>(range_slots(lower, upper)) - 1;
    if (window.seconds_given)
        cover_seconds(load, window.from, to + reach);
    bool any = false;
    std::string too_wide;
    std::vector<known_start> known(start_name_slots);
    known_start scratch;
    const auto take = [&](const start_row& row) {
        const known_start& k = look_up(known, table, row, scratch);
        if (!k.listed) {
            ++plan.not_listed;
            auto& shown = plan.not_listed_names;
            if (shown.size() < not_listed_shown &&
                std::none_of(shown.begin(), shown.end(),
                             [&](const fleet_name& n) { return same_name(n, row.name); }))
                shown.push_back(row.name);
            return;
        }
        if (row.time < from || row.time > to) {
            ++plan.outside;
            return;
        }
        if (!too_wide.empty())
            return;
        const int64_t earliest = any ? std::min(plan.earliest, row.time) : row.time;
        const int64_t latest = any ? std::max(plan.latest, row.time) : row.time;
        if (!window.seconds_given && latest - earliest >= longest_starts_span) {
            too_wide = "the starts in " + path + " span more than a year (" + format_time(earliest) + " to " +
                       format_time(latest) + "): give --at and --window";
            return;
        }
        if (!window.seconds_given)
            cover_seconds(load, row.time, row.time + reach);
        plan.earliest = earliest;
        plan.latest = latest;
        any = true;
        ++plan.planned;
        add_start(load, k.weight, row.time, lower, upper);
    };
    if (!read_starts_file(path, rules, take, plan.tally, error))
        return false;
    if (!too_wide.empty()) {
        error = too_wide;
        return false;
    }
    if (!window.seconds_given && any) {
        // Only the seconds the starts reach.
        const auto cut = static_cast<size_t>(plan.earliest - load.first);
        const auto keep = static_cast<size_t>(plan.latest + reach - plan.earliest + 1);
        load.wake_ups.erase(load.wake_ups.begin(), load.wake_ups.begin() + static_cast<std::ptrdiff_t>(cut));
        load.starts.erase(load.starts.begin(), load.starts.begin() + static_cast<std::ptrdiff_t>(cut));
        load.wake_ups.resize(keep);
        load.starts.resize(keep);
        load.first = plan.earliest;
    }
    return true;
}

} // namespace stagger::planner
