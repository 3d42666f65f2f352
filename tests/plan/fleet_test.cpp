#include "fleet.h"

#include "delay.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

TEST(FleetReading, NamesAsTheCommandTakesThem)
{
    static const char text[] = "WS-0042\r\n"
                               "\n"
                               "   \t\n"
                               "\r\n"
                               " spaced\n"
                               "ABCDEFGHIJKLMNOPQRST\n"
                               "AB\0CD\n"
                               "last-without-newline";
    std::istringstream list(std::string(text, sizeof text - 1));
    const fleet f = read_fleet(list);
    const std::vector<std::string> names{"WS-0042", " spaced", "ABCDEFGHIJKLMNO", "AB", "last-without-ne"};
    EXPECT_EQ(f.names, names);
    EXPECT_EQ(f.blank, 3u);
    EXPECT_EQ(f.cut, 2u);
    ASSERT_EQ(f.weights.size(), names.size());
    for (size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(f.weights[i], name_weight(names[i].c_str())) << names[i];
}

TEST(WeightGroups, CountNamesPerWeight)
{
    fleet f;
    for (const char* name : {"ws-1243", "A", "ws-1324", "WS-0042", "B", "ws-2134"})
        add_name_line(f, name);
    const std::vector<weight_group> groups = group_by_weight(f.weights);
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0].weight, 0u);
    EXPECT_EQ(groups[0].name_count, 2u);
    EXPECT_EQ(groups[1].weight, 1069u);
    EXPECT_EQ(groups[1].name_count, 1u);
    EXPECT_EQ(groups[2].weight, name_weight("ws-1243"));
    EXPECT_EQ(groups[2].name_count, 3u);
}

} // namespace
