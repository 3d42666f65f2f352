// A names list's bytes as UTF-8, whatever the tool that saved it: UTF-8 with
// or without a byte-order mark, or UTF-16 in either byte order with one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace stagger::planner {

enum class text_encoding { unknown, utf8, utf16le, utf16be };

// Where decoding stands between two pieces of a list.
struct utf8_decoder {
    text_encoding encoding = text_encoding::unknown;
    unsigned char start[3] = {}; // the first bytes, held until the byte-order mark is known
    size_t start_count = 0;
    unsigned char half_unit = 0; // the first byte of a UTF-16 code unit
    bool has_half_unit = false;
    uint32_t high_surrogate = 0; // the first half of a UTF-16 pair, or 0
};

// Appends the UTF-8 bytes of one character.
void append_utf8(std::string& out, uint32_t code_point);

// Appends the UTF-8 of the next piece of a list to out, dropping a byte-order
// mark. False at the first malformed UTF-16 code unit; out then holds what
// came before it.
bool decode_piece(utf8_decoder& decoder, const unsigned char* bytes, size_t count, std::string& out);

// The end of the list: appends what was held back. False when UTF-16 ends
// in the middle of a character.
bool decode_end(utf8_decoder& decoder, std::string& out);

} // namespace stagger::planner
