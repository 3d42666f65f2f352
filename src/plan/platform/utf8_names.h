// The command line and file names in UTF-8, whatever the system's code page:
// on Windows the program's arguments come in the ANSI code page, which has
// no byte for most of the characters a file name may hold.
// Entry header of platform/.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace stagger::planner {

// The program's arguments as UTF-8. False, with error set, for an argument
// that is no text: on Windows, one holding half of a UTF-16 surrogate pair,
// which would otherwise become U+FFFD, another name than the one given.
bool utf8_arguments(int argc, char** argv, std::vector<std::string>& arguments, std::string& error);

// Opens the file of this UTF-8 name to read its bytes; null, with errno
// set, when it cannot be.
FILE* open_to_read(const std::string& path);

} // namespace stagger::planner
