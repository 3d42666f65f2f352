#include "fleet.h"

#include "delay.h"
#include "seed_name.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

void add_name_line(fleet& f, std::string_view line)
{
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    if (line.find_first_not_of(" \t") == std::string_view::npos) {
        ++f.blank;
        return;
    }
    // Exactly what the command keeps of a name argument: up to 15 bytes,
    // ending early at a zero byte.
    char seed_name[seed_name_size];
    const std::string argument(line);
    copy_seed_name(seed_name, argument.c_str());
    if (line.size() > seed_name_size - 1)
        ++f.cut;
    add_seed_name(f, seed_name);
}

fleet read_fleet(std::istream& in)
{
    fleet f;
    std::string line;
    while (std::getline(in, line))
        add_name_line(f, line);
    return f;
}

bool read_fleet_file(const std::string& path, std::istream& in, fleet& f, std::string& error)
{
    if (path.empty() || path == "-") {
        f = read_fleet(in);
    } else {
        std::ifstream file(path, std::ios::binary);
        if (!file) {
            error = "cannot read " + path + ": " + std::strerror(errno);
            return false;
        }
        std::error_code ignored;
        if (std::filesystem::is_directory(path, ignored)) {
            error = "cannot read " + path + ": " + std::strerror(EISDIR);
            return false;
        }
        f = read_fleet(file);
        if (file.bad()) {
            error = "cannot read " + path + ": " + std::strerror(errno);
            return false;
        }
    }
    if (f.names.empty()) {
        error = "no names to plan" + (path.empty() ? std::string() : " in " + path);
        return false;
    }
    return true;
}

void add_seed_name(fleet& f, const char* seed_name)
{
    f.names.emplace_back(seed_name);
    f.weights.push_back(name_weight(seed_name));
}

std::vector<weight_group> group_by_weight(const std::vector<uint32_t>& weights)
{
    std::vector<uint32_t> sorted(weights);
    std::sort(sorted.begin(), sorted.end());
    std::vector<weight_group> groups;
    for (const uint32_t w : sorted) {
        if (groups.empty() || groups.back().weight != w)
            groups.push_back({w, 0});
        ++groups.back().name_count;
    }
    return groups;
}

uint32_t count_names(const std::vector<weight_group>& groups)
{
    uint32_t names = 0;
    for (const auto& g : groups)
        names += g.name_count;
    return names;
}
