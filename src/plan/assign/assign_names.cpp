#include "assign_names.h"

#include <algorithm>
#include <array>
#include <bitset>

namespace stagger::planner {

namespace {

// The largest weight: z (122) at every position from 1 to 14.
constexpr uint32_t weight_limit = 122 * (14 * 15 / 2);

using weight_set = std::bitset<weight_limit + 1>;

// The bytes after the first, in the order names prefer them.
constexpr std::string_view later_bytes = "abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-";

// The first byte of every name handed out; any letter would weigh the same.
constexpr char first_byte = 's';

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool is_later_byte(char c) { return later_bytes.find(c) != std::string_view::npos; }

// tail[length][i]: the sums of position * byte over positions i to length - 1
// of a name of that length, whatever its bytes there.
struct name_tables {
    std::array<std::array<weight_set, assigned_name_max + 1>, assigned_name_max + 1> tail;
    std::vector<uint32_t> weights;
};

name_tables build_tables()
{
    name_tables t;
    weight_set all;
    for (size_t length = 1; length <= assigned_name_max; ++length) {
        t.tail[length][length].set(0);
        for (size_t i = length - 1; i >= 1; --i) {
            for (const char c : later_bytes)
                t.tail[length][i] |= t.tail[length][i + 1] << (i * static_cast<size_t>(c));
        }
        all |= t.tail[length][1];
    }
    for (uint32_t w = 1; w <= weight_limit; ++w)
        if (all.test(w))
            t.weights.push_back(w);
    return t;
}

const name_tables& tables()
{
    static const name_tables t = build_tables();
    return t;
}

} // namespace

bool is_assignable_name(std::string_view text)
{
    if (text.empty() || text.size() > assigned_name_max || !is_letter(text.front()))
        return false;
    return std::all_of(text.begin() + 1, text.end(), is_later_byte);
}

const std::vector<uint32_t>& assignable_weights() { return tables().weights; }

bool is_assignable_weight(uint32_t weight)
{
    const std::vector<uint32_t>& weights = assignable_weights();
    return std::binary_search(weights.begin(), weights.end(), weight);
}

std::string name_of_weight(uint32_t weight)
{
    if (weight == 0 || weight > weight_limit)
        return {};
    const name_tables& t = tables();
    size_t length = 1;
    while (length <= assigned_name_max && !t.tail[length][1].test(weight))
        ++length;
    if (length > assigned_name_max)
        return {};
    std::string name(1, first_byte);
    uint32_t left = weight;
    for (size_t i = 1; i < length; ++i) {
        for (const char c : later_bytes) {
            const auto part = static_cast<uint32_t>(i * static_cast<size_t>(c));
            if (part <= left && t.tail[length][i + 1].test(left - part)) {
                name += c;
                left -= part;
                break;
            }
        }
    }
    return name;
}

std::string_view planner_name(uint32_t weight)
{
    // Each weight's name in a slot of 16 bytes: its length, then its bytes.
    constexpr size_t slot_size = 16;
    static const std::string names = [] {
        std::string all((size_t{weight_limit} + 1) * slot_size, '\0');
        for (uint32_t w = 1; w <= weight_limit; ++w) {
            const std::string name = name_of_weight(w);
            all[size_t{w} * slot_size] = static_cast<char>(name.size());
            all.replace(size_t{w} * slot_size + 1, name.size(), name);
        }
        return all;
    }();
    if (weight > weight_limit)
        return {};
    const size_t slot = size_t{weight} * slot_size;
    return std::string_view(names).substr(slot + 1, static_cast<size_t>(names[slot]));
}

} // namespace stagger::planner
