// Writing the planner's output files: the one file service it needs from the
// operating system.
#pragma once

#include <string>

// Writes text as the whole file at path. A regular file (the one a symbolic
// link leads to, for a link) is replaced in one step once the new text is
// complete, keeping its permissions; a device, a pipe or standard output is
// written in place. It never replaces the list of names: names_path, or
// standard input when that is empty or "-", as on the command line. On
// failure nothing is left behind and error says why.
bool save_file(const std::string& path, const std::string& text, const std::string& names_path,
               std::string& error);
