#include "starts_load.h"

#include "base/draw_model.h"
#include "base/utc_time.h"

#include <algorithm>
#include <atomic>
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

// What a name was found to be: listed or not, and its weight. A log names
// the same machines again and again: the reader keeps it in the word beside
// the name, as known | listed << 32 | weight.
struct name_facts {
    bool listed;
    uint32_t weight;
};
constexpr uint64_t facts_known = uint64_t{1} << 63;

// A start of a listed machine within the window, and its delay there.
struct planned_start {
    int64_t time;
    uint32_t delay;
};

// What the rows of one part of a block come to, read on its own thread;
// gathered into the plan in the file's order once the block is read.
struct part_starts {
    std::vector<planned_start> planned;
    uint64_t not_listed = 0;
    uint64_t outside = 0;
    std::vector<fleet_name> not_listed_names; // the part's first few, each once
    bool more_not_listed = false;             // and others beyond them
};

// more: set when NAME is another machine than those shown, and no more fit.
void add_once(std::vector<fleet_name>& shown, bool& more, const fleet_name& name)
{
    if (std::any_of(shown.begin(), shown.end(), [&](const fleet_name& n) { return same_name(n, name); }))
        return;
    if (shown.size() < not_listed_shown)
        shown.push_back(name);
    else
        more = true;
}

name_facts look_up(const name_table& t, const start_row& row)
{
    const uint64_t kept = row.note != nullptr ? row.note->load(std::memory_order_relaxed) : 0;
    if (kept != 0)
        return {(kept >> 32 & 1) != 0, static_cast<uint32_t>(kept)};
    const name_facts facts{listed(t, row.name), padded_name_weight(row.name.bytes)};
    if (row.note != nullptr)
        row.note->store(facts_known | (facts.listed ? uint64_t{1} << 32 : 0) | facts.weight,
                        std::memory_order_relaxed);
    return facts;
}

} // namespace

bool plan_starts(const fleet& names, const std::string& path, const starts_window& window, uint32_t lower,
                 uint32_t upper, unsigned threads, starts_plan& plan, std::string& error)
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
    std::vector<part_starts> parts(starts_parts(threads));
    // On the part's thread: what can be known of a row on its own.
    const auto take = [&](size_t k, const start_row& row) {
        part_starts& part = parts[k];
        const name_facts facts = look_up(table, row);
        if (!facts.listed) {
            ++part.not_listed;
            add_once(part.not_listed_names, part.more_not_listed, row.name);
        } else if (row.time < from || row.time > to)
            ++part.outside;
        else
            part.planned.push_back({row.time, delay_at(facts.weight, row.time, lower, upper)});
    };
    // Then, in the file's order, the load: its seconds grow with the starts
    // where no window is given, as long as they span less than a year.
    const auto block_done = [&](size_t count) {
        for (size_t k = 0; k < count; ++k) {
            part_starts& part = parts[k];
            plan.not_listed += part.not_listed;
            plan.outside += part.outside;
            for (const fleet_name& name : part.not_listed_names)
                add_once(plan.not_listed_names, plan.more_not_listed, name);
            plan.more_not_listed = plan.more_not_listed || part.more_not_listed;
            for (const planned_start& start : part.planned) {
                if (!too_wide.empty())
                    break;
                const int64_t earliest = any ? std::min(plan.earliest, start.time) : start.time;
                const int64_t latest = any ? std::max(plan.latest, start.time) : start.time;
                if (!window.seconds_given && latest - earliest >= longest_starts_span) {
                    too_wide = "the starts in " + path + " span more than a year (" + format_time(earliest) +
                               " to " + format_time(latest) + "): give --at and --window";
                    break;
                }
                if (!window.seconds_given)
                    cover_seconds(load, start.time, start.time + reach);
                plan.earliest = earliest;
                plan.latest = latest;
                any = true;
                ++plan.planned;
                add_start_delay(load, start.time, start.delay);
            }
            part.not_listed = part.outside = 0;
            part.not_listed_names.clear();
            part.more_not_listed = false;
            part.planned.clear();
        }
    };
    if (!read_starts_file(path, rules, threads, take, block_done, plan.tally, error))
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
