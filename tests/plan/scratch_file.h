// Scratch files for the planner's tests: what a writer wrote, read back.
#pragma once

#include <cstdio>
#include <string>

// All that was written to a scratch file, which is then closed.
inline std::string read_back(FILE* f)
{
    std::string text;
    std::rewind(f);
    char buffer[4096];
    for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
        text.append(buffer, got);
    std::fclose(f);
    return text;
}
