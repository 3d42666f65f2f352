#include "assign/assign_map.h"

#include "assign/assign_names.h"
#include "assign/assign_search.h"
#include "delay.h"
#include "map_of.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace stagger::planner;

namespace {

using row_texts = std::vector<std::string>;

// The NAME of each row, empty where it has none yet.
std::vector<std::string> names_of(const map_table& map)
{
    std::vector<std::string> names;
    for (size_t i = 0; i < map.rows.size(); ++i)
        names.push_back(name_at(map, i));
    return names;
}

std::vector<std::string> machines_of(const map_table& map)
{
    std::vector<std::string> machines;
    for (size_t i = 0; i < map.rows.size(); ++i)
        machines.push_back(machine_at(map, i));
    return machines;
}

TEST(ParseMap, TheHeaderThenAMachineAndItsNameEachLine)
{
    const std::vector<row_text> two = {{"WS-0001", "saaby"}, {"lab pc 2", "s-"}};
    const struct {
        std::string text;
        std::vector<row_text> rows;
    } cases[] = {
        {"machine,name\nWS-0001,saaby\nlab pc 2,s-\n", two},
        {"machine,name\r\nWS-0001,saaby\r\nlab pc 2,s-\r\n", two},
        {"machine,name\nWS-0001,saaby\r\nlab pc 2,s-\n", two}, // mixed line ends
        {"machine,name\n", {}},
        // As Excel's "CSV UTF-8" and editors save it.
        {"\xEF\xBB\xBFmachine,name\r\nWS-0001,saaby\r\nlab pc 2,s-\r\n", two},
        {"machine,name\nWS-0001,saaby\nlab pc 2,s-\n\n", two},
        {"machine,name\r\n\r\n", {}},
        {"machine,name\nws-0001.corp.example,A\n\xC4\x9A-PC,Zz9\n",
         {{"ws-0001.corp.example", "A"}, {"\xC4\x9A-PC", "Zz9"}}},
        // Several jobs: a row for each machine and job, the job empty for a map of one job's rows.
        {"machine,job,name\nWS-0001,backup,saaby\nWS-0001,,s-\nWS-0002,av.scan_2,sd\n",
         {{"WS-0001", "saaby", "backup"}, {"WS-0001", "s-"}, {"WS-0002", "sd", "av.scan_2"}}},
    };
    for (const auto& c : cases) {
        map_table rows;
        std::string error;
        EXPECT_TRUE(parse_map(c.text, rows, error)) << error;
        EXPECT_EQ(texts(rows), texts(map_of(c.rows))) << c.text;
    }
}

// Rows WS-0 to WS-(count - 1), the header first, each row's text made by row.
std::string many_rows(const char* header, int count, std::string (*row)(int))
{
    std::string text = std::string(header) + "\n";
    for (int i = 0; i < count; ++i)
        text += row(i) + "\n";
    return text;
}

std::string name_row(int i)
{
    return "WS-" + std::to_string(i) + ",s" + std::string(1, static_cast<char>('a' + i % 26));
}

TEST(ParseMap, AnythingElseIsRefusedAtItsLine)
{
    const struct {
        std::string text;
        std::string error;
    } cases[] = {
        {"", "line 1: MAP is empty; it starts with the header machine,name"},
        {"\n", "line 1: \"\" is not the header machine,name or machine,job,name"},
        {"Machine,Name\n", "line 1: \"Machine,Name\" is not the header machine,name or machine,job,name"},
        {"machine,name,weight\n",
         "line 1: \"machine,name,weight\" is not the header machine,name or machine,job,name"},
        {"WS-0001,saaby\n", "line 1: \"WS-0001,saaby\" is not the header machine,name or machine,job,name"},
        {"\xEF\xBB\xBF\xEF\xBB\xBFmachine,name\n",
         "line 1: \"\xEF\xBB\xBFmachine,name\" is not the header machine,name or machine,job,name"},
        {"\xFF\xFEm\0a\0", "line 1: starts with a UTF-16 byte-order mark; MAP is UTF-8 text: save it so"},
        {std::string("\0\x01\x02", 3),
         "line 1: \"\\x00\\x01\\x02\" is not the header machine,name or machine,job,name"},
        {"machine,name\n\nWS-0001,s\n", "line 2: empty; each line is a machine,name row"},
        {"machine,name\r\nWS-0001,s\r\n\r\n\r\n", "line 3: empty; each line is a machine,name row"},
        {"machine,name\nWS-0001,s\n\nWS-0001,s", "line 3: empty; each line is a machine,name row"},
        {"machine,name\nWS-0001\n", "line 2: \"WS-0001\" is not one machine,name row"},
        {"machine,name\nWS-0001,s,x\n", "line 2: \"WS-0001,s,x\" is not one machine,name row"},
        {"machine,name\nWS-0001,\n",
         "line 2: the name \"\" is not 1 to 15 bytes of A-Z a-z 0-9 - starting with a letter"},
        {"machine,name\nWS-0001,9ab\n",
         "line 2: the name \"9ab\" is not 1 to 15 bytes of A-Z a-z 0-9 - starting with a letter"},
        {"machine,name\nWS-0001,sabcdefghijklmno\n", "line 2: the name \"sabcdefghijklmno\" is not 1 to 15 "
                                                     "bytes of A-Z a-z 0-9 - starting with a letter"},
        {"machine,name\nWS-0001, s\n",
         "line 2: the name \" s\" is not 1 to 15 bytes of A-Z a-z 0-9 - starting with a letter"},
        {"machine,name\n,s\n", "line 2: the machine \"\" cannot stand in MAP"},
        {"machine,name\nWS-0001 ,s\n", "line 2: the machine \"WS-0001 \" cannot stand in MAP"},
        {"machine,name\n\"WS-0001\",s\n", "line 2: the machine \"\"WS-0001\"\" cannot stand in MAP"},
        {"machine,name\nWS\t1,s\n", "line 2: the machine \"WS\\x091\" cannot stand in MAP"},
        {"machine,name\nWS-0001,sa\rx\n", "line 2: holds a carriage return inside it"},
        {"machine,name\nWS-0001,sa\nWS-0002,sb\nWS-0001,sc\n",
         "line 4: the machine \"WS-0001\" is already on line 2"},
        {"machine,job,name\nWS-0001,backup,sa\nWS-0001,backup,sc\n",
         "line 3: the machine \"WS-0001\" with the job \"backup\" is already on line 2"},
        {"machine,job,name\nWS-0001,sa\n", "line 2: \"WS-0001,sa\" is not one machine,job,name row"},
        {"machine,job,name\nWS-0001,back up,sa\n",
         "line 2: the job \"back up\" is not 1 to 32 bytes of A-Z a-z 0-9 . _ -"},
        {"machine,name\n" + std::string(2000, 'x') + ",s\n", "line 2: longer than any MAP row"},
        {"machine,name\n" + std::string(2000, 'x'), "line 2: longer than any MAP row"},
        // A write cut short: the last row may have lost bytes as well as its end.
        {"machine,name\nWS-0001,saaby\nWS-0002,sa", "line 3: has no line end, as a map cut short has; if the "
                                                    "row is whole, end it with one"},
        {"machine,name",
         "line 1: has no line end, as a map cut short has; if the row is whole, end it with one"},
        // Found twice however many rows came between.
        {many_rows("machine,name", 5000, name_row) + "WS-1234,sb\n",
         "line 5002: the machine \"WS-1234\" is already on line 1236"},
    };
    for (const auto& c : cases) {
        map_table rows;
        std::string error;
        EXPECT_FALSE(parse_map(c.text, rows, error)) << c.text;
        EXPECT_EQ(error, c.error);
    }
}

TEST(FormatMap, TheHeaderAndOneLineARowInOrderWithLineFeeds)
{
    const map_table rows = map_of({{"WS-0002", "saaby"}, {"WS-0001", "s"}, {"lab pc", "Zz-9"}});
    const std::string text = format_map(rows);
    EXPECT_EQ(text, "machine,name\nWS-0002,saaby\nWS-0001,s\nlab pc,Zz-9\n");
    map_table back;
    std::string error;
    ASSERT_TRUE(parse_map(text, back, error)) << error;
    EXPECT_EQ(texts(back), texts(rows));
    EXPECT_EQ(format_map({}), "machine,name\n");
    // A job column once any row has a job; the rows of no job keep theirs empty.
    EXPECT_EQ(format_map(map_of({{"WS-1", "saaby", "backup"}, {"WS-1", "sd"}})),
              "machine,job,name\nWS-1,backup,saaby\nWS-1,,sd\n");
    const map_table earlier = map_of({{"A", "sa", "x"}, {"B", "sb", "y"}, {"C", "sc", "x"}, {"D", "sd"}});
    map_table merged;
    ASSERT_TRUE(merge_job(earlier, map_of({{"E", "se", "x"}}), "x", merged));
    EXPECT_EQ(texts(merged), (row_texts{"E|x|se", "B|y|sb", "D||sd"}));
    ASSERT_TRUE(merge_job(earlier, map_of({{"E", "se", "z"}}), "z", merged));
    EXPECT_EQ(texts(merged), (row_texts{"A|x|sa", "B|y|sb", "C|x|sc", "D||sd", "E|z|se"}));
}

// A map holds the planner's own NAMEs by weight and others as written: a
// name of the same weight spelled another way must come back as it was.
TEST(FormatMap, NamesComeBackAsWrittenWhoeverWroteThem)
{
    const std::string text = "machine,job,name\n"
                             "WS-1,,saaby\n"           // the planner's own for 1069
                             "WS-2,,taaby\n"           // 1069 too, spelled otherwise
                             "WS-3,,s\n"               // weight 0, which the planner never gives
                             "WS-4,,Zzzzzzzzzzzzzz-\n" // 15 bytes
                             "WS-1,backup,Q-a\n"
                             "WS-2,backup,saaby\n";
    map_table map;
    std::string error;
    ASSERT_TRUE(parse_map(text, map, error)) << error;
    EXPECT_EQ(format_map(map), text);
    for (size_t i = 0; i < map.rows.size(); ++i)
        EXPECT_EQ(row_weight(map, map.rows[i]), name_weight(name_at(map, i).c_str())) << name_at(map, i);
    // Refreshed, the machines keep those names; the other job's rows stay as they were.
    map_refresh r;
    ASSERT_TRUE(plan_refresh(listed_of({"WS-4", "WS-2", "WS-1", "WS-3"}), map, "", r, error)) << error;
    EXPECT_EQ(names_of(r.rows), (std::vector<std::string>{"Zzzzzzzzzzzzzz-", "taaby", "saaby", ""}));
    EXPECT_EQ(r.kept_weights, (std::vector<uint32_t>{name_weight("Zzzzzzzzzzzzzz-"), 1069, 1069}));
    map_table merged;
    ASSERT_TRUE(merge_job(map, complete_map(r, {1070}), "", merged));
    EXPECT_EQ(format_map(merged),
              "machine,job,name\nWS-4,,Zzzzzzzzzzzzzz-\nWS-2,,taaby\nWS-1,,saaby\nWS-3,," +
                  name_of_weight(1070) + "\nWS-1,backup,Q-a\nWS-2,backup,saaby\n");
}

TEST(ReadMapFile, NoFileIsTheFirstRunAndAFileIsParsed)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "assign_map_test";
    std::filesystem::create_directories(folder);
    const std::string missing = (folder / "missing.csv").string(), map = (folder / "map.csv").string();
    std::filesystem::remove(missing);
    map_table rows = map_of({{"x", "y"}});
    bool found = true;
    std::string error;
    EXPECT_TRUE(read_map_file(missing, rows, found, error)) << error;
    EXPECT_FALSE(found);
    EXPECT_TRUE(rows.rows.empty());

    // Longer than one read, with a row across the boundary of two.
    map_table many;
    for (uint32_t i = 0; i < 9000; ++i)
        add_row(many, "machine-" + std::to_string(i), {}, name_of_weight(assignable_weights()[i]));
    FILE* out = std::fopen(map.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    const std::string text = format_map(many);
    std::fwrite(text.data(), 1, text.size(), out);
    std::fclose(out);
    EXPECT_TRUE(read_map_file(map, rows, found, error)) << error;
    EXPECT_TRUE(found);
    EXPECT_EQ(texts(rows), texts(many));

    EXPECT_FALSE(read_map_file(folder.string(), rows, found, error));
    EXPECT_EQ(error, std::strerror(EISDIR));
    std::filesystem::remove_all(folder);
}

TEST(PlanRefresh, KeptNamesStayNewMachinesWaitAndGoneOnesAreDropped)
{
    const map_table earlier = map_of({{"WS-1", "saaby"}, {"WS-2", "s-"}, {"OLD-1", "sd"}, {"OLD-2", "sB"}});
    const struct {
        std::vector<std::string> machines;
        std::vector<std::string> names; // "" for a new machine
        size_t dropped, repeated;
    } cases[] = {
        {{"WS-1", "WS-2", "OLD-1", "OLD-2"}, {"saaby", "s-", "sd", "sB"}, 0, 0},
        {{"NEW-1", "WS-2", "NEW-2", "WS-1"}, {"", "s-", "", "saaby"}, 2, 0},
        {{"WS-2", "WS-2", "NEW-1", "NEW-1"}, {"s-", ""}, 3, 2},
        {{"ws-1"}, {""}, 4, 0}, // another machine: names are compared as they are
        {{}, {}, 4, 0},
    };
    for (const auto& c : cases) {
        map_refresh r;
        std::string error;
        ASSERT_TRUE(plan_refresh(listed_of(c.machines), earlier, "", r, error)) << error;
        EXPECT_EQ(names_of(r.rows), c.names);
        EXPECT_EQ(r.dropped, c.dropped);
        EXPECT_EQ(r.repeated.count, c.repeated);
        size_t fresh = 0;
        std::vector<uint32_t> kept;
        for (const std::string& name : c.names) {
            fresh += name.empty() ? size_t{1} : size_t{0};
            if (!name.empty())
                kept.push_back(name_weight(name.c_str()));
        }
        EXPECT_EQ(r.new_machines, fresh);
        EXPECT_EQ(r.kept_weights, kept);
    }
    map_refresh r;
    std::string error;
    // A name of weight 0 (an earlier planner's "s", or a hand-written one)
    // draws the same delay at every second: it is replaced.
    ASSERT_TRUE(plan_refresh(listed_of({"WS-1", "ZERO-1", "ZERO-2"}),
                             map_of({{"WS-1", "saaby"}, {"ZERO-1", "s"}, {"ZERO-2", "Q"}}), "", r, error))
        << error;
    EXPECT_EQ(names_of(r.rows), (std::vector<std::string>{"saaby", "", ""}));
    EXPECT_EQ(r.kept_weights, std::vector<uint32_t>{1069});
    EXPECT_EQ(r.new_machines, 2u);
    EXPECT_EQ(r.renamed, 2u);
    EXPECT_EQ(r.dropped, 0u);
    EXPECT_FALSE(plan_refresh(listed_of({"WS-1", "a,b"}), earlier, "", r, error));
    EXPECT_EQ(error,
              "the machine \"a,b\" cannot stand in MAP: it is empty, too long, or holds a comma, a quote, a "
              "control byte or blanks at an end");
}

TEST(PlanRefresh, WhatIsOddIsNamed)
{
    // WS-1 listed twice as the same value; WS-3 as two values the name model
    // made one; WS-4 and WS-5 kept with names that share a weight.
    const std::vector<std::string> machines = {"WS-1", "WS-2", "WS-1", "WS-3",
                                               "WS-3", "WS-4", "WS-5", "WS-1"};
    const std::deque<uint64_t> values = {1, 2, 1, 3, 9, 4, 5, 1};
    const map_table earlier = map_of({{"WS-4", "saaby"}, {"WS-5", "saafv"}, {"WS-2", "sd"}});
    map_refresh r;
    std::string error;
    ASSERT_TRUE(plan_refresh(listed_of(machines), earlier, "", r, error, &values)) << error;
    EXPECT_EQ(machines_of(r.rows), (std::vector<std::string>{"WS-1", "WS-2", "WS-3", "WS-4", "WS-5"}));
    EXPECT_EQ(r.first_entry, (std::vector<uint32_t>{0, 1, 3, 5, 6}));
    EXPECT_EQ(r.repeated.first, std::vector<std::string>{"WS-1"});
    EXPECT_EQ(r.merged.first, std::vector<std::string>{"WS-3"});
    EXPECT_EQ(r.sharing.first, (std::vector<std::string>{"WS-4", "WS-5"}));
    EXPECT_EQ(r.sharing.count, 2u);
    // Without the values, every repeat is the same value.
    ASSERT_TRUE(plan_refresh(listed_of(machines), earlier, "", r, error)) << error;
    EXPECT_EQ(r.repeated.first, (std::vector<std::string>{"WS-1", "WS-3"}));
    EXPECT_EQ(r.merged.count, 0u);
    // Many are counted, the first few named.
    std::vector<std::string> twice;
    for (int i = 0; i < 20; ++i)
        twice.insert(twice.end(), 2, "M-" + std::to_string(i));
    ASSERT_TRUE(plan_refresh(listed_of(twice), {}, "", r, error)) << error;
    EXPECT_EQ(r.repeated.count, 20u);
    EXPECT_EQ(r.repeated.first.size(), odd_machines_named);
    EXPECT_EQ(r.repeated.first.back(), "M-" + std::to_string(odd_machines_named - 1));
}

TEST(DropRefusal, ARefreshThatLosesMostOfTheMapSaysWhyItMayHave)
{
    map_table earlier;
    for (int i = 1; i <= 6; ++i)
        add_row(earlier, "WS-" + std::to_string(i), {},
                name_of_weight(assignable_weights()[static_cast<size_t>(i)]));
    const std::string kept = " The map is left as it is; --allow-drop writes it all the same";
    const struct {
        std::vector<std::string> machines;
        std::string refusal; // empty: the refresh goes ahead
    } cases[] = {
        {{"WS-1", "WS-2", "WS-3", "NEW-1"}, ""}, // half the rows dropped, no more
        {{"WS-1", "WS-2", "WS-3", "WS-4", "WS-5", "WS-6", "NEW-1"}, ""},
        {{"ws-1.corp", "ws-2.corp", "ws-3.corp", "ws-4.corp", "ws-5.corp", "ws-6.corp"},
         "the list keeps 0 of the map's 6 rows and would drop 6, giving 6 machines new names; the map's "
         "\"WS-1\" is \"ws-1.corp\" in the list: was the map written with another --names model?" +
             kept},
        {{"WS-1", "WS-2"},
         "the list keeps 2 of the map's 6 rows and would drop 4, giving 0 machines new names; the list names "
         "2 "
         "machines, the map 6: is the list a part of the fleet's?" +
             kept},
        {{"A", "B", "C", "D", "E", "F"},
         "the list keeps 0 of the map's 6 rows and would drop 6, giving 6 machines new names; the list and "
         "the "
         "map name other machines: another list, or another map?" +
             kept},
    };
    for (const auto& c : cases) {
        map_refresh r;
        std::string error;
        ASSERT_TRUE(plan_refresh(listed_of(c.machines), earlier, "", r, error)) << error;
        EXPECT_EQ(drop_refusal(r, earlier, ""), c.refusal) << c.machines.front();
    }
    map_refresh first;
    std::string error;
    ASSERT_TRUE(plan_refresh(listed_of({"WS-1"}), {}, "", first, error));
    EXPECT_EQ(drop_refusal(first, {}, ""), "") << "a first run drops nothing";
}

TEST(CompleteMap, ASecondRunKeepsWhatIsDeployedAndGivesNewMachinesUnusedWeights)
{
    const std::vector<mix_case> mixes = count_mixes({0, 0, 1700000000, 600, 1}).cases;
    std::vector<std::string> machines;
    for (int i = 1; i <= 60; ++i)
        machines.push_back("WS-" + std::to_string(i));
    // The first run: every machine is new.
    map_refresh first;
    std::string error;
    ASSERT_TRUE(plan_refresh(listed_of({machines.begin(), machines.begin() + 40}), {}, "", first, error))
        << error;
    const map_table deployed =
        complete_map(first, choose_weights(mixes, {30, 90, first.kept_weights, first.new_machines}));
    // The second: ten machines gone, twenty new.
    map_refresh second;
    ASSERT_TRUE(plan_refresh(listed_of({machines.begin() + 10, machines.end()}), deployed, "", second, error))
        << error;
    EXPECT_EQ(second.dropped, 10u);
    EXPECT_EQ(second.new_machines, 20u);
    const map_table rows =
        complete_map(second, choose_weights(mixes, {30, 90, second.kept_weights, second.new_machines}));
    ASSERT_EQ(rows.rows.size(), 50u);
    std::set<uint32_t> weights;
    for (size_t i = 0; i < rows.rows.size(); ++i) {
        EXPECT_EQ(machine_at(rows, i), machines[10 + i]);
        EXPECT_TRUE(is_assignable_name(name_at(rows, i))) << name_at(rows, i);
        weights.insert(name_weight(name_at(rows, i).c_str()));
        if (i < 30) {
            EXPECT_EQ(name_at(rows, i), name_at(deployed, 10 + i)) << machine_at(rows, i);
        }
    }
    EXPECT_EQ(weights.size(), rows.rows.size());
}

} // namespace
