// Writing the planner's output files.
#pragma once

#include <string>

// Writes text as the whole file at path, or leaves what was there: a new
// file is put in place only once it is complete. On failure, error says why.
bool save_file(const std::string& path, const std::string& text, std::string& error);
