// Scratch files for the tests: somewhere to write, and what was written.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

// A new scratch file, removed when closed. The Windows C library names its
// files from a short list, which test programs running at once can both
// pick: another try gets another name.
inline FILE* scratch_file()
{
    for (int attempt = 0; attempt < 100; ++attempt)
        if (FILE* f = std::tmpfile())
            return f;
    std::abort();
}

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
