// Maps for the planner's tests, from their rows' texts.
#pragma once

#include "assign/assign_map.h"

#include <string>
#include <vector>

namespace stagger::planner {

struct row_text {
    std::string machine;
    std::string name;
    std::string job{};
};

inline map_table map_of(const std::vector<row_text>& rows)
{
    map_table map;
    for (const row_text& row : rows)
        add_row(map, row.machine, row.job, row.name);
    return map;
}

// A row without a NAME for each machine, as a refresh takes the list's.
inline map_table listed_of(const std::vector<std::string>& machines, const std::string& job = "")
{
    map_table map;
    for (const std::string& machine : machines)
        add_row(map, machine, job, {});
    return map;
}

// Each row as "machine|job|name".
inline std::vector<std::string> texts(const map_table& map)
{
    std::vector<std::string> t;
    for (const map_row& row : map.rows)
        t.push_back(std::string(row_machine(map, row)) + "|" + std::string(row_job(map, row)) + "|" +
                    std::string(row_name(map, row)));
    return t;
}

inline std::string machine_at(const map_table& map, size_t row)
{
    return std::string(row_machine(map, map.rows[row]));
}
inline std::string name_at(const map_table& map, size_t row)
{
    return std::string(row_name(map, map.rows[row]));
}
inline std::string job_at(const map_table& map, size_t row)
{
    return std::string(row_job(map, map.rows[row]));
}

} // namespace stagger::planner
