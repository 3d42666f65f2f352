#include "assign.h"
#include "assign_names.h"

#include "delay.h"
#include "fleet_of.h"
#include "scratch_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

std::string scratch_map(const std::string& text)
{
    const std::string path =
        (std::filesystem::temp_directory_path() / ("stagger-assign-test-" + std::to_string(text.size())))
            .string();
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    return path;
}

TEST(AssignNames, EveryReachableWeightHasOneSafeName)
{
    const std::vector<uint32_t>& weights = assignable_weights();
    EXPECT_EQ(weights.size(), 12738u);
    EXPECT_EQ(weights.front(), 0u);
    EXPECT_EQ(weights.back(), 12810u); // fifteen bytes of z
    for (const uint32_t w : weights) {
        const std::string name = name_of_weight(w);
        ASSERT_TRUE(is_assignable_name(name)) << w << ": " << name;
        ASSERT_EQ(name_weight(name.c_str()), w) << name;
    }
    EXPECT_EQ(name_of_weight(12811), "");
    const struct {
        const char* name;
        bool safe;
    } cases[] = {{"s", true},
                 {"WS-0042", true},
                 {"a-b-c", true},
                 {"", false},
                 {"0abc", false},
                 {"-abc", false},
                 {"ab_c", false},
                 {"ab c", false},
                 {"abcdefghijklmno", true},
                 {"abcdefghijklmnop", false},
                 {"caf\xC3\xA9", false}};
    for (const auto& c : cases)
        EXPECT_EQ(is_assignable_name(c.name), c.safe) << c.name;
}

TEST(AssignMap, ReadsOnlyMapsItWrote)
{
    const struct {
        std::string text;
        bool ok;
        size_t rows;
    } cases[] = {
        {"machine,name\nWS-0001,saab\nWS-0002,sbcd\n", true, 2},
        {"machine,name\r\nWS-0001,saab\r\n", true, 1},
        {"machine,name\n\"a,b\",saab\n", true, 1}, // a machine with a comma, quoted
        {"machine,name\n", true, 0},
        {"", false, 0},
        {"Name\nWS-0001\n", false, 0},
        {"machine,name\nWS-0001\n", false, 0},
        {"machine,name\nWS-0001,sa b\n", false, 0},
        {"machine,name\nWS-0001,abcdefghijklmnop\n", false, 0},
        {"machine,name\n,saab\n", false, 0},
        {"machine,name\nWS-0001,1abc\n", false, 0},
    };
    for (const auto& c : cases) {
        const std::string path = scratch_map(c.text);
        std::vector<map_row> rows;
        std::string error;
        EXPECT_EQ(read_map(path, rows, error), c.ok) << c.text;
        if (c.ok)
            EXPECT_EQ(rows.size(), c.rows) << c.text;
        else
            EXPECT_NE(error.find("not a map"), std::string::npos) << error;
        std::remove(path.c_str());
    }
    std::vector<map_row> rows;
    std::string error;
    EXPECT_TRUE(read_map("no-such-stagger-map.csv", rows, error)) << "the first run writes it";
    EXPECT_TRUE(rows.empty());
    EXPECT_EQ(map_text({{"WS-1", "saab"}, {"a,b", "sbbb"}}), "machine,name\nWS-1,saab\n\"a,b\",sbbb\n");
}

TEST(AssignMap, DistinctWeightsInTheListsOrderAndKeptOnASecondRun)
{
    const fleet hosts =
        fleet_of({"ws-0042.corp.example", "lab-pc-7.corp.example", "A", "B"}, name_model::windows_computer);
    const assignment first = assign_names(hosts, {});
    ASSERT_EQ(first.rows.size(), 4u);
    EXPECT_EQ(first.rows[0].machine, "WS-0042"); // as the machine names itself
    EXPECT_EQ(first.rows[1].machine, "LAB-PC-7");
    std::set<uint32_t> weights;
    for (size_t i = 0; i < first.rows.size(); ++i) {
        EXPECT_TRUE(is_assignable_name(first.rows[i].name));
        EXPECT_EQ(first.weights[i], name_weight(first.rows[i].name.c_str()));
        weights.insert(first.weights[i]);
    }
    EXPECT_EQ(weights.size(), 4u);
    EXPECT_EQ(first.added, 4u);
    // LAB-PC-7 leaves, WS-9 joins: the others keep their names, the new one gets an unused weight.
    const fleet later = fleet_of({"A", "ws-0042.corp", "ws-9", "B"}, name_model::windows_computer);
    const assignment second = assign_names(later, first.rows);
    EXPECT_EQ(second.kept, 3u);
    EXPECT_EQ(second.added, 1u);
    EXPECT_EQ(second.dropped, 1u);
    EXPECT_EQ(second.rows[0].name, first.rows[2].name);
    EXPECT_EQ(second.rows[1].name, first.rows[0].name);
    EXPECT_EQ(std::set<uint32_t>(second.weights.begin(), second.weights.end()).size(), 4u);
    EXPECT_EQ(assign_names(later, first.rows).rows[2].name, second.rows[2].name) << "the same every run";
}

TEST(AssignMap, MachinesAreInUtf8WhateverCodePageTheyDrawIn)
{
    const fleet computers = fleet_of({"m\xC3\xBCller-pc"}, name_model::windows_computer, 1252);
    const assignment first = assign_names(computers, {});
    ASSERT_EQ(first.rows.size(), 1u);
    EXPECT_EQ(first.rows[0].machine, "M\xC3\x9CLLER-PC");
    EXPECT_EQ(assign_names(computers, first.rows).kept, 1u);
}

TEST(AssignMap, PastTheReachableWeightsEachServesAsFewAsItCan)
{
    std::vector<std::string> lines;
    for (size_t i = 0; i < 12738 * 2 + 5; ++i)
        lines.push_back(std::to_string(i) + "m");
    const assignment a = assign_names(fleet_of(lines), {});
    std::vector<uint32_t> sorted = a.weights;
    std::sort(sorted.begin(), sorted.end());
    size_t most = 0;
    for (size_t i = 0; i < sorted.size();) {
        size_t j = i;
        while (j < sorted.size() && sorted[j] == sorted[i])
            ++j;
        most = std::max(most, j - i);
        i = j;
    }
    EXPECT_EQ(most, 3u);
}

TEST(AssignPlan, FiguresAreThoseOfTheMapsNames)
{
    std::vector<std::string> lines;
    for (int i = 1; i <= 300; ++i)
        lines.push_back("WS-" + std::to_string(1000 + i));
    const fleet f = fleet_of(lines);
    const plan_query q{30, 90, 1797745607 - 300, 900, 1};
    const assign_plan plan = plan_assignment(f, {}, q, 2);
    // The plain way: every machine's NAME drawn at every start second.
    std::vector<uint32_t> peaks;
    for (int64_t t = q.start; t < q.start + q.window; ++t) {
        std::vector<uint32_t> count(61, 0);
        for (const map_row& row : plan.map.rows)
            ++count[delay_at(name_weight(row.name.c_str()), t, 30, 90) - 30];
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
