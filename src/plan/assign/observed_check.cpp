#include "observed_check.h"

#include "base/draw_model.h"
#include "base/printable.h"
#include "base/utc_time.h"
#include "input/code_page_name.h"
#include "platform/utf8_names.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unordered_map>
#include <utility>

namespace stagger::planner {

namespace {

// The longest line kept whole; past it a line is no record of any form.
constexpr size_t longest_line = 65536;

struct listed_machine {
    std::string name;        // as the list's model makes it, in UTF-8
    uint32_t weight = 0;     // of the name it is planned with
    uint32_t own_weight = 0; // of its own name
    const map_row* row = nullptr;
    bool ran = false;
};

// A name that may explain a delay that differs, and how to say it.
struct candidate {
    uint32_t weight;
    std::string said;
};

struct checking {
    const map_table& map;
    const observed_query& query;
    const record_sink& sink;
    observed_report& report;
    std::vector<listed_machine> machines;
    std::unordered_map<std::string, uint32_t> by_key;
    std::vector<candidate> map_names; // one a weight
    std::unordered_map<int64_t, uint32_t> observed_wakes, planned_wakes;
    std::string scratch;
};

uint32_t weight_of_text(std::string_view text)
{
    char bytes[seed_name_size] = {};
    std::memcpy(bytes, text.data(), std::min(text.size(), size_t{seed_name_size - 1}));
    return padded_name_weight(bytes);
}

std::string ascii_cased(std::string_view text, bool upper)
{
    std::string out(text);
    for (char& c : out)
        if (upper ? (c >= 'a' && c <= 'z') : (c >= 'A' && c <= 'Z'))
            c = static_cast<char>(c ^ 0x20);
    return out;
}

bool draws(uint32_t weight, int64_t time, uint32_t delay, const observed_query& q)
{
    return delay_at(weight, time, q.lower, q.upper) == delay ||
           delay_at(weight, time - 1, q.lower, q.upper) == delay;
}

// The first name, in the order a fault is likeliest, that draws the delay at
// the logged second or the one before: the empty NAME, the machine's own
// name (a lost lookup), its name written another way, a name of the map.
std::string drawn_by(const checking& c, const listed_machine& m, std::string_view logged, int64_t time,
                     uint32_t delay)
{
    const observed_query& q = c.query;
    if (draws(0, time, delay, q))
        return "the empty NAME";
    if (m.row != nullptr && draws(m.own_weight, time, delay, q))
        return "its own name " + m.name + " (the map gives it " + std::string(row_name(c.map, *m.row)) + ")";
    // The name as the log and the list have it, cased and cut other ways.
    for (const std::string_view text : {logged, std::string_view(m.name)}) {
        const size_t dot = text.find('.');
        for (const std::string_view cut : {text, text.substr(0, dot)}) {
            for (int cased = 0; cased < 3; ++cased) {
                std::string spelled = cased == 0 ? std::string(cut) : ascii_cased(cut, cased == 1);
                spelled.resize(std::min(spelled.size(), size_t{seed_name_size - 1}));
                const uint32_t w = weight_of_text(spelled);
                if (w != m.weight && draws(w, time, delay, q))
                    return "the name written " + printable(spelled);
            }
        }
    }
    // Any delay is drawn by about one name in the range's seconds: say how
    // many of the map's draw it.
    const candidate* first = nullptr;
    size_t drawing = 0;
    for (const candidate& n : c.map_names)
        if (n.weight != m.weight && draws(n.weight, time, delay, q)) {
            first = first == nullptr ? &n : first;
            ++drawing;
        }
    if (first == nullptr)
        return {};
    if (drawing == 1)
        return "the map's name " + first->said;
    return std::to_string(drawing) + " of the map's names, such as " + first->said;
}

void note_line(std::vector<named_line>& first, size_t line, std::string text)
{
    if (first.size() < observed_listed)
        first.push_back({line, std::move(text)});
}

bool take_record(checking& c, const log_line& l)
{
    observed_report& r = c.report;
    const observed_query& q = c.query;
    if (q.windowed && (l.time < q.from || l.time >= q.to)) {
        ++r.outside;
        return true;
    }
    if (r.records == 0 || l.time < r.first_time)
        r.first_time = l.time;
    if (r.records == 0 || l.time > r.last_time)
        r.last_time = l.time;
    ++r.records;
    checked_record checked;
    checked.time = l.time;
    checked.delay = l.delay;
    // A record that names no machine (RFC 5424's "-") is no listed machine's.
    const auto found = l.machine.empty() ? c.by_key.end() : c.by_key.find(machine_key(l.machine));
    if (found == c.by_key.end()) {
        checked.kind = verdict::unknown_machine;
        checked.machine = std::string(l.machine);
    } else {
        listed_machine& m = c.machines[found->second];
        m.ran = true;
        checked.machine = m.name;
        const uint32_t at_second = delay_at(m.weight, l.time, q.lower, q.upper);
        const uint32_t before = delay_at(m.weight, l.time - 1, q.lower, q.upper);
        // Where the second before gives the delay, the run started then.
        const int64_t start = at_second != l.delay && before == l.delay ? l.time - 1 : l.time;
        checked.planned = start == l.time ? at_second : before;
        checked.kind = checked.planned == l.delay ? verdict::as_planned : verdict::differs;
        ++c.observed_wakes[start + l.delay];
        ++c.planned_wakes[start + checked.planned];
        // Only the records the summary names are searched: a search tries
        // every weight of the map.
        if (checked.kind == verdict::differs &&
            r.first[static_cast<size_t>(verdict::differs)].size() < observed_listed)
            checked.drawn_by = drawn_by(c, m, l.machine, l.time, l.delay);
    }
    const auto kind = static_cast<size_t>(checked.kind);
    ++r.counts[kind];
    if (r.first[kind].size() < observed_listed)
        r.first[kind].push_back(checked);
    return c.sink(checked);
}

bool take_line(checking& c, std::string_view line, size_t line_number)
{
    observed_report& r = c.report;
    ++r.lines;
    if (line_number == 1 && line.substr(0, 3) == "\xEF\xBB\xBF")
        line.remove_prefix(3);
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    // Blank lines, and the journal's notes ("-- Boot ... --", "-- No entries --").
    if (line.find_first_not_of(" \t") == std::string_view::npos || line.substr(0, 3) == "-- ") {
        ++r.other_lines;
        return true;
    }
    if (r.form == log_form::none)
        r.form = form_of_line(line);
    const log_line l =
        r.form == log_form::none ? log_line{} : read_log_line(r.form, line, c.query.clock, c.scratch);
    switch (l.kind) {
    case line_kind::record:
        return take_record(c, l);
    case line_kind::other:
        ++r.other_lines;
        return true;
    case line_kind::not_the_form:
        ++r.unrecognised;
        note_line(r.first_unrecognised, line_number, printable(line.substr(0, 100)));
        return true;
    case line_kind::bad_time:
        ++r.bad;
        note_line(r.first_bad, line_number, "time '" + printable(l.message) + "' names no second");
        return true;
    case line_kind::bad_announcement:
        ++r.bad;
        note_line(r.first_bad, line_number,
                  "'" + printable(l.message.substr(0, 80)) + "' is not the announcement sleep.. N sec.");
        return true;
    }
    return true;
}

// The busiest second of wake-ups, and with a duration the most jobs at once:
// a job that wakes at w runs through w + duration - 1.
void find_peaks(const std::unordered_map<int64_t, uint32_t>& wakes, uint32_t duration, observed_peaks& p)
{
    std::vector<std::pair<int64_t, uint32_t>> seconds(wakes.begin(), wakes.end());
    std::sort(seconds.begin(), seconds.end());
    for (const auto& [second, count] : seconds)
        if (count > p.busiest) {
            p.busiest = count;
            p.busiest_second = second;
        }
    if (duration == 0)
        return;
    uint64_t running = 0;
    size_t ended = 0;
    for (const auto& [second, count] : seconds) {
        running += count;
        while (seconds[ended].first + duration <= second)
            running -= seconds[ended++].second;
        if (running > p.running) {
            p.running = static_cast<uint32_t>(running);
            p.running_second = second;
        }
    }
}

void list_machines(checking& c, const fleet& names)
{
    const map_table& map = c.map;
    std::unordered_map<std::string, const map_row*> rows, rows_any_case;
    for (const map_row& row : map.rows) {
        rows.emplace(row_machine(map, row), &row);
        rows_any_case.emplace(ascii_cased(row_machine(map, row), false), &row);
    }
    std::unordered_map<uint32_t, bool> map_weights;
    for (const map_row& row : map.rows)
        if (map_weights.emplace(row_weight(map, row), true).second)
            c.map_names.push_back({row_weight(map, row), std::string(row_name(map, row)) + " (" +
                                                             printable(row_machine(map, row)) + "'s)"});
    for (const fleet_name& n : names.every_name) {
        listed_machine m;
        m.name = name_as_utf8(names.code_page, n);
        if (!c.by_key.emplace(machine_key(m.name), static_cast<uint32_t>(c.machines.size())).second)
            continue; // listed twice: one machine
        m.own_weight = padded_name_weight(n.bytes);
        m.weight = m.own_weight;
        const auto row = rows.find(m.name);
        const auto any_case = rows_any_case.find(ascii_cased(m.name, false));
        m.row = row != rows.end()                 ? row->second
                : any_case != rows_any_case.end() ? any_case->second
                                                  : nullptr;
        if (m.row != nullptr) {
            m.weight = row_weight(map, *m.row);
            ++c.report.map_rows_used;
        }
        c.machines.push_back(std::move(m));
    }
    c.report.machines = c.machines.size();
}

} // namespace

const char* verdict_text(verdict v)
{
    switch (v) {
    case verdict::as_planned:
        return "as planned";
    case verdict::differs:
        return "differs";
    case verdict::unknown_machine:
        return "unknown machine";
    case verdict::did_not_run:
        return "did not run";
    }
    return "";
}

std::string machine_key(std::string_view machine)
{
    machine = machine.substr(0, machine.find('.'));
    return ascii_cased(machine.substr(0, seed_name_size - 1), false);
}

bool check_observed(FILE* in, const fleet& names, const map_table& map, const observed_query& query,
                    const record_sink& sink, observed_report& report, std::string& error)
{
    report = {};
    checking c{map, query, sink, report, {}, {}, {}, {}, {}, {}};
    list_machines(c, names);
    char piece[65536];
    std::string carried; // a line begun in an earlier piece
    bool carried_too_long = false;
    size_t line_number = 0;
    bool more = true;
    while (more) {
        const size_t got = std::fread(piece, 1, sizeof piece, in);
        more = got == sizeof piece;
        if (!more && std::ferror(in) != 0) {
            error = std::strerror(errno);
            return false;
        }
        std::string_view text(piece, got);
        for (;;) {
            const size_t end = text.find('\n');
            if (end == std::string_view::npos) {
                if (carried.size() + text.size() <= longest_line)
                    carried.append(text);
                else
                    carried_too_long = true;
                break;
            }
            std::string_view line = text.substr(0, end);
            text.remove_prefix(end + 1);
            if (!carried.empty() || carried_too_long) {
                if (carried.size() + line.size() <= longest_line)
                    carried.append(line);
                else
                    carried_too_long = true;
                line = carried;
            }
            if (!take_line(c, carried_too_long ? std::string_view("\x01") : line, ++line_number)) {
                error = "cannot write standard output";
                return false;
            }
            carried.clear();
            carried_too_long = false;
        }
    }
    if ((!carried.empty() || carried_too_long) &&
        !take_line(c, carried_too_long ? std::string_view("\x01") : std::string_view(carried),
                   ++line_number)) {
        error = "cannot write standard output";
        return false;
    }
    for (const listed_machine& m : c.machines) {
        if (m.ran)
            continue;
        ++report.counts[static_cast<size_t>(verdict::did_not_run)];
        checked_record missing;
        missing.kind = verdict::did_not_run;
        missing.machine = m.name;
        auto& first = report.first[static_cast<size_t>(verdict::did_not_run)];
        if (first.size() < observed_listed)
            first.push_back(missing);
        if (report.records > 0 && !sink(missing)) {
            error = "cannot write standard output";
            return false;
        }
    }
    find_peaks(c.observed_wakes, query.duration, report.observed);
    find_peaks(c.planned_wakes, query.duration, report.planned);
    return true;
}

bool check_observed_file(const std::string& path, const fleet& names, const map_table& map,
                         const observed_query& query, const record_sink& sink, observed_report& report,
                         std::string& error)
{
    const bool standard_input = path == "-";
    FILE* in = standard_input ? stdin : open_to_read(path);
    if (in == nullptr) {
        error = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    const bool read = check_observed(in, names, map, query, sink, report, error);
    if (!standard_input)
        std::fclose(in);
    if (!read && error.rfind("cannot write", 0) != 0)
        error = "cannot read " + path + ": " + error;
    return read;
}

} // namespace stagger::planner
