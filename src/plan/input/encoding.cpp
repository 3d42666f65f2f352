#include "encoding.h"

namespace stagger::planner {

void append_utf8(std::string& out, uint32_t code_point)
{
    if (code_point < 0x80) {
        out += static_cast<char>(code_point);
    } else if (code_point < 0x800) {
        out += static_cast<char>(0xC0 | (code_point >> 6));
        out += static_cast<char>(0x80 | (code_point & 0x3F));
    } else if (code_point < 0x10000) {
        out += static_cast<char>(0xE0 | (code_point >> 12));
        out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code_point & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code_point >> 18));
        out += static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code_point & 0x3F));
    }
}

namespace {

// One UTF-16 code unit; false when it cannot stand where it is.
bool take_unit(utf8_decoder& d, uint32_t unit, std::string& out)
{
    const bool high = unit >= 0xD800 && unit <= 0xDBFF;
    const bool low = unit >= 0xDC00 && unit <= 0xDFFF;
    if (d.high_surrogate != 0) {
        if (!low)
            return false;
        append_utf8(out, 0x10000 + ((d.high_surrogate - 0xD800) << 10) + (unit - 0xDC00));
        d.high_surrogate = 0;
        return true;
    }
    if (low)
        return false;
    if (high)
        d.high_surrogate = unit;
    else
        append_utf8(out, unit);
    return true;
}

bool decode_utf16(utf8_decoder& d, const unsigned char* bytes, size_t count, std::string& out)
{
    for (size_t i = 0; i < count; ++i) {
        if (!d.has_half_unit) {
            d.half_unit = bytes[i];
            d.has_half_unit = true;
            continue;
        }
        d.has_half_unit = false;
        const uint32_t first = d.half_unit, second = bytes[i];
        const uint32_t unit =
            d.encoding == text_encoding::utf16le ? first | second << 8 : first << 8 | second;
        if (!take_unit(d, unit, out))
            return false;
    }
    return true;
}

// Decides the encoding from the first bytes once there are enough of them
// (or the list ends), and passes on what follows the mark.
bool settle_encoding(utf8_decoder& d, std::string& out, bool at_end)
{
    const unsigned char* s = d.start;
    const size_t n = d.start_count;
    size_t mark = 0;
    if (n >= 2 && s[0] == 0xFF && s[1] == 0xFE) {
        d.encoding = text_encoding::utf16le;
        mark = 2;
    } else if (n >= 2 && s[0] == 0xFE && s[1] == 0xFF) {
        d.encoding = text_encoding::utf16be;
        mark = 2;
    } else if (n == 3 && s[0] == 0xEF && s[1] == 0xBB && s[2] == 0xBF) {
        d.encoding = text_encoding::utf8;
        mark = 3;
    } else if (n == 3 || at_end) {
        d.encoding = text_encoding::utf8;
    } else {
        return true; // a byte-order mark may still be on its way
    }
    if (d.encoding == text_encoding::utf8) {
        out.append(reinterpret_cast<const char*>(s) + mark, n - mark);
        return true;
    }
    return decode_utf16(d, s + mark, n - mark, out);
}

} // namespace

bool decode_piece(utf8_decoder& d, const unsigned char* bytes, size_t count, std::string& out)
{
    while (d.encoding == text_encoding::unknown && count > 0) {
        d.start[d.start_count++] = *bytes++;
        --count;
        if (!settle_encoding(d, out, false))
            return false;
    }
    if (d.encoding == text_encoding::utf8) {
        out.append(reinterpret_cast<const char*>(bytes), count);
        return true;
    }
    return d.encoding == text_encoding::unknown || decode_utf16(d, bytes, count, out);
}

bool decode_end(utf8_decoder& d, std::string& out)
{
    if (d.encoding == text_encoding::unknown && !settle_encoding(d, out, true))
        return false;
    return !d.has_half_unit && d.high_surrogate == 0;
}

} // namespace stagger::planner
