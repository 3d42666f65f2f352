// How a value of the list becomes the name a machine draws with.
// Entry header of input/.
#pragma once

#include "list_reader.h"
#include "seed_name.h"

#include <cstddef>
#include <string_view>

namespace stagger::planner {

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
    size_t dollars = 0;          // computer account names (SamAccountName) without their trailing $
    size_t question_marks = 0;   // names holding ?, which an ASCII export writes for other letters
    size_t converted = 0;        // names with characters outside ASCII, converted to the code page
    size_t unpredictable = 0;    // names with a character the code page lacks: not planned
    size_t best_fits = 0;        // such NAME arguments, which Windows hands stagger as a best fit
    size_t not_plain = 0;        // computer names holding characters other than A-Z, 0-9 and -
    size_t empty_names = 0;      // empty CSV values planned as an empty NAME argument
    size_t ip_addresses = 0;     // host names that are IP addresses
    size_t soft_blanks = 0;      // NAME arguments that start or end in U+00A0 or \v
    fleet_name first_not_plain{};
    fleet_name first_arrival{}; // what the first NAME argument not planned arrives as on Windows
};

// The messages about names that could not be planned, one a name, are this many at most.
inline constexpr size_t warnings_listed = 10;

// What of a value makes its name, before the cut to 15 bytes: the value
// trimmed, without a computer account's trailing $, up to the first dot for
// host and computer names; counted in counts. longer is set when the value
// goes on past what text holds of it. False for a blank value, which is
// counted and makes no name.
bool name_part(name_model model, const list_value& value, name_counts& counts, std::string_view& text,
               bool& longer);

// Counts a NAME argument whose name (its bytes after the cut to 15) starts
// or ends in a no-break space or a vertical tab.
void count_soft_blanks(name_model model, std::string_view name, name_counts& counts);

// The name the model makes of a value, its bytes as they are, counted in
// counts; false for a blank value, which is counted and makes no name.
bool model_name(name_model model, const list_value& value, name_counts& counts, fleet_name& name);

// The same for a value of a CSV export's column. A script that passes the
// column to stagger as its NAME passes "" for an empty value, and stagger
// draws with the empty name: under the argument model such a value is that
// name, and counted.
bool model_csv_value(name_model model, const list_value& value, name_counts& counts, fleet_name& name);

} // namespace stagger::planner
