// MAP: the file that gives each machine its NAME argument. A CSV file with
// the header "machine,name" and one row a machine, which a logon script or a
// cron job searches for its own machine name.
// Entry header of assign/.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace stagger::planner {

// A map's rows are a few words each, their texts in the table's one buffer:
// a map of a million machines is held in tens of MiB, not hundreds.
struct map_row {
    uint32_t machine = 0;      // where its machine's bytes start in the table's text
    uint16_t machine_size = 0; // is_map_machine keeps it short
    uint16_t job = 0;          // its job: an index in the table's jobs
    uint32_t name = 0;         // its NAME: see row_name
};

struct map_table {
    std::string text;                             // the rows' machines, and NAMEs the planner does not give
    std::vector<map_row> rows;                    // in the map's order
    std::vector<std::string> jobs{std::string()}; // each job once; the first is "", a map of one job's
    std::unordered_map<std::string, uint16_t> job_index{}; // jobs but the first, by text
};

// The most text a table holds, and the most jobs.
inline constexpr size_t map_text_max = size_t{1} << 31;
inline constexpr size_t map_jobs_max = 0xFFFF;

inline std::string_view row_machine(const map_table& table, const map_row& row)
{
    return {table.text.data() + row.machine, row.machine_size};
}

inline std::string_view row_job(const map_table& table, const map_row& row) { return table.jobs[row.job]; }

// The NAME, empty for a row that has none yet; the weight it draws with.
std::string_view row_name(const map_table& table, const map_row& row);
uint32_t row_weight(const map_table& table, const map_row& row);

// Gives the row a NAME: the planner's own for a weight takes no text.
// False where the table's text would pass map_text_max.
bool set_name(map_table& table, map_row& row, std::string_view name);
inline void set_weight(map_row& row, uint32_t weight) { row.name = weight; }

// The job's index in the table, added if it is new; false past map_jobs_max jobs.
bool find_job(map_table& table, std::string_view job, uint16_t& index);

// Adds a row at the end, its NAME empty or as given. False where the table
// would pass map_text_max or map_jobs_max.
bool add_row(map_table& table, std::string_view machine, std::string_view job, std::string_view name);

// Keeps the job's rows alone, in their order.
void keep_job(map_table& table, std::string_view job);

// The longest job name, and whether text is one: 1 to 32 bytes of A-Z,
// a-z, 0-9, . _ and -, which cmd and sh take unquoted.
inline constexpr size_t job_name_max = 32;
bool is_job_name(std::string_view text);

// The longest MAP line read: far more than a host name and a NAME need.
inline constexpr size_t map_line_max = 1024;

// Whether text can stand as it is in MAP's machine column: not empty, no
// comma, quote or control byte, no blank at either end, and short enough.
bool is_map_machine(std::string_view text);

// A value as a map's messages show it: control bytes as text, a long one cut.
std::string shown_in_map(std::string_view text);

// Drops the byte-order mark that Excel's "CSV UTF-8" puts before a map's
// first line. False, with why, where the line starts with a UTF-16 one.
bool drop_map_byte_order_mark(std::string_view& line, std::string& why);

// Reads MAP's text: the header "machine,name", then a "machine,name" row for
// each machine (or "machine,job,name" and a row for each machine and job,
// the job empty for the rows of a map of one job), each line ending in LF or
// CR LF, the last one too; a UTF-8 byte-order mark and one empty line at the end are read as an editor may
// leave them. Anything else is refused, with error naming the first line at
// fault: no header or another one, UTF-16, an empty line, a row without
// exactly one comma, a machine is_map_machine refuses or listed twice, a
// name that is not assignable (assign_names.h), a map too large for a table.
bool parse_map(std::string_view text, map_table& map, std::string& error);

// Reads the MAP file at path. A path where nothing is (the first run) is no
// error: found is then false and the map empty.
bool read_map_file(const std::string& path, map_table& map, bool& found, std::string& error);

// Opens the file at path, a map of either kind, to be read: in is the open
// file, or nullptr with found false where no file is there yet. False, with
// error set, when a file there cannot be opened.
bool open_map_file(const std::string& path, FILE*& in, bool& found, std::string& error);

// MAP's text: the header, then the rows in order, every line ending in LF
// alone (cmd's for /f reads it as it reads CR LF, and sh's tools see no CR).
// With a job column where any row has a job.
std::string format_map(const map_table& map);

// The earlier MAP with the job's rows replaced by rows (all of the job),
// where the job's first row stood (at the end for a new job); other jobs'
// rows as they were.
// False where the merged map would pass map_text_max.
bool merge_job(const map_table& earlier, map_table rows, std::string_view job, map_table& merged);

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
    map_table rows;                        // each listed machine once, in list order; a kept NAME or none
    std::vector<uint32_t> kept_weights;    // the weights of the kept names
    size_t new_machines = 0;               // renamed ones too
    size_t renamed = 0;                    // machines whose name in the earlier MAP is not kept
    size_t dropped = 0;                    // rows of the earlier MAP whose machine is no longer listed
    std::vector<uint32_t> dropped_weights; // the weights of the dropped rows' names
    size_t earlier_rows = 0;               // the job's rows in the earlier MAP
    std::vector<uint32_t> first_entry;     // for each machine, its first entry in the list
    odd_machines repeated;                 // listed more than once, as the same value
    odd_machines merged;                   // listed as other values that the name model makes one machine
    odd_machines sharing;                  // kept names that share a weight, as a hand-edited MAP may have
};

// listed holds a row of the job for each entry of the list, in its order,
// without a NAME; it is taken by value, and becomes the refresh's rows
// without a copy. Only the earlier MAP's rows of the job count. values, when
// given, holds a hash of each entry's value as listed, which tells a repeat
// from two values made one. False, with error, for a listed machine that
// cannot stand in MAP.
bool plan_refresh(map_table listed, const map_table& earlier, std::string_view job, map_refresh& refresh,
                  std::string& error, const std::deque<uint64_t>* values = nullptr);

// Why a refresh must not go ahead as asked: it keeps none of the earlier
// MAP's rows, or drops more than half of them. Says the counts and the
// likely cause (the list's machines named under another name model, a part
// of the fleet's list); empty when the refresh keeps enough. given is what
// the new machines would get: names, or slots.
std::string drop_refusal(const map_refresh& refresh, const map_table& earlier, std::string_view job,
                         std::string_view given = "names");

// MAP's rows: each machine with its kept name or, in list order, the names
// of new_weights (name_of_weight), which holds one weight for each machine
// that needs a name (choose_weights in assign_search.h gives them).
map_table complete_map(map_refresh refresh, const std::vector<uint32_t>& new_weights);

} // namespace stagger::planner
