#include "utf8_names.h"

namespace stagger::planner {

// File names and arguments are bytes here, as they are given.
bool utf8_arguments(int argc, char** argv, std::vector<std::string>& arguments, std::string&)
{
    arguments.assign(argv, argv + argc);
    return true;
}

FILE* open_to_read(const std::string& path) { return std::fopen(path.c_str(), "rb"); }

} // namespace stagger::planner
