// MAP: the file that gives each machine its NAME argument. A CSV file with
// the header "machine,name" and one row a machine, which a logon script or a
// cron job searches for its own machine name.
// Entry header of assign/.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace stagger::planner {

struct map_row {
    std::string machine;
    std::string name;
    std::string job{}; // empty in a map of one job
};

// The longest job name, and whether text is one: 1 to 32 bytes of A-Z,
// a-z, 0-9, . _ and -, which cmd and sh take unquoted.
inline constexpr size_t job_name_max = 32;
bool is_job_name(std::string_view text);

// The longest MAP line read: far more than a host name and a NAME need.
inline constexpr size_t map_line_max = 1024;

// Whether text can stand as it is in MAP's machine column: not empty, no
// comma, quote or control byte, no blank at either end, and short enough.
bool is_map_machine(std::string_view text);

// Reads MAP's text: the header "machine,name", then a "machine,name" row for
// each machine (or "machine,job,name" and a row for each machine and job,
// the job empty for the rows of a map of one job), each line ending in LF or
// CR LF, the last one too; a UTF-8 byte-order mark and one empty line at the end are read as an editor may
// leave them. Anything else is refused, with error naming the first line at
// fault: no header or another one, UTF-16, an empty line, a row without
// exactly one comma, a machine is_map_machine refuses or listed twice, a
// name that is not assignable (assign_names.h).
bool parse_map(std::string_view text, std::vector<map_row>& rows, std::string& error);

// Reads the MAP file at path. A path where nothing is (the first run) is no
// error: found is then false and rows empty.
bool read_map_file(const std::string& path, std::vector<map_row>& rows, bool& found, std::string& error);

// Opens the file at path, a map of either kind, to be read: in is the open
// file, or nullptr with found false where no file is there yet. False, with
// error set, when a file there cannot be opened.
bool open_map_file(const std::string& path, FILE*& in, bool& found, std::string& error);

// MAP's text: the header, then the rows in order, every line ending in LF
// alone (cmd's for /f reads it as it reads CR LF, and sh's tools see no CR).
// With a job column where any row has a job.
std::string format_map(const std::vector<map_row>& rows);

// The earlier MAP with the job's rows replaced by rows, where the job's
// first row stood (at the end for a new job); other jobs' rows as they were.
std::vector<map_row> merge_job(const std::vector<map_row>& earlier, const std::vector<map_row>& rows,
                               const std::string& job);

// Machines that something odd befell, named in the summary: how many, and
// the first few in the list's order.
struct odd_machines {
    size_t count = 0;
    std::vector<std::string> first;
};

inline constexpr size_t odd_machines_named = 8;

// What a run keeps of an earlier MAP: every machine still listed keeps its
// name, unless it is one the planner never hands out (weight 0, which draws
// the same delay at every second); those not in it need one; rows of
// machines no longer listed go.
struct map_refresh {
    std::vector<std::string> machines;     // each listed machine once, in list order
    std::vector<std::string> names;        // for each: its kept name, or empty when it needs one
    std::vector<uint32_t> kept_weights;    // the weights of the kept names
    size_t new_machines = 0;               // renamed ones too
    size_t renamed = 0;                    // machines whose name in the earlier MAP is not kept
    size_t dropped = 0;                    // rows of the earlier MAP whose machine is no longer listed
    std::vector<uint32_t> dropped_weights; // the weights of the dropped rows' names
    std::vector<size_t> first_entry;       // for each machine, its first entry in the list
    odd_machines repeated;                 // listed more than once, as the same value
    odd_machines merged;                   // listed as other values that the name model makes one machine
    odd_machines sharing;                  // kept names that share a weight, as a hand-edited MAP may have
};

// machines is taken by value: a caller done with its list moves it in, and
// the refresh keeps the names without a copy. values, when given, holds a hash of each entry's value as
// listed, which tells a repeat from two values made one. False, with error, for a listed machine that cannot
// stand in MAP.
bool plan_refresh(std::vector<std::string> machines, const std::vector<map_row>& earlier,
                  map_refresh& refresh, std::string& error, const std::vector<uint64_t>* values = nullptr);

// Why a refresh must not go ahead as asked: it keeps none of the earlier
// MAP's rows, or drops more than half of them. Says the counts and the
// likely cause (the list's machines named under another name model, a part
// of the fleet's list); empty when the refresh keeps enough. given is what
// the new machines would get: names, or slots.
std::string drop_refusal(const map_refresh& refresh, const std::vector<map_row>& earlier,
                         std::string_view given = "names");

// MAP's rows: each machine with its kept name or, in list order, the names
// of new_weights (name_of_weight), which holds one weight for each machine
// that needs a name (choose_weights in assign_search.h gives them).
std::vector<map_row> complete_map(map_refresh refresh, const std::vector<uint32_t>& new_weights);

} // namespace stagger::planner
