// How Windows converts between UTF-16 and the code pages of names, as
// tables: the same on every build, so that the Linux and the Windows planner
// weigh the same bytes. Characters are those of the Basic Multilingual
// Plane; a byte sequence is one number, a byte or a lead byte and its trail
// byte (lead << 8 | trail).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace stagger::planner {

// A lead byte of a double-byte code page: its trail bytes from first to
// last hold the characters from at on in the code page's doubles.
struct code_page_lead {
    uint8_t byte, first, last;
    uint32_t at;
};

struct code_page_table {
    unsigned code_page;
    // The character of each byte from 0x80 on (those below are ASCII), 0
    // for none and for a lead byte.
    std::span<const uint16_t> high;
    std::span<const code_page_lead> leads; // ascending; none in a single-byte code page
    std::span<const uint16_t> doubles;     // characters of byte pairs, 0 for none
    // Sequences that read as a character written otherwise (932's second
    // copies of the NEC and IBM characters), ascending.
    std::span<const uint16_t> read_only;
    // Sequences written for a character (a private-use one) that the strict
    // reading refuses, ascending.
    std::span<const uint16_t> unread;
    // Pairs of a character the code page lacks and the look-alike's bytes
    // that a best fit writes for it, by character; one that is not listed
    // is written as ?.
    std::span<const uint16_t> best_fit;
};

inline constexpr size_t code_page_count = 14;
extern const code_page_table code_page_tables[code_page_count];

} // namespace stagger::planner
