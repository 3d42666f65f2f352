// Rows found by a hash of their texts: open addressing over the rows'
// indices, a word or two a row, where a hash table of the texts would keep a
// copy of each and a node besides. For the maps, read and refreshed.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace stagger::planner {

// Each slot holds a row's index + 1, or 0 where it is free; half are kept free.
struct row_index {
    std::vector<uint32_t> slots;
};

// FNV-1a, on from h.
inline uint64_t text_hash(std::string_view text, uint64_t h = 0xCBF29CE484222325u)
{
    for (const char c : text)
        h = (h ^ static_cast<unsigned char>(c)) * 0x100000001B3u;
    return h ^ (h >> 29);
}

// Room for a row more than count, rows 0 to count - 1 placed again by
// hash(i) when the slots grow.
template <typename Hash> void make_room(row_index& index, size_t count, const Hash& hash)
{
    if (2 * (count + 1) <= index.slots.size())
        return;
    index.slots.assign(std::max<size_t>(64, 2 * index.slots.size()), 0);
    const size_t mask = index.slots.size() - 1;
    for (size_t i = 0; i < count; ++i) {
        size_t at = static_cast<size_t>(hash(i) & mask);
        while (index.slots[at] != 0)
            at = (at + 1) & mask;
        index.slots[at] = static_cast<uint32_t>(i + 1);
    }
}

// The slot of the row of this hash that same(row) holds for, or else the
// free slot where such a row goes. The index has room (make_room).
template <typename Same> size_t find_row(const row_index& index, uint64_t hash, const Same& same)
{
    const size_t mask = index.slots.size() - 1;
    size_t at = static_cast<size_t>(hash & mask);
    while (index.slots[at] != 0 && !same(size_t{index.slots[at]} - 1))
        at = (at + 1) & mask;
    return at;
}

} // namespace stagger::planner
