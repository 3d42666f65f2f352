#include "assign_slots.h"

#include "input/code_page_name.h"
#include "row_index.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <numeric>

namespace stagger::planner {

namespace {

constexpr std::string_view header = "machine,delay";

bool read_delay(std::string_view text, uint32_t& delay)
{
    if (text.empty() || text.size() > 10)
        return false;
    uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    if (value > 0xFFFFFFFFu)
        return false;
    delay = static_cast<uint32_t>(value);
    return true;
}

struct slot_reader {
    slot_map& map;
    row_index rows; // by machine
    size_t line = 0;
    std::string rest;      // a line not yet ended
    size_t blank_line = 0; // an empty line, read only as the last one
};

bool refuse(const slot_reader& r, const std::string& why, std::string& error)
{
    error = "line " + std::to_string(r.line) + ": " + why;
    return false;
}

bool take_line(slot_reader& r, std::string_view line, std::string& error)
{
    ++r.line;
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    if (line.find('\r') != std::string_view::npos)
        return refuse(r, "holds a carriage return inside it", error);
    if (r.line == 1) {
        if (std::string why; !drop_map_byte_order_mark(line, why))
            return refuse(r, why, error);
        return line == header || refuse(r, shown_in_map(line) + " is not the header machine,delay", error);
    }
    // An editor may leave one empty line at the end; inside, one is a fault.
    if (r.blank_line != 0) {
        error = "line " + std::to_string(r.blank_line) + ": empty; each line is a machine,delay row";
        return false;
    }
    if (line.empty()) {
        r.blank_line = r.line;
        return true;
    }
    const size_t comma = line.find(',');
    if (comma == std::string_view::npos || line.find(',', comma + 1) != std::string_view::npos)
        return refuse(r, shown_in_map(line) + " is not one machine,delay row", error);
    const std::string_view machine = line.substr(0, comma);
    uint32_t delay = 0;
    if (!is_map_machine(machine))
        return refuse(r, "the machine " + shown_in_map(machine) + " cannot stand in MAP", error);
    if (!read_delay(line.substr(comma + 1), delay))
        return refuse(
            r, "the delay " + shown_in_map(line.substr(comma + 1)) + " is not a whole number of seconds",
            error);
    const slot_map& map = r.map;
    make_room(r.rows, map.rows.size(), [&](size_t i) { return text_hash(slot_machine(map, map.rows[i])); });
    const size_t at = find_row(r.rows, text_hash(machine),
                               [&](size_t i) { return slot_machine(map, map.rows[i]) == machine; });
    // The header is line 1, and each line after it a row.
    if (const size_t row = r.rows.slots[at]; row != 0)
        return refuse(
            r, "the machine " + shown_in_map(machine) + " is already on line " + std::to_string(row + 1),
            error);
    if (!add_slot(r.map, machine, delay))
        return refuse(r, "MAP holds more text than the planner reads (2 GiB)", error);
    r.rows.slots[at] = static_cast<uint32_t>(map.rows.size());
    return true;
}

bool take_text(slot_reader& r, std::string_view text, std::string& error)
{
    for (size_t end = text.find('\n');; end = text.find('\n')) {
        r.rest.append(text.substr(0, end));
        if (r.rest.size() > map_line_max) {
            ++r.line;
            return refuse(r, "longer than any MAP row", error);
        }
        if (end == std::string_view::npos)
            return true;
        if (!take_line(r, r.rest, error))
            return false;
        r.rest.clear();
        text.remove_prefix(end + 1);
    }
}

bool take_end(slot_reader& r, std::string& error)
{
    // The planner ends every line it writes: a last line without its end is
    // what a write cut short leaves, and its delay may be cut too.
    if (!r.rest.empty()) {
        if (!take_line(r, r.rest, error))
            return false;
        return refuse(r, "has no line end, as a map cut short has; if the row is whole, end it with one",
                      error);
    }
    if (r.line == 0) {
        r.line = 1;
        return refuse(r, "MAP is empty; it starts with the header machine,delay", error);
    }
    return true;
}

// The range's seconds in the order ties are broken in: i * step mod span,
// step near the golden section of the span and prime to it, so that the
// first few of any run of them lie far apart.
std::vector<uint32_t> tie_order(uint32_t span)
{
    uint64_t step = uint64_t{span} * 618034 / 1000000;
    while (std::gcd(step, uint64_t{span}) != 1)
        ++step;
    std::vector<uint32_t> order(span);
    uint64_t second = 0;
    for (uint32_t& o : order) {
        o = static_cast<uint32_t>(second);
        second = (second + step) % span;
    }
    return order;
}

// The place in order of the second to give the next machine: the emptiest,
// and of those the first from place on, so that machines in turn go round
// the range. Every load is at least least, which it keeps up to date.
size_t emptiest(const std::vector<uint32_t>& load, const std::vector<uint32_t>& order, uint32_t& least,
                size_t place)
{
    for (;; ++least)
        for (size_t i = 0; i < order.size(); ++i) {
            const size_t at = (place + i) % order.size();
            if (load[order[at]] == least)
                return at;
        }
}

} // namespace

bool add_slot(slot_map& map, std::string_view machine, uint32_t delay)
{
    if (machine.size() > 0xFFFF || map.text.size() + machine.size() > map_text_max)
        return false;
    map.rows.push_back(
        {static_cast<uint32_t>(map.text.size()), static_cast<uint16_t>(machine.size()), delay});
    map.text += machine;
    return true;
}

bool parse_slot_map(std::string_view text, slot_map& map, std::string& error)
{
    map = slot_map{};
    slot_reader r{map, {}, 0, {}, 0};
    return take_text(r, text, error) && take_end(r, error);
}

bool read_slot_map_file(const std::string& path, slot_map& map, bool& found, std::string& error)
{
    map = slot_map{};
    FILE* in = nullptr;
    if (!open_map_file(path, in, found, error))
        return false;
    if (!found)
        return true;
    slot_reader r{map, {}, 0, {}, 0};
    char piece[65536];
    bool ok = true;
    for (size_t got = sizeof piece; ok && got == sizeof piece;) {
        got = std::fread(piece, 1, sizeof piece, in);
        if (got < sizeof piece && std::ferror(in) != 0) {
            error = std::strerror(errno);
            ok = false;
        } else {
            ok = take_text(r, std::string_view(piece, got), error) &&
                 (got == sizeof piece || take_end(r, error));
        }
    }
    std::fclose(in);
    return ok;
}

std::string format_slot_map(const slot_map& map)
{
    // Sized first: a large map's text is written once, not grown by doubling.
    size_t size = header.size() + 1;
    for (const slot_row& row : map.rows)
        size += row.machine_size + std::to_string(row.delay).size() + 2;
    std::string text;
    text.reserve(size);
    text += header;
    text += '\n';
    for (const slot_row& row : map.rows) {
        text += slot_machine(map, row);
        text += ',';
        text += std::to_string(row.delay);
        text += '\n';
    }
    return text;
}

bool plan_slots(const fleet& names, const slot_map& old, const assign_query& query, slot_plan& plan,
                std::string& error)
{
    const plan_query& q = query.starts;
    if (range_span(q.lower, q.upper) > slot_span_max) {
        error = "--slots spreads machines over at most " + std::to_string(slot_span_max) +
                " seconds; give MIN and MAX closer together";
        return false;
    }
    plan = slot_plan{};
    plan.query = q;
    // The old rows by machine (each machine is on one row), and the rows so far.
    row_index in_old, in_plan;
    const auto old_machine = [&](size_t i) { return slot_machine(old, old.rows[i]); };
    for (size_t i = 0; i < old.rows.size(); ++i) {
        make_room(in_old, i, [&](size_t k) { return text_hash(old_machine(k)); });
        in_old.slots[find_row(in_old, text_hash(old_machine(i)), [](size_t) { return false; })] =
            static_cast<uint32_t>(i + 1);
    }
    std::vector<unsigned char> still_listed(old.rows.size(), 0);
    std::vector<uint32_t> load(static_cast<size_t>(range_span(q.lower, q.upper)), 0);
    std::vector<uint32_t> waiting; // rows that need a slot
    // A machine listed twice is one machine, and runs once: so it is in the
    // names' draw that the slots are compared with.
    weight_tally own;
    slot_map& rows = plan.rows;
    rows.rows.reserve(names.every_name.size());
    for (const fleet_name& n : names.every_name) {
        // MAP is UTF-8, as the list was, whatever code page the names draw in.
        const std::string machine = name_as_utf8(names.code_page, n);
        if (!is_map_machine(machine)) {
            error = "the machine " + shown_in_map(machine) +
                    " cannot stand in MAP: it is empty, too long, or holds a comma, a quote, a control byte "
                    "or blanks at an end";
            return false;
        }
        const uint64_t hash = text_hash(machine);
        make_room(in_plan, rows.rows.size(),
                  [&](size_t k) { return text_hash(slot_machine(rows, rows.rows[k])); });
        const size_t spot =
            find_row(in_plan, hash, [&](size_t k) { return slot_machine(rows, rows.rows[k]) == machine; });
        if (in_plan.slots[spot] != 0)
            continue; // listed twice: one machine
        tally_weight(own, padded_name_weight(n.bytes));
        const size_t at =
            in_old.slots.empty()
                ? 0
                : in_old.slots[find_row(in_old, hash, [&](size_t k) { return old_machine(k) == machine; })];
        const bool was_listed = at != 0;
        const uint32_t delay = was_listed ? old.rows[at - 1].delay : 0;
        if (was_listed)
            still_listed[at - 1] = 1;
        if (was_listed && delay >= q.lower && delay <= q.upper) {
            ++load[delay - q.lower];
            ++plan.kept;
        } else {
            plan.moved += was_listed ? size_t{1} : size_t{0};
            waiting.push_back(static_cast<uint32_t>(rows.rows.size()));
        }
        if (!add_slot(rows, machine, delay)) {
            error = "the list's machines hold more text than a map may (2 GiB)";
            return false;
        }
        in_plan.slots[spot] = static_cast<uint32_t>(rows.rows.size());
    }
    for (const unsigned char listed : still_listed)
        plan.dropped += listed == 0 ? size_t{1} : size_t{0};
    // A list under another name model, or a part of the fleet's, would
    // quietly take every deployed slot away: refused as for a map of names.
    if (!query.allow_drop && 2 * plan.dropped > old.rows.size()) {
        map_refresh refresh;
        refresh.dropped = plan.dropped;
        refresh.new_machines = waiting.size();
        refresh.renamed = plan.moved;
        refresh.earlier_rows = old.rows.size();
        map_table earlier;
        for (const slot_row& row : rows.rows)
            add_row(refresh.rows, slot_machine(rows, row), {}, {});
        for (const slot_row& row : old.rows)
            add_row(earlier, slot_machine(old, row), {}, {});
        error = drop_refusal(refresh, earlier, {}, "slots");
        return false;
    }
    // Each new machine in turn to the emptiest second, round the range.
    const std::vector<uint32_t> order = tie_order(static_cast<uint32_t>(load.size()));
    uint32_t least = 0;
    size_t place = 0;
    for (const uint32_t i : waiting) {
        place = emptiest(load, order, least, place);
        ++load[order[place]];
        rows.rows[i].delay = q.lower + order[place];
        ++place;
    }
    plan.added = waiting.size();
    for (const uint32_t l : load)
        plan.peak = std::max(plan.peak, l);
    const std::vector<weight_group> before = group_by_weight(own);
    plan.weights_before = before.size();
    plan.before = plan_window(before, q, query.threads);
    return true;
}

} // namespace stagger::planner
