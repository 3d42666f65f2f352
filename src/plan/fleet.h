// A fleet's names as the command would take them, and their weights.
#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

// A fleet's names, each as the command takes its name argument.
struct fleet {
    std::vector<std::string> names; // each cut to 15 bytes
    std::vector<uint32_t> weights;  // name_weight of each name
    size_t cut = 0;                 // names that were longer than 15 bytes
    size_t blank = 0;               // blank lines skipped
};

// Adds one line of a names list: a trailing carriage return is dropped, and a
// line of nothing but blanks and tabs is skipped.
void add_name_line(fleet& f, std::string_view line);

// Reads a names list, one name a line.
fleet read_fleet(std::istream& in);

// Reads the names file at path, or standard input (in) when path is empty or
// "-". False, with error set, when it cannot be read or holds no names.
bool read_fleet_file(const std::string& path, std::istream& in, fleet& f, std::string& error);

// Adds a name exactly as the command has it in its seed name.
void add_seed_name(fleet& f, const char* seed_name);

// Names of one weight always draw the same delay: planning needs each once.
struct weight_group {
    uint32_t weight;
    uint32_t name_count;
};

// The distinct weights of a fleet with their number of names, by weight.
std::vector<weight_group> group_by_weight(const std::vector<uint32_t>& weights);

// The number of names in all the groups.
uint32_t count_names(const std::vector<weight_group>& groups);
