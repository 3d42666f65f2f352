#include "input/code_page_name.h"

#include "platform/code_page.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <tuple>

using namespace stagger::planner;

namespace {

struct named {
    bool named = false;
    std::string name;
    name_counts counts;
    std::string problem;
};

named rule_value(const std::string& value, name_model model, unsigned code_page)
{
    list_value v;
    for (const char c : value)
        take_value_byte(v, c);
    named n;
    fleet_name name{};
    n.named = rule_name({model, code_page}, v, n.counts, name, n.problem);
    n.name = name_text(name);
    return n;
}

constexpr auto argument = name_model::argument;
constexpr auto linux_host = name_model::linux_host;
constexpr auto windows = name_model::windows_computer;

TEST(CodePageName, TheBytesAMachineHasInItsCodePage)
{
    const struct {
        const char* value;
        name_model model;
        unsigned code_page;
        const char* name;
        size_t cut;
    } cases[] = {
        // stagger.exe 30 90 Jürgen on Windows gets the name in the ANSI code page.
        {"J\xC3\xBCrgen", argument, 1252, "J\xFCrgen", 0},
        {"J\xC3\xBCrgen", argument, 0, "J\xC3\xBCrgen", 0}, // on Linux: the bytes as they are
        {"m\xC3\xBCller-pc.corp", linux_host, 1252, "m\xFCller-pc", 0},
        {"\xE2\x82\xAC-1", argument, 1252, "\x80-1", 0}, // the euro sign
        // Computer names in upper case as the code page has it.
        {"m\xC3\xBCller-pc", windows, 1252, "M\xDCLLER-PC", 0},
        {"M\xC3\x9CLLER-PC", windows, 1252, "M\xDCLLER-PC", 0},
        {"caf\xC3\xA9.corp.example", windows, 1252, "CAF\xC9", 0},
        {"\xC3\xBF-pc", windows, 1252, "\x9F-PC", 0}, // y with diaeresis: its capital is 0x9F there
        {"\xC2\xB5-pc", windows, 1252, "\xB5-PC", 0}, // micro: its capital is Greek, not in 1252
        // Windows keeps the dotless i as it is: IĞDIR would weigh 635.
        {"\xC4\xB1\xC4\x9F"
         "d\xC4\xB1r",
         windows, 1254,
         "\xFD\xD0"
         "D\xFDR",
         0},
        {"i\xC4\x9F"
         "dir",
         windows, 1254,
         "I\xD0"
         "DIR",
         0},
        {"stra\xC3\x9F"
         "e",
         windows, 1252,
         "STRA\xDF"
         "E",
         0}, // sharp s has no capital of its own
        {"\xC5\x82\xC3\xB3"
         "d\xC5\xBA",
         windows, 1250,
         "\xA3\xD3"
         "D\x8F",
         0}, // Polish, in 1250
        {"\xD0\xBC\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0-pc", windows, 1251, "\xCC\xCE\xD1\xCA\xC2\xC0-PC",
         0},
        // The 15 bytes are the code page's: 15 letters of two UTF-8 bytes are not cut.
        {"\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4"
         "\xC3\xA4"
         "\xC3\xA4\xC3\xA4",
         argument, 1252, "\xE4\xE4\xE4\xE4\xE4\xE4\xE4\xE4\xE4\xE4\xE4\xE4\xE4\xE4\xE4", 0},
        {"\xC3\xA4"
         "bcdefghijklmnop",
         argument, 1252,
         "\xE4"
         "bcdefghijklmno",
         1},
        {"w\xC3\xB6rkstation-0042-accounting", windows, 1252, "W\xD6RKSTATION-004", 1},
        // What comes after the 15 bytes is never weighed, whatever it is.
        {"abcdefghijklmno\xCE\xA9", argument, 1252, "abcdefghijklmno", 1},
        {"\xC3\xA4"
         "bcdefghijklmno  \xCE\xA9",
         argument, 1252,
         "\xE4"
         "bcdefghijklmno",
         1},
        // A computer account's name ends in $; the computer's does not.
        {"WS-0042$", windows, 1252, "WS-0042", 0},
        {"ABCDEFGHIJKLMNO$", windows, 1252, "ABCDEFGHIJKLMNO", 0},
        {"M\xC3\x9CLLER-PC$", windows, 1252, "M\xDCLLER-PC", 0},
        {"WS-0042$", argument, 1252, "WS-0042$", 0},
        {"$", windows, 1252, "$", 0},
        // No-break spaces around a host name go as blanks do, before the $.
        {"WS-0042$\xC2\xA0", windows, 1252, "WS-0042", 0},
        {"\xC2\xA0J\xC3\xBCrgen", argument, 1252, "\xA0J\xFCrgen", 0}, // a NAME argument keeps it
    };
    for (const auto& c : cases) {
        const named n = rule_value(c.value, c.model, c.code_page);
        ASSERT_TRUE(n.named) << c.value << ": " << n.problem;
        EXPECT_EQ(n.name, c.name) << c.value;
        EXPECT_EQ(n.counts.cut, c.cut) << c.value;
        EXPECT_EQ(n.counts.unpredictable, 0u);
    }
}

TEST(CodePageName, ACharacterTheCodePageLacksMakesNoGuess)
{
    const struct {
        const char* value;
        name_model model;
        unsigned code_page;
        const char* problem;
    } cases[] = {
        {"\xCE\xA9mega-pc", windows, 1252,
         "\"\xCE\xA9mega-pc\" holds \xCE\xA9 (U+03A9), which code page 1252 has no byte for (--code-page "
         "1253 has it)"},
        {"\xCE\xA9mega-pc", argument, 1250,
         "\"\xCE\xA9mega-pc\" holds \xCE\xA9 (U+03A9), which code page 1250 has no byte for (--code-page "
         "1253 has it); as a NAME argument on Windows it arrives as \"?mega-pc\" (best fit)"},
        {"ws-\xF0\x9F\x98\x80", argument, 1252,
         "\"ws-\xF0\x9F\x98\x80\" holds \xF0\x9F\x98\x80 (U+1F600), which code page 1252 has no byte for; as "
         "a "
         "NAME argument on Windows it arrives as \"ws-??\" (best fit)"},
        {"\xC5\x82\xC3\xB3"
         "d\xC5\xBA",
         windows, 1252,
         "\"\xC5\x82\xC3\xB3"
         "d\xC5\xBA\" holds \xC5\x82 (U+0142), which code page 1252 has no byte for (--code-page 1250 has "
         "it)"},
        {"\xE6\x97\xA5", argument, 1251,
         "\"\xE6\x97\xA5\" holds \xE6\x97\xA5 (U+65E5), which code page 1251 has no byte for (--code-page "
         "932 has it); as a NAME argument on Windows it arrives as \"?\" (best fit)"},
        // What the command line holds: a look-alike, cut to 15 bytes as stagger cuts it.
        {"\xCE\xA9mega-and-a-long-name", argument, 1252,
         "\"\xCE\xA9mega-and-a-long-name\" holds \xCE\xA9 (U+03A9), which code page 1252 has no byte for "
         "(--code-page 1253 has it); as a NAME argument on Windows it arrives as \"Omega-and-a-lon\" (best "
         "fit)"},
        {"\xC5\x82\xC3\xB3"
         "d\xC5\xBA",
         argument, 1252,
         "\"\xC5\x82\xC3\xB3"
         "d\xC5\xBA\" holds \xC5\x82 (U+0142), which code page 1252 has no byte for (--code-page 1250 has "
         "it); as a NAME argument on Windows it arrives as \"l\xC3\xB3"
         "dz\" (best fit)"},
        {"Hu\xE1\xBA\xBF", argument, 1258,
         "\"Hu\xE1\xBA\xBF\" holds \xE1\xBA\xBF (U+1EBF), which code page 1258 has no byte for; as a NAME "
         "argument on Windows it arrives as \"Hu?\" (best fit)"},
        // A list saved in a code page, not in UTF-8.
        {"J\xFCrgen", argument, 1252, "the name is not UTF-8 (save the list as UTF-8)"},
        {"\xC3", argument, 1252, "the name is not UTF-8 (save the list as UTF-8)"},
        {"\xC0\x80", argument, 1252, "the name is not UTF-8 (save the list as UTF-8)"},     // too long a form
        {"\xED\xA0\x80", argument, 1252, "the name is not UTF-8 (save the list as UTF-8)"}, // a surrogate
    };
    for (const auto& c : cases) {
        const named n = rule_value(c.value, c.model, c.code_page);
        EXPECT_FALSE(n.named) << c.value;
        EXPECT_EQ(n.problem, c.problem);
        EXPECT_EQ(n.counts.unpredictable, 1u);
        // A NAME argument that arrives all the same, as its best fit, is told apart.
        const bool arrives = std::string_view(c.problem).find("arrives as") != std::string_view::npos;
        EXPECT_EQ(n.counts.best_fits, arrives ? 1u : 0u) << c.value;
        EXPECT_EQ(n.counts.trimmed + n.counts.cut + n.counts.high_bytes + n.counts.blank, 0u) << c.value;
    }
    // Without a code page, the bytes are the name.
    EXPECT_TRUE(rule_value("J\xFCrgen", argument, 0).named);
}

TEST(CodePageName, CountsOfTheNames)
{
    const struct {
        const char* value;
        name_model model;
        size_t converted, not_plain, dollars, question_marks, high_bytes;
    } cases[] = {
        {"m\xC3\xBCller-pc", windows, 1, 1, 0, 0, 1},
        {"ws~0042", windows, 0, 1, 0, 0, 0},
        {"ws_0042", windows, 0, 1, 0, 0, 0},
        {"ws-0042.corp", windows, 0, 0, 0, 0, 0},
        {"ws-0042$", windows, 0, 0, 1, 0, 0},
        {"M?LLER-PC", windows, 0, 1, 0, 1, 0}, // what an ASCII export leaves of MÜLLER-PC
        {"J?rgen", argument, 0, 0, 0, 1, 0},
        {"ws-1.m\xC3\xBCller", windows, 0, 0, 0, 0, 0}, // only what comes before the dot counts
    };
    for (const auto& c : cases) {
        const named n = rule_value(c.value, c.model, 1252);
        ASSERT_TRUE(n.named) << c.value;
        EXPECT_EQ(n.counts.converted, c.converted) << c.value;
        EXPECT_EQ(n.counts.not_plain, c.not_plain) << c.value;
        EXPECT_EQ(n.counts.dollars, c.dollars) << c.value;
        EXPECT_EQ(n.counts.question_marks, c.question_marks) << c.value;
        EXPECT_EQ(n.counts.high_bytes, c.high_bytes) << c.value;
    }
    EXPECT_EQ(name_text(rule_value("m\xC3\xBCller-pc", windows, 1252).counts.first_not_plain),
              "M\xDCLLER-PC");
}

TEST(CodePageName, NoBreakSpacesAndEmptyValuesOfAConvertedList)
{
    // Kept in a NAME argument, and so told, converted or not.
    EXPECT_EQ(rule_value("\xC2\xA0J\xC3\xBCrgen", argument, 1252).counts.soft_blanks, 1u);
    EXPECT_EQ(rule_value("J\xC3\xBCrgen\v", argument, 1252).counts.soft_blanks, 1u);
    EXPECT_EQ(rule_value("J\xC3\xBCrgen", argument, 1252).counts.soft_blanks, 0u);
    // An empty value of an export's column is the empty NAME in a code page too.
    for (const bool csv : {false, true}) {
        name_counts counts;
        fleet_name name{};
        std::string problem;
        EXPECT_EQ(rule_name({argument, 1252, csv}, list_value{}, counts, name, problem), csv);
        EXPECT_EQ(counts.empty_names, csv ? 1u : 0u);
        EXPECT_EQ(counts.blank, csv ? 0u : 1u);
    }
}

TEST(CodePageName, NamesShownInUtf8)
{
    fleet_name name{};
    const std::string bytes = "M\xDCLLER-PC";
    bytes.copy(name.bytes, bytes.size());
    EXPECT_EQ(name_as_utf8(1252, name), "M\xC3\x9CLLER-PC");
    EXPECT_EQ(name_as_utf8(1250, name), "M\xC3\x9CLLER-PC");
    EXPECT_EQ(name_as_utf8(1251, name), "M\xD0\xACLLER-PC");
    // Bytes that are no character, shown as text: a double-byte
    // character's lead byte that the cut to 15 bytes left alone, bytes that
    // are not UTF-8.
    const struct {
        unsigned code_page;
        std::string bytes;
        const char* shown;
    } odd[] = {
        {0, bytes, "M\\xDCLLER-PC"},
        {0,
         "a\x9B"
         "b",
         "a\\x9B"
         "b"},
        {932, "ABCDEFGHIJKLMN\x93", "ABCDEFGHIJKLMN\\x93"},
        {932, "ABCDEFGHIJKL\x83\x4A\x93", "ABCDEFGHIJKL\xE3\x82\xAB\\x93"},
        {936, "ABCDEFGHIJKLMN\xC4", "ABCDEFGHIJKLMN\\xC4"},
        {949, "ABCDEFGHIJKLMN\xB0", "ABCDEFGHIJKLMN\\xB0"},
        {950, "ABCDEFGHIJKLMN\xA4", "ABCDEFGHIJKLMN\\xA4"},
    };
    for (const auto& c : odd) {
        fleet_name n{};
        c.bytes.copy(n.bytes, c.bytes.size());
        EXPECT_EQ(name_as_utf8(c.code_page, n), c.shown) << c.shown;
    }
}

TEST(CodePageName, UpperCaseAsWindowsMapsIt)
{
    // Every character that Unicode upper-cases and Windows does not: each stays.
    const char32_t kept[] = {0x00B5, 0x0131, 0x017F, 0x01C5, 0x01C8, 0x01CB, 0x01F2, 0x0345, 0x03C2,
                             0x03D0, 0x03D1, 0x03D5, 0x03D6, 0x03F0, 0x03F1, 0x03F5, 0x1C80, 0x1C81,
                             0x1C82, 0x1C83, 0x1C84, 0x1C85, 0x1C86, 0x1C87, 0x1C88, 0x1E9B, 0x1FBE};
    for (const char32_t c : kept)
        EXPECT_EQ(upper_case(c), c) << std::hex << static_cast<unsigned>(c);
    const struct {
        char32_t lower, upper;
    } mapped[] = {{U'a', U'A'},   {U'z', U'Z'},   {0xFC, 0xDC},     {0xFF, 0x178},   {0x11F, 0x11E},
                  {0x3C3, 0x3A3}, {0x436, 0x416}, {0x1EEF, 0x1EEE}, {0xFF41, 0xFF21}};
    for (const auto& m : mapped)
        EXPECT_EQ(upper_case(m.lower), m.upper) << std::hex << static_cast<unsigned>(m.lower);
    for (const char32_t c : {U'A', U'0', U'-', char32_t{0xDF}, char32_t{0x1F600}})
        EXPECT_EQ(upper_case(c), c);
}

TEST(CodePageName, WhatWindowsConvertsWithoutABestFit)
{
    // Characters a code page lacks though a converter may write a
    // look-alike or a letter and its mark for them, and one it has.
    const struct {
        unsigned code_page;
        char32_t c;
        const char* bytes; // null: refused
    } cases[] = {
        {1258, 0x1EEF, nullptr}, {1258, 0x1EA1, nullptr},   {1258, 0x00E0, "\xE0"},    {1258, 0x0103, "\xE3"},
        {1255, 0xFB2A, nullptr}, {1255, 0x05BA, "\xCA"},    {1255, 0x05D0, "\xE0"},    {932, 0x00A5, nullptr},
        {932, 0x301C, nullptr},  {932, 0x2212, nullptr},    {932, 0x2016, nullptr},    {932, 0x00A2, nullptr},
        {932, 0x00AC, nullptr},  {932, 0xFF5E, "\x81\x60"}, {932, 0x30AB, "\x83\x4A"},
    };
    for (const auto& c : cases) {
        std::string out;
        EXPECT_EQ(append_in_code_page(c.code_page, c.c, out), c.bytes != nullptr)
            << c.code_page << " " << std::hex << static_cast<unsigned>(c.c);
        EXPECT_EQ(out, c.bytes == nullptr ? "" : c.bytes) << std::hex << static_cast<unsigned>(c.c);
    }
    std::string text;
    EXPECT_TRUE(code_page_to_utf8(1255, "\xE0\xCA\xE0", text));
    EXPECT_EQ(text, "\xD7\x90\xD6\xBA\xD7\x90");
}

TEST(CodePageName, EveryCharacterWhereWindowsAndIconvDiffer)
{
    // Characters that iconv converts and Windows, without a best fit, does
    // not: precomposed letters that iconv writes as a letter and its mark,
    // Hebrew presentation forms as a letter and its point, and look-alikes.
    const struct {
        unsigned code_page;
        std::u32string_view characters;
    } refused[] = {
        {1258, U"ÃÌÒÕÝãìòõýĆćĨĩĹĺŃńŔŕŚśŨũŹźǗǘǛǜǴǵǸǹǺǻǼǽǾǿ\u0340\u0341\u0385ḄḅḈḉḌḍḤḥḮḯḰḱḲḳḶḷḾḿṂṃṆṇṌṍṎṏṔṕṚṛṢṣṬṭ"
               U"ṸṹṼṽṾṿẀẁẂẃẈẉẒẓẠạẢảẤấẦầẨẩẪẫẬậẮắẰằẲẳẴẵẶặẸẹẺẻẼẽẾếỀềỂểỄễỆệỈỉỊịỌọỎỏỐốỒồỔổỖỗỘộỚớỜờỞởỠỡỢợỤụỦủỨứỪừ"
               U"ỬửỮữỰựỲỳỴỵỶỷỸỹ\u1FED\u1FEE"},
        {1255,
         U"\uFB1D\uFB1F\uFB2A\uFB2B\uFB2C\uFB2D\uFB2E\uFB2F\uFB30\uFB31\uFB32\uFB33\uFB34\uFB35\uFB36\uFB38"
         U"\uFB39\uFB3A\uFB3B\uFB3C\uFB3E\uFB40\uFB41\uFB43\uFB44\uFB46\uFB47\uFB48\uFB49\uFB4A\uFB4B\uFB4C"
         U"\uFB4D\uFB4E"},
        {932, U"¢£¥¬—‖‾−〜"},
    };
    for (const auto& r : refused)
        for (const char32_t c : r.characters) {
            std::string out;
            EXPECT_FALSE(append_in_code_page(r.code_page, c, out)) << r.code_page << " " << std::hex << +c;
        }
    // Characters that each writes as other bytes.
    const struct {
        unsigned code_page;
        char32_t c;
        const char* bytes;
    } written[] = {
        {1255, 0x05BA, "\xCA"},    {950, 0x2550, "\xF9\xF9"}, {950, 0x255E, "\xF9\xE9"},
        {950, 0x2561, "\xF9\xEB"}, {950, 0x256A, "\xF9\xEA"},
    };
    for (const auto& w : written) {
        std::string out;
        EXPECT_TRUE(append_in_code_page(w.code_page, w.c, out)) << std::hex << +w.c;
        EXPECT_EQ(out, w.bytes) << std::hex << +w.c;
    }
    // The C1 controls that each holds at their own bytes, which iconv lacks,
    // and the private-use characters that Windows writes: at a byte that
    // it defines no character for (which it refuses to read back), and in
    // the user-defined areas of the double-byte code pages (which it reads).
    const struct {
        unsigned code_page;
        std::string_view controls;
        size_t private_use;
        char32_t first_private;
        const char* first_bytes;
    } pages[] = {
        {1250, "\x81\x83\x88\x90\x98", 0, 0, ""},
        {1251, "\x98", 0, 0, ""},
        {1252, "\x81\x8D\x8F\x90\x9D", 0, 0, ""},
        {1253, "\x81\x88\x8A\x8C\x8D\x8E\x8F\x90\x98\x9A\x9C\x9D\x9E\x9F", 3, 0xF8F9, "\xAA"},
        {1254, "\x81\x8D\x8E\x8F\x90\x9D\x9E", 0, 0, ""},
        {1255, "\x81\x8A\x8C\x8D\x8E\x8F\x90\x9A\x9C\x9D\x9E\x9F", 10, 0xF88D, "\xD9"},
        {1256, "", 0, 0, ""},
        {1257, "\x81\x83\x88\x8A\x8C\x90\x98\x9A\x9C\x9F", 2, 0xF8FC, "\xA1"},
        {1258, "\x81\x8A\x8D\x8E\x8F\x90\x9A\x9D\x9E", 0, 0, ""},
        {874, "\x81\x82\x83\x84\x86\x87\x88\x89\x8A\x8B\x8C\x8D\x8E\x8F\x90\x98\x99\x9A\x9B\x9C\x9D\x9E\x9F",
         8, 0xF8C1, "\xDB"},
        {932, "\x80", 1884, 0xE000, "\xF0\x40"},
        {936, "", 2150, 0xE000, "\xAA\xA1"},
        {949, "\x80", 189, 0xE000, "\xC9\xA1"},
        {950, "\x80", 6218, 0xE000, "\xFA\x40"},
    };
    for (const auto& p : pages) {
        for (char32_t c = 0x80; c < 0xA0; ++c) {
            std::string out;
            const bool held = p.controls.find(static_cast<char>(c)) != std::string_view::npos;
            EXPECT_EQ(append_in_code_page(p.code_page, c, out), held) << p.code_page << " " << std::hex << +c;
            EXPECT_EQ(out, held ? std::string(1, static_cast<char>(c)) : "") << p.code_page;
        }
        size_t private_use = 0;
        char32_t first = 0;
        std::string first_bytes;
        for (char32_t c = 0xE000; c < 0xF900; ++c) {
            std::string out, text;
            if (!append_in_code_page(p.code_page, c, out))
                continue;
            if (private_use++ == 0)
                first = c, first_bytes = out;
            EXPECT_EQ(code_page_to_utf8(p.code_page, out, text), out.size() == 2)
                << p.code_page << " " << std::hex << +c;
        }
        EXPECT_EQ(private_use, p.private_use) << p.code_page;
        EXPECT_EQ(first, p.first_private) << p.code_page;
        EXPECT_EQ(first_bytes, p.first_bytes) << p.code_page;
    }
    // Bytes that read as a character that is written otherwise: 932's second
    // copies of the NEC and IBM characters, 950's second box drawings.
    for (const auto& [code_page, bytes, shown, c, written_as] :
         {std::tuple{932u, "\xEE\xF9", "\xEF\xBF\xA2", char32_t{0xFFE2}, "\x81\xCA"},
          std::tuple{932u, "\xFA\x54", "\xEF\xBF\xA2", char32_t{0xFFE2}, "\x81\xCA"},
          std::tuple{950u, "\xA2\xA4", "\xE2\x95\x90", char32_t{0x2550}, "\xF9\xF9"}}) {
        std::string text, out;
        EXPECT_TRUE(code_page_to_utf8(code_page, bytes, text));
        EXPECT_EQ(text, shown);
        EXPECT_TRUE(append_in_code_page(code_page, c, out));
        EXPECT_EQ(out, written_as);
    }
}

TEST(CodePageName, WhatACommandLineArgumentHolds)
{
    // Windows makes a program's narrow arguments with a best fit.
    const struct {
        unsigned code_page;
        char32_t c;
        const char* bytes;
    } cases[] = {
        {1252, 0x03A9, "O"},       {1252, 0x0142, "l"},       {1252, 0x0131, "i"},       {1252, 0xFF21, "A"},
        {1252, 0x2212, "-"},       {1252, 0x0416, "?"},       {1252, 0x00FC, "\xFC"},    {1258, 0x1EBF, "?"},
        {932, 0x00A5, "\\"},       {932, 0x00A2, "\x81\x91"}, {932, 0x00AC, "\x81\xCA"}, {932, 0x2212, "?"},
        {932, 0x30AB, "\x83\x4A"}, {1255, 0xFB2A, "?"},       {1252, 0x1F600, "??"},
    };
    for (const auto& c : cases) {
        std::string out;
        append_as_argument(c.code_page, c.c, out);
        EXPECT_EQ(out, c.bytes) << c.code_page << " " << std::hex << +c.c;
    }
}

TEST(CodePageName, TheCodePagesOfWindows)
{
    for (const char* text : {"874", "932", "936", "949", "950", "1250", "1251", "1252", "1253", "1254",
                             "1255", "1256", "1257", "1258"}) {
        unsigned code_page = 0;
        std::string error;
        EXPECT_TRUE(read_code_page(text, code_page, error)) << error;
        EXPECT_EQ(std::to_string(code_page), text);
    }
    // Each converts the letters of its own script, and none of them has the others'.
    std::string out;
    EXPECT_TRUE(append_in_code_page(1253, U'\u03A9', out));
    EXPECT_TRUE(append_in_code_page(1251, U'\u0416', out));
    EXPECT_TRUE(append_in_code_page(932, U'\u30AB', out));
    EXPECT_EQ(out, "\xD9\xC6\x83\x4A");
    EXPECT_FALSE(append_in_code_page(1252, U'\u0416', out));
    EXPECT_EQ(out.size(), 4u);
    EXPECT_EQ(upper_case(U'\u00FC'), U'\u00DC');
    EXPECT_EQ(upper_case(U'a'), U'A');
    EXPECT_EQ(upper_case(U'\u00DF'), U'\u00DF');
}

} // namespace
