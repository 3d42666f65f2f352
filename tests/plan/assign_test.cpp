#include "assign/assign.h"
#include "assign/assign_names.h"

#include "delay.h"
#include "fleet_of.h"
#include "map_of.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

using namespace stagger::planner;

namespace {

assign_plan assigned(const fleet& f, const map_table& old, const plan_query& q)
{
    assign_plan plan;
    std::string error;
    EXPECT_TRUE(plan_assignment(f, old, {q, 2}, plan, error)) << error;
    return plan;
}

// An hour of start seconds: enough for the rules, and quick.
const plan_query an_hour{30, 90, 1797724800, 3600, 1};

TEST(Assign, DistinctWeightsInTheListsOrderAndKeptOnASecondRun)
{
    const fleet hosts =
        fleet_of({"ws-0042.corp.example", "lab-pc-7.corp.example", "A", "B"}, name_model::windows_computer);
    const assignment first = assigned(hosts, {}, an_hour).map;
    ASSERT_EQ(first.rows.rows.size(), 4u);
    EXPECT_EQ(machine_at(first.rows, 0), "WS-0042"); // as the machine names itself
    EXPECT_EQ(machine_at(first.rows, 1), "LAB-PC-7");
    std::set<uint32_t> weights;
    for (size_t i = 0; i < first.rows.rows.size(); ++i) {
        EXPECT_TRUE(is_assignable_name(name_at(first.rows, i))) << name_at(first.rows, i);
        EXPECT_EQ(first.weights[i], name_weight(name_at(first.rows, i).c_str()));
        weights.insert(first.weights[i]);
    }
    EXPECT_EQ(weights.size(), 4u);
    EXPECT_EQ(first.added, 4u);
    // LAB-PC-7 leaves, WS-9 joins: the others keep their names, and no two share a weight.
    const fleet later = fleet_of({"A", "ws-0042.corp", "ws-9", "B"}, name_model::windows_computer);
    const assignment second = assigned(later, first.rows, an_hour).map;
    EXPECT_EQ(second.kept, 3u);
    EXPECT_EQ(second.added, 1u);
    EXPECT_EQ(second.dropped, 1u);
    EXPECT_EQ(name_at(second.rows, 0), name_at(first.rows, 2));
    EXPECT_EQ(name_at(second.rows, 1), name_at(first.rows, 0));
    EXPECT_EQ(std::set<uint32_t>(second.weights.begin(), second.weights.end()).size(), 4u);
    EXPECT_EQ(name_at(assigned(later, first.rows, an_hour).map.rows, 2), name_at(second.rows, 2))
        << "the same every run";
}

TEST(Assign, MachinesAreInUtf8WhateverCodePageTheyDrawIn)
{
    const fleet computers = fleet_of({"m\xC3\xBCller-pc"}, name_model::windows_computer, 1252);
    const assignment first = assigned(computers, {}, an_hour).map;
    ASSERT_EQ(first.rows.rows.size(), 1u);
    EXPECT_EQ(machine_at(first.rows, 0), "M\xC3\x9CLLER-PC");
    // The map reads back as it was written, and the machine keeps its name.
    map_table read;
    std::string error;
    ASSERT_TRUE(parse_map(format_map(first.rows), read, error)) << error;
    const assignment second = assigned(computers, read, an_hour).map;
    EXPECT_EQ(second.kept, 1u);
    EXPECT_EQ(name_at(second.rows, 0), name_at(first.rows, 0));
}

TEST(Assign, AMachineListedTwiceIsOneRowAndRunsOnce)
{
    // Listed twice, a fleet is planned as listed once, before the map and with it.
    std::vector<std::string> once, twice;
    for (int i = 1; i <= 100; ++i)
        once.push_back("WS-" + std::to_string(i));
    twice = once;
    twice.insert(twice.end(), once.begin(), once.end());
    const assign_plan a = assigned(fleet_of(once), {}, an_hour), b = assigned(fleet_of(twice), {}, an_hour);
    ASSERT_EQ(b.map.rows.rows.size(), 100u);
    EXPECT_EQ(b.map.weights, a.map.weights);
    EXPECT_EQ(b.map.repeated.count, 100u);
    for (const auto& [x, y] : {std::pair{a.before.all, b.before.all}, std::pair{a.after.all, b.after.all}}) {
        EXPECT_EQ(x.median, y.median);
        EXPECT_EQ(x.p99, y.p99);
        EXPECT_EQ(x.worst, y.worst);
    }
    EXPECT_EQ(b.weights_before, a.weights_before);
}

TEST(Assign, NoMachineGetsANameOfWeightZero)
{
    // More machines than weights: every weight is handed out, but never 0,
    // which draws the same delay at every second.
    std::vector<std::string> lines;
    for (int i = 1; i <= 13000; ++i)
        lines.push_back("WS-" + std::to_string(i));
    const assign_plan plan =
        assigned(fleet_of(lines), map_of({{"WS-2", "saaby"}, {"WS-7", "s"}}), {30, 90, 1797724800, 2, 1});
    EXPECT_EQ(std::count(plan.map.weights.begin(), plan.map.weights.end(), 0u), 0);
    EXPECT_EQ(plan.weights_after, assignable_weights().size());
    EXPECT_EQ(name_at(plan.map.rows, 1), "saaby");
    EXPECT_NE(name_at(plan.map.rows, 6), "s") << "an earlier map's name of weight 0 is replaced";
    EXPECT_EQ(plan.map.kept, 1u);
    EXPECT_EQ(plan.map.renamed, 1u);
    EXPECT_EQ(plan.map.added, 12999u);
}

TEST(Assign, NewMachinesTakeNeverUsedWeightsBeforeDroppedOnes)
{
    std::vector<std::string> lines;
    for (int i = 1; i <= 60; ++i)
        lines.push_back("WS-" + std::to_string(i));
    const assignment first = assigned(fleet_of({lines.begin(), lines.begin() + 40}), {}, an_hour).map;
    // Twenty machines gone, twenty new: none takes a weight a gone machine had.
    const assign_plan second = assigned(fleet_of({lines.begin() + 20, lines.end()}), first.rows, an_hour);
    ASSERT_EQ(second.map.dropped, 20u);
    const std::set<uint32_t> before(first.weights.begin(), first.weights.end());
    for (size_t i = 20; i < 40; ++i)
        EXPECT_EQ(before.count(second.map.weights[i]), 0u) << machine_at(second.map.rows, i);
    // A refresh that drops most of the map goes ahead only when allowed.
    assign_plan plan;
    std::string error;
    EXPECT_FALSE(
        plan_assignment(fleet_of({lines.begin() + 30, lines.end()}), first.rows, {an_hour, 1}, plan, error));
    EXPECT_EQ(error.rfind("the list keeps 10 of the map's 40 rows and would drop 30,", 0), 0u) << error;
    EXPECT_TRUE(plan_assignment(fleet_of({lines.begin() + 30, lines.end()}), first.rows, {an_hour, 1, true},
                                plan, error))
        << error;
    EXPECT_EQ(plan.map.dropped, 30u);
}

TEST(Assign, SeveralJobsInOneMapShareNoWeight)
{
    std::vector<std::string> lines;
    for (int i = 1; i <= 300; ++i)
        lines.push_back("ws-" + std::to_string(1000 + i));
    const fleet f = fleet_of(lines);
    // A map of one job, then a second job beside it, then the first refreshed.
    const assign_plan first = assigned(f, {}, an_hour);
    assign_plan second;
    std::string error;
    ASSERT_TRUE(plan_assignment(f, first.map.written, {an_hour, 2, false, "backup"}, second, error)) << error;
    ASSERT_EQ(second.map.written.rows.size(), 600u);
    std::set<uint32_t> weights;
    for (size_t row = 0; row < second.map.written.rows.size(); ++row)
        weights.insert(name_weight(name_at(second.map.written, row).c_str()));
    EXPECT_EQ(weights.size(), 600u);
    EXPECT_EQ(job_at(second.map.written, 0), "");
    EXPECT_EQ(name_at(second.map.written, 0), name_at(first.map.rows, 0));
    EXPECT_EQ(job_at(second.map.written, 300), "backup");
    EXPECT_EQ(second.map.added, 300u) << "the first job's rows are no rows of this one";
    EXPECT_EQ(second.map.dropped, 0u);
    // Refreshed with one machine more, the first job keeps its names and the second's rows.
    lines.push_back("ws-2000");
    assign_plan third;
    ASSERT_TRUE(plan_assignment(fleet_of(lines), second.map.written, {an_hour, 2}, third, error)) << error;
    EXPECT_EQ(third.map.kept, 300u);
    ASSERT_EQ(third.map.written.rows.size(), 601u);
    EXPECT_EQ(machine_at(third.map.written, 300), "ws-2000");
    for (size_t i = 0; i < 300; ++i)
        EXPECT_EQ(name_at(third.map.written, 301 + i), name_at(second.map.written, 300 + i));
    EXPECT_EQ(weights.count(third.map.weights[300]), 0u);
    // Refreshed again with each job's own list, the map is written as it was.
    const std::string text = format_map(third.map.written);
    const std::vector<std::string> all = lines, backup(lines.begin(), lines.end() - 1);
    for (const auto& [job, list] : {std::pair{"", &all}, std::pair{"backup", &backup}}) {
        assign_plan again;
        map_table read;
        ASSERT_TRUE(parse_map(text, read, error)) << error;
        ASSERT_TRUE(
            plan_assignment(fleet_of(*list), std::move(read), {an_hour, 2, false, job, false}, again, error))
            << error;
        EXPECT_EQ(again.map.added, 0u) << job;
        EXPECT_EQ(format_map(again.map.written), text) << job;
    }
}

// Without rows kept, the map is all in written, and the same: a first run,
// a refresh of a one-job map, and a job beside another.
TEST(Assign, TheMapWrittenIsTheSameWithoutRowsKept)
{
    std::vector<std::string> lines;
    for (int i = 1; i <= 40; ++i)
        lines.push_back("ws-" + std::to_string(1000 + i));
    const fleet f = fleet_of(lines);
    const assign_plan one = assigned(f, {}, an_hour);
    map_table other_job;
    for (const map_row& row : one.map.written.rows)
        add_row(other_job, row_machine(one.map.written, row), "backup", row_name(one.map.written, row));
    const struct {
        map_table old;
        std::string job;
    } cases[] = {{{}, ""}, {one.map.written, ""}, {other_job, ""}, {other_job, "backup"}};
    for (const auto& c : cases) {
        assign_plan kept, lean;
        std::string error;
        ASSERT_TRUE(plan_assignment(f, c.old, {an_hour, 2, false, c.job}, kept, error)) << error;
        ASSERT_TRUE(plan_assignment(f, c.old, {an_hour, 2, false, c.job, false}, lean, error)) << error;
        EXPECT_TRUE(lean.map.rows.rows.empty());
        EXPECT_EQ(format_map(lean.map.written), format_map(kept.map.written)) << c.old.rows.size() << c.job;
        EXPECT_EQ(lean.map.weights, kept.map.weights);
        EXPECT_EQ(lean.map.job, c.job);
    }
}

TEST(Assign, AMachineThatCannotStandInAMapIsRefused)
{
    assign_plan plan;
    std::string error;
    EXPECT_FALSE(plan_assignment(fleet_of({"WS-1", "a,b"}), {}, {an_hour, 1}, plan, error));
    EXPECT_NE(error.find("cannot stand in MAP"), std::string::npos) << error;
}

TEST(Assign, SaysHowTheWeightsWereChosen)
{
    std::vector<std::string> many;
    for (int i = 0; i < 13000; ++i)
        many.push_back("WS-" + std::to_string(i));
    const std::vector<std::string> few(many.begin(), many.begin() + 300);
    const struct {
        const std::vector<std::string>* names;
        plan_query query;
        weight_search how;
        size_t mixes;
    } cases[] = {
        {&few, {30, 90, 1797724800, 1, 1}, weight_search::one_mix, 1},
        {&few, {30, 90, 1797724800, 600, 1}, weight_search::searched, 600},
        {&few, {30, 30, 1797724800, 600, 1}, weight_search::none, 600},
        // More machines than weights, even at one start second: each second still filled evenly.
        {&many, {30, 90, 1797724800, 2, 1}, weight_search::weights_repeat, 2},
        {&many, {30, 90, 1797724800, 1, 1}, weight_search::one_mix, 1},
    };
    for (const auto& c : cases) {
        const assign_plan plan = assigned(fleet_of(*c.names), {}, c.query);
        EXPECT_EQ(plan.map.search, c.how) << c.names->size() << " " << c.query.window;
        EXPECT_EQ(plan.map.searched_mixes, c.mixes);
        if (c.how == weight_search::one_mix) {
            EXPECT_EQ(plan.after.all.worst, ideal_load(c.names->size(), 30, 90));
        }
    }
}

TEST(Assign, FiguresAreThoseOfTheMapsNames)
{
    std::vector<std::string> lines;
    for (int i = 1; i <= 300; ++i)
        lines.push_back("WS-" + std::to_string(1000 + i));
    const plan_query q{30, 90, 1797745607 - 300, 900, 1};
    const assign_plan plan = assigned(fleet_of(lines), {}, q);
    // The plain way: every machine's NAME drawn at every start second.
    std::vector<uint32_t> peaks;
    for (int64_t t = q.start; t < q.start + q.window; ++t) {
        std::vector<uint32_t> count(61, 0);
        for (size_t row = 0; row < plan.map.rows.rows.size(); ++row)
            ++count[delay_at(name_weight(name_at(plan.map.rows, row).c_str()), t, 30, 90) - 30];
        peaks.push_back(*std::max_element(count.begin(), count.end()));
    }
    std::sort(peaks.begin(), peaks.end());
    EXPECT_EQ(plan.after.all.median, peaks[(peaks.size() - 1) / 2]);
    EXPECT_EQ(plan.after.all.p99, peaks[(peaks.size() * 99 + 99) / 100 - 1]);
    EXPECT_EQ(plan.after.all.p999, peaks[(peaks.size() * 999 + 999) / 1000 - 1]);
    EXPECT_EQ(plan.after.all.worst, peaks.back());
    EXPECT_EQ(plan.weights_after, 300u);
    EXPECT_EQ(plan.after.all.worst, 300u) << "the mix-0 second is in the window";
}

} // namespace
