#include "assign_map.h"

#include "assign_names.h"
#include "base/printable.h"
#include "delay.h"
#include "platform/utf8_names.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace stagger::planner {

namespace {

constexpr std::string_view header = "machine,name";
// A map of several jobs: a row for each machine and job.
constexpr std::string_view job_header = "machine,job,name";

// In place of a machine's index: none left to note.
constexpr size_t no_machine = ~size_t{0};

// A value as a message shows it: control bytes as text, a long one cut.
std::string shown(std::string_view text)
{
    constexpr size_t most = 40;
    std::string quoted(1, '"');
    quoted += printable(text.substr(0, most));
    quoted += text.size() > most ? "...\"" : "\"";
    return quoted;
}

// Reads MAP a line at a time; line counts from 1.
struct map_reader {
    std::vector<map_row>& rows;
    // Each row's index by a hash of its machine and job: a word or two a
    // row, where keeping the texts again would double a large map.
    std::unordered_multimap<uint64_t, size_t> row_of_key;
    size_t line = 0;
    size_t blank_line = 0; // an empty line, read only as the last one
    bool jobs = false;     // the header names a job column
};

bool refuse(const map_reader& r, const std::string& why, std::string& error)
{
    error = "line " + std::to_string(r.line) + ": " + why;
    return false;
}

bool take_header(map_reader& r, std::string_view line, std::string& error)
{
    // Excel's "CSV UTF-8" starts with a byte-order mark: the text is UTF-8 all the same.
    if (line.substr(0, 3) == "\xEF\xBB\xBF")
        line.remove_prefix(3);
    if (line.substr(0, 2) == "\xFF\xFE" || line.substr(0, 2) == "\xFE\xFF")
        return refuse(r, "starts with a UTF-16 byte-order mark; MAP is UTF-8 text: save it so", error);
    r.jobs = line == job_header;
    if (line != header && !r.jobs)
        return refuse(r, shown(line) + " is not the header machine,name or machine,job,name", error);
    return true;
}

// FNV-1a, on from h.
uint64_t text_hash(std::string_view text, uint64_t h)
{
    for (const char c : text)
        h = (h ^ static_cast<unsigned char>(c)) * 0x100000001B3u;
    return h;
}

bool take_row(map_reader& r, std::string_view line, std::string& error)
{
    // An editor may leave one empty line at the end; inside, one is a fault.
    if (r.blank_line != 0) {
        error = "line " + std::to_string(r.blank_line) + ": empty; each line is a machine,name row";
        return false;
    }
    if (line.empty()) {
        r.blank_line = r.line;
        return true;
    }
    const size_t comma = line.find(',');
    const size_t second = comma == std::string_view::npos ? comma : line.find(',', comma + 1);
    const size_t last = r.jobs ? second : comma;
    if (last == std::string_view::npos || line.find(',', last + 1) != std::string_view::npos)
        return refuse(
            r, shown(line) + (r.jobs ? " is not one machine,job,name row" : " is not one machine,name row"),
            error);
    const std::string_view machine = line.substr(0, comma), name = line.substr(last + 1);
    const std::string_view job = r.jobs ? line.substr(comma + 1, second - comma - 1) : std::string_view();
    if (!is_map_machine(machine))
        return refuse(r, "the machine " + shown(machine) + " cannot stand in MAP", error);
    if (!job.empty() && !is_job_name(job))
        return refuse(r, "the job " + shown(job) + " is not 1 to 32 bytes of A-Z a-z 0-9 . _ -", error);
    if (!is_assignable_name(name))
        return refuse(
            r, "the name " + shown(name) + " is not 1 to 15 bytes of A-Z a-z 0-9 - starting with a letter",
            error);
    // A machine has a row for each job; a newline is in no machine or job.
    const uint64_t key = text_hash(job, text_hash("\n", text_hash(machine, 0xCBF29CE484222325u)));
    const auto [from, to] = r.row_of_key.equal_range(key);
    for (auto at = from; at != to; ++at) {
        const map_row& row = r.rows[at->second];
        // The header is line 1, and each line after it a row.
        if (row.machine == machine && row.job == job)
            return refuse(r,
                          "the machine " + shown(machine) +
                              (job.empty() ? "" : " with the job " + shown(job)) + " is already on line " +
                              std::to_string(at->second + 2),
                          error);
    }
    r.row_of_key.emplace(key, r.rows.size());
    r.rows.push_back({std::string(machine), std::string(name), std::string(job)});
    return true;
}

bool take_line(map_reader& r, std::string_view line, std::string& error)
{
    ++r.line;
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    if (line.find('\r') != std::string_view::npos)
        return refuse(r, "holds a carriage return inside it", error);
    return r.line == 1 ? take_header(r, line, error) : take_row(r, line, error);
}

// Takes the whole lines of text, leaving a last one without its line end in rest.
bool take_lines(map_reader& r, std::string_view text, std::string& rest, std::string& error)
{
    for (size_t end = text.find('\n');; end = text.find('\n')) {
        rest.append(text.substr(0, end));
        if (rest.size() > map_line_max) {
            ++r.line;
            return refuse(r, "longer than any MAP row", error);
        }
        if (end == std::string_view::npos)
            return true;
        if (!take_line(r, rest, error))
            return false;
        rest.clear();
        text.remove_prefix(end + 1);
    }
}

bool take_end(map_reader& r, const std::string& rest, std::string& error)
{
    // The planner ends every line it writes: a last line without its end is
    // what a write cut short leaves, and its row may be cut too.
    if (!rest.empty()) {
        if (!take_line(r, rest, error))
            return false;
        return refuse(r, "has no line end, as a map cut short has; if the row is whole, end it with one",
                      error);
    }
    if (r.line == 0) {
        r.line = 1;
        return refuse(r, "MAP is empty; it starts with the header machine,name", error);
    }
    return true;
}

void note(odd_machines& odd, const std::string& machine)
{
    if (odd.first.size() < odd_machines_named)
        odd.first.push_back(machine);
    ++odd.count;
}

// The machine just added keeps a name of this weight: noted with the kept
// machine before it that has the weight, the first time that one shares it.
void note_sharing(map_refresh& refresh, std::unordered_map<uint32_t, size_t>& kept_by_weight, uint32_t weight)
{
    const size_t index = refresh.machines.size() - 1;
    const auto [at, added] = kept_by_weight.try_emplace(weight, index);
    if (added)
        return;
    if (at->second != no_machine) {
        note(refresh.sharing, refresh.machines[at->second]);
        at->second = no_machine;
    }
    note(refresh.sharing, refresh.machines[index]);
}

} // namespace

bool is_job_name(std::string_view text)
{
    if (text.empty() || text.size() > job_name_max)
        return false;
    for (const char c : text)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
              c == '_' || c == '-'))
            return false;
    return true;
}

bool is_map_machine(std::string_view text)
{
    if (text.empty() || text.size() > map_line_max / 2 || text.front() == ' ' || text.back() == ' ')
        return false;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F || c == ',' || c == '"')
            return false;
    }
    return true;
}

bool parse_map(std::string_view text, std::vector<map_row>& rows, std::string& error)
{
    rows.clear();
    map_reader r{rows, {}, 0};
    std::string rest;
    return take_lines(r, text, rest, error) && take_end(r, rest, error);
}

bool open_map_file(const std::string& path, FILE*& in, bool& found, std::string& error)
{
    found = false;
    in = open_to_read(path);
    if (in == nullptr) {
        const int why = errno;
        std::error_code ignored;
        // The path is UTF-8, whatever the system's code page.
        const std::u8string name(reinterpret_cast<const char8_t*>(path.data()), path.size());
        if (why == ENOENT && !std::filesystem::exists(name, ignored))
            return true;
        error = std::strerror(std::filesystem::is_directory(name, ignored) ? EISDIR : why);
        return false;
    }
    found = true;
    return true;
}

bool read_map_file(const std::string& path, std::vector<map_row>& rows, bool& found, std::string& error)
{
    rows.clear();
    FILE* in = nullptr;
    if (!open_map_file(path, in, found, error))
        return false;
    if (!found)
        return true;
    map_reader r{rows, {}, 0};
    std::string rest;
    char piece[65536];
    bool ok = true;
    for (size_t got = sizeof piece; ok && got == sizeof piece;) {
        got = std::fread(piece, 1, sizeof piece, in);
        if (got < sizeof piece && std::ferror(in) != 0) {
            error = std::strerror(errno);
            ok = false;
        } else {
            ok = take_lines(r, std::string_view(piece, got), rest, error) &&
                 (got == sizeof piece || take_end(r, rest, error));
        }
    }
    std::fclose(in);
    return ok;
}

std::string format_map(const std::vector<map_row>& rows)
{
    const bool jobs =
        std::any_of(rows.begin(), rows.end(), [](const map_row& row) { return !row.job.empty(); });
    std::string text = std::string(jobs ? job_header : header) + "\n";
    for (const map_row& row : rows)
        text += row.machine + "," + (jobs ? row.job + "," : std::string()) + row.name + "\n";
    return text;
}

std::vector<map_row> merge_job(const std::vector<map_row>& earlier, const std::vector<map_row>& rows,
                               const std::string& job)
{
    std::vector<map_row> merged;
    bool placed = false;
    for (const map_row& row : earlier) {
        if (row.job != job) {
            merged.push_back(row);
        } else if (!placed) {
            merged.insert(merged.end(), rows.begin(), rows.end());
            placed = true;
        }
    }
    if (!placed)
        merged.insert(merged.end(), rows.begin(), rows.end());
    return merged;
}

namespace {

// Indices of texts in the order of their text, equal ones in their own
// order: sorting indices costs a word a machine, where a hash table of the
// names would cost a copy of each.
template <typename Text> std::vector<size_t> sorted_order(size_t count, const Text& text)
{
    std::vector<size_t> order(count);
    for (size_t i = 0; i < count; ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return text(a) < text(b); });
    return order;
}

} // namespace

bool plan_refresh(std::vector<std::string> machines, const std::vector<map_row>& earlier,
                  map_refresh& refresh, std::string& error, const std::vector<uint64_t>* values)
{
    refresh = map_refresh{};
    for (const std::string& machine : machines)
        if (!is_map_machine(machine)) {
            error = "the machine " + shown(machine) +
                    " cannot stand in MAP: it is empty, too long, or holds a comma, a quote, a control byte "
                    "or blanks at an end";
            return false;
        }
    // For each entry, the first entry of the same machine; and for each, the
    // earlier row of its machine, or none.
    std::vector<size_t> first_of(machines.size());
    std::vector<size_t> row_of(machines.size(), no_machine);
    std::vector<unsigned char> still_listed(earlier.size(), 0);
    {
        const std::vector<size_t> by_machine =
            sorted_order(earlier.size(), [&](size_t i) -> std::string_view { return earlier[i].machine; });
        const std::vector<size_t> order =
            sorted_order(machines.size(), [&](size_t i) -> std::string_view { return machines[i]; });
        auto row = by_machine.begin();
        for (size_t k = 0; k < order.size(); ++k) {
            const size_t entry = order[k];
            const bool repeat = k > 0 && machines[order[k - 1]] == machines[entry];
            first_of[entry] = repeat ? first_of[order[k - 1]] : entry;
            if (repeat)
                continue;
            const std::string_view machine = machines[entry];
            while (row != by_machine.end() && std::string_view(earlier[*row].machine) < machine)
                ++row;
            if (row != by_machine.end() && earlier[*row].machine == machine)
                row_of[entry] = *row;
            for (auto same = row; same != by_machine.end() && earlier[*same].machine == machine; ++same)
                still_listed[*same] = 1;
        }
    }
    // Which oddities each machine was noted for, by its first entry.
    std::vector<unsigned char> noted(machines.size(), 0);
    std::unordered_map<uint32_t, size_t> kept_by_weight;
    size_t unique = 0;
    for (size_t entry = 0; entry < machines.size(); ++entry)
        unique += first_of[entry] == entry ? 1u : 0u;
    refresh.machines.reserve(unique);
    refresh.names.reserve(unique);
    refresh.first_entry.reserve(unique);
    for (size_t entry = 0; entry < machines.size(); ++entry) {
        const size_t first = first_of[entry];
        if (first != entry) {
            const bool same = values == nullptr || (*values)[entry] == (*values)[first];
            const unsigned char flag = same ? 1u : 2u;
            if ((noted[first] & flag) == 0)
                note(same ? refresh.repeated : refresh.merged, machines[entry]);
            noted[first] |= flag;
            continue;
        }
        refresh.first_entry.push_back(entry);
        const size_t row = row_of[entry];
        const bool listed_before = row != no_machine;
        const uint32_t weight = listed_before ? name_weight(earlier[row].name.c_str()) : 0;
        const bool kept = listed_before && is_assignable_weight(weight);
        // A first entry is never read again: its text moves.
        refresh.machines.push_back(std::move(machines[entry]));
        refresh.names.push_back(kept ? earlier[row].name : std::string());
        if (kept) {
            refresh.kept_weights.push_back(weight);
            note_sharing(refresh, kept_by_weight, weight);
        } else {
            ++refresh.new_machines;
        }
        refresh.renamed += listed_before && !kept ? size_t{1} : size_t{0};
    }
    for (size_t row = 0; row < earlier.size(); ++row) {
        if (still_listed[row] != 0)
            continue;
        ++refresh.dropped;
        refresh.dropped_weights.push_back(name_weight(earlier[row].name.c_str()));
    }
    // Past one machine a weight, kept machines share weights by design.
    if (refresh.machines.size() > assignable_weights().size())
        refresh.sharing = odd_machines{};
    return true;
}

namespace {

// A machine as another name model may have named it: up to its first dot,
// ASCII letters in upper case.
std::string model_key(std::string_view machine)
{
    std::string key(machine.substr(0, machine.find('.')));
    for (char& c : key)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return key;
}

std::string rows_text(size_t count) { return std::to_string(count) + (count == 1 ? " row" : " rows"); }

// What most likely made the list miss most of the map.
std::string drop_cause(const map_refresh& refresh, const std::vector<map_row>& earlier)
{
    std::unordered_map<std::string, const map_row*> in_map;
    for (const map_row& row : earlier)
        in_map.emplace(row.machine, &row);
    std::unordered_map<std::string, const std::string*> new_by_key;
    for (const std::string& machine : refresh.machines)
        if (in_map.count(machine) == 0)
            new_by_key.emplace(model_key(machine), &machine);
    std::unordered_set<std::string> listed(refresh.machines.begin(), refresh.machines.end());
    size_t alike = 0;
    const map_row* example = nullptr;
    const std::string* example_listed = nullptr;
    for (const map_row& row : earlier) {
        if (listed.count(row.machine) != 0)
            continue;
        const auto at = new_by_key.find(model_key(row.machine));
        if (at == new_by_key.end())
            continue;
        if (alike++ == 0) {
            example = &row;
            example_listed = at->second;
        }
    }
    if (alike > 0 && 2 * alike >= refresh.dropped)
        return "the map's " + shown(example->machine) + " is " + shown(*example_listed) +
               " in the list: was the map written with another --names model?";
    if (2 * refresh.machines.size() < earlier.size())
        return "the list names " + std::to_string(refresh.machines.size()) + " machines, the map " +
               std::to_string(earlier.size()) + ": is the list a part of the fleet's?";
    return "the list and the map name other machines: another list, or another map?";
}

} // namespace

std::string drop_refusal(const map_refresh& refresh, const std::vector<map_row>& earlier,
                         std::string_view given)
{
    if (earlier.empty() || 2 * refresh.dropped <= earlier.size())
        return {};
    const size_t kept = earlier.size() - refresh.dropped;
    return "the list keeps " + std::to_string(kept) + " of the map's " + rows_text(earlier.size()) +
           " and would drop " + std::to_string(refresh.dropped) + ", giving " +
           std::to_string(refresh.new_machines - refresh.renamed) + " machines new " + std::string(given) +
           "; " + drop_cause(refresh, earlier) +
           " The map is left as it is; --allow-drop writes it all the same";
}

std::vector<map_row> complete_map(map_refresh refresh, const std::vector<uint32_t>& new_weights)
{
    std::vector<map_row> rows;
    rows.reserve(refresh.machines.size());
    size_t next = 0;
    for (size_t i = 0; i < refresh.machines.size(); ++i) {
        std::string name = std::move(refresh.names[i]);
        if (name.empty() && next < new_weights.size())
            name = name_of_weight(new_weights[next++]);
        rows.push_back({std::move(refresh.machines[i]), std::move(name)});
    }
    return rows;
}

} // namespace stagger::planner
