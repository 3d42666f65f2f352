// --assign: a NAME argument of its own for every machine, kept in a map that
// logon scripts and cron jobs look themselves up in.
#pragma once

#include "fleet.h"
#include "window.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A row of the map: the machine as its model names it, and its NAME.
struct map_row {
    std::string machine;
    std::string name;
};

// Reads the map at path into rows. A map that does not exist yet is empty;
// a file that is not such a map is refused, with error saying why.
bool read_map(const std::string& path, std::vector<map_row>& rows, std::string& error);

// The map's text: the header machine,name and a row a machine.
std::string map_text(const std::vector<map_row>& rows);

struct assignment {
    std::vector<map_row> rows;     // in the list's order
    std::vector<uint32_t> weights; // the weight each machine draws with, by its NAME
    size_t kept = 0;               // machines that keep the name the old map gave them
    size_t added = 0;              // machines given a new name
    size_t dropped = 0;            // rows of the old map for machines no longer listed
};

// Names for the fleet's machines: those in the old map keep theirs, new ones
// get names of weights no other machine has, while there are such weights.
assignment assign_names(const fleet& names, const std::vector<map_row>& old);

// The fleet as it is and with the map, over the same start seconds.
struct assign_plan {
    assignment map;
    plan_query query;
    size_t weights_before = 0; // distinct weights
    size_t weights_after = 0;
    window_plan before;
    window_plan after;
};

assign_plan plan_assignment(const fleet& names, const std::vector<map_row>& old, const plan_query& query,
                            unsigned threads);
