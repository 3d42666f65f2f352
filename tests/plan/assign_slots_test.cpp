#include "assign/assign_slots.h"

#include "fleet_of.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

using namespace stagger::planner;

namespace {

std::vector<std::string> hosts(size_t count, const std::string& prefix = "ws-")
{
    std::vector<std::string> lines;
    for (size_t i = 1; i <= count; ++i)
        lines.push_back(prefix + std::to_string(i));
    return lines;
}

struct slot_text {
    std::string machine;
    uint32_t delay;
};

slot_map slots_of(const std::vector<slot_text>& rows)
{
    slot_map map;
    for (const slot_text& row : rows)
        add_slot(map, row.machine, row.delay);
    return map;
}

std::string machine_at(const slot_map& map, size_t i) { return std::string(slot_machine(map, map.rows[i])); }

slot_plan slotted(const std::vector<std::string>& lines, const slot_map& old, uint32_t lower, uint32_t upper)
{
    slot_plan plan;
    std::string error;
    EXPECT_TRUE(plan_slots(fleet_of(lines), old, {{lower, upper, 1797724800, 60, 1}, 2}, plan, error))
        << error;
    return plan;
}

std::map<uint32_t, size_t> loads(const slot_map& map)
{
    std::map<uint32_t, size_t> load;
    for (const slot_row& row : map.rows)
        ++load[row.delay];
    return load;
}

TEST(Slots, ANewMapHoldsAtMostItsShareInAnySecond)
{
    const struct {
        size_t machines;
        uint32_t lower, upper;
        size_t peak;
    } cases[] = {{2000, 30, 90, 33}, {10000, 30, 300, 37}, {61, 30, 90, 1}, {5, 0, 1, 3}, {3, 7, 7, 3}};
    for (const auto& c : cases) {
        const slot_plan plan = slotted(hosts(c.machines), {}, c.lower, c.upper);
        ASSERT_EQ(plan.rows.rows.size(), c.machines);
        EXPECT_EQ(plan.peak, c.peak);
        EXPECT_EQ(plan.added, c.machines);
        for (size_t i = 0; i < plan.rows.rows.size(); ++i) {
            EXPECT_EQ(machine_at(plan.rows, i), "ws-" + std::to_string(i + 1)); // the list's order
            EXPECT_GE(plan.rows.rows[i].delay, c.lower);
            EXPECT_LE(plan.rows.rows[i].delay, c.upper);
        }
        size_t most = 0;
        for (const auto& [delay, count] : loads(plan.rows))
            most = std::max(most, count);
        EXPECT_EQ(most, c.peak) << c.machines;
    }
}

TEST(Slots, AFewMachinesLieFarApart)
{
    // Not the first seconds of the range one after another.
    const slot_plan plan = slotted(hosts(4), {}, 0, 99);
    std::vector<uint32_t> delays;
    for (const slot_row& row : plan.rows.rows)
        delays.push_back(row.delay);
    std::sort(delays.begin(), delays.end());
    for (size_t i = 1; i < delays.size(); ++i)
        EXPECT_GE(delays[i] - delays[i - 1], 10u) << delays[i];
}

TEST(Slots, ARefreshKeepsEverySlotAndFillsTheEmptiestSeconds)
{
    // Three machines in second 30, one in 31, none elsewhere; ws-9 has a slot outside the range now.
    const slot_map old =
        slots_of({{"ws-1", 30}, {"ws-2", 30}, {"ws-3", 30}, {"ws-4", 31}, {"gone", 32}, {"ws-9", 95}});
    std::vector<std::string> lines = {"ws-1", "ws-2", "ws-3", "ws-4", "ws-9", "ws-1"}; // ws-1 listed twice
    for (const std::string& h : hosts(8, "new-"))
        lines.push_back(h);
    const slot_plan plan = slotted(lines, old, 30, 33);
    ASSERT_EQ(plan.rows.rows.size(), 13u);
    EXPECT_EQ(plan.kept, 4u);
    EXPECT_EQ(plan.moved, 1u);
    EXPECT_EQ(plan.added, 9u);
    EXPECT_EQ(plan.dropped, 1u);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(plan.rows.rows[i].delay, old.rows[i].delay) << machine_at(old, i);
    // 13 machines in 4 seconds, the new ones filling the emptier seconds first: 3 or 4 in each.
    const auto load = loads(plan.rows);
    ASSERT_EQ(load.size(), 4u);
    for (const auto& [delay, count] : load) {
        EXPECT_GE(count, 3u) << delay;
        EXPECT_LE(count, 4u) << delay;
    }
    EXPECT_EQ(plan.peak, 4u);
}

// The names' draw the slots are compared with counts each machine once,
// however often the list names it, as the slots and the ideal do.
TEST(Slots, TheNamesDrawCountsAMachineListedTwiceOnce)
{
    const std::vector<std::string> once = hosts(61);
    std::vector<std::string> twice = once;
    twice.insert(twice.end(), once.begin(), once.end());
    std::vector<std::string> one_repeated = once;
    one_repeated.push_back("ws-7");
    const slot_plan plain = slotted(once, {}, 30, 90);
    for (const auto& lines : {twice, one_repeated}) {
        const slot_plan plan = slotted(lines, {}, 30, 90);
        EXPECT_EQ(plan.rows.rows.size(), 61u) << lines.size();
        EXPECT_EQ(plan.peak, 1u) << lines.size();
        EXPECT_EQ(plan.weights_before, plain.weights_before) << lines.size();
        EXPECT_EQ(plan.before.all.median, plain.before.all.median) << lines.size();
        EXPECT_EQ(plan.before.all.worst, plain.before.all.worst) << lines.size();
        EXPECT_EQ(plan.before.all.p99, plain.before.all.p99) << lines.size();
    }
}

TEST(Slots, ARefreshThatWouldDropMostOfTheMapIsRefused)
{
    const slot_map old = slots_of({{"WS-1", 30}, {"WS-2", 31}, {"WS-3", 32}, {"WS-4", 33}});
    const std::string kept = " The map is left as it is; --allow-drop writes it all the same";
    const struct {
        std::vector<std::string> lines;
        bool allow_drop;
        std::string refusal; // empty: the refresh goes ahead
    } cases[] = {
        {{"WS-1", "WS-2", "NEW-1"}, false, ""}, // half the rows dropped, no more
        {{"WS-1", "WS-2", "WS-3", "WS-4", "NEW-1", "NEW-2"}, false, ""},
        // The list under another name model than the map's: every machine looks new.
        {{"ws-1.corp", "ws-2.corp", "ws-3.corp", "ws-4.corp"},
         false,
         "the list keeps 0 of the map's 4 rows and would drop 4, giving 4 machines new slots; the map's "
         "\"WS-1\" is \"ws-1.corp\" in the list: was the map written with another --names model?" +
             kept},
        {{"WS-1"},
         false,
         "the list keeps 1 of the map's 4 rows and would drop 3, giving 0 machines new slots; the list names "
         "1 machines, the map 4: is the list a part of the fleet's?" +
             kept},
        {{"ws-1.corp", "ws-2.corp", "ws-3.corp", "ws-4.corp"}, true, ""},
    };
    for (const auto& c : cases) {
        slot_plan plan;
        std::string error;
        const bool planned =
            plan_slots(fleet_of(c.lines), old, {{30, 90, 1797724800, 60, 1}, 2, c.allow_drop}, plan, error);
        EXPECT_EQ(planned, c.refusal.empty()) << c.lines.front();
        EXPECT_EQ(error, c.refusal) << c.lines.front();
    }
}

TEST(Slots, MapTextReadBackAndRefused)
{
    const slot_map rows = slots_of({{"WS-0042", 30}, {"lab-pc-7", 4294967295u}});
    slot_map read;
    std::string error;
    ASSERT_TRUE(parse_slot_map(format_slot_map(rows), read, error)) << error;
    ASSERT_EQ(read.rows.size(), 2u);
    EXPECT_EQ(machine_at(read, 1), "lab-pc-7");
    EXPECT_EQ(read.rows[1].delay, 4294967295u);
    EXPECT_EQ(format_slot_map(read), "machine,delay\nWS-0042,30\nlab-pc-7,4294967295\n");
    const char* good[] = {
        "machine,delay\r\nWS-1,5\r\nWS-2,6\r\n",
        "\xEF\xBB\xBFmachine,delay\nWS-1,5\nWS-2,6\n", // Excel's "CSV UTF-8"
        "machine,delay\nWS-1,5\nWS-2,6\n\n",           // an editor's empty last line
        "machine,delay\r\nWS-1,5\r\nWS-2,6\r\n\r\n",
    };
    for (const char* text : good) {
        EXPECT_TRUE(parse_slot_map(text, read, error)) << text << error;
        EXPECT_EQ(read.rows.size(), 2u) << text;
    }
    // Found twice however many rows came between.
    std::string many_slots = "machine,delay\n";
    for (int i = 0; i < 5000; ++i)
        many_slots += "WS-" + std::to_string(i) + "," + std::to_string(i % 60) + "\n";
    const struct {
        std::string text;
        const char* error;
    } bad[] = {
        {"", "line 1: MAP is empty"},
        {"machine,name\nWS-1,saaby\n", "line 1: \"machine,name\" is not the header machine,delay"},
        {"machine,delay\nWS-1,-5\n", "line 2: the delay \"-5\""},
        {"machine,delay\nWS-1,4294967296\n", "line 2: the delay"},
        {"machine,delay\nWS-1,\n", "line 2: the delay \"\""},
        {"machine,delay\nWS-1,5,6\n", "line 2: \"WS-1,5,6\" is not one machine,delay row"},
        {"machine,delay\nWS-1,5\nWS-1,6\n", "line 3: the machine \"WS-1\" is already on line 2"},
        {"machine,delay\n,5\n", "line 2: the machine \"\" cannot stand in MAP"},
        {many_slots + "WS-1234,7\n", "line 5002: the machine \"WS-1234\" is already on line 1236"},
        // A write cut short: WS-2,65 may have been cut to WS-2,6.
        {"machine,delay\r\nWS-1,5\r\nWS-2,6", "line 3: has no line end, as a map cut short has"},
        {"machine,delay\nWS-1,5\n\nWS-2,6\n", "line 3: empty; each line is a machine,delay row"},
        {"machine,delay\nWS-1,5\n\n\n", "line 3: empty; each line is a machine,delay row"},
        {"\xFF\xFEm", "line 1: starts with a UTF-16 byte-order mark"},
    };
    for (const auto& b : bad) {
        EXPECT_FALSE(parse_slot_map(b.text, read, error)) << b.text;
        EXPECT_EQ(error.rfind(b.error, 0), 0u) << error;
    }
}

TEST(Slots, ARangeTooWideToCountIsRefused)
{
    slot_plan plan;
    std::string error;
    EXPECT_FALSE(plan_slots(fleet_of({"ws-1"}), {}, {{0, 2000000, 1797724800, 1, 1}, 1}, plan, error));
    EXPECT_NE(error.find("at most 1048576 seconds"), std::string::npos) << error;
    // The manual's bound: MIN..MAX may hold 1048576 seconds, no more.
    const struct {
        uint32_t lower, upper;
        bool planned;
    } edges[] = {{0, 1048575, true}, {0, 1048576, false}, {5, 1048580, true}, {5, 1048581, false}};
    for (const auto& e : edges)
        EXPECT_EQ(plan_slots(fleet_of({"ws-1"}), {}, {{e.lower, e.upper, 1797724800, 1, 1}, 1}, plan, error),
                  e.planned)
            << e.lower << ".." << e.upper;
}

} // namespace
