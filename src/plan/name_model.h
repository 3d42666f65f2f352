// How a value of the list becomes the name a machine draws with.
#pragma once

#include "list_reader.h"
#include "seed_name.h"

#include <cstddef>
#include <string_view>

enum class name_model {
    argument,         // as given to stagger as its NAME argument: the first 15 bytes
    linux_host,       // a host name as the machine knows it: up to the first dot, then 15 bytes
    windows_computer, // the computer name: up to the first dot, 15 bytes, ASCII letters in upper case
};

// A name exactly as the seed name holds it.
struct fleet_name {
    char bytes[seed_name_size];
};

inline std::string_view name_text(const fleet_name& name) { return name.bytes; }

// What the summary tells of how the values became names.
struct name_counts {
    size_t cut = 0;              // names longer than 15 bytes (up to the dot, for host names)
    size_t cut_at_dot = 0;       // host names that had a domain after a dot
    size_t blank = 0;            // blank lines or empty values skipped
    size_t trimmed = 0;          // names that had blanks around them
    size_t high_bytes = 0;       // names with bytes of 0x80 and above
    size_t dotted_or_lower = 0;  // names holding a dot or a lower-case letter
    size_t quotes_or_commas = 0; // lines holding a quote or a comma
    size_t empty_names = 0;      // empty CSV values planned as an empty NAME argument
    size_t ip_addresses = 0;     // host names that are IP addresses
    size_t soft_blanks = 0;      // NAME arguments that start or end in U+00A0 or \v
};

// The name the model makes of a value, counted in counts; false for a blank
// value, which is counted and makes no name.
bool model_name(name_model model, const list_value& value, name_counts& counts, fleet_name& name);

// The same for a value of a CSV export's column. A script that passes the
// column to stagger as its NAME passes "" for an empty value, and stagger
// draws with the empty name: under the argument model such a value is that
// name, and counted.
bool model_csv_value(name_model model, const list_value& value, name_counts& counts, fleet_name& name);
