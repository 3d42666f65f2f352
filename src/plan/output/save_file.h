// Saving a text file the user asked for: a chart, a table.
// Entry header of output/.
#pragma once

#include <string>
#include <vector>

namespace stagger::planner {

// Another file the run reads, which a chart must not replace: its path, and
// what it is ("the --starts file").
struct read_input {
    std::string path;
    std::string what;
};

// Where the list of names is read from: standard input, or the file at path;
// and the other files the run reads.
struct names_source {
    bool standard_input = false;
    std::string path;
    std::vector<read_input> inputs{};
};

// Writes text as the whole file at path. A regular file (the one a symbolic
// link leads to, for a link) is replaced in one step once the new text is
// complete, keeping its permissions; a device, a pipe or standard output is
// written in place. It never replaces the list of names, nor another file the
// run reads. On failure nothing
// is left behind and error says why.
// What the file holds. A report (a chart) may also go to a device, a pipe or
// a standard stream, and is written in place where it cannot be replaced.
// State the planner reads back on its next run (a map) is only ever a
// regular file, and is replaced whole or not at all.
enum class saved_as { report, state };

bool save_file(const std::string& path, const std::string& text, const names_source& names,
               std::string& error, saved_as use = saved_as::report);

// Why the file at path cannot hold state: empty when it can (a regular file
// that may be replaced, or nothing yet). Checked before the state is read.
std::string state_file_refusal(const std::string& path, const names_source& names);

} // namespace stagger::planner
