#include "assign.h"

#include "assign_figures.h"
#include "assign_names.h"
#include "assign_search.h"
#include "input/code_page_name.h"

#include <algorithm>
#include <utility>

namespace stagger::planner {

namespace {

// A vector's memory handed back: clearing it, or assigning it {}, keeps it.
template <typename T> void release(std::vector<T>& v) { std::vector<T>().swap(v); }

bool assign_names(const fleet& names, map_table& old, const assign_query& asked, assignment& a,
                  std::string& error)
{
    // A row for each entry of the list. MAP is UTF-8, as the list was,
    // whatever code page the names draw in.
    map_table listed;
    listed.rows.reserve(names.every_name.size());
    for (const fleet_name& n : names.every_name)
        if (!add_row(listed, name_as_utf8(names.code_page, n), asked.job, {})) {
            error = "the list's machines hold more text than a map may (2 GiB)";
            return false;
        }
    // The other jobs' rows keep their weights from new machines, and stay,
    // around where the job's first row stood.
    std::vector<uint32_t> taken;
    bool only_job = true;
    for (const map_row& row : old.rows)
        if (row_job(old, row) != asked.job) {
            taken.push_back(row_weight(old, row));
            only_job = false;
        }
    map_refresh refresh;
    const bool hashed = names.every_value.size() == names.every_name.size();
    if (!plan_refresh(std::move(listed), old, asked.job, refresh, error,
                      hashed ? &names.every_value : nullptr))
        return false;
    if (!asked.allow_drop && !(error = drop_refusal(refresh, old, asked.job)).empty())
        return false;
    // The old map's rows of the job are in the refresh now: a map of the job
    // alone is let go at once, for a large map's sake.
    if (only_job)
        old = map_table{};
    const plan_query& query = asked.starts;
    assign_goal goal;
    goal.threads = asked.threads;
    goal.lower = query.lower;
    goal.upper = query.upper;
    goal.kept = std::move(refresh.kept_weights);
    goal.count = refresh.new_machines;
    goal.spare = std::move(refresh.dropped_weights);
    goal.taken = std::move(taken);
    const std::vector<uint32_t> chosen =
        choose_weights(count_mixes(query).cases, goal, &a.search, &a.searched_mixes);
    release(goal.kept);
    release(goal.spare);
    a.kept = refresh.rows.rows.size() - refresh.new_machines;
    a.added = refresh.new_machines;
    a.dropped = refresh.dropped;
    a.renamed = refresh.renamed;
    a.repeated = refresh.repeated;
    a.merged = refresh.merged;
    a.sharing = refresh.sharing;
    a.job = asked.job;
    // A machine listed twice is one machine, and runs once.
    a.own_weights.reserve(refresh.first_entry.size());
    for (const uint32_t entry : refresh.first_entry)
        a.own_weights.push_back(padded_name_weight(names.every_name[entry].bytes));
    release(refresh.first_entry);
    a.rows = complete_map(std::move(refresh), chosen);
    a.weights.reserve(a.rows.rows.size());
    for (const map_row& row : a.rows.rows)
        a.weights.push_back(row_weight(a.rows, row));
    if (only_job && !asked.keep_rows) {
        a.written = std::move(a.rows);
        a.rows = map_table{};
    } else {
        const bool merged = asked.keep_rows ? merge_job(old, a.rows, asked.job, a.written)
                                            : merge_job(old, std::move(a.rows), asked.job, a.written);
        if (!asked.keep_rows)
            a.rows = map_table{};
        if (!merged) {
            error = "the map's jobs together hold more text than a map may (2 GiB)";
            return false;
        }
    }
    return true;
}

} // namespace

bool is_map_name(std::string_view name)
{
    const std::string text(name);
    return is_assignable_name(text) && name_of_weight(name_weight(text.c_str())) == text;
}

size_t assignable_weight_count() { return assignable_weights().size(); }

bool plan_assignment(const fleet& names, map_table old, const assign_query& query, assign_plan& plan,
                     std::string& error)
{
    if (!assign_names(names, old, query, plan.map, error))
        return false;
    plan.query = query.starts;
    weight_tally assigned, own;
    for (const uint32_t w : plan.map.weights)
        tally_weight(assigned, w);
    for (const uint32_t w : plan.map.own_weights)
        tally_weight(own, w);
    const std::vector<weight_group> before = group_by_weight(own);
    const std::vector<weight_group> after = group_by_weight(assigned);
    plan.weights_before = before.size();
    plan.weights_after = after.size();
    plan.before = plan_window(before, query.starts, query.threads);
    plan.after = plan_window(after, query.starts, query.threads);
    return true;
}

} // namespace stagger::planner
