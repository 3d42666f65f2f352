// What the bench's plain programs share: names read from standard input the
// plain way (a line each, its first 15 bytes) and the command's own draw.
#pragma once

#include "delay.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

// Calls each(name) for each line of in, the name being its first 15 bytes,
// zero-terminated.
template <typename Each> void for_each_line(FILE* in, Each each)
{
    static char piece[65536 + 1];
    size_t held = 0;
    for (;;) {
        const size_t got = std::fread(piece + held, 1, sizeof piece - 1 - held, in);
        const size_t end = held + got;
        size_t at = 0;
        for (;;) {
            auto* line_end = static_cast<char*>(std::memchr(piece + at, '\n', end - at));
            if (line_end == nullptr)
                break;
            char name[16] = {};
            const auto length = static_cast<size_t>(line_end - (piece + at));
            std::memcpy(name, piece + at, length < 15 ? length : 15);
            each(name);
            at = static_cast<size_t>(line_end - piece) + 1;
        }
        held = end - at;
        std::memmove(piece, piece + at, held);
        if (got == 0)
            break;
    }
}

// The clock mix of a start second, as the command computes it.
inline uint32_t mix_of(int64_t start)
{
    const int32_t reading = clock_reading(start);
    return clock_mix(reading, reading);
}
