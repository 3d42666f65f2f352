// --assign MAP --slots: a fixed delay for every machine instead of a NAME,
// kept in a map that the lookups turn into stagger D D, which waits exactly
// D seconds on every run, whatever the clock.
// Entry header of assign/.
#pragma once

#include "assign.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace stagger::planner {

// A slot map's rows are a few words each, their machines in the map's one
// text, as a map of machines and names holds them.
struct slot_row {
    uint32_t machine = 0;      // where its machine's bytes start in the map's text
    uint16_t machine_size = 0; // is_map_machine keeps it short
    uint32_t delay = 0;
};

struct slot_map {
    std::string text;
    std::vector<slot_row> rows; // in the map's order
};

inline std::string_view slot_machine(const slot_map& map, const slot_row& row)
{
    return {map.text.data() + row.machine, row.machine_size};
}

// Adds a row at the end; false where the text would pass map_text_max.
bool add_slot(slot_map& map, std::string_view machine, uint32_t delay);

// The widest range slots are spread over: a count for each of its seconds.
inline constexpr uint64_t slot_span_max = uint64_t{1} << 20;

// Reads a slot map's text: the header "machine,delay" (after a UTF-8
// byte-order mark, if any), then a row a machine, the delay a whole number
// of seconds (0 to 4294967295, digits only), each line ending in LF or CR LF,
// the last too, and one empty line at the end at most. Anything else is
// refused, with error naming the first line at fault.
bool parse_slot_map(std::string_view text, slot_map& map, std::string& error);

// Reads the slot map at path. A path where nothing is (the first run) is no
// error: found is then false and the map empty.
bool read_slot_map_file(const std::string& path, slot_map& map, bool& found, std::string& error);

// The map's text: the header, then the rows in order, every line ending in LF.
std::string format_slot_map(const slot_map& map);

// The slots, and the fleet drawing with its names over the same start seconds.
struct slot_plan {
    slot_map rows;      // each machine once, in the list's order
    size_t kept = 0;    // machines that keep their slot
    size_t added = 0;   // machines given a slot, new ones and moved ones
    size_t moved = 0;   // of those, machines whose old slot lies outside MIN..MAX
    size_t dropped = 0; // rows of the old map for machines no longer listed
    uint32_t peak = 0;  // the most machines in one second: on every run
    plan_query query;
    size_t weights_before = 0; // distinct weights of the names
    window_plan before;        // the names' draw
};

// Slots for the fleet's machines: those in the old map keep theirs while it
// lies in MIN..MAX, the others take the emptiest seconds in turn, so that a
// new map holds at most ceil(machines / seconds) machines in any second.
// False, with error, for a machine that cannot stand in a map, a range of
// more than slot_span_max seconds, and, unless the query allows it, a list
// that keeps none of the old map's rows or drops more than half of them.
bool plan_slots(const fleet& names, const slot_map& old, const assign_query& query, slot_plan& plan,
                std::string& error);

} // namespace stagger::planner
