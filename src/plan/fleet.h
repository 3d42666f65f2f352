// A fleet's names as the machines would draw with them, and their weights.
#pragma once

#include "seed_name.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

// How a line of the list becomes the name a machine draws with.
enum class name_model {
    argument,         // as given to stagger as its NAME argument: the first 15 bytes
    linux_host,       // a host name as the machine knows it: up to the first dot, then 15 bytes
    windows_computer, // the computer name: up to the first dot, 15 bytes, ASCII letters in upper case
};

// How the list is written: a name a line, or a column of a CSV export.
struct list_format {
    name_model model = name_model::argument;
    bool csv = false;
    std::string column; // with csv: a header name (any case) or a 1-based number
};

// A name exactly as the seed name holds it.
struct fleet_name {
    char bytes[seed_name_size];
};

// What the reader saw of a CSV export's header.
struct csv_header {
    size_t column = 0;  // 0-based index of the names' column
    std::string name;   // its header
    size_t columns = 0; // columns in the header row
};

struct fleet {
    name_model model = name_model::argument;
    std::vector<fleet_name> names;
    std::vector<uint32_t> weights; // name_weight of each name
    size_t cut = 0;                // names longer than 15 bytes (up to the dot, for host names)
    size_t cut_at_dot = 0;         // host names that had a domain after a dot
    size_t blank = 0;              // blank lines or empty values skipped
    size_t trimmed = 0;            // names that had blanks around them
    size_t high_bytes = 0;         // names with bytes of 0x80 and above
    size_t dotted_or_lower = 0;    // names holding a dot or a lower-case letter
    size_t quotes_or_commas = 0;   // lines holding a quote or a comma
    bool csv = false;
    csv_header header; // with csv
};

inline std::string_view name_text(const fleet_name& name) { return name.bytes; }

// Adds one value of a list (a line without its line end, or a CSV field) as
// the model makes it a name, or counts it as blank.
void add_name_line(fleet& f, std::string_view line);

// Adds a name exactly as the command has it in its seed name.
void add_seed_name(fleet& f, const char* seed_name);

// Reads a names list from in, which source names in messages ("standard
// input" or the file's path). The list may be UTF-8, with or without a
// byte-order mark, or UTF-16 with one. However long a line, only what a name
// needs of it is kept. False, with error set, when it cannot be read, is not
// a text list, or lacks the asked-for column.
bool read_fleet(FILE* in, const std::string& source, const list_format& format, fleet& f, std::string& error);

// Whether a NAMES-FILE of path means standard input: "-", or none given.
inline bool names_from_standard_input(const std::string& path) { return path.empty() || path == "-"; }

// Reads the names file at path, or standard input when path says so; an
// empty list is an error too.
bool read_fleet_file(const std::string& path, const list_format& format, fleet& f, std::string& error);

// Names of one weight always draw the same delay: planning needs each once.
struct weight_group {
    uint32_t weight;
    uint32_t name_count;
};

// The distinct weights of a fleet with their number of names, by weight.
std::vector<weight_group> group_by_weight(const std::vector<uint32_t>& weights);
