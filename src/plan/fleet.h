// A fleet: the names its machines draw with, read from a list, and their weights.
#pragma once

#include "list_reader.h"
#include "name_model.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// How the list is written, and how its names draw.
struct list_format {
    name_model model = name_model::argument;
    list_layout layout;
    unsigned code_page = 0;       // the names' code page on the machines; 0: the list's bytes
    bool separator_given = false; // else a CSV export's separator is found from its header row
};

// The messages about names that could not be planned, one a name, are this many at most.
inline constexpr size_t warnings_listed = 10;

struct fleet {
    name_model model = name_model::argument;
    std::vector<fleet_name> names;
    std::vector<uint32_t> weights; // name_weight of each name
    name_counts counts;
    bool csv = false;
    csv_header header;                 // with csv
    char separator = ',';              // with csv: the one found or given
    unsigned code_page = 0;            // the names' bytes are in it; 0: as the list had them
    std::string table_heading;         // the heading of a table of names, skipped
    std::vector<std::string> warnings; // names not planned, where and why
};

// Adds a name exactly as the command has it in its seed name.
void add_seed_name(fleet& f, const char* seed_name);

// Reads a names list from in, which source names in messages ("standard
// input" or the file's path). The list may be UTF-8, with or without a
// byte-order mark, or UTF-16 with one. However long a line, only what a name
// needs of it is kept. False, with error set, when it cannot be read, is not
// a text list, or lacks the asked-for column.
bool read_fleet(FILE* in, const std::string& source, const list_format& format, fleet& f, std::string& error);

// Reads the names file at path, or standard input when path is null; an
// empty list is an error too.
bool read_fleet_file(const std::string* path, const list_format& format, fleet& f, std::string& error);
