#include "starts_file.h"

#include "base/share_out.h"
#include "base/utc_time.h"
#include "platform/utf8_names.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <exception>
#include <string_view>

namespace stagger::planner {

namespace {

// No machine name or time needs more of a line than this.
constexpr size_t line_room = 4096;

// A zero byte is looked for in pieces of this many bytes from the file's
// start, and named by the line the piece begins in.
constexpr size_t piece_bytes = 65536;
// Read at a time, then cut into parts: enough for the threads to share,
// little beside what the rest of a plan needs.
constexpr size_t block_bytes = 32 * piece_bytes;
// Fewer bytes than this are not worth a thread of their own.
constexpr size_t least_part_bytes = piece_bytes;

// The names of the machines met, by a hash of the field they were read
// from: a log names the same machines again and again, and a name found once
// need not be made again. The threads share the slots; each is taken once
// and written by the thread that took it, then only read. A slot fills one
// cache line, for a log's names come in no order.
enum : uint8_t { slot_empty, slot_taken, slot_kept };
struct alignas(64) known_name {
    std::atomic<uint8_t> state{slot_empty};
    uint8_t length = 0;
    char field[38] = {};
    fleet_name name{};
    std::atomic<uint64_t> note{0};
};
static_assert(sizeof(known_name) == 64);
// Slots looked at from a field's own on, before its name is made without one.
constexpr size_t slots_tried = 8;

size_t known_slot(std::string_view field)
{
    uint32_t h = 2166136261u;
    for (const char c : field)
        h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    return (h ^ (h >> 15)) & (start_name_slots - 1);
}

// A problem of a row, by the line it is on among its part's lines (from 0).
struct part_warning {
    size_t line;
    std::string problem;
};

// What a part of a block was found to hold, gathered into the tally in the
// file's order once the block is read.
struct part_reading {
    size_t lines = 0; // line ends read
    uint64_t rows = 0, unreadable_time = 0, unplannable = 0;
    bool header = false;
    bool any_row = false; // a line that is not blank
    std::vector<part_warning> warnings;
};

struct starts_reading {
    std::string source;
    name_rules rules;
    unsigned threads;
    const start_taker& take;
    const starts_block_done& block_done;
    starts_tally& tally;
    std::vector<part_reading> parts;
    std::vector<known_name> known = std::vector<known_name>(start_name_slots);
    uint64_t line_ends = 0; // before the block being read
    bool first_row = true;  // no row read yet: the next may be a header
};

bool blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

// A line as it is read: its first line_room bytes, the first line's
// byte-order mark taken off.
std::string_view line_text(std::string_view line, bool first_line)
{
    line = line.substr(0, line_room);
    if (first_line && line.starts_with("\xEF\xBB\xBF"))
        line.remove_prefix(3);
    return line;
}

// The next field from at on, its quotes taken off (into quoted, which the
// field then lies in); at ends past its comma.
std::string_view next_field(std::string_view line, size_t& at, std::string& quoted)
{
    std::string_view field;
    while (at < line.size() && blank(line[at]))
        ++at;
    if (at < line.size() && line[at] == '"') {
        quoted.clear();
        for (++at; at < line.size(); ++at) {
            if (line[at] == '"') {
                if (at + 1 < line.size() && line[at + 1] == '"') {
                    quoted += '"';
                    ++at;
                    continue;
                }
                ++at;
                break;
            }
            quoted += line[at];
        }
        while (at < line.size() && line[at] != ',')
            ++at;
        field = quoted;
    } else {
        const size_t comma = std::min(line.find(',', at), line.size());
        field = trimmed(line.substr(at, comma - at));
        at = comma;
    }
    if (at < line.size())
        ++at; // the comma
    return field;
}

void warn(part_reading& p, std::string problem)
{
    if (p.warnings.size() < warnings_listed)
        p.warnings.push_back({p.lines, std::move(problem)});
}

bool name_of(const starts_reading& r, std::string_view machine, fleet_name& name, std::string& problem)
{
    list_value value;
    for (const char c : machine)
        take_value_byte(value, c);
    name_counts ignored;
    return rule_name(r.rules, value, ignored, name, problem);
}

// One line of the k-th part; first: the first that is not blank may be a header.
void take_line(starts_reading& r, size_t k, std::string_view line, bool& first)
{
    part_reading& p = r.parts[k];
    if (trimmed(line).empty())
        return;
    p.any_row = true;
    size_t at = 0;
    std::string quoted_machine, quoted_time;
    const std::string_view machine = next_field(line, at, quoted_machine);
    const bool has_time = at > 0 && line[at - 1] == ',';
    const std::string_view time = has_time ? next_field(line, at, quoted_time) : std::string_view();
    const bool was_first = first;
    first = false;
    start_row row{{}, 0};
    if (!parse_timestamp(time, row.time)) {
        // A first row without a time names the columns.
        if (was_first) {
            p.header = true;
            return;
        }
        ++p.rows;
        ++p.unreadable_time;
        warn(p,
             time.empty()
                 ? "no time after the machine"
                 : "'" + std::string(time) +
                       "' is not a time: give seconds since 1970 or YYYY-MM-DDTHH:MM:SS with Z or an offset");
        return;
    }
    ++p.rows;
    // The slot that holds the name, or the first free one, where the name
    // is kept once made; none where the slots tried are all another's.
    known_name* free = nullptr;
    if (!machine.empty() && machine.size() <= sizeof free->field) {
        size_t slot = known_slot(machine);
        for (size_t tried = 0; tried < slots_tried; ++tried, slot = (slot + 1) & (start_name_slots - 1)) {
            known_name& known = r.known[slot];
            const uint8_t state = known.state.load(std::memory_order_acquire);
            if (state == slot_kept && known.length == machine.size() &&
                std::memcmp(known.field, machine.data(), machine.size()) == 0) {
                row.name = known.name;
                row.note = &known.note;
                r.take(k, row);
                return;
            }
            if (state == slot_empty) {
                free = &known;
                break;
            }
        }
    }
    std::string problem;
    if (!name_of(r, machine, row.name, problem)) {
        ++p.unplannable;
        warn(p, problem.empty() ? "no machine named" : problem);
        return;
    }
    uint8_t empty = slot_empty;
    if (free != nullptr &&
        free->state.compare_exchange_strong(empty, slot_taken, std::memory_order_relaxed)) {
        free->length = static_cast<uint8_t>(machine.size());
        std::memcpy(free->field, machine.data(), machine.size());
        free->name = row.name;
        free->state.store(slot_kept, std::memory_order_release);
        row.note = &free->note;
    }
    r.take(k, row);
}

// The lines of text, a part's; the last may have no line end.
void read_part(starts_reading& r, size_t k, std::string_view text, bool first_line, bool first_row)
{
    part_reading& p = r.parts[k];
    bool first = first_row;
    while (!text.empty()) {
        const size_t end = std::min(text.find('\n'), text.size());
        take_line(r, k, line_text(text.substr(0, end), first_line && p.lines == 0), first);
        if (end == text.size())
            break;
        ++p.lines;
        text.remove_prefix(end + 1);
    }
}

// Where the part that begins at from should end: at the line end at or
// after at, or at the text's end.
size_t part_end(std::string_view text, size_t from, size_t at)
{
    if (at <= from)
        return from;
    const size_t end = text.find('\n', at - 1);
    return end == std::string_view::npos ? text.size() : end + 1;
}

// The lines of a block: cut into parts, read at once, gathered in order.
// The first part, on its own, runs to the first line that is not blank
// while the first row is still to come (it may be a header); the others
// share the rest out.
void read_block(starts_reading& r, std::string_view text)
{
    const bool first_line = r.line_ends == 0;
    size_t rows_from = 0;
    if (r.first_row) {
        std::string_view rest = text;
        bool first = first_line;
        while (!rest.empty()) {
            const size_t end = std::min(rest.find('\n'), rest.size());
            const bool row = !trimmed(line_text(rest.substr(0, end), first)).empty();
            first = false;
            rows_from += std::min(end + 1, rest.size());
            rest.remove_prefix(std::min(end + 1, rest.size()));
            if (row)
                break;
        }
    }
    std::vector<size_t> ends{rows_from};
    const size_t left = text.size() - rows_from;
    const size_t shares =
        std::max<size_t>(1, std::min<size_t>(r.threads, (left + least_part_bytes - 1) / least_part_bytes));
    for (size_t i = 1; i <= shares; ++i)
        ends.push_back(i == shares ? text.size()
                                   : part_end(text, ends.back(), rows_from + left * i / shares));
    const size_t parts = ends.size();
    // What a thread cannot do (memory, most likely) fails the reading on
    // this one, as it would have without threads.
    std::vector<std::exception_ptr> failed(parts);
    share_out(parts, static_cast<unsigned>(shares), [&](size_t k) {
        const size_t from = k == 0 ? 0 : ends[k - 1];
        try {
            read_part(r, k, text.substr(from, ends[k] - from), k == 0 && first_line, k == 0 && r.first_row);
        } catch (...) {
            failed[k] = std::current_exception();
        }
    });
    for (const std::exception_ptr& failure : failed)
        if (failure)
            std::rethrow_exception(failure);
    size_t number = static_cast<size_t>(r.line_ends) + 1;
    for (size_t k = 0; k < parts; ++k) {
        part_reading& p = r.parts[k];
        r.tally.rows += p.rows;
        r.tally.unreadable_time += p.unreadable_time;
        r.tally.unplannable += p.unplannable;
        r.tally.header = r.tally.header || p.header;
        for (const part_warning& w : p.warnings)
            if (r.tally.warnings.size() < warnings_listed)
                r.tally.warnings.push_back(r.source + " line " + std::to_string(number + w.line) + ": " +
                                           w.problem);
        r.first_row = r.first_row && !p.any_row;
        number += p.lines;
        r.line_ends += p.lines;
        p.lines = 0;
        p.rows = p.unreadable_time = p.unplannable = 0;
        p.header = p.any_row = false;
        p.warnings.clear();
    }
    r.block_done(parts);
}

} // namespace

size_t starts_parts(unsigned threads) { return std::max(1u, threads) + size_t{1}; }

bool read_starts(FILE* in, const std::string& source, const name_rules& rules, unsigned threads,
                 const start_taker& take, const starts_block_done& block_done, starts_tally& tally,
                 std::string& error)
{
    threads = std::max(1u, threads);
    starts_reading r{
        source, rules, threads, take, block_done, tally, std::vector<part_reading>(starts_parts(threads))};
    // A line begun in one block goes on in the next: what is kept of it
    // waits at the buffer's start.
    std::vector<char> buffer(line_room + block_bytes);
    size_t begun = 0;
    for (;;) {
        char* fresh = buffer.data() + begun;
        const size_t got = std::fread(fresh, 1, block_bytes, in);
        const int failure = errno;
        const bool failed = got < block_bytes && std::ferror(in) != 0;
        // The pieces read whole: a piece that failed is not looked at.
        const size_t whole_pieces = failed ? got / piece_bytes * piece_bytes : got;
        if (const void* zero = std::memchr(fresh, 0, whole_pieces)) {
            const auto before = static_cast<size_t>(static_cast<const char*>(zero) - fresh) / piece_bytes;
            const auto line_ends = std::count(fresh, fresh + before * piece_bytes, '\n');
            error = "cannot read " + source + ": line " +
                    std::to_string(r.line_ends + static_cast<uint64_t>(line_ends) + 1) +
                    " or after holds a zero byte: not a CSV file of starts";
            return false;
        }
        if (failed) {
            error = "cannot read " + source + ": " + std::strerror(failure);
            return false;
        }
        const bool last = got < block_bytes;
        const size_t size = begun + got;
        size_t lines = size; // the bytes of whole lines
        if (!last)
            while (lines > 0 && buffer[lines - 1] != '\n')
                --lines;
        if (lines > 0)
            read_block(r, std::string_view(buffer.data(), lines));
        // Only so much of a line is read; the rest of it, where it goes
        // on, comes after what is kept, and is cut off with the line.
        begun = std::min(size - lines, line_room);
        std::memmove(buffer.data(), buffer.data() + lines, begun);
        if (last)
            return true;
    }
}

bool read_starts_file(const std::string& path, const name_rules& rules, unsigned threads,
                      const start_taker& take, const starts_block_done& block_done, starts_tally& tally,
                      std::string& error)
{
    if (path == "-")
        return read_starts(stdin, "standard input", rules, threads, take, block_done, tally, error);
    FILE* in = open_to_read(path);
    if (in == nullptr) {
        error = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    const bool read = read_starts(in, path, rules, threads, take, block_done, tally, error);
    std::fclose(in);
    return read;
}

} // namespace stagger::planner
