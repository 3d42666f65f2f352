#include "assign_slots.h"

#include "base/printable.h"
#include "input/code_page_name.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <unordered_map>
#include <unordered_set>

namespace stagger::planner {

namespace {

constexpr std::string_view header = "machine,delay";

std::string shown(std::string_view text)
{
    constexpr size_t most = 40;
    return "\"" + printable(text.substr(0, most)) + (text.size() > most ? "...\"" : "\"");
}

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
    std::vector<slot_row>& rows;
    std::unordered_map<std::string, size_t> line_of_machine;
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
        // Excel's "CSV UTF-8" starts with a byte-order mark: the text is UTF-8 all the same.
        if (line.substr(0, 3) == "\xEF\xBB\xBF")
            line.remove_prefix(3);
        if (line.substr(0, 2) == "\xFF\xFE" || line.substr(0, 2) == "\xFE\xFF")
            return refuse(r, "starts with a UTF-16 byte-order mark; MAP is UTF-8 text: save it so", error);
        return line == header || refuse(r, shown(line) + " is not the header machine,delay", error);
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
        return refuse(r, shown(line) + " is not one machine,delay row", error);
    const std::string_view machine = line.substr(0, comma);
    slot_row row{std::string(machine), 0};
    if (!is_map_machine(machine))
        return refuse(r, "the machine " + shown(machine) + " cannot stand in MAP", error);
    if (!read_delay(line.substr(comma + 1), row.delay))
        return refuse(r, "the delay " + shown(line.substr(comma + 1)) + " is not a whole number of seconds",
                      error);
    const auto [at, added] = r.line_of_machine.try_emplace(row.machine, r.line);
    if (!added)
        return refuse(
            r, "the machine " + shown(machine) + " is already on line " + std::to_string(at->second), error);
    r.rows.push_back(std::move(row));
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

bool parse_slot_map(std::string_view text, std::vector<slot_row>& rows, std::string& error)
{
    rows.clear();
    slot_reader r{rows, {}, 0, {}, 0};
    return take_text(r, text, error) && take_end(r, error);
}

bool read_slot_map_file(const std::string& path, std::vector<slot_row>& rows, bool& found, std::string& error)
{
    rows.clear();
    FILE* in = nullptr;
    if (!open_map_file(path, in, found, error))
        return false;
    if (!found)
        return true;
    slot_reader r{rows, {}, 0, {}, 0};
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

std::string format_slot_map(const std::vector<slot_row>& rows)
{
    std::string text = std::string(header) + "\n";
    for (const slot_row& row : rows)
        text += row.machine + "," + std::to_string(row.delay) + "\n";
    return text;
}

bool plan_slots(const fleet& names, const std::vector<slot_row>& old, const assign_query& query,
                slot_plan& plan, std::string& error)
{
    const plan_query& q = query.starts;
    if (range_span(q.lower, q.upper) > slot_span_max) {
        error = "--slots spreads machines over at most " + std::to_string(slot_span_max) +
                " seconds; give MIN and MAX closer together";
        return false;
    }
    plan = slot_plan{};
    plan.query = q;
    std::unordered_map<std::string, uint32_t> slot_of;
    for (const slot_row& row : old)
        slot_of.emplace(row.machine, row.delay);
    std::vector<uint32_t> load(static_cast<size_t>(range_span(q.lower, q.upper)), 0);
    std::unordered_set<std::string> listed;
    std::vector<size_t> waiting; // rows that need a slot
    for (const fleet_name& n : names.every_name) {
        // MAP is UTF-8, as the list was, whatever code page the names draw in.
        std::string machine = name_as_utf8(names.code_page, n);
        if (!is_map_machine(machine)) {
            error = "the machine " + shown(machine) +
                    " cannot stand in MAP: it is empty, too long, or holds a comma, a quote, a control byte "
                    "or blanks at an end";
            return false;
        }
        if (!listed.insert(machine).second)
            continue;
        const auto at = slot_of.find(machine);
        if (at != slot_of.end() && at->second >= q.lower && at->second <= q.upper) {
            ++load[at->second - q.lower];
            ++plan.kept;
        } else {
            plan.moved += at != slot_of.end() ? size_t{1} : size_t{0};
            waiting.push_back(plan.rows.size());
        }
        plan.rows.push_back({std::move(machine), at != slot_of.end() ? at->second : 0});
    }
    for (const slot_row& row : old)
        plan.dropped += listed.count(row.machine) == 0 ? size_t{1} : size_t{0};
    // A list under another name model, or a part of the fleet's, would
    // quietly take every deployed slot away: refused as for a map of names.
    if (!query.allow_drop && 2 * plan.dropped > old.size()) {
        map_refresh refresh;
        refresh.dropped = plan.dropped;
        refresh.new_machines = waiting.size();
        refresh.renamed = plan.moved;
        for (const slot_row& row : plan.rows)
            refresh.machines.push_back(row.machine);
        std::vector<map_row> earlier;
        earlier.reserve(old.size());
        for (const slot_row& row : old)
            earlier.push_back({row.machine, {}});
        error = drop_refusal(refresh, earlier, "slots");
        return false;
    }
    // Each new machine in turn to the emptiest second, round the range.
    const std::vector<uint32_t> order = tie_order(static_cast<uint32_t>(load.size()));
    uint32_t least = 0;
    size_t place = 0;
    for (const size_t i : waiting) {
        place = emptiest(load, order, least, place);
        ++load[order[place]];
        plan.rows[i].delay = q.lower + order[place];
        ++place;
    }
    plan.added = waiting.size();
    for (const uint32_t l : load)
        plan.peak = std::max(plan.peak, l);
    const std::vector<weight_group> before = group_by_weight(names.tally);
    plan.weights_before = before.size();
    plan.before = plan_window(before, q, query.threads);
    return true;
}

} // namespace stagger::planner
