#include "command.h"
#include "scratch_file.h"
#include "seed_name.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

struct bound_case {
    const char* argument;
    uint32_t value;
};

TEST(ReadBound, LeadingDigitsOrTheFallback)
{
    const uint32_t fallback = 77;
    const bound_case cases[] = {
        {"0", 0},
        {"45", 45},
        {"007", 7},
        {"15s", 15}, // trailing text is ignored
        {"12a34", 12},
        {"3.9", 3},
        {"4294967295", 4294967295u},
        {"4294967296", 0}, // wraps modulo 2^32
        {"4294967297", 1},
        {"99999999999", 1215752191u},
        {"", fallback},
        {"-5", fallback},
        {"+5", fallback},
        {" 5", fallback},
        {"\t5", fallback},
        {"abc", fallback},
        {"x5", fallback},
        {"\x80"
         "5",
         fallback},
        {"\xB5", fallback},
        {"\xFF", fallback},
        {"\xD9\xA5", fallback}, // a non-ASCII digit
    };
    for (const auto& c : cases)
        EXPECT_EQ(read_bound(c.argument, fallback), c.value) << '"' << c.argument << '"';
}

struct bounds_case {
    const char* first;
    const char* second; // nullptr: not given
    uint32_t lower;
    uint32_t upper;
};

TEST(ReadBounds, DefaultsAndOrder)
{
    const bounds_case cases[] = {
        {"45", nullptr, 0, 45}, {"abc", nullptr, 0, 10},   {"", "", 0, 10},
        {"-5", "20", 10, 20},   {"+5", "20", 10, 20},      {" 5", "20", 10, 20},
        {"30", "90", 30, 90},   {"90", "30", 30, 90},      {"x", "5", 5, 10},
        {"5", "x", 0, 5},       {"x", "y", 0, 10},         {"7", "7", 7, 7},
        {"15s", "20", 15, 20},  {"4294967296", "3", 0, 3}, {"4294967295", "0", 0, 4294967295u},
    };
    for (const auto& c : cases) {
        const bounds b = read_bounds(c.first, c.second);
        EXPECT_EQ(b.lower, c.lower) << c.first;
        EXPECT_EQ(b.upper, c.upper) << c.first;
    }
}

// Stand-ins for the machine, the clock and the wait, recording what the run asked of them.
struct fake_world {
    const char* machine = "WS-0042"; // nullptr: the name cannot be had
    int32_t now = 1700000000;
    int name_calls = 0;
    int clock_reads = 0;
    std::vector<uint64_t> waits;
    std::string output_at_wait;
    int wait_error = 0; // the errno of a wait that fails; 0: it waits
    FILE* out = nullptr;
};
fake_world world;

// What has reached the file under a stream, read through its descriptor:
// bytes still in the stream's buffer are not there, as a reader of a pipe or
// a log would not see them.
std::string reached_the_file(FILE* f)
{
    const int fd = fileno(f);
    const off_t at = lseek(fd, 0, SEEK_CUR);
    std::string text;
    char buffer[256];
    lseek(fd, 0, SEEK_SET);
    for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<size_t>(got));
    lseek(fd, at, SEEK_SET);
    return text;
}

bool fake_machine_name(char* seed_name)
{
    ++world.name_calls;
    if (world.machine == nullptr)
        return false;
    std::strncpy(seed_name, world.machine, seed_name_size - 1);
    return true;
}
int32_t fake_clock()
{
    ++world.clock_reads;
    return world.now;
}
bool fake_wait(uint64_t milliseconds)
{
    world.waits.push_back(milliseconds);
    // What a reader of a pipe or file would see by now, without a flush at exit.
    world.output_at_wait = reached_the_file(world.out);
    errno = world.wait_error;
    return world.wait_error == 0;
}

struct run_result {
    int status;
    std::string output;
    std::string errors;
};

// Runs the command against fresh stand-ins, writing to out or to a scratch
// file; a wait_error makes the wait fail.
run_result run(std::vector<const char*> argv, const char* machine = "WS-0042", FILE* out = nullptr,
               int wait_error = 0)
{
    world = fake_world{};
    world.machine = machine;
    world.wait_error = wait_error;
    world.out = out != nullptr ? out : scratch_file();
    // Held in the stream until flushed, as output to a file or a pipe is.
    std::setvbuf(world.out, nullptr, _IOFBF, 4096);
    FILE* err = scratch_file();
    const int argc = static_cast<int>(argv.size());
    argv.push_back(nullptr);
    const int status =
        run_command(argc, argv.data(), {fake_machine_name, fake_clock, fake_wait, world.out, err});
    return {status, out != nullptr ? std::string() : read_back(world.out), read_back(err)};
}

TEST(RunCommand, UsageWithoutBoundsDoesNothingElse)
{
    const struct {
        std::vector<const char*> argv;
        const char* line;
    } cases[] = {
        {{"stagger"}, "Usage:  stagger min-sec max-sec\n"},
        {{"/usr/local/bin/stagger"}, "Usage:  /usr/local/bin/stagger min-sec max-sec\n"},
        {{""}, "Usage:  stagger min-sec max-sec\n"}, // what Linux makes of an empty vector
        {{}, "Usage:  stagger min-sec max-sec\n"},   // an empty argument vector
    };
    for (const auto& c : cases) {
        const run_result r = run(c.argv);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.output, c.line);
        EXPECT_EQ(r.errors, "");
        EXPECT_EQ(world.name_calls, 0);
        EXPECT_EQ(world.clock_reads, 0);
        EXPECT_TRUE(world.waits.empty());
    }
}

TEST(RunCommand, WorkedExampleOnThisMachine)
{
    const run_result r = run({"stagger", "30", "90"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output, "sleep.. 38 sec.\n");
    EXPECT_EQ(r.errors, "");
    EXPECT_EQ(world.name_calls, 1);
    EXPECT_EQ(world.clock_reads, 2);
    EXPECT_EQ(world.waits, std::vector<uint64_t>{38000});
}

TEST(RunCommand, AnnouncementIsOutBeforeTheWait)
{
    run({"stagger", "90", "30"});
    EXPECT_EQ(world.output_at_wait, "sleep.. 38 sec.\n");
}

TEST(RunCommand, FailedWaitIsReportedAndFails)
{
    const struct {
        int error;
        const char* message;
    } cases[] = {
        {EPERM, "stagger: cannot wait: Operation not permitted\n"},
        {EINVAL, "stagger: cannot wait: Invalid argument\n"},
    };
    for (const auto& c : cases) {
        const run_result r = run({"stagger", "30", "90"}, "WS-0042", nullptr, c.error);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.errors, c.message);
        EXPECT_EQ(r.output, "sleep.. 38 sec.\n") << "the announcement still goes out";
        EXPECT_EQ(world.output_at_wait, "sleep.. 38 sec.\n");
        EXPECT_EQ(world.waits, std::vector<uint64_t>{38000});
    }
}

TEST(RunCommand, NameArgumentReplacesTheMachineName)
{
    EXPECT_EQ(run({"stagger", "30", "90", "WS-0042"}, "OTHER-HOST").output, "sleep.. 38 sec.\n");
    EXPECT_EQ(world.name_calls, 1);
    EXPECT_EQ(run({"stagger", "30", "90", "WS-0042", "more", "and more"}, "OTHER-HOST").output,
              "sleep.. 38 sec.\n");
    EXPECT_NE(run({"stagger", "30", "90"}, "OTHER-HOST").output, "sleep.. 38 sec.\n");
}

TEST(RunCommand, LongNameArgumentCountsItsFirstFifteenBytes)
{
    // 15 characters of the 20 count; a 16th would change the weight.
    const std::string cut = run({"stagger", "0", "131075", "ABCDEFGHIJKLMNO"}).output;
    EXPECT_EQ(run({"stagger", "0", "131075", "ABCDEFGHIJKLMNOPQRST"}).output, cut);
    EXPECT_EQ(run({"stagger", "0", "131075", "ABCDEFGHIJKLMNOP"}).output, cut);
    // Were the bytes past the 15th counted, the delay would differ.
    EXPECT_NE(
        pick_delay(
            first_draw(draw_seed(name_weight("ABCDEFGHIJKLMNOPQRST"), clock_mix(1700000000, 1700000000))), 0,
            131075),
        pick_delay(first_draw(draw_seed(name_weight("ABCDEFGHIJKLMNO"), clock_mix(1700000000, 1700000000))),
                   0, 131075));
}

TEST(RunCommand, EmptyNameArgumentIsTheEmptyName)
{
    // The empty name weighs 0: seed 0, draw 38, the lower bound for spans up to 862.
    EXPECT_EQ(run({"stagger", "862", "1", ""}).output, "sleep.. 1 sec.\n");
    EXPECT_EQ(run({"stagger", "863", "1", ""}).output, "sleep.. 2 sec.\n");
}

TEST(RunCommand, MachineNameThatCannotBeHadIsTheEmptyName)
{
    // No message and no other status: the run draws with the empty name.
    const run_result r = run({"stagger", "1000", "100000"}, nullptr);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output, "sleep.. 1114 sec.\n"); // 1000 + 38 * 99001 / 32767
    EXPECT_EQ(r.errors, "");
    EXPECT_EQ(world.name_calls, 1);
}

TEST(RunCommand, LargeDelaysAreAnnouncedAndWaitedInFull)
{
    const struct {
        const char* bound;
        const char* line;
        uint64_t milliseconds;
    } cases[] = {
        {"4294967", "sleep.. 4294967 sec.\n", 4294967000u},
        {"4294968", "sleep.. 4294968 sec.\n", 4294968000u}, // would wrap in 32 bits
        {"2147483647", "sleep.. 2147483647 sec.\n", 2147483647000u},
        {"2147483648", "sleep.. 2147483648 sec.\n", 2147483648000u}, // not negative
        {"4294967295", "sleep.. 4294967295 sec.\n", 4294967295000u},
        {"4294967296", "sleep.. 0 sec.\n", 0}, // the bound wraps to 0
    };
    for (const auto& c : cases) {
        const run_result r = run({"stagger", c.bound, c.bound});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.output, c.line);
        EXPECT_EQ(world.waits, std::vector<uint64_t>{c.milliseconds}) << c.bound;
    }
}

TEST(RunCommand, FailedWritesStillWaitAndSucceed)
{
    FILE* full = std::fopen("/dev/full", "w"); // every write fails
    if (full == nullptr)
        GTEST_SKIP() << "no /dev/full here";
    const run_result r = run({"stagger", "3", "3"}, "WS-0042", full);
    std::fclose(full);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(world.waits, std::vector<uint64_t>{3000});
}

} // namespace
