#include "fleet.h"
#include "scratch_file.h"

#include "delay.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

struct reading {
    bool ok = false;
    fleet f;
    std::string error;
};

// Reads a list of these bytes as the planner reads a file.
reading read_list(const std::string& bytes, const list_format& format = {})
{
    FILE* in = scratch_file();
    EXPECT_NE(in, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), in);
    std::rewind(in);
    reading r;
    r.ok = read_fleet(in, "fleet.txt", format, r.f, r.error);
    std::fclose(in);
    return r;
}

std::vector<std::string> names_of(const fleet& f)
{
    std::vector<std::string> names;
    for (const auto& n : f.names)
        names.emplace_back(name_text(n));
    return names;
}

// The same list in UTF-16, with its byte-order mark.
std::string utf16(const std::u16string& text, bool little_endian)
{
    std::string bytes = little_endian ? "\xFF\xFE" : "\xFE\xFF";
    for (const char16_t unit : text) {
        const auto low = static_cast<char>(unit & 0xFF), high = static_cast<char>(unit >> 8);
        bytes += little_endian ? low : high;
        bytes += little_endian ? high : low;
    }
    return bytes;
}

TEST(FleetReading, LinesAsTheCommandTakesNames)
{
    const std::string text = "WS-0042\r\n"
                             "\n"
                             "   \t\n"
                             "\r\n"
                             " spaced \n"
                             "ABCDEFGHIJKLMNOPQRST\n"
                             "ABCDEFGHIJKLMNO   \n"
                             "a b\tc\n"
                             "cr\rinside\n"
                             "last-without-newline";
    const reading r = read_list(text);
    ASSERT_TRUE(r.ok) << r.error;
    const std::vector<std::string> names{"WS-0042", "spaced",     "ABCDEFGHIJKLMNO", "ABCDEFGHIJKLMNO",
                                         "a b\tc",  "cr\rinside", "last-without-ne"};
    EXPECT_EQ(names_of(r.f), names);
    EXPECT_EQ(r.f.blank, 3u);
    EXPECT_EQ(r.f.cut, 2u) << "trailing blanks do not make a name long";
    EXPECT_EQ(r.f.trimmed, 2u);
    ASSERT_EQ(r.f.weights.size(), names.size());
    for (size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(r.f.weights[i], name_weight(names[i].c_str())) << names[i];
}

TEST(FleetReading, NameModels)
{
    const struct {
        const char* line;
        const char* argument;
        const char* linux_host;
        const char* windows;
    } cases[] = {
        {"WS-0042", "WS-0042", "WS-0042", "WS-0042"},
        {"ws-0042.corp.example", "ws-0042.corp.ex", "ws-0042", "WS-0042"},
        {"Lab-PC-17", "Lab-PC-17", "Lab-PC-17", "LAB-PC-17"},
        {"ws-0042-accounting.corp.example", "ws-0042-account", "ws-0042-account", "WS-0042-ACCOUNT"},
        {"abcdefghijklmno.x", "abcdefghijklmno", "abcdefghijklmno", "ABCDEFGHIJKLMNO"},
        {"abcdefghijklmnopqrstuvwxyz", "abcdefghijklmno", "abcdefghijklmno", "ABCDEFGHIJKLMNO"},
        {"b\xC3\xBCro-pc.local", "b\xC3\xBCro-pc.local", "b\xC3\xBCro-pc",
         "B\xC3\xBCRO-PC"}, // bytes as given
        {"  ws-7 ", "ws-7", "ws-7", "WS-7"},
        {"ws-8 .corp", "ws-8 .corp", "ws-8 ", "WS-8 "}, // trimmed as a whole, then cut at the dot
    };
    for (const auto& c : cases) {
        const name_model models[] = {name_model::argument, name_model::linux_host,
                                     name_model::windows_computer};
        const char* expected[] = {c.argument, c.linux_host, c.windows};
        for (int m = 0; m < 3; ++m) {
            fleet f;
            f.model = models[m];
            add_name_line(f, c.line);
            ASSERT_EQ(f.names.size(), 1u);
            EXPECT_EQ(name_text(f.names[0]), expected[m]) << c.line << " as model " << m;
            EXPECT_EQ(f.weights[0], name_weight(expected[m])) << c.line;
        }
    }
}

TEST(FleetReading, CountsForTheSummary)
{
    const std::string text = "ws-1.corp\nWS-2\nabcdefghijklmnopqr.x\n\xC3\xA9t\xC3\xA9\n\"WS-3\",True\n";
    list_format windows;
    windows.model = name_model::windows_computer;
    const reading r = read_list(text, windows);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.f.cut_at_dot, 2u);
    EXPECT_EQ(r.f.cut, 1u); // up to its dot, the third is 18 bytes
    EXPECT_EQ(r.f.high_bytes, 1u);
    EXPECT_EQ(r.f.quotes_or_commas, 1u);
    const reading plain = read_list(text);
    EXPECT_EQ(plain.f.dotted_or_lower, 4u); // True is in lower case too
}

TEST(FleetReading, CountsOfEachValue)
{
    const struct {
        const char* line;
        name_model model;
        const char* name;
        size_t cut, cut_at_dot, trimmed, high_bytes, dotted_or_lower;
    } cases[] = {
        // Fifteen bytes before the dot are the whole host name, however long the domain.
        {"abcdefghijklmno.example", name_model::linux_host, "abcdefghijklmno", 0, 1, 0, 0, 1},
        {"ABCDEFGHIJKLMNO.corp.example.com", name_model::windows_computer, "ABCDEFGHIJKLMNO", 0, 1, 0, 0, 1},
        {"ABCDEFGHIJKLMNOP.x", name_model::linux_host, "ABCDEFGHIJKLMNO", 1, 1, 0, 0, 1},
        {"abcdefghijklmnopq", name_model::linux_host, "abcdefghijklmno", 1, 0, 0, 0, 1},
        {"zz-top", name_model::windows_computer, "ZZ-TOP", 0, 0, 0, 0, 1},
        {"WS-1.CORP", name_model::argument, "WS-1.CORP", 0, 0, 0, 0, 1},
        {"\x80", name_model::windows_computer, "\x80", 0, 0, 0, 1, 0},
        {"\x7F", name_model::windows_computer, "\x7F", 0, 0, 0, 0, 0},
        {"\t WS-2 \t", name_model::argument, "WS-2", 0, 0, 1, 0, 0},
        {"ABCDEFGHIJKLMNO \t ", name_model::argument, "ABCDEFGHIJKLMNO", 0, 0, 1, 0, 0},
    };
    for (const auto& c : cases) {
        fleet f;
        f.model = c.model;
        add_name_line(f, c.line);
        ASSERT_EQ(f.names.size(), 1u) << c.line;
        EXPECT_EQ(name_text(f.names[0]), c.name) << c.line;
        EXPECT_EQ(f.cut, c.cut) << c.line;
        EXPECT_EQ(f.cut_at_dot, c.cut_at_dot) << c.line;
        EXPECT_EQ(f.trimmed, c.trimmed) << c.line;
        EXPECT_EQ(f.high_bytes, c.high_bytes) << c.line;
        EXPECT_EQ(f.dotted_or_lower, c.dotted_or_lower) << c.line;
    }
}

TEST(FleetReading, EncodingsOfWindowsTools)
{
    const std::string expected_names[] = {"WS-0001", "caf\xC3\xA9", "\xF0\x9F\x98\x80-pc"};
    const std::u16string text = u"WS-0001\r\ncaf\u00E9\r\n\U0001F600-pc\r\n";
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"UTF-8", "WS-0001\r\ncaf\xC3\xA9\r\n\xF0\x9F\x98\x80-pc\r\n"},
        {"UTF-8 with a byte-order mark", "\xEF\xBB\xBFWS-0001\r\ncaf\xC3\xA9\r\n\xF0\x9F\x98\x80-pc\r\n"},
        {"UTF-16 LE", utf16(text, true)},
        {"UTF-16 BE", utf16(text, false)},
        // Lists joined with cat or copy a+b: each part's mark starts a line,
        // and no machine's name begins with one.
        {"UTF-8 lists joined, each with its mark",
         "\xEF\xBB\xBFWS-0001\r\ncaf\xC3\xA9\r\n\xEF\xBB\xBF\xF0\x9F\x98\x80-pc\r\n"},
        {"UTF-16 lists joined, each with its mark",
         utf16(u"WS-0001\r\ncaf\u00E9\r\n", true) + utf16(u"\U0001F600-pc\r\n", true)},
    };
    for (const auto& c : cases) {
        const reading r = read_list(c.bytes);
        ASSERT_TRUE(r.ok) << c.what << ": " << r.error;
        EXPECT_EQ(names_of(r.f),
                  std::vector<std::string>(std::begin(expected_names), std::end(expected_names)))
            << c.what;
    }
}

TEST(FleetReading, NotANamesList)
{
    const struct {
        std::string bytes;
        list_format format;
        const char* error;
    } cases[] = {
        {std::string("WS-1\nWS-2\nAB\0CD\n", 15),
         {},
         "cannot read fleet.txt: line 3 holds a zero byte: not a names list (or UTF-16 without its "
         "byte-order "
         "mark)"},
        {std::string("W\0S\0-\0"
                     "1\0\n\0",
                     10),
         {},
         "cannot read fleet.txt: line 1 holds a zero byte: not a names list (or UTF-16 without its "
         "byte-order "
         "mark)"},
        {utf16(u"WS-1\nWS-2\n\xDC00x\n", true), {}, "cannot read fleet.txt: line 3 is not valid UTF-16"},
        {utf16(u"WS-1\n\xD800", true), {}, "cannot read fleet.txt: line 2 is not valid UTF-16"},
        {utf16(u"WS-1\n", true) + "x", {}, "cannot read fleet.txt: line 2 is not valid UTF-16"},
        {"Name,Enabled\nWS-1,True\n",
         {name_model::argument, true, "Hostname"},
         "fleet.txt has no column \"Hostname\"; its header row has \"Name\", \"Enabled\""},
        {"Name,Enabled\nWS-1,True\n",
         {name_model::argument, true, "3"},
         "fleet.txt has no column 3; its header row has \"Name\", \"Enabled\""},
        {"a,b,c,d,e,f,g,h,i,j,k,l,m,n\n",
         {name_model::argument, true, "z"},
         "fleet.txt has no column \"z\"; its header row has \"a\", \"b\", \"c\", \"d\", \"e\", \"f\", \"g\", "
         "\"h\", \"i\", \"j\", \"k\", \"l\", and 2 more"},
        {"Name\n\"WS-1\nWS-2\n",
         {name_model::argument, true, "Name"},
         "cannot read fleet.txt: the quoted field from line 2 is not closed"},
        // The headers come from the list: the terminal gets their control
        // bytes as text, as it does a name's.
        {"\"Na\x1b]0;owned\x07me\",Enabled\x1b[2J\nWS-1,True\n",
         {name_model::argument, true, "Host"},
         "fleet.txt has no column \"Host\"; its header row has \"Na\\x1B]0;owned\\x07me\", "
         "\"Enabled\\x1B[2J\""},
        {std::string("Name\n\"a\nb\"\nc\0\n", 14),
         {name_model::argument, true, "Name"},
         "cannot read fleet.txt: line 4 holds a zero byte: not a names list (or UTF-16 without its "
         "byte-order mark)"}, // the line break inside quotes counts
    };
    for (const auto& c : cases) {
        const reading r = read_list(c.bytes, c.format);
        EXPECT_FALSE(r.ok) << c.error;
        EXPECT_EQ(r.error, c.error);
    }
}

TEST(FleetReading, CsvExports)
{
    const struct {
        const char* what;
        std::string bytes;
        const char* column;
        std::vector<std::string> names;
        size_t empty;
        const char* header;
        size_t index;
    } cases[] = {
        {"PowerShell's Export-Csv",
         "\"Name\",\"Enabled\"\r\n\"WS-0001\",\"True\"\r\n\"ws-0002\",\"False\"\r\n",
         "name",
         {"WS-0001", "ws-0002"},
         0,
         "Name",
         0},
        {"Windows PowerShell's type line",
         "#TYPE Selected.Microsoft.ActiveDirectory.Management.ADComputer\n\"Name\"\n\"WS-0001\"\n",
         "Name",
         {"WS-0001"},
         0,
         "Name",
         0},
        {"by number",
         "Enabled,Name\nTrue,WS-0001\nFalse,WS-0002\n",
         "2",
         {"WS-0001", "WS-0002"},
         0,
         "Name",
         1},
        {"by number with leading zeros, as --window takes them",
         "Enabled,Name\nTrue,WS-0001\n",
         "0000000002",
         {"WS-0001"},
         0,
         "Name",
         1},
        {"commas, quotes and a line break inside quotes",
         "Id,Host,Note\n1,\"WS,1\",\"say \"\"hi\"\"\"\n2,\"multi\nline\",x\n3,plain,\"a,b\"\n",
         "HOST",
         {"WS,1", "multi\nline", "plain"},
         0,
         "Host",
         1},
        {"doubled quotes in a name", "Host\n\"a\"\"b\"\n", "Host", {"a\"b"}, 0, "Host", 0},
        {"short rows and empty values",
         "Host,Os\nWS-1,Win\n\n,Linux\nWS-2\n  ,x\n",
         "Host",
         {"WS-1", "WS-2"},
         3,
         "Host",
         0},
        {"second column missing in short rows", "Os,Host\nWin,WS-1\nLinux\n", "Host", {"WS-1"}, 1, "Host", 1},
        {"blanks around headers and names", " Name ,x\n  WS-1 ,y\n", "name", {"WS-1"}, 0, "Name", 0},
        {"no line end at the end", "Name\nWS-1", "Name", {"WS-1"}, 0, "Name", 0},
        {"the first of two columns of that name", "Name,Name\nWS-1,WS-2\n", "Name", {"WS-1"}, 0, "Name", 0},
        {"a quote inside a value is a quote", "Host\nab\"c\n", "Host", {"ab\"c"}, 0, "Host", 0},
        {"a header in another case", "Zone,Host\nEU,WS-1\n", "zone", {"EU"}, 0, "Zone", 0},
        {"blanks around the column asked for", "Name\nWS-1\n", " name ", {"WS-1"}, 0, "Name", 0},
        {"UTF-16 with a byte-order mark",
         utf16(u"Name,Enabled\r\nWS-0001,True\r\n", true),
         "Name",
         {"WS-0001"},
         0,
         "Name",
         0},
    };
    for (const auto& c : cases) {
        list_format format;
        format.csv = true;
        format.column = c.column;
        const reading r = read_list(c.bytes, format);
        ASSERT_TRUE(r.ok) << c.what << ": " << r.error;
        EXPECT_EQ(names_of(r.f), c.names) << c.what;
        EXPECT_EQ(r.f.blank, c.empty) << c.what;
        EXPECT_EQ(r.f.header.name, c.header) << c.what;
        EXPECT_EQ(r.f.header.column, c.index) << c.what;
    }
}

TEST(FleetReading, BlanksInsideANameCountWhereItIsCut)
{
    // Trimmed as a whole, then cut: the 15 bytes may end in blanks, as the
    // command's own cut of such an argument does.
    const reading r = read_list("  ABCDEFGHIJKLM    xyz  \n");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(names_of(r.f), std::vector<std::string>{"ABCDEFGHIJKLM  "});
    EXPECT_EQ(r.f.weights[0], name_weight("ABCDEFGHIJKLM  "));
    EXPECT_EQ(r.f.cut, 1u);
    EXPECT_EQ(r.f.trimmed, 1u);
}

TEST(FleetReading, AHugeLineKeepsOnlyItsName)
{
    std::string text = "first\n" + std::string(3 << 20, 'x') + "  \n" + std::string(1 << 20, ' ') + "y" +
                       std::string(1 << 20, ' ') + "\nlast";
    const reading r = read_list(text);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(names_of(r.f), (std::vector<std::string>{"first", "xxxxxxxxxxxxxxx", "y", "last"}));
    EXPECT_EQ(r.f.cut, 1u);
    EXPECT_EQ(r.f.trimmed, 2u);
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
