#include "assign.h"

#include "assign_names.h"
#include "code_page_name.h"
#include "delay.h"
#include "utf8_names.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <unordered_map>
#include <unordered_set>

namespace {

// splitmix64: the same numbers on every platform, so a rerun gives the same map.
uint64_t next_random(uint64_t& state)
{
    uint64_t z = (state += 0x9E3779B97F4A7C15u);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
}

// The reachable weights in a fixed shuffled order: taken in turn, they are
// distinct weights spread at random over the whole reachable range.
std::vector<uint32_t> shuffled_weights()
{
    std::vector<uint32_t> weights = assignable_weights();
    uint64_t state = 0x5354414747455221u;
    for (size_t i = weights.size() - 1; i > 0; --i)
        std::swap(weights[i], weights[static_cast<size_t>(next_random(state) % (i + 1))]);
    return weights;
}

// count weights for new machines: unused ones first, then each as few times as it can be.
std::vector<uint32_t> new_weights(const std::unordered_map<uint32_t, size_t>& used, size_t count)
{
    const std::vector<uint32_t> order = shuffled_weights();
    std::unordered_map<uint32_t, size_t> uses = used;
    std::vector<uint32_t> chosen;
    // Each round gives one more machine to every weight that has the fewest.
    for (size_t round = 0; chosen.size() < count; ++round)
        for (const uint32_t w : order)
            if (chosen.size() < count && uses[w] == round) {
                chosen.push_back(w);
                ++uses[w];
            }
    return chosen;
}

void strip_line_end(std::string& line)
{
    if (!line.empty() && line.back() == '\n')
        line.pop_back();
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
}

// A row's machine, quoted where it holds a comma or a quote, and its NAME.
bool split_row(const std::string& line, map_row& row)
{
    size_t at = 0;
    row.machine.clear();
    if (!line.empty() && line[0] == '"') {
        for (at = 1; at < line.size(); ++at) {
            if (line[at] == '"' && at + 1 < line.size() && line[at + 1] == '"')
                row.machine += line[++at];
            else if (line[at] == '"')
                break;
            else
                row.machine += line[at];
        }
        if (at >= line.size() || at + 1 >= line.size() || line[at + 1] != ',')
            return false;
        ++at;
    } else {
        at = line.find(',');
        if (at == std::string::npos || line.find('"') < at)
            return false;
        row.machine = line.substr(0, at);
    }
    row.name = line.substr(at + 1);
    return !row.machine.empty() && is_assignable_name(row.name);
}

std::string csv_field(const std::string& text)
{
    if (text.find_first_of(",\"\r\n") == std::string::npos)
        return text;
    std::string quoted = "\"";
    for (const char c : text)
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

} // namespace

bool read_map(const std::string& path, std::vector<map_row>& rows, std::string& error)
{
    rows.clear();
    FILE* in = open_to_read(path);
    if (in == nullptr) {
        if (errno == ENOENT)
            return true; // the first run writes it
        error = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    char buffer[512];
    size_t line = 0;
    bool ok = true;
    while (ok && std::fgets(buffer, sizeof buffer, in) != nullptr) {
        std::string text = buffer;
        ++line;
        ok = text.back() == '\n' || std::feof(in) != 0;
        strip_line_end(text);
        map_row row;
        if (ok && line == 1)
            ok = text == "machine,name";
        else if (ok)
            ok = split_row(text, row);
        if (ok && line > 1)
            rows.push_back(row);
    }
    const bool failed = std::ferror(in) != 0;
    std::fclose(in);
    if (failed || !ok || line == 0) {
        error = path + (line == 0 ? " is empty" : " line " + std::to_string(line) + " is not machine,NAME") +
                ": not a map this program wrote; give another file";
        return false;
    }
    return true;
}

std::string map_text(const std::vector<map_row>& rows)
{
    std::string text = "machine,name\n";
    for (const map_row& row : rows)
        text += csv_field(row.machine) + "," + row.name + "\n";
    return text;
}

assignment assign_names(const fleet& names, const std::vector<map_row>& old)
{
    std::unordered_map<std::string, std::string> deployed;
    for (const map_row& row : old)
        deployed.emplace(row.machine, row.name);
    assignment a;
    std::unordered_map<uint32_t, size_t> used;
    std::unordered_set<std::string> listed;
    for (const fleet_name& n : names.names) {
        // The map is UTF-8, as the list was, whatever code page the names draw in.
        const std::string machine = name_as_utf8(names.code_page, n);
        listed.insert(machine);
        const auto found = deployed.find(machine);
        a.rows.push_back({machine, found == deployed.end() ? std::string() : found->second});
        if (found != deployed.end())
            ++used[name_weight(found->second.c_str())];
    }
    for (const map_row& row : old)
        a.dropped += listed.count(row.machine) == 0 ? 1u : 0u;
    size_t missing = 0;
    for (const map_row& row : a.rows)
        missing += row.name.empty() ? 1u : 0u;
    const std::vector<uint32_t> chosen = new_weights(used, missing);
    size_t next = 0;
    for (map_row& row : a.rows) {
        if (row.name.empty()) {
            row.name = name_of_weight(chosen[next++]);
            ++a.added;
        } else {
            ++a.kept;
        }
        a.weights.push_back(name_weight(row.name.c_str()));
    }
    return a;
}

assign_plan plan_assignment(const fleet& names, const std::vector<map_row>& old, const plan_query& query,
                            unsigned threads)
{
    assign_plan plan;
    plan.map = assign_names(names, old);
    plan.query = query;
    const std::vector<weight_group> before = group_by_weight(names.weights);
    const std::vector<weight_group> after = group_by_weight(plan.map.weights);
    plan.weights_before = before.size();
    plan.weights_after = after.size();
    plan.before = plan_window(before, query, threads);
    plan.after = plan_window(after, query, threads);
    return plan;
}
