// Runs the built command as a user would: real clock, real name, real wait.
#include "process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

namespace {

const char* command_path() { return process::program_under_test("STAGGER", STAGGER_BUILT); }

using namespace process;

child start(const std::vector<std::string>& args, output how = output::pipe)
{
    return process::start(command_path(), args, how);
}

outcome run(const std::vector<std::string>& args, output how = output::pipe)
{
    return process::run(command_path(), args, how);
}

TEST(Usage, WithoutBoundsPrintsUsageAndFails)
{
    const outcome o = run({command_path()});
    EXPECT_EQ(exit_status(o), 1);
    EXPECT_EQ(o.output, std::string("Usage:  ") + command_path() + " min-sec max-sec\n");
}

TEST(Usage, EmptyArgumentVectorShowsTheProgramName)
{
    const outcome o = run({});
    EXPECT_EQ(exit_status(o), 1);
    EXPECT_EQ(o.output, "Usage:  stagger min-sec max-sec\n");
}

TEST(Usage, InvokedNameIsShownAsGiven)
{
    const outcome o = run({"any name at all"});
    EXPECT_EQ(exit_status(o), 1);
    EXPECT_EQ(o.output, "Usage:  any name at all min-sec max-sec\n");
}

// A one-character name weighs 0, so it draws the lower bound at any time for
// spans up to 862 seconds: the announcement shows how the bounds were read.
TEST(Bounds, OrderAndDefaultsShowInTheAnnouncement)
{
    const struct {
        std::vector<std::string> args;
        const char* line;
    } cases[] = {
        {{"0", "0"}, "sleep.. 0 sec.\n"},
        {{"9", "1", "A"}, "sleep.. 1 sec.\n"}, // 9 and 1 give 1..9
        {{"1", "9", "A"}, "sleep.. 1 sec.\n"},
        {{"x", "0", "A"}, "sleep.. 0 sec.\n"},  // 0..10
        {{"x", "1", "A"}, "sleep.. 1 sec.\n"},  // 1..10: x took 10, not 0
        {{"-1", "1", "A"}, "sleep.. 1 sec.\n"}, // a sign is not a digit
        {{"1", "1", "A", "fifth", "sixth"}, "sleep.. 1 sec.\n"},
        {{"4294967296", "4294967296"}, "sleep.. 0 sec.\n"}, // wraps to 0
        {{"1", "1", ""}, "sleep.. 1 sec.\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{command_path()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const outcome o = run(args);
        EXPECT_EQ(exit_status(o), 0) << c.args[0] << " " << c.args[1];
        EXPECT_EQ(o.output, c.line) << c.args[0] << " " << c.args[1];
    }
}

TEST(Wait, OneSecondIsOneSecondWithoutCpu)
{
    const outcome o = run({command_path(), "1", "1"});
    EXPECT_EQ(exit_status(o), 0);
    EXPECT_EQ(o.output, "sleep.. 1 sec.\n");
    EXPECT_GE(o.elapsed, 1.0);
    EXPECT_LT(o.elapsed, 1.5);
    EXPECT_LT(o.cpu, 0.1) << "the wait must not spin";
}

TEST(Wait, StopAndContinueResumesForTheRestOfTheSecond)
{
    child c = start({command_path(), "1", "1"});
    std::this_thread::sleep_for(200ms);
    kill(c.pid, SIGSTOP);
    std::this_thread::sleep_for(300ms);
    kill(c.pid, SIGCONT);
    const outcome o = finish(c);
    EXPECT_EQ(exit_status(o), 0);
    // Restarting the second after the stop would take 1.5 s.
    EXPECT_GE(o.elapsed, 1.0);
    EXPECT_LT(o.elapsed, 1.4);
}

TEST(Wait, AnnouncementArrivesBeforeTheWaitAndInterruptEndsIt)
{
    child c = start({command_path(), "30", "30"});
    EXPECT_EQ(read_line(c), "sleep.. 30 sec.\n");
    kill(c.pid, SIGTERM);
    const outcome o = finish(c);
    ASSERT_TRUE(WIFSIGNALED(o.wait_status));
    EXPECT_EQ(WTERMSIG(o.wait_status), SIGTERM);
    EXPECT_LT(o.elapsed, 10.0);
}

TEST(Output, BrokenPipeStillWaitsAndSucceeds)
{
    const outcome o = run({command_path(), "1", "1"}, output::closed_pipe);
    EXPECT_EQ(exit_status(o), 0);
    EXPECT_GE(o.elapsed, 1.0);
}

TEST(Output, ClosedStandardOutputStillSucceeds)
{
    EXPECT_EQ(exit_status(run({command_path(), "0", "0"}, output::closed)), 0);
    EXPECT_EQ(exit_status(run({command_path()}, output::closed)), 1);
}

TEST(Draw, SameNameAndBoundsInTheSameSecondDrawTheSameDelay)
{
    // Wide bounds, so that different draws would show; the waits are cut short.
    for (int attempt = 0; attempt < 5; ++attempt) {
        const std::time_t before = std::time(nullptr);
        child a = start({command_path(), "1000", "100000", "WS-0042"});
        child b = start({command_path(), "1000", "100000", "WS-0042"});
        const std::string line_a = read_line(a);
        const std::string line_b = read_line(b);
        const std::time_t after = std::time(nullptr);
        kill(a.pid, SIGKILL);
        kill(b.pid, SIGKILL);
        finish(a);
        finish(b);
        if (before != after)
            continue; // the runs may straddle a second
        EXPECT_EQ(line_a, line_b);
        EXPECT_EQ(line_a.rfind("sleep.. ", 0), 0u) << line_a;
        return;
    }
    FAIL() << "no two runs fell in the same second";
}

} // namespace

namespace {

TEST(BadInput, ArgumentsOfAMegabyte)
{
    // Linux takes at most 128 KiB in one argument: eight of them make a megabyte.
    const std::string big(131071, '0');
    std::vector<std::string> args{command_path(), big, big, std::string(131071, 'n')};
    for (int i = 0; i < 5; ++i)
        args.push_back(big);
    const outcome o = run(args);
    EXPECT_EQ(exit_status(o), 0);
    EXPECT_EQ(o.output, "sleep.. 0 sec.\n");
}

TEST(BadInput, NameOfEveryByte)
{
    std::string name;
    for (int b = 1; b <= 0xFF; ++b)
        name += static_cast<char>(b);
    for (const std::string& n : {name, name.substr(0x7F), name.substr(0x80, 15)}) {
        child c = start({command_path(), "1000", "100000", n});
        const std::string line = read_line(c);
        kill(c.pid, SIGKILL);
        finish(c);
        unsigned long delay = 0;
        ASSERT_EQ(std::sscanf(line.c_str(), "sleep.. %lu sec.\n", &delay), 1) << line;
        EXPECT_EQ(line, "sleep.. " + std::to_string(delay) + " sec.\n");
        EXPECT_GE(delay, 1000u);
        EXPECT_LE(delay, 100000u);
    }
}

} // namespace
