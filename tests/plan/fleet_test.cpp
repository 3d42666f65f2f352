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

TEST(FleetReading, CountsForTheSummary)
{
    const std::string text = "ws-1.corp\nWS-2\nabcdefghijklmnopqr.x\n\xC3\xA9t\xC3\xA9\n\"WS-3\",True\n";
    list_format windows;
    windows.model = name_model::windows_computer;
    const reading r = read_list(text, windows);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.f.counts.cut_at_dot, 2u);
    EXPECT_EQ(r.f.counts.cut, 1u); // up to its dot, the third is 18 bytes
    EXPECT_EQ(r.f.counts.high_bytes, 1u);
    EXPECT_EQ(r.f.counts.quotes_or_commas, 1u);
    const reading plain = read_list(text);
    EXPECT_EQ(plain.f.counts.dotted_or_lower, 4u); // True is in lower case too
}

TEST(FleetReading, EmptyValuesOfAnExportAreEmptyNamesAsArguments)
{
    // A script passing the column as NAME passes "" for an empty value; a
    // machine that draws from its own name has one, just not in the list.
    const std::string export_text = "Name,Os\nWS-1,Win\n,Linux\n  ,Mac\nWS-2\n\n";
    const struct {
        name_model model;
        const char* column; // nullptr: a plain list
        std::string text;
        std::vector<std::string> names;
        size_t empty_names, blank;
    } cases[] = {
        {name_model::argument, "Name", export_text, {"WS-1", "", "", "WS-2", ""}, 3, 0},
        {name_model::linux_host, "Name", export_text, {"WS-1", "WS-2"}, 0, 3},
        {name_model::windows_computer, "Name", export_text, {"WS-1", "WS-2"}, 0, 3},
        {name_model::argument, "Os", "Name,Os\nWS-1\n", {""}, 1, 0}, // a short row
        // Blank lines of a plain list are no machines.
        {name_model::argument, nullptr, "WS-1\n\n  \nWS-2\n", {"WS-1", "WS-2"}, 0, 2},
    };
    for (const auto& c : cases) {
        list_format format;
        format.model = c.model;
        format.layout = {c.column != nullptr, c.column != nullptr ? c.column : ""};
        const reading r = read_list(c.text, format);
        ASSERT_TRUE(r.ok) << c.text << ": " << r.error;
        EXPECT_EQ(names_of(r.f), c.names) << c.text;
        EXPECT_EQ(r.f.counts.empty_names, c.empty_names) << c.text;
        EXPECT_EQ(r.f.counts.blank, c.blank) << c.text;
        for (size_t i = 0; i < r.f.names.size(); ++i)
            EXPECT_EQ(r.f.weights[i], name_weight(r.f.names[i].bytes)) << c.text;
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
        ASSERT_EQ(r.f.weights.size(), r.f.names.size());
        for (size_t i = 0; i < r.f.names.size(); ++i)
            EXPECT_EQ(r.f.weights[i], name_weight(r.f.names[i].bytes)) << c.what;
    }
}

TEST(FleetReading, CsvExportInUtf16)
{
    list_format format;
    format.layout = {true, "Name"};
    const reading r = read_list(utf16(u"Name,Enabled\r\nWS-0001,True\r\n", true), format);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(names_of(r.f), std::vector<std::string>{"WS-0001"});
    EXPECT_EQ(r.f.header.name, "Name");
    EXPECT_EQ(r.f.header.column, 0u);
}

TEST(FleetReading, NotANamesList)
{
    const list_format plain{};
    const struct {
        std::string bytes;
        list_format format;
        const char* error;
    } cases[] = {
        {std::string("WS-1\nWS-2\nAB\0CD\n", 15), plain,
         "cannot read fleet.txt: line 3 holds a zero byte: not a names list (or UTF-16 without its "
         "byte-order "
         "mark)"},
        {std::string("W\0S\0-\0"
                     "1\0\n\0",
                     10),
         plain,
         "cannot read fleet.txt: line 1 holds a zero byte: not a names list (or UTF-16 without its "
         "byte-order "
         "mark)"},
        {utf16(u"WS-1\nWS-2\n\xDC00x\n", true), plain, "cannot read fleet.txt: line 3 is not valid UTF-16"},
        {utf16(u"WS-1\n\xD800", true), plain, "cannot read fleet.txt: line 2 is not valid UTF-16"},
        {utf16(u"WS-1\n", true) + "x", plain, "cannot read fleet.txt: line 2 is not valid UTF-16"},
        {"Name,Enabled\nWS-1,True\n",
         {name_model::argument, {true, "Hostname"}},
         "fleet.txt has no column \"Hostname\"; its header row has \"Name\", \"Enabled\""},
        {"Name,Enabled\nWS-1,True\n",
         {name_model::argument, {true, "3"}},
         "fleet.txt has no column 3; its header row has \"Name\", \"Enabled\""},
        {"a,b,c,d,e,f,g,h,i,j,k,l,m,n\n",
         {name_model::argument, {true, "z"}},
         "fleet.txt has no column \"z\"; its header row has \"a\", \"b\", \"c\", \"d\", \"e\", \"f\", \"g\", "
         "\"h\", \"i\", \"j\", \"k\", \"l\", and 2 more"},
        {"Name\n\"WS-1\nWS-2\n",
         {name_model::argument, {true, "Name"}},
         "cannot read fleet.txt: the quoted field from line 2 is not closed"},
        // The headers come from the list: the terminal gets their control
        // bytes as text, as it does a name's.
        {"\"Na\x1b]0;owned\x07me\",Enabled\x1b[2J\nWS-1,True\n",
         {name_model::argument, {true, "Host"}},
         "fleet.txt has no column \"Host\"; its header row has \"Na\\x1B]0;owned\\x07me\", "
         "\"Enabled\\x1B[2J\""},
        {std::string("Name\n\"a\nb\"\nc\0\n", 14),
         {name_model::argument, {true, "Name"}},
         "cannot read fleet.txt: line 4 holds a zero byte: not a names list (or UTF-16 without its "
         "byte-order mark)"}, // the line break inside quotes counts
    };
    for (const auto& c : cases) {
        const reading r = read_list(c.bytes, c.format);
        EXPECT_FALSE(r.ok) << c.error;
        EXPECT_EQ(r.error, c.error);
    }
}

} // namespace
