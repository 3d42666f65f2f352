// A map's text, on any bytes: what is read is written back as a map that
// reads the same, row for row, with each NAME's weight its own; no machine
// stands twice for one job; and the slots of a map of delays likewise.
//
// Input: the map's text.
#include "assign/assign_map.h"
#include "assign/assign_slots.h"
#include "delay.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

using namespace stagger::planner;

namespace {

void require(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "broken: %s\n", what);
        std::abort();
    }
}

void check_names(std::string_view text)
{
    map_table map;
    std::string error;
    if (!parse_map(text, map, error))
        return;
    for (size_t i = 0; i < map.rows.size(); ++i) {
        const map_row& row = map.rows[i];
        const std::string name(row_name(map, row));
        require(!name.empty(), "a row read has a NAME");
        require(row_weight(map, row) == name_weight(name.c_str()), "a NAME weighs what its bytes weigh");
        for (size_t j = 0; j < i; ++j)
            require(map.rows[j].job != row.job || row_machine(map, map.rows[j]) != row_machine(map, row),
                    "no machine twice for a job");
    }
    const std::string written = format_map(map);
    map_table back;
    require(parse_map(written, back, error), "a map written reads back");
    require(format_map(back) == written, "a map read back writes the same");
    require(back.rows.size() == map.rows.size(), "as many rows read back");
}

void check_slots(std::string_view text)
{
    slot_map map;
    std::string error;
    if (!parse_slot_map(text, map, error))
        return;
    for (size_t i = 0; i < map.rows.size(); ++i)
        for (size_t j = 0; j < i; ++j)
            require(slot_machine(map, map.rows[j]) != slot_machine(map, map.rows[i]), "no machine twice");
    const std::string written = format_slot_map(map);
    slot_map back;
    require(parse_slot_map(written, back, error), "a slot map written reads back");
    require(format_slot_map(back) == written, "a slot map read back writes the same");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    check_names(text);
    check_slots(text);
    return 0;
}
