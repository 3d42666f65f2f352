#include "code_page.h"
#include "code_page_tables.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <mutex>
#include <vector>

namespace stagger::planner {

namespace {

const code_page_table* table_of(unsigned code_page)
{
    for (const code_page_table& table : code_page_tables)
        if (table.code_page == code_page)
            return &table;
    return nullptr;
}

bool listed(std::span<const uint16_t> sorted, unsigned sequence)
{
    return std::binary_search(sorted.begin(), sorted.end(), sequence);
}

// The character the byte pair holds, 0 for none.
unsigned pair_character(const code_page_table& table, unsigned lead, unsigned trail)
{
    const auto at = std::lower_bound(table.leads.begin(), table.leads.end(), lead,
                                     [](const code_page_lead& l, unsigned byte) { return l.byte < byte; });
    if (at == table.leads.end() || at->byte != lead || trail < at->first || trail > at->last)
        return 0;
    return table.doubles[at->at + trail - at->first];
}

bool lead_byte(const code_page_table& table, unsigned byte)
{
    return std::any_of(table.leads.begin(), table.leads.end(),
                       [byte](const code_page_lead& l) { return l.byte == byte; });
}

// The bytes written for each character of a double-byte code page (0 for
// none), made once when first asked for: the tables go from bytes to
// characters, and a name takes a lookup a character.
const std::vector<uint16_t>& double_byte_writing(const code_page_table& table)
{
    static std::once_flag made[code_page_count];
    // cppcheck-suppress constVariable ; filled once, through call_once
    static std::vector<uint16_t> writing[code_page_count];
    const auto index = static_cast<size_t>(&table - code_page_tables);
    std::call_once(made[index], [&table, &bytes = writing[index]] {
        bytes.assign(0x10000, 0);
        const auto take = [&](unsigned sequence, unsigned c) {
            if (c != 0 && !listed(table.read_only, sequence))
                bytes[c] = static_cast<uint16_t>(sequence);
        };
        for (unsigned b = 0x80; b < 0x100; ++b)
            take(b, table.high[b - 0x80]);
        for (const code_page_lead& l : table.leads)
            for (unsigned t = l.first; t <= l.last; ++t)
                take(unsigned{l.byte} << 8 | t, table.doubles[l.at + t - l.first]);
    });
    return writing[index];
}

// The bytes that the code page writes for c without a best fit, as one
// number; 0 for none.
unsigned written(const code_page_table& table, char32_t c)
{
    if (c < 0x80)
        return c;
    if (c > 0xFFFF)
        return 0;
    if (table.leads.empty()) {
        const auto at = std::find(table.high.begin(), table.high.end(), c);
        return at == table.high.end() ? 0 : 0x80 + static_cast<unsigned>(at - table.high.begin());
    }
    return double_byte_writing(table)[c];
}

void append_sequence(unsigned sequence, std::string& out)
{
    if (sequence > 0xFF)
        out += static_cast<char>(sequence >> 8);
    out += static_cast<char>(sequence & 0xFF);
}

void append_utf8(unsigned c, std::string& out)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

} // namespace

bool code_page_known(unsigned code_page) { return table_of(code_page) != nullptr; }

bool append_in_code_page(unsigned code_page, char32_t c, std::string& out)
{
    const code_page_table* table = table_of(code_page);
    if (table == nullptr)
        return false;
    const unsigned sequence = written(*table, c);
    if (sequence == 0 && c != 0)
        return false;
    append_sequence(sequence, out);
    return true;
}

void append_as_argument(unsigned code_page, char32_t c, std::string& out)
{
    if (append_in_code_page(code_page, c, out))
        return;
    // Each unit of a surrogate pair is a character the code page lacks.
    if (c > 0xFFFF) {
        out += "??";
        return;
    }
    const code_page_table* table = table_of(code_page);
    if (table != nullptr) {
        const std::span<const uint16_t> pairs = table->best_fit;
        size_t low = 0, high = pairs.size() / 2;
        while (low < high) {
            const size_t middle = (low + high) / 2;
            if (pairs[2 * middle] < c)
                low = middle + 1;
            else
                high = middle;
        }
        if (low < pairs.size() / 2 && pairs[2 * low] == c) {
            append_sequence(pairs[2 * low + 1], out);
            return;
        }
    }
    out += '?';
}

bool code_page_to_utf8(unsigned code_page, std::string_view bytes, std::string& out)
{
    const code_page_table* table = table_of(code_page);
    if (table == nullptr)
        return false;
    std::string text;
    for (size_t i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte < 0x80) {
            text += static_cast<char>(byte);
            continue;
        }
        unsigned sequence = byte, c = table->high[byte - 0x80];
        if (lead_byte(*table, byte)) {
            if (i + 1 == bytes.size())
                return false;
            const auto trail = static_cast<unsigned char>(bytes[++i]);
            sequence = unsigned{byte} << 8 | trail;
            c = pair_character(*table, byte, trail);
        }
        if (c == 0 || listed(table->unread, sequence))
            return false;
        append_utf8(c, text);
    }
    out += text;
    return true;
}

} // namespace stagger::planner
