#include "observed_log.h"

#include "encoding.h"

#include "base/utc_time.h"

#include <cstring>

namespace stagger::planner {

namespace {

constexpr std::string_view identifier = "stagger";

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The next blank-separated word, from at on; at is left after its blank.
std::string_view next_word(std::string_view line, size_t& at)
{
    const size_t from = at;
    const size_t blank = line.find(' ', from);
    const size_t to = blank == std::string_view::npos ? line.size() : blank;
    at = blank == std::string_view::npos ? line.size() : blank + 1;
    return line.substr(from, to - from);
}

std::string_view trimmed_end(std::string_view text)
{
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

// "<PRI>" at the start: its length, or 0.
size_t priority_length(std::string_view line)
{
    if (line.size() < 3 || line[0] != '<')
        return 0;
    size_t i = 1;
    while (i < line.size() && i <= 4 && is_digit(line[i]))
        ++i;
    return i > 1 && i < line.size() && line[i] == '>' ? i + 1 : 0;
}

// A month's English abbreviation, 1 to 12; 0 for anything else.
unsigned month_of(std::string_view text)
{
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    for (unsigned m = 0; m < 12; ++m)
        if (text == months[m])
            return m + 1;
    return 0;
}

// "Dec 21 03:00:01 " or "Dec  1 03:00:01 ": the length of the date, or 0.
size_t syslog_date_length(std::string_view line, unsigned& month, unsigned& day, unsigned& hour,
                          unsigned& minute, unsigned& second)
{
    if (line.size() < 16 || line[3] != ' ')
        return 0;
    month = month_of(line.substr(0, 3));
    size_t i = 4;
    if (line[i] == ' ')
        ++i;
    if (month == 0 || !is_digit(line[i]))
        return 0;
    day = static_cast<unsigned>(line[i++] - '0');
    if (is_digit(line[i]))
        day = day * 10 + static_cast<unsigned>(line[i++] - '0');
    if (i + 9 > line.size() || line[i] != ' ' || line[i + 3] != ':' || line[i + 6] != ':' ||
        line[i + 9] != ' ')
        return 0;
    const char* t = line.data() + i + 1;
    for (const size_t k : {size_t{0}, size_t{1}, size_t{3}, size_t{4}, size_t{6}, size_t{7}})
        if (!is_digit(t[k]))
            return 0;
    hour = static_cast<unsigned>((t[0] - '0') * 10 + (t[1] - '0'));
    minute = static_cast<unsigned>((t[3] - '0') * 10 + (t[4] - '0'));
    second = static_cast<unsigned>((t[6] - '0') * 10 + (t[7] - '0'));
    return i + 10;
}

// "stagger[123]:" or "stagger:", the tag of a journal or syslog line: its
// name, or empty when the word is no tag.
std::string_view tag_name(std::string_view word)
{
    if (word.size() < 2 || word.back() != ':')
        return {};
    word.remove_suffix(1);
    if (word.back() == ']') {
        const size_t open = word.find('[');
        if (open == std::string_view::npos || open == 0)
            return {};
        word = word.substr(0, open);
    }
    return word;
}

// The rest of a journal or syslog line after its time: host, tag, message.
log_line read_host_tag_message(std::string_view line, size_t at)
{
    log_line out;
    const std::string_view host = next_word(line, at);
    const std::string_view tag = tag_name(next_word(line, at));
    if (host.empty() || tag.empty())
        return out;
    if (tag != identifier) {
        out.kind = line_kind::other;
        return out;
    }
    out.machine = host;
    out.message = trimmed_end(line.substr(at));
    out.kind = read_announcement(out.message, out.delay) ? line_kind::record : line_kind::bad_announcement;
    return out;
}

bool looks_like_iso_time(std::string_view word)
{
    return word.size() >= 19 && is_digit(word[0]) && is_digit(word[3]) && word[4] == '-' && word[7] == '-' &&
           (word[10] == 'T') && word[13] == ':';
}

log_line read_journal(std::string_view line)
{
    size_t at = 0;
    const std::string_view time = next_word(line, at);
    if (!looks_like_iso_time(time))
        return {};
    log_line out = read_host_tag_message(line, at);
    if (out.kind == line_kind::record && !parse_timestamp(time, out.time)) {
        out.kind = line_kind::bad_time;
        out.message = time;
    }
    return out;
}

int64_t year_seconds(const log_clock& clock, int year, unsigned month, unsigned day, unsigned hour,
                     unsigned minute, unsigned second, bool& ok)
{
    int64_t seconds = 0;
    local_fit fit = local_fit::once;
    const auto y = static_cast<unsigned>(year);
    ok = year >= 1970 && (clock.zone == nullptr
                              ? civil_seconds(y, month, day, hour, minute, second, seconds)
                              : utc_of_civil(*clock.zone, y, month, day, hour, minute, second, seconds, fit));
    return seconds;
}

log_line read_syslog(std::string_view line, const log_clock& clock)
{
    line.remove_prefix(priority_length(line));
    unsigned month = 0, day = 0, hour = 0, minute = 0, second = 0;
    const size_t date = syslog_date_length(line, month, day, hour, minute, second);
    if (date == 0)
        return {};
    log_line out = read_host_tag_message(line, date);
    if (out.kind != line_kind::record)
        return out;
    // The year nearest the reference, of the one before, its own and the next.
    const int year = syslog_year(clock);
    bool found = false;
    int64_t best = 0;
    for (int y = year - 1; y <= year + 1; ++y) {
        bool ok = false;
        const int64_t t = year_seconds(clock, y, month, day, hour, minute, second, ok);
        const auto distance = [&](int64_t s) {
            return s > clock.reference ? s - clock.reference : clock.reference - s;
        };
        if (ok && (!found || distance(t) < distance(best))) {
            best = t;
            found = true;
        }
    }
    if (!found) { // Feb 29 in no year near, or 24:00:00
        out.kind = line_kind::bad_time;
        out.message = line.substr(0, date - 1);
        return out;
    }
    out.time = best;
    return out;
}

// RFC 5424's structured data: "-" or [id param="value" ...]..., with \] and
// \" escaped in values. Its length, or 0 when it is neither.
size_t structured_data_length(std::string_view text)
{
    if (!text.empty() && text[0] == '-')
        return 1;
    size_t i = 0;
    while (i < text.size() && text[i] == '[') {
        bool quoted = false;
        for (++i; i < text.size(); ++i) {
            if (quoted && text[i] == '\\') {
                ++i;
            } else if (text[i] == '"') {
                quoted = !quoted;
            } else if (!quoted && text[i] == ']') {
                break;
            }
        }
        if (i >= text.size())
            return 0;
        ++i;
    }
    return i;
}

log_line read_rfc5424(std::string_view line)
{
    const size_t priority = priority_length(line);
    if (priority == 0 || line.size() < priority + 2 || line[priority] != '1' || line[priority + 1] != ' ')
        return {};
    size_t at = priority + 2;
    const std::string_view time = next_word(line, at);
    const std::string_view host = next_word(line, at);
    const std::string_view app = next_word(line, at);
    next_word(line, at); // procid
    next_word(line, at); // msgid
    const size_t data = structured_data_length(line.substr(at));
    if (time.empty() || host.empty() || app.empty() || data == 0)
        return {};
    log_line out;
    if (app != identifier) {
        out.kind = line_kind::other;
        return out;
    }
    std::string_view message = at + data < line.size() ? line.substr(at + data + 1) : std::string_view{};
    if (message.substr(0, 3) == "\xEF\xBB\xBF")
        message.remove_prefix(3);
    out.machine = host == "-" ? std::string_view{} : host;
    out.message = trimmed_end(message);
    if (!read_announcement(out.message, out.delay)) {
        out.kind = line_kind::bad_announcement;
    } else if (!parse_timestamp(time, out.time)) {
        out.kind = line_kind::bad_time;
        out.message = time;
    } else {
        out.kind = line_kind::record;
    }
    return out;
}

// A JSON string at text[at] (the opening quote), decoded into value; at is
// left after the closing quote. \u escapes of U+0000 to U+FFFF become UTF-8.
bool json_string(std::string_view text, size_t& at, std::string& value)
{
    value.clear();
    for (++at; at < text.size(); ++at) {
        const char c = text[at];
        if (c == '"') {
            ++at;
            return true;
        }
        if (c != '\\') {
            value += c;
            continue;
        }
        if (++at >= text.size())
            return false;
        switch (text[at]) {
        case 'n':
            value += '\n';
            break;
        case 't':
            value += '\t';
            break;
        case 'r':
            value += '\r';
            break;
        case 'b':
            value += '\b';
            break;
        case 'f':
            value += '\f';
            break;
        case 'u': {
            if (at + 4 >= text.size())
                return false;
            unsigned code = 0;
            for (size_t k = 1; k <= 4; ++k) {
                const char h = text[at + k];
                const int digit = is_digit(h)              ? h - '0'
                                  : (h >= 'a' && h <= 'f') ? h - 'a' + 10
                                  : (h >= 'A' && h <= 'F') ? h - 'A' + 10
                                                           : -1;
                if (digit < 0)
                    return false;
                code = code * 16 + static_cast<unsigned>(digit);
            }
            at += 4;
            append_utf8(value, code);
            break;
        }
        default:
            value += text[at];
            break; // \" \\ \/
        }
    }
    return false;
}

// Skips a JSON value that is not a string: a number, true, false, null, or
// an array or object, whose strings may hold brackets.
bool skip_json_value(std::string_view text, size_t& at)
{
    int depth = 0;
    std::string ignored;
    while (at < text.size()) {
        const char c = text[at];
        if (c == '"') {
            if (!json_string(text, at, ignored))
                return false;
            if (depth == 0)
                return true;
            continue;
        }
        if (c == '[' || c == '{') {
            ++depth;
        } else if (c == ']' || c == '}') {
            if (depth == 0)
                return true;
            if (--depth == 0) {
                ++at;
                return true;
            }
        } else if (depth == 0 && c == ',') {
            return true;
        }
        ++at;
    }
    return depth == 0;
}

void skip_blanks(std::string_view text, size_t& at)
{
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\r'))
        ++at;
}

// The journal's fields that a record needs, from one JSON object a line.
struct journal_fields {
    std::string time, host, identifier, command, message;
    bool time_found = false, message_found = false;
};

bool read_json_object(std::string_view line, journal_fields& f)
{
    size_t at = 0;
    skip_blanks(line, at);
    if (at >= line.size() || line[at] != '{')
        return false;
    ++at;
    std::string key, value;
    for (;;) {
        skip_blanks(line, at);
        if (at < line.size() && line[at] == '}')
            return true;
        if (at >= line.size() || line[at] != '"' || !json_string(line, at, key))
            return false;
        skip_blanks(line, at);
        if (at >= line.size() || line[at] != ':')
            return false;
        ++at;
        skip_blanks(line, at);
        if (at < line.size() && line[at] == '"') {
            if (!json_string(line, at, value))
                return false;
            if (key == "__REALTIME_TIMESTAMP") {
                f.time = value;
                f.time_found = true;
            } else if (key == "_HOSTNAME") {
                f.host = value;
            } else if (key == "SYSLOG_IDENTIFIER") {
                f.identifier = value;
            } else if (key == "_COMM") {
                f.command = value;
            } else if (key == "MESSAGE") {
                f.message = value;
                f.message_found = true;
            }
        } else if (!skip_json_value(line, at)) {
            return false;
        }
        skip_blanks(line, at);
        if (at < line.size() && line[at] == ',')
            ++at;
        else if (at >= line.size() || line[at] != '}')
            return false;
    }
}

log_line read_json(std::string_view line, std::string& scratch)
{
    journal_fields f;
    if (!read_json_object(line, f))
        return {};
    log_line out;
    const std::string& ident = f.identifier.empty() ? f.command : f.identifier;
    if (ident != identifier || !f.message_found) {
        out.kind = line_kind::other;
        return out;
    }
    // Host, then message, in one text that stays put.
    scratch = f.host;
    scratch += f.message;
    out.machine = std::string_view(scratch).substr(0, f.host.size());
    out.message = trimmed_end(std::string_view(scratch).substr(f.host.size()));
    uint64_t microseconds = 0;
    const bool digits =
        !f.time.empty() && f.time.find_first_not_of("0123456789") == std::string::npos && f.time.size() <= 18;
    if (!read_announcement(out.message, out.delay)) {
        out.kind = line_kind::bad_announcement;
        return out;
    }
    if (!digits) {
        out.kind = line_kind::bad_time;
        scratch += f.time;
        out.message = std::string_view(scratch).substr(f.host.size() + f.message.size());
        return out;
    }
    for (const char c : f.time)
        microseconds = microseconds * 10 + static_cast<uint64_t>(c - '0');
    out.time = static_cast<int64_t>(microseconds / 1000000);
    out.kind = line_kind::record;
    return out;
}

// machine,time,third: three fields, split at the commas.
bool three_fields(std::string_view line, std::string_view (&fields)[3])
{
    line = trimmed_end(line);
    const size_t first = line.find(',');
    if (first == std::string_view::npos)
        return false;
    const size_t second = line.find(',', first + 1);
    if (second == std::string_view::npos || line.find(',', second + 1) != std::string_view::npos)
        return false;
    fields[0] = line.substr(0, first);
    fields[1] = line.substr(first + 1, second - first - 1);
    fields[2] = line.substr(second + 1);
    return !fields[0].empty();
}

bool is_header(log_form form, std::string_view (&f)[3])
{
    const auto same = [](std::string_view a, std::string_view b) {
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i)
            if ((a[i] | 0x20) != b[i])
                return false;
        return true;
    };
    return same(f[0], "machine") && same(f[1], "time") &&
           same(f[2], form == log_form::windows ? "announcement" : "delay");
}

log_line read_fields_line(log_form form, std::string_view line)
{
    std::string_view f[3];
    if (!three_fields(line, f))
        return {};
    log_line out;
    if (is_header(form, f)) {
        out.kind = line_kind::other;
        return out;
    }
    out.machine = f[0];
    if (form == log_form::windows) {
        out.message = f[2];
        if (!read_announcement(f[2], out.delay)) {
            out.kind = f[2].substr(0, 6) == "sleep." ? line_kind::bad_announcement : line_kind::not_the_form;
            return out;
        }
    } else {
        uint64_t delay = 0;
        bool digits = !f[2].empty() && f[2].size() <= 10;
        for (const char c : f[2]) {
            digits = digits && is_digit(c);
            delay = delay * 10 + static_cast<uint64_t>(c - '0');
        }
        if (!digits || delay > 0xFFFFFFFFu) {
            out.kind = line_kind::not_the_form;
            return out;
        }
        out.delay = static_cast<uint32_t>(delay);
    }
    if (!parse_timestamp(f[1], out.time)) {
        out.kind = line_kind::bad_time;
        out.message = f[1];
        return out;
    }
    out.kind = line_kind::record;
    return out;
}

} // namespace

const char* log_form_text(log_form form)
{
    switch (form) {
    case log_form::journal:
        return "journal (journalctl -o short-iso)";
    case log_form::journal_json:
        return "journal (journalctl -o json)";
    case log_form::syslog:
        return "syslog, traditional form";
    case log_form::rfc5424:
        return "syslog, RFC 5424";
    case log_form::csv:
        return "CSV machine,time,delay";
    case log_form::windows:
        return "Windows recipe lines (machine,time,announcement)";
    case log_form::none:
        break;
    }
    return "none";
}

bool read_announcement(std::string_view message, uint32_t& delay)
{
    constexpr std::string_view head = "sleep.. ", tail = " sec.";
    if (message.size() <= head.size() + tail.size() || message.substr(0, head.size()) != head ||
        message.substr(message.size() - tail.size()) != tail)
        return false;
    const std::string_view digits = message.substr(head.size(), message.size() - head.size() - tail.size());
    if (digits.size() > 10)
        return false;
    uint64_t value = 0;
    for (const char c : digits) {
        if (!is_digit(c))
            return false;
        value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    if (value > 0xFFFFFFFFu)
        return false;
    delay = static_cast<uint32_t>(value);
    return true;
}

int syslog_year(const log_clock& clock) { return std::stoi(format_time(clock.reference).substr(0, 4)); }

log_form form_of_line(std::string_view line)
{
    const log_clock any{};
    std::string scratch;
    journal_fields fields;
    if (!line.empty() && (line[0] == '{' || line[0] == ' ') && read_json_object(line, fields))
        return log_form::journal_json;
    static constexpr log_form order[] = {log_form::rfc5424, log_form::journal, log_form::syslog,
                                         log_form::windows, log_form::csv};
    for (const log_form form : order)
        if (read_log_line(form, line, any, scratch).kind != line_kind::not_the_form)
            return form;
    return log_form::none;
}

log_line read_log_line(log_form form, std::string_view line, const log_clock& clock, std::string& scratch)
{
    switch (form) {
    case log_form::journal:
        return read_journal(line);
    case log_form::journal_json:
        return read_json(line, scratch);
    case log_form::syslog:
        return read_syslog(line, clock);
    case log_form::rfc5424:
        return read_rfc5424(line);
    case log_form::csv:
    case log_form::windows:
        return read_fields_line(form, line);
    case log_form::none:
        break;
    }
    return {};
}

} // namespace stagger::planner
