#include "save_file.h"

#include "replace_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

bool save_file(const std::string& path, const std::string& text, std::string& error)
{
    const std::string partial = path + ".partial";
    FILE* f = std::fopen(partial.c_str(), "wb");
    if (f == nullptr) {
        error = std::strerror(errno);
        return false;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    const int saved = errno;
    const bool closed = std::fclose(f) == 0;
    if (!written || !closed) {
        error = std::strerror(written ? errno : saved);
        std::remove(partial.c_str());
        return false;
    }
    if (!replace_file(partial.c_str(), path.c_str())) {
        error = std::strerror(errno);
        std::remove(partial.c_str());
        return false;
    }
    return true;
}
