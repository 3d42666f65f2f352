// The command line, made ready for CLI11.
#pragma once

#include <vector>

// The arguments as CLI11 gets them: --window= and the like, with nothing
// after the equals sign, are the option and an empty value, which is refused
// as --window '' is (CLI11 would call the value missing).
std::vector<const char*> empty_values_apart(int argc, const char* const* argv);
