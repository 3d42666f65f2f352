#include "code_page_name.h"

#include "base/number.h"
#include "base/printable.h"
#include "platform/code_page.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iterator>

namespace stagger::planner {

namespace {

constexpr size_t name_room = size_t{seed_name_size} - 1;

// Windows' code pages of names, the single-byte ones first: the one to
// suggest for a character is the first that has it.
constexpr unsigned windows_code_pages[] = {1250, 1251, 1252, 1253, 1254, 1255, 1256,
                                           1257, 1258, 874,  932,  936,  949,  950};

// The code page, other than the one given, that has a byte for c; 0 for none.
unsigned code_page_with(char32_t c, unsigned given)
{
    std::string ignored;
    for (const unsigned code_page : windows_code_pages)
        if (code_page != given && append_in_code_page(code_page, c, ignored))
            return code_page;
    return 0;
}

bool ascii(std::string_view text)
{
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

// The character that the UTF-8 text starts with, and its length in bytes;
// false for bytes that are not UTF-8.
bool first_character(std::string_view text, char32_t& c, size_t& length)
{
    const auto lead = static_cast<unsigned char>(text.front());
    length = lead < 0x80 ? 1 : lead < 0xC2 ? 0 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF5 ? 4 : 0;
    if (length == 0 || length > text.size())
        return false;
    c = length == 1 ? lead : lead & (0x7Fu >> length);
    for (size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[i]);
        if ((next & 0xC0) != 0x80)
            return false;
        c = c << 6 | (next & 0x3Fu);
    }
    // Longer forms than needed, and surrogates, are not UTF-8.
    const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    return c >= least[length] && c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
}

// The name that a NAME argument of this text makes on Windows, where the
// narrow command line holds the code page's best fit of what was typed:
// a look-alike, or ?, for each character the code page lacks.
fleet_name argument_name(unsigned code_page, std::string_view text)
{
    std::string bytes;
    char32_t c = 0;
    size_t length = 0;
    while (!text.empty() && bytes.size() < name_room && first_character(text, c, length)) {
        append_as_argument(code_page, c, bytes);
        text.remove_prefix(length);
    }
    fleet_name name{};
    bytes.copy(name.bytes, std::min(bytes.size(), name_room));
    return name;
}

// The character's bytes in the code page; a computer name's in upper case
// where the code page has that (so, in 1252, ü is 0xDC, and µ, whose upper
// case is Greek, stays 0xB5).
bool append_character(const name_rules& rules, char32_t c, std::string& bytes)
{
    if (rules.model == name_model::windows_computer) {
        const char32_t upper = upper_case(c);
        if (upper != c && append_in_code_page(rules.code_page, upper, bytes))
            return true;
    }
    return append_in_code_page(rules.code_page, c, bytes);
}

// The name's text in the code page, as far as it makes the name's 15 bytes,
// leaving text at what made them; longer is set when it goes on past them.
bool convert(const name_rules& rules, std::string_view& text, std::string& bytes, bool& longer,
             std::string& problem, bool suggest)
{
    const std::string_view whole = text;
    while (!text.empty() && bytes.size() < name_room) {
        char32_t c = 0;
        size_t length = 0;
        if (!first_character(text, c, length)) {
            problem = "the name is not UTF-8 (save the list as UTF-8)";
            return false;
        }
        if (!append_character(rules, c, bytes)) {
            char code[16];
            std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
            std::string said(1, '"');
            said.append(printable(whole)).append("\" holds ").append(text.substr(0, length));
            said.append(" (").append(code).append("), which code page ");
            said.append(std::to_string(rules.code_page)).append(" has no byte for");
            const unsigned other = suggest ? code_page_with(c, rules.code_page) : 0;
            if (other != 0)
                said.append(" (--code-page ").append(std::to_string(other)).append(" has it)");
            if (rules.model == name_model::argument)
                said.append("; as a NAME argument on Windows it arrives as \"")
                    .append(printable(name_as_utf8(rules.code_page, argument_name(rules.code_page, whole))))
                    .append("\" (best fit)");
            problem = said;
            return false;
        }
        text.remove_prefix(length);
    }
    longer = longer || !text.empty() || bytes.size() > name_room;
    text = whole.substr(0, whole.size() - text.size());
    return true;
}

// The name of a value that is not ASCII, in the code page.
bool converted_name(const name_rules& rules, const list_value& value, name_counts& counts, fleet_name& name,
                    std::string& problem)
{
    const name_counts before = counts;
    std::string_view text;
    bool longer = false;
    if (!name_part(rules.model, value, counts, text, longer))
        return false;
    std::string bytes;
    const std::string_view whole = text;
    // The names that the messages list get a code page that has their character.
    if (!convert(rules, text, bytes, longer, problem, counts.unpredictable < warnings_listed)) {
        counts = before;
        ++counts.unpredictable;
        // A character the code page lacks, not bytes that are no UTF-8: Windows
        // hands stagger such a NAME argument all the same, as its best fit.
        char32_t c = 0;
        size_t length = 0;
        if (rules.model == name_model::argument && first_character(text, c, length) &&
            counts.best_fits++ == 0)
            counts.first_arrival = argument_name(rules.code_page, whole);
        return false;
    }
    counts.cut += longer ? 1u : 0u;
    counts.converted += ascii(whole) ? 0u : 1u;
    count_soft_blanks(rules.model, text, counts);
    name = fleet_name{};
    bool high = false, lower = false;
    for (size_t i = 0; i < bytes.size() && i < name_room; ++i) {
        name.bytes[i] = bytes[i];
        high = high || static_cast<unsigned char>(bytes[i]) >= 0x80;
    }
    for (const char c : whole)
        lower = lower || (c >= 'a' && c <= 'z');
    counts.high_bytes += high ? 1u : 0u;
    counts.dotted_or_lower += value.dot || lower ? 1u : 0u;
    return true;
}

} // namespace

bool read_code_page(const std::string& text, unsigned& code_page, std::string& error)
{
    uint64_t number = 0;
    const bool windows = read_whole_number(text, 65535, number) == number_reading::ok &&
                         std::find(std::begin(windows_code_pages), std::end(windows_code_pages), number) !=
                             std::end(windows_code_pages);
    code_page = static_cast<unsigned>(number);
    if (!windows) {
        error = "--code-page '" + text +
                "' is not a Windows code page of names: give 1250 to 1258, 874, 932, 936, 949 or 950";
        // UTF-8 is what a NAME argument's bytes are read as without the option.
        if (number == 65001)
            error += "; without --code-page, --names argument already plans names as UTF-8";
    } else if (!code_page_known(code_page))
        error = "--code-page " + text + ": this system cannot convert names to it";
    return error.empty();
}

bool rule_name(const name_rules& rules, const list_value& value, name_counts& counts, fleet_name& name,
               std::string& problem)
{
    const bool named = rules.code_page == 0 || ascii(std::string_view(value.head, value.head_length))
                           ? (rules.csv ? model_csv_value(rules.model, value, counts, name)
                                        : model_name(rules.model, value, counts, name))
                           : converted_name(rules, value, counts, name, problem);
    if (named && rules.model == name_model::windows_computer && !plain_computer_name(name) &&
        counts.not_plain++ == 0)
        counts.first_not_plain = name;
    return named;
}

bool plain_computer_name(const fleet_name& name)
{
    for (const char c : name_text(name))
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-'))
            return false;
    return true;
}

std::string name_as_utf8(unsigned code_page, const fleet_name& name)
{
    const std::string_view bytes = name_text(name);
    std::string text;
    if (code_page == 0 || ascii(bytes))
        return utf8_or_escaped(bytes);
    if (code_page_to_utf8(code_page, bytes, text))
        return text;
    // A character at a time, one byte or two; a byte that makes none (the
    // lead byte of a double-byte character that the cut to 15 bytes split)
    // is shown as \xNN, so that what is shown is UTF-8.
    text.clear();
    for (size_t i = 0; i < bytes.size();) {
        if (code_page_to_utf8(code_page, bytes.substr(i, 1), text))
            i += 1;
        else if (i + 1 < bytes.size() && code_page_to_utf8(code_page, bytes.substr(i, 2), text))
            i += 2;
        else
            text += utf8_or_escaped(bytes.substr(i++, 1));
    }
    return text;
}

} // namespace stagger::planner
