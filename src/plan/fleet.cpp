#include "fleet.h"

#include "delay.h"
#include "encoding.h"
#include "number.h"
#include "printable.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// The bytes of a name that the draw weighs.
constexpr size_t name_room = size_t{seed_name_size} - 1;

// The most of a header that is kept: no header a user would type is longer.
constexpr size_t header_room = 256;
// The headers named in a message about a missing column.
constexpr size_t headers_listed = 12;

// One value of the list as it comes in: only its first bytes after leading
// blanks are kept, with what the rest of it held.
struct value_reader {
    char head[seed_name_size] = {}; // one byte more than a name, to tell whether it goes on
    size_t head_length = 0;
    bool started = false;       // a byte other than a blank was seen
    bool leading_blank = false; // blanks came before it
    bool ends_blank = false;    // the last byte was a blank
    bool more = false;          // a byte other than a blank came after the head
    bool dot = false;
    bool quote_or_comma = false;
};

void take(value_reader& v, char c)
{
    if (!v.started) {
        if (is_blank(c)) {
            v.leading_blank = true;
            return;
        }
        v.started = true;
    }
    v.dot = v.dot || c == '.';
    v.quote_or_comma = v.quote_or_comma || c == '"' || c == ',';
    v.ends_blank = is_blank(c);
    if (v.head_length < sizeof v.head)
        v.head[v.head_length++] = c;
    else if (!v.ends_blank)
        v.more = true;
}

void add_name(fleet& f, const fleet_name& name)
{
    f.names.push_back(name);
    f.weights.push_back(name_weight(name.bytes));
}

// The value as the model makes it a name, with the counts the summary gives.
void add_value(fleet& f, const value_reader& v)
{
    if (!v.started) {
        ++f.blank;
        return;
    }
    std::string_view value(v.head, v.head_length);
    if (!v.more)
        while (is_blank(value.back()))
            value.remove_suffix(1);
    // The value is longer than what is kept of it when more came after the head.
    bool longer = v.more;
    if (f.model != name_model::argument) {
        const size_t dot = value.find('.');
        if (dot != std::string_view::npos) {
            value = value.substr(0, dot);
            longer = false;
        }
        f.cut_at_dot += v.dot ? 1u : 0u;
    }
    f.cut += longer || value.size() > name_room ? 1u : 0u;
    f.trimmed += v.leading_blank || v.ends_blank ? 1u : 0u;
    f.quotes_or_commas += v.quote_or_comma ? 1u : 0u;
    fleet_name name{};
    value = value.substr(0, name_room);
    bool lower = false, high = false;
    for (size_t i = 0; i < value.size(); ++i) {
        char c = value[i];
        lower = lower || (c >= 'a' && c <= 'z');
        high = high || static_cast<unsigned char>(c) >= 0x80;
        if (f.model == name_model::windows_computer && c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        name.bytes[i] = c;
    }
    f.dotted_or_lower += v.dot || lower ? 1u : 0u;
    f.high_bytes += high ? 1u : 0u;
    add_name(f, name);
}

// Where reading a list stands between two pieces of it.
struct list_reader {
    const list_format& format;
    const std::string& source; // the list's name in messages
    fleet& f;
    size_t line = 1;           // the line being read, from 1
    bool line_started = false; // bytes of this line (or record) have come
    bool held_cr = false;      // a carriage return, dropped if a line feed follows
    // CSV
    size_t record = 0; // 0: the header row
    size_t field = 0;  // 0-based, in the record
    bool field_started = false;
    bool in_quotes = false;
    bool quote_closed = false;          // a quote ended a quoted part; another one would be a quote
    size_t quoted_from = 0;             // the line a quoted field began on
    bool column_seen = false;           // the record had the names' column
    std::string header{};               // the header being read
    std::vector<std::string> headers{}; // the first ones, for a message
    bool column_by_number = false;
    size_t column_number = 0;
    size_t mark_bytes = 0; // bytes of a byte-order mark at the start of a line so far
    value_reader value{};
};

bool same_text_any_case(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && is_blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && is_blank(text.back()))
        text.remove_suffix(1);
    return text;
}

void end_header_field(list_reader& r)
{
    const std::string_view name = trimmed(r.header);
    const bool wanted = r.column_by_number ? r.field + 1 == r.column_number
                                           : same_text_any_case(name, trimmed(r.format.column));
    if (wanted && !r.column_seen) {
        r.column_seen = true;
        r.f.header.column = r.field;
        r.f.header.name = name;
    }
    if (r.headers.size() < headers_listed)
        r.headers.emplace_back(name);
    r.header.clear();
}

std::string listed_headers(const list_reader& r)
{
    std::string text;
    for (const auto& h : r.headers) {
        text.append(text.empty() ? "\"" : ", \"");
        text.append(printable(h));
        text.append("\"");
    }
    if (r.f.header.columns > r.headers.size())
        text += ", and " + std::to_string(r.f.header.columns - r.headers.size()) + " more";
    return text;
}

bool end_record(list_reader& r, std::string& error)
{
    // Windows PowerShell's Export-Csv puts a "#TYPE ..." line above the header.
    if (r.record == 0 && r.field == 1 && !r.headers.empty() && r.headers.front().rfind("#TYPE", 0) == 0) {
        r.headers.clear();
        r.column_seen = false;
        r.field = 0;
        return true;
    }
    if (r.record == 0) {
        r.f.header.columns = r.field;
        if (!r.column_seen) {
            const std::string column = printable(r.format.column);
            error = r.source + " has no column ";
            error.append(r.column_by_number ? column : "\"" + column + "\"");
            error.append("; its header row has ");
            error.append(listed_headers(r));
            return false;
        }
    } else if (r.column_seen) {
        add_value(r.f, r.value);
    } else {
        ++r.f.blank; // a short row: no value in the names' column
    }
    ++r.record;
    r.field = 0;
    r.column_seen = false;
    r.value = value_reader{};
    return true;
}

void end_field(list_reader& r)
{
    if (r.record == 0)
        end_header_field(r);
    ++r.field;
    r.field_started = false;
}

// A byte of a CSV field's text.
void take_field_byte(list_reader& r, char c)
{
    r.field_started = true;
    if (r.record == 0) {
        if (r.header.size() < header_room)
            r.header += c;
    } else if (r.field == r.f.header.column) {
        r.column_seen = true;
        take(r.value, c);
    }
}

// A byte of the list outside quotes: line ends and, in a CSV, separators.
bool take_plain_byte(list_reader& r, char c, std::string& error)
{
    if (!r.format.csv) {
        if (c == '\n') {
            add_value(r.f, r.value);
            r.value = value_reader{};
        } else {
            take(r.value, c);
        }
        return true;
    }
    if (c == '\n') {
        end_field(r);
        return end_record(r, error);
    }
    if (c == ',') {
        end_field(r);
    } else if (c == '"' && !r.field_started) {
        r.in_quotes = true;
        r.quoted_from = r.line;
        r.field_started = true;
    } else {
        take_field_byte(r, c);
    }
    return true;
}

bool take_list_byte(list_reader& r, char c, std::string& error)
{
    if (c == '\0') {
        error = "cannot read " + r.source + ": line " + std::to_string(r.line) +
                " holds a zero byte: not a names list (or UTF-16 without its byte-order mark)";
        return false;
    }
    r.line_started = c != '\n';
    if (r.in_quotes) {
        if (c == '"') {
            r.in_quotes = false;
            r.quote_closed = true;
        } else {
            take_field_byte(r, c);
        }
    } else if (r.quote_closed && c == '"') {
        take_field_byte(r, c); // a doubled quote inside quotes
        r.in_quotes = true;
        r.quote_closed = false;
    } else {
        r.quote_closed = false;
        if (r.held_cr && c != '\n' && !take_plain_byte(r, '\r', error))
            return false;
        r.held_cr = c == '\r';
        if (!r.held_cr && !take_plain_byte(r, c, error))
            return false;
    }
    if (c == '\n')
        ++r.line;
    return true;
}

// The UTF-8 byte-order mark, U+FEFF.
constexpr char byte_order_mark[] = "\xEF\xBB\xBF";

// A byte of the list. A byte-order mark at the start of a line is dropped:
// lists joined end to end (cat a.txt b.txt, copy a+b) bring their own marks.
bool take_byte(list_reader& r, char c, std::string& error)
{
    const bool line_start = !r.line_started && !r.in_quotes && !r.held_cr;
    if (line_start && c == byte_order_mark[r.mark_bytes]) {
        if (++r.mark_bytes == 3)
            r.mark_bytes = 0;
        return true;
    }
    // Not a mark after all: what was held back is text.
    for (size_t i = 0; i < r.mark_bytes; ++i)
        if (!take_list_byte(r, byte_order_mark[i], error))
            return false;
    r.mark_bytes = 0;
    return take_list_byte(r, c, error);
}

bool take_text(list_reader& r, const std::string& text, std::string& error)
{
    for (const char c : text)
        if (!take_byte(r, c, error))
            return false;
    return true;
}

// The end of the list: the last line needs no line end.
bool take_end(list_reader& r, std::string& error)
{
    for (size_t i = 0; i < r.mark_bytes; ++i)
        if (!take_list_byte(r, byte_order_mark[i], error))
            return false;
    if (r.in_quotes) {
        error = "cannot read " + r.source + ": the quoted field from line " + std::to_string(r.quoted_from) +
                " is not closed";
        return false;
    }
    if (!r.line_started && !r.held_cr)
        return true;
    r.held_cr = false;
    return take_plain_byte(r, '\n', error);
}

// A column given by its number, from 1; a number past any header's columns
// is never found.
void read_column_number(list_reader& r)
{
    uint64_t number = 0;
    const number_reading read = read_whole_number(r.format.column, uint64_t{1} << 32, number);
    r.column_by_number = read != number_reading::not_a_number;
    r.column_number = read == number_reading::ok ? static_cast<size_t>(number) : 0;
}

} // namespace

void add_name_line(fleet& f, std::string_view line)
{
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    value_reader v;
    for (const char c : line)
        take(v, c);
    add_value(f, v);
}

void add_seed_name(fleet& f, const char* seed_name)
{
    fleet_name name{};
    copy_seed_name(name.bytes, seed_name);
    add_name(f, name);
}

bool read_fleet(FILE* in, const std::string& source, const list_format& format, fleet& f, std::string& error)
{
    f = fleet{};
    f.model = format.model;
    f.csv = format.csv;
    list_reader r{.format = format, .source = source, .f = f};
    read_column_number(r);
    utf8_decoder decoder;
    unsigned char piece[65536];
    std::string text;
    bool more = true;
    while (more) {
        const size_t got = std::fread(piece, 1, sizeof piece, in);
        more = got == sizeof piece;
        if (!more && std::ferror(in) != 0) {
            error = "cannot read " + source + ": " + std::strerror(errno);
            return false;
        }
        text.clear();
        const bool decoded = decode_piece(decoder, piece, got, text) && (more || decode_end(decoder, text));
        if (!take_text(r, text, error) || (!more && !take_end(r, error)))
            return false;
        if (!decoded) {
            error = "cannot read " + source + ": line " + std::to_string(r.line) + " is not valid UTF-16";
            return false;
        }
    }
    return true;
}

bool read_fleet_file(const std::string& path, const list_format& format, fleet& f, std::string& error)
{
    const bool standard_input = names_from_standard_input(path);
    FILE* in = standard_input ? stdin : std::fopen(path.c_str(), "rb");
    if (in == nullptr) {
        // Windows refuses to open a folder with "Permission denied": say what it is.
        const int why = errno;
        std::error_code ignored;
        error = "cannot read " + path + ": " +
                std::strerror(std::filesystem::is_directory(path, ignored) ? EISDIR : why);
        return false;
    }
    const bool read = read_fleet(in, standard_input ? "standard input" : path, format, f, error);
    if (!standard_input)
        std::fclose(in);
    if (read && f.names.empty()) {
        error = "no names to plan" + (standard_input ? std::string() : " in " + path);
        return false;
    }
    return read;
}

std::vector<weight_group> group_by_weight(const std::vector<uint32_t>& weights)
{
    std::vector<uint32_t> sorted(weights);
    std::sort(sorted.begin(), sorted.end());
    std::vector<weight_group> groups;
    for (const uint32_t w : sorted) {
        if (groups.empty() || groups.back().weight != w)
            groups.push_back({w, 0});
        ++groups.back().name_count;
    }
    return groups;
}
