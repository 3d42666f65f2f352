#include "assign_map.h"

#include "assign_names.h"
#include "base/printable.h"
#include "delay.h"
#include "platform/utf8_names.h"
#include "row_index.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <unordered_map>
#include <utility>

namespace stagger::planner {

namespace {

constexpr std::string_view header = "machine,name";
// A map of several jobs: a row for each machine and job.
constexpr std::string_view job_header = "machine,job,name";

// In place of a machine's index: none left to note.
constexpr size_t no_machine = ~size_t{0};

// Where a row's NAME is in the table's text, its length first; else the
// row's name is the weight of the planner's own NAME, 0 for none.
constexpr uint32_t name_in_text = 0x80000000u;

// The job's index in a table that is not to grow; false where it has no such job.
bool job_in(const map_table& table, std::string_view job, uint16_t& index)
{
    index = 0;
    if (job.empty())
        return true;
    const auto at = table.job_index.find(std::string(job));
    if (at == table.job_index.end())
        return false;
    index = at->second;
    return true;
}

// A machine has a row for each job.
uint64_t row_key(std::string_view machine, uint16_t job)
{
    const uint64_t h = (text_hash(machine) ^ job) * 0x100000001B3u;
    return h ^ (h >> 29);
}

// Reads MAP a line at a time; line counts from 1.
struct map_reader {
    map_table& map;
    row_index rows; // by machine and job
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
    if (std::string why; !drop_map_byte_order_mark(line, why))
        return refuse(r, why, error);
    r.jobs = line == job_header;
    if (line != header && !r.jobs)
        return refuse(r, shown_in_map(line) + " is not the header machine,name or machine,job,name", error);
    return true;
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
        return refuse(r,
                      shown_in_map(line) +
                          (r.jobs ? " is not one machine,job,name row" : " is not one machine,name row"),
                      error);
    const std::string_view machine = line.substr(0, comma), name = line.substr(last + 1);
    const std::string_view job = r.jobs ? line.substr(comma + 1, second - comma - 1) : std::string_view();
    if (!is_map_machine(machine))
        return refuse(r, "the machine " + shown_in_map(machine) + " cannot stand in MAP", error);
    if (!job.empty() && !is_job_name(job))
        return refuse(r, "the job " + shown_in_map(job) + " is not 1 to 32 bytes of A-Z a-z 0-9 . _ -",
                      error);
    if (!is_assignable_name(name))
        return refuse(r,
                      "the name " + shown_in_map(name) +
                          " is not 1 to 15 bytes of A-Z a-z 0-9 - starting with a letter",
                      error);
    // A machine has a row for each job.
    uint16_t job_at = 0;
    if (!find_job(r.map, job, job_at))
        return refuse(r, "one job more than the " + std::to_string(map_jobs_max) + " a map may have", error);
    const std::vector<map_row>& rows = r.map.rows;
    make_room(r.rows, rows.size(),
              [&](size_t i) { return row_key(row_machine(r.map, rows[i]), rows[i].job); });
    const size_t at = find_row(r.rows, row_key(machine, job_at), [&](size_t i) {
        return rows[i].job == job_at && row_machine(r.map, rows[i]) == machine;
    });
    // The header is line 1, and each line after it a row.
    if (const size_t row = r.rows.slots[at]; row != 0)
        return refuse(r,
                      "the machine " + shown_in_map(machine) +
                          (job.empty() ? "" : " with the job " + shown_in_map(job)) + " is already on line " +
                          std::to_string(row + 1),
                      error);
    if (!add_row(r.map, machine, job, name))
        return refuse(r, "MAP holds more text than the planner reads (2 GiB)", error);
    r.rows.slots[at] = static_cast<uint32_t>(rows.size());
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

void note(odd_machines& odd, std::string_view machine)
{
    if (odd.first.size() < odd_machines_named)
        odd.first.emplace_back(machine);
    ++odd.count;
}

// The machine of row index keeps a name of this weight: noted with the kept
// machine before it that has the weight, the first time that one shares it.
void note_sharing(odd_machines& sharing, const map_table& rows, size_t index,
                  std::unordered_map<uint32_t, size_t>& kept_by_weight, uint32_t weight)
{
    const auto [at, added] = kept_by_weight.try_emplace(weight, index);
    if (added)
        return;
    if (at->second != no_machine) {
        note(sharing, row_machine(rows, rows.rows[at->second]));
        at->second = no_machine;
    }
    note(sharing, row_machine(rows, rows.rows[index]));
}

} // namespace

std::string_view row_name(const map_table& table, const map_row& row)
{
    if ((row.name & name_in_text) == 0)
        return planner_name(row.name);
    const char* at = table.text.data() + (row.name & ~name_in_text);
    return {at + 1, static_cast<unsigned char>(at[0])};
}

uint32_t row_weight(const map_table& table, const map_row& row)
{
    if ((row.name & name_in_text) == 0)
        return row.name;
    // The text ends the name with a zero byte.
    return name_weight(table.text.data() + (row.name & ~name_in_text) + 1);
}

bool set_name(map_table& table, map_row& row, std::string_view name)
{
    row.name = 0;
    if (name.empty())
        return true;
    if (name.size() > assigned_name_max)
        return false;
    char bytes[assigned_name_max + 1] = {};
    std::memcpy(bytes, name.data(), name.size());
    const uint32_t weight = name_weight(bytes);
    if (planner_name(weight) == name) {
        row.name = weight;
        return true;
    }
    if (table.text.size() + name.size() + 2 > map_text_max)
        return false;
    row.name = name_in_text | static_cast<uint32_t>(table.text.size());
    table.text += static_cast<char>(name.size());
    table.text += name;
    table.text += '\0';
    return true;
}

bool find_job(map_table& table, std::string_view job, uint16_t& index)
{
    if (job_in(table, job, index))
        return true;
    if (table.jobs.size() >= map_jobs_max)
        return false;
    index = static_cast<uint16_t>(table.jobs.size());
    table.jobs.emplace_back(job);
    table.job_index.emplace(std::string(job), index);
    return true;
}

bool add_row(map_table& table, std::string_view machine, std::string_view job, std::string_view name)
{
    map_row row;
    if (machine.size() > 0xFFFF || table.text.size() + machine.size() > map_text_max)
        return false;
    // Rows mostly follow others of their job.
    if (!table.rows.empty() && table.jobs[table.rows.back().job] == job)
        row.job = table.rows.back().job;
    else if (!find_job(table, job, row.job))
        return false;
    row.machine = static_cast<uint32_t>(table.text.size());
    row.machine_size = static_cast<uint16_t>(machine.size());
    table.text += machine;
    if (!set_name(table, row, name))
        return false;
    table.rows.push_back(row);
    return true;
}

void keep_job(map_table& table, std::string_view job)
{
    uint16_t index = 0;
    if (!job_in(table, job, index)) {
        table.rows.clear();
        return;
    }
    table.rows.erase(std::remove_if(table.rows.begin(), table.rows.end(),
                                    [&](const map_row& row) { return row.job != index; }),
                     table.rows.end());
}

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

std::string shown_in_map(std::string_view text)
{
    constexpr size_t most = 40;
    std::string quoted(1, '"');
    quoted += printable(text.substr(0, most));
    quoted += text.size() > most ? "...\"" : "\"";
    return quoted;
}

bool drop_map_byte_order_mark(std::string_view& line, std::string& why)
{
    // The text is UTF-8 all the same.
    if (line.substr(0, 3) == "\xEF\xBB\xBF")
        line.remove_prefix(3);
    if (line.substr(0, 2) == "\xFF\xFE" || line.substr(0, 2) == "\xFE\xFF") {
        why = "starts with a UTF-16 byte-order mark; MAP is UTF-8 text: save it so";
        return false;
    }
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

bool parse_map(std::string_view text, map_table& map, std::string& error)
{
    map = map_table{};
    map_reader r{map, {}, 0};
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

bool read_map_file(const std::string& path, map_table& map, bool& found, std::string& error)
{
    map = map_table{};
    FILE* in = nullptr;
    if (!open_map_file(path, in, found, error))
        return false;
    if (!found)
        return true;
    map_reader r{map, {}, 0};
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

std::string format_map(const map_table& map)
{
    const bool jobs = std::any_of(map.rows.begin(), map.rows.end(),
                                  [&](const map_row& row) { return !row_job(map, row).empty(); });
    const std::string_view head = jobs ? job_header : header;
    // Sized first: a large map's text is written once, not grown by doubling.
    size_t size = head.size() + 1;
    for (const map_row& row : map.rows)
        size += row.machine_size + (jobs ? row_job(map, row).size() + 1 : 0) + row_name(map, row).size() + 2;
    std::string text;
    text.reserve(size);
    text += head;
    text += '\n';
    for (const map_row& row : map.rows) {
        text += row_machine(map, row);
        text += ',';
        if (jobs) {
            text += row_job(map, row);
            text += ',';
        }
        text += row_name(map, row);
        text += '\n';
    }
    return text;
}

bool merge_job(const map_table& earlier, map_table rows, std::string_view job, map_table& merged)
{
    merged = std::move(rows);
    const std::vector<map_row> mine = std::move(merged.rows);
    merged.rows = {};
    merged.rows.reserve(mine.size() + earlier.rows.size());
    bool placed = false;
    for (const map_row& row : earlier.rows) {
        if (row_job(earlier, row) != job) {
            if (!add_row(merged, row_machine(earlier, row), row_job(earlier, row), row_name(earlier, row)))
                return false;
        } else if (!placed) {
            merged.rows.insert(merged.rows.end(), mine.begin(), mine.end());
            placed = true;
        }
    }
    if (!placed)
        merged.rows.insert(merged.rows.end(), mine.begin(), mine.end());
    return true;
}

namespace {

// Indices of texts in the order of their text, equal ones in their own
// order: sorting indices costs a word a machine, where a hash table of the
// names would cost a copy of each.
template <typename Text> void sort_by_text(std::vector<uint32_t>& order, const Text& text)
{
    std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
        const int sign = text(a).compare(text(b));
        return sign < 0 || (sign == 0 && a < b);
    });
}

} // namespace

bool plan_refresh(map_table listed, const map_table& earlier, std::string_view job, map_refresh& refresh,
                  std::string& error, const std::deque<uint64_t>* values)
{
    refresh = map_refresh{};
    std::vector<map_row>& rows = listed.rows;
    const auto machine = [&](size_t entry) { return row_machine(listed, rows[entry]); };
    for (size_t entry = 0; entry < rows.size(); ++entry)
        if (!is_map_machine(machine(entry))) {
            error = "the machine " + shown_in_map(machine(entry)) +
                    " cannot stand in MAP: it is empty, too long, or holds a comma, a quote, a control byte "
                    "or blanks at an end";
            return false;
        }
    uint16_t earlier_job = 0;
    const bool job_listed = job_in(earlier, job, earlier_job);
    const auto of_job = [&](size_t row) { return job_listed && earlier.rows[row].job == earlier_job; };
    // For each entry, the first entry of the same machine; a machine listed
    // before takes its earlier row's name, to be kept or not below.
    std::vector<uint32_t> first_of(rows.size());
    std::vector<unsigned char> still_listed(earlier.rows.size(), 0);
    {
        std::vector<uint32_t> by_machine;
        for (size_t row = 0; row < earlier.rows.size(); ++row)
            if (of_job(row))
                by_machine.push_back(static_cast<uint32_t>(row));
        refresh.earlier_rows = by_machine.size();
        sort_by_text(by_machine, [&](uint32_t i) { return row_machine(earlier, earlier.rows[i]); });
        std::vector<uint32_t> order(rows.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = static_cast<uint32_t>(i);
        sort_by_text(order, machine);
        auto row = by_machine.begin();
        for (size_t k = 0; k < order.size(); ++k) {
            const uint32_t entry = order[k];
            const bool repeat = k > 0 && machine(order[k - 1]) == machine(entry);
            first_of[entry] = repeat ? first_of[order[k - 1]] : entry;
            if (repeat)
                continue;
            const std::string_view name = machine(entry);
            const auto earlier_machine = [&](uint32_t i) { return row_machine(earlier, earlier.rows[i]); };
            while (row != by_machine.end() && earlier_machine(*row) < name)
                ++row;
            if (row == by_machine.end() || earlier_machine(*row) != name)
                continue;
            for (auto same = row; same != by_machine.end() && earlier_machine(*same) == name; ++same)
                still_listed[*same] = 1;
            // A NAME of the map's own may grow the text under name.
            if (!set_name(listed, rows[entry], row_name(earlier, earlier.rows[*row]))) {
                error = "the map and the list hold more text than the planner keeps (2 GiB)";
                return false;
            }
        }
    }
    // Which oddities each machine was noted for, by its first entry. The
    // rows close up over the repeats as they go.
    std::vector<unsigned char> noted(rows.size(), 0);
    std::unordered_map<uint32_t, size_t> kept_by_weight;
    size_t unique = 0;
    for (size_t entry = 0; entry < rows.size(); ++entry)
        unique += first_of[entry] == entry ? 1u : 0u;
    refresh.first_entry.reserve(unique);
    size_t kept_rows = 0;
    for (size_t entry = 0; entry < rows.size(); ++entry) {
        const size_t first = first_of[entry];
        if (first != entry) {
            const bool same = values == nullptr || (*values)[entry] == (*values)[first];
            const unsigned char flag = same ? 1u : 2u;
            if ((noted[first] & flag) == 0)
                note(same ? refresh.repeated : refresh.merged, machine(entry));
            noted[first] |= flag;
            continue;
        }
        refresh.first_entry.push_back(static_cast<uint32_t>(entry));
        map_row row = rows[entry];
        const bool listed_before = row.name != 0;
        const uint32_t weight = row_weight(listed, row);
        const bool kept = listed_before && is_assignable_weight(weight);
        if (!kept)
            row.name = 0;
        rows[kept_rows++] = row;
        if (kept) {
            refresh.kept_weights.push_back(weight);
            note_sharing(refresh.sharing, listed, kept_rows - 1, kept_by_weight, weight);
        } else {
            ++refresh.new_machines;
        }
        refresh.renamed += listed_before && !kept ? size_t{1} : size_t{0};
    }
    rows.resize(kept_rows);
    for (size_t row = 0; row < earlier.rows.size(); ++row) {
        if (!of_job(row) || still_listed[row] != 0)
            continue;
        ++refresh.dropped;
        refresh.dropped_weights.push_back(row_weight(earlier, earlier.rows[row]));
    }
    // Past one machine a weight, kept machines share weights by design.
    if (rows.size() > assignable_weights().size())
        refresh.sharing = odd_machines{};
    refresh.rows = std::move(listed);
    return true;
}

namespace {

// A machine as another name model may have named it: up to its first dot,
// ASCII letters in upper case. Keys are compared in place, not copied.
std::string_view model_key(std::string_view machine) { return machine.substr(0, machine.find('.')); }

char key_byte(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// -1, 0 or 1 as key a sorts before, with or after key b.
int compare_keys(std::string_view a, std::string_view b)
{
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        const auto x = static_cast<unsigned char>(key_byte(a[i])),
                   y = static_cast<unsigned char>(key_byte(b[i]));
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

std::string rows_text(size_t count) { return std::to_string(count) + (count == 1 ? " row" : " rows"); }

// What most likely made the list miss most of the map.
std::string drop_cause(const map_refresh& refresh, const map_table& earlier, std::string_view job)
{
    uint16_t index = 0;
    const bool job_listed = job_in(earlier, job, index);
    const auto of_job = [&](const map_row& row) { return job_listed && row.job == index; };
    std::vector<std::string_view> in_map;
    for (const map_row& row : earlier.rows)
        if (of_job(row))
            in_map.push_back(row_machine(earlier, row));
    std::vector<std::string_view> listed;
    for (const map_row& row : refresh.rows.rows)
        listed.push_back(row_machine(refresh.rows, row));
    std::sort(in_map.begin(), in_map.end());
    std::sort(listed.begin(), listed.end());
    const auto has = [](const std::vector<std::string_view>& sorted, std::string_view machine) {
        return std::binary_search(sorted.begin(), sorted.end(), machine);
    };
    // The listed machines new to the map by key, and of a key in the list's order.
    const auto machine = [&](uint32_t i) { return row_machine(refresh.rows, refresh.rows.rows[i]); };
    std::vector<uint32_t> new_by_key;
    for (size_t i = 0; i < refresh.rows.rows.size(); ++i)
        if (!has(in_map, machine(static_cast<uint32_t>(i))))
            new_by_key.push_back(static_cast<uint32_t>(i));
    std::sort(new_by_key.begin(), new_by_key.end(), [&](uint32_t a, uint32_t b) {
        const int order = compare_keys(model_key(machine(a)), model_key(machine(b)));
        return order < 0 || (order == 0 && a < b);
    });
    size_t alike = 0;
    std::string_view example, example_listed;
    for (const map_row& row : earlier.rows) {
        if (!of_job(row) || has(listed, row_machine(earlier, row)))
            continue;
        const std::string_view key = model_key(row_machine(earlier, row));
        const auto at =
            std::lower_bound(new_by_key.begin(), new_by_key.end(), key, [&](uint32_t i, std::string_view k) {
                return compare_keys(model_key(machine(i)), k) < 0;
            });
        if (at == new_by_key.end() || compare_keys(model_key(machine(*at)), key) != 0)
            continue;
        if (alike++ == 0) {
            example = row_machine(earlier, row);
            example_listed = machine(*at);
        }
    }
    if (alike > 0 && 2 * alike >= refresh.dropped)
        return "the map's " + shown_in_map(example) + " is " + shown_in_map(example_listed) +
               " in the list: was the map written with another --names model?";
    const size_t machines = refresh.rows.rows.size();
    if (2 * machines < refresh.earlier_rows)
        return "the list names " + std::to_string(machines) + " machines, the map " +
               std::to_string(refresh.earlier_rows) + ": is the list a part of the fleet's?";
    return "the list and the map name other machines: another list, or another map?";
}

} // namespace

std::string drop_refusal(const map_refresh& refresh, const map_table& earlier, std::string_view job,
                         std::string_view given)
{
    const size_t rows = refresh.earlier_rows;
    if (rows == 0 || 2 * refresh.dropped <= rows)
        return {};
    const size_t kept = rows - refresh.dropped;
    return "the list keeps " + std::to_string(kept) + " of the map's " + rows_text(rows) +
           " and would drop " + std::to_string(refresh.dropped) + ", giving " +
           std::to_string(refresh.new_machines - refresh.renamed) + " machines new " + std::string(given) +
           "; " + drop_cause(refresh, earlier, job) +
           " The map is left as it is; --allow-drop writes it all the same";
}

map_table complete_map(map_refresh refresh, const std::vector<uint32_t>& new_weights)
{
    map_table rows = std::move(refresh.rows);
    size_t next = 0;
    for (map_row& row : rows.rows)
        if (row.name == 0 && next < new_weights.size())
            set_weight(row, new_weights[next++]);
    return rows;
}

} // namespace stagger::planner
