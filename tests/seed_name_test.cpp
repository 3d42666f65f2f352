/*
 * Runs a table of texts through both copy functions and compares the whole buffer with the
 * expected name. An argument is cut by length alone, a host name also at its first dot.
 */
#include "seed_name.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

struct seed_name_case {
    const char* text;
    const char* argument_name; // what copy_seed_name keeps
    const char* short_name;    // what copy_short_name keeps
};

TEST(SeedName, ArgumentsAndHostNamesCutAsTheCommandCutsThem)
{
    // At most 15 characters are kept. In ABCDEFGHIJKLMN.example the dot is the fifteenth, so the
    // argument keeps it and the host name ends at 14.
    const seed_name_case cases[] = {
        {"", "", ""},
        {"AB", "AB", "AB"},
        {"ABCDEFGHIJKLMNO", "ABCDEFGHIJKLMNO", "ABCDEFGHIJKLMNO"},
        {"ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNO", "ABCDEFGHIJKLMNO"},
        {"ws-0042.corp.example", "ws-0042.corp.ex", "ws-0042"},
        {"ws-0042-accounting.corp.example", "ws-0042-account", "ws-0042-account"},
        {"ABCDEFGHIJKLMNO.example", "ABCDEFGHIJKLMNO", "ABCDEFGHIJKLMNO"},
        {"ABCDEFGHIJKLMN.example", "ABCDEFGHIJKLMN.", "ABCDEFGHIJKLMN"},
        {".leading-dot", ".leading-dot", ""},
        {"trailing.", "trailing.", "trailing"},
    };
    for (const auto& c : cases) {
        for (const bool host : {false, true}) {
            // Filled first, as the machine's name would have.
            char seed_name[seed_name_size];
            std::memset(seed_name, 'Z', sizeof seed_name);
            if (host)
                copy_short_name(seed_name, c.text);
            else
                copy_seed_name(seed_name, c.text);
            const char* want = host ? c.short_name : c.argument_name;
            // Zeroed to the end, so for "AB" a Z left anywhere after the B fails the comparison,
            // which a string compare would miss. A wanted name must fit seed_name_size.
            char expected[seed_name_size] = {};
            std::memcpy(expected, want, std::strlen(want));
            EXPECT_EQ(std::memcmp(seed_name, expected, sizeof seed_name), 0)
                << (host ? "host name " : "argument ") << '"' << c.text << '"';
        }
    }
}

} // namespace
