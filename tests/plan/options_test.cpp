#include "options.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string contents(FILE* f)
{
    std::string text;
    std::rewind(f);
    char buffer[4096];
    for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
        text.append(buffer, got);
    std::fclose(f);
    return text;
}

struct parsed {
    options_outcome outcome;
    plan_request request;
    std::string out;
    std::string err;
};

parsed parse(std::vector<const char*> args)
{
    args.insert(args.begin(), "stagger-plan");
    parsed p{};
    FILE* out = std::tmpfile();
    FILE* err = std::tmpfile();
    p.outcome = read_options(static_cast<int>(args.size()), args.data(), p.request, out, err);
    p.out = contents(out);
    p.err = contents(err);
    return p;
}

TEST(Options, RequestFromTheCommandLine)
{
    const struct {
        std::vector<const char*> args;
        uint32_t lower, upper;
        int64_t start, window;
        const char* names_path;
        const char* warnings;
    } cases[] = {
        {{"30", "90", "--at", "1700000000"}, 30, 90, 1700000000, 1, "", ""},
        {{"90", "30", "fleet.txt", "--at", "2023-11-14T22:13:20Z", "--window", "3600"},
         30,
         90,
         1700000000,
         3600,
         "fleet.txt",
         ""},
        {{"abc", "-5", "--at", "0"},
         0,
         10,
         0,
         1,
         "",
         "stagger-plan: MIN 'abc' is not a number; stagger reads it as 10\n"
         "stagger-plan: MAX '-5' is not a number; stagger reads it as 0\n"},
        {{"15s", "4294967296", "--at", "5", "--window", "31536000"}, 0, 15, 5, 31536000, "", ""},
    };
    for (const auto& c : cases) {
        const parsed p = parse(c.args);
        ASSERT_EQ(p.outcome, options_outcome::plan) << p.err;
        EXPECT_EQ(p.request.lower, c.lower);
        EXPECT_EQ(p.request.upper, c.upper);
        EXPECT_EQ(p.request.start, c.start);
        EXPECT_EQ(p.request.window, c.window);
        EXPECT_EQ(p.request.names_path, c.names_path);
        EXPECT_EQ(p.err, c.warnings);
        EXPECT_EQ(p.out, "");
    }
}

TEST(Options, WindowPlansAListButListsThisMachine)
{
    EXPECT_TRUE(plans_a_window(parse({"0", "9", "--window", "2"}).request));
    EXPECT_FALSE(plans_a_window(parse({"0", "9", "--window", "1"}).request));
    EXPECT_FALSE(plans_a_window(parse({"0", "9", "--window", "2", "--this-machine"}).request));
}

TEST(Options, HelpAndVersionStopWithoutError)
{
    for (const char* flag : {"--help", "--version"}) {
        const parsed p = parse({flag});
        EXPECT_EQ(p.outcome, options_outcome::stop_ok) << flag;
        EXPECT_NE(p.out, "") << flag;
        EXPECT_EQ(p.err, "") << flag;
    }
}

} // namespace
