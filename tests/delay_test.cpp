#include "delay.h"
#include "platform.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// The clock reads 1700000000 (2023-11-14 22:13:20 UTC) and the machine is WS-0042.
TEST(WorkedExample, EveryStepComesOutExactly)
{
    EXPECT_EQ(name_weight("WS-0042"), 1069u);
    EXPECT_EQ(clock_mix(1700000000, 1700000000), 95323u);
    const uint32_t seed = draw_seed(1069, 95323);
    EXPECT_EQ(seed, 101900287u);
    EXPECT_EQ(generator_step(seed), 2439690950u);
    generator_seed(seed);
    EXPECT_EQ(generator_next(), 4458u);
    EXPECT_EQ(4458u * 61u / draw_max, 8u);
    EXPECT_EQ(pick_delay(4458, 30, 90), 38u);
    EXPECT_EQ(draw_delay("WS-0042", 30, 90, [] { return int32_t{1700000000}; }), 38u);
}

struct weight_case {
    const char* name;
    uint32_t weight;
};

TEST(NameWeight, PositionWeightedSignedBytes)
{
    const weight_case cases[] = {
        {"", 0},
        {"A", 0}, // position 0 never counts
        {"AB", 66},
        {"BA", 65},                               // order matters, but only through positions
        {"\x41\xE9", static_cast<uint32_t>(-23)}, // 0xE9 counts as 0xE9 - 256
        {"\x80\x80", static_cast<uint32_t>(-128)},
        {"A\x01\xFF", static_cast<uint32_t>(1 - 2)}, // 1*1 + 2*(-1): cancels to -1
        {"AB\xFF\x01", static_cast<uint32_t>(66 - 3 + 4)},
        {"\x7F\x7F\x7F\x7F\x7F\x7F\x7F\x7F\x7F\x7F\x7F\x7F\x7F\x7F\x7F", 127u * 105u},
        {"\x80\x80\x80\x80\x80\x80\x80\x80\x80\x80\x80\x80\x80\x80\x80", static_cast<uint32_t>(-128 * 105)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(name_weight(c.name), c.weight)
            << "name of length " << std::char_traits<char>::length(c.name);
}

TEST(NameWeight, CancellingBytesWeighZero)
{
    // 1*2 + 2*(-1) = 0: such a name seeds 0 whatever the time.
    EXPECT_EQ(name_weight("A\x02\xFF"), 0u);
}

struct mix_case {
    int32_t first;
    int32_t second;
    uint32_t mix;
};

TEST(ClockMix, DayFromFirstReadingSecondOfDayFromSecond)
{
    const mix_case cases[] = {
        {1700000000, 1700000000, 19675u ^ 80000u},
        {0, 0, 0},
        {86399, 86399, 86399},
        {86400, 86400, 1},
        {86399, 86400, 0},     // across midnight: day 0, second 0
        {-1, -1, 0xFFFFFFFFu}, // the clock's failure value: day 0, second -1
        {-86401, -86401, 0},   // truncation toward zero: day -1, second -1
        {INT32_MAX, INT32_MAX, 24855u ^ 11647u},
        {INT32_MIN, INT32_MIN, static_cast<uint32_t>(-24855) ^ static_cast<uint32_t>(-11648)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(clock_mix(c.first, c.second), c.mix) << c.first << ", " << c.second;
}

TEST(Generator, MatchesTheClassicSequence)
{
    generator_seed(1);
    const uint32_t expected[] = {41, 18467, 6334, 26500, 19169};
    for (const uint32_t draw : expected)
        EXPECT_EQ(generator_next(), draw);
}

TEST(Generator, SeedZero)
{
    EXPECT_EQ(generator_step(0), 2531011u);
    generator_seed(0);
    EXPECT_EQ(generator_next(), 38u);
    EXPECT_EQ(first_draw(0), 38u);
}

TEST(Generator, SeedingRestartsTheSequence)
{
    generator_seed(101900287);
    const uint32_t first = generator_next();
    generator_next();
    generator_seed(101900287);
    EXPECT_EQ(generator_next(), first);
    EXPECT_EQ(first_draw(101900287), first);
}

struct pick_case {
    uint32_t draw;
    uint32_t lower;
    uint32_t upper;
    uint32_t delay;
};

TEST(PickDelay, ScalesIntoTheClosedRange)
{
    const pick_case cases[] = {
        {4458, 30, 90, 38},
        {0, 30, 90, 30},
        {32766, 30, 90, 90},
        {32767, 30, 90, 90}, // offset 61 clamped to 60
        {0, 7, 7, 7},        // span 1
        {32767, 7, 7, 7},
        {38, 0, 861, 0}, // seed 0's draw: lower for every span up to 862
        {38, 100, 961, 100},
        {38, 0, 862, 1},            // span 863 is the first to move it
        {32767, 0, 131075, 131075}, // span 131076: the largest without a wrap
        {32767, 0, 131076, 0},      // span 131077: the product wraps to 32763
        {32767, 0, 0xFFFFFFFFu, 0}, // span wraps to 0
        {32767, 0xFFFFFFF0u, 0xFFFFFFFFu, 0xFFFFFFFFu},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pick_delay(c.draw, c.lower, c.upper), c.delay)
            << "draw " << c.draw << " in " << c.lower << ".." << c.upper;
}

TEST(PickDelay, EveryDrawStaysInRangeAndWithinTheWrapLimit)
{
    EXPECT_EQ(max_offset, 131076u);
    const struct {
        uint32_t lower;
        uint32_t upper;
    } ranges[] = {{0, 0},          {30, 90},    {0, 32766},          {0, 32767},
                  {5, 131080},     {0, 200000}, {1000, 0xFFFFFFFFu}, {0xFFFFFF00u, 0xFFFFFFFFu},
                  {0, 0xFFFFFFFFu}};
    for (const auto& r : ranges) {
        for (uint32_t draw = 0; draw <= draw_max; ++draw) {
            const uint32_t delay = pick_delay(draw, r.lower, r.upper);
            ASSERT_GE(delay, r.lower) << "draw " << draw;
            ASSERT_LE(delay, r.upper) << "draw " << draw;
            ASSERT_LE(delay - r.lower, max_offset) << "draw " << draw;
        }
    }
}

// A clock that gives the next of a list of readings, counting them.
int32_t readings[2];
int reads;
int32_t listed_clock() { return readings[reads++ % 2]; }

TEST(DrawDelay, ReadsTheClockTwiceTakingDayAndSecondApart)
{
    // Across midnight: day 0 from the first reading, second 0 from the second,
    // so the mix is 0 and the seed is 0, whatever the name.
    readings[0] = 86399;
    readings[1] = 86400;
    reads = 0;
    EXPECT_EQ(draw_delay("WS-0042", 0, 862, listed_clock), 1u);
    EXPECT_EQ(reads, 2);
    // Either reading alone would give another delay.
    EXPECT_EQ(pick_delay(first_draw(draw_seed(1069, clock_mix(86399, 86399))), 0, 862), 368u);
    EXPECT_EQ(pick_delay(first_draw(draw_seed(1069, clock_mix(86400, 86400))), 0, 862), 92u);
}

TEST(DrawDelay, ClockFailureSeedsMinusTheWeight)
{
    EXPECT_EQ(draw_delay("WS-0042", 0, 131075, [] { return int32_t{-1}; }),
              pick_delay(first_draw(0u - 1069u), 0, 131075));
}

TEST(DrawDelay, NamesThatWeighZeroDrawTheLowerBoundAtAnyTime)
{
    for (const int32_t now : {0, 1700000000, 1799999999, -1})
        for (const char* name : {"", "A", "A\x02\xFF"}) {
            readings[0] = readings[1] = now;
            EXPECT_EQ(draw_delay(name, 40, 901, listed_clock), 40u);
            EXPECT_EQ(draw_delay(name, 40, 902, listed_clock), 41u);
        }
}

TEST(Clock, WindowsSystemTimeReadsAsTheLinuxClockDoes)
{
    // Ticks of 100 ns since 1601 (what GetSystemTimeAsFileTime gives), the
    // seconds since 1970, and the reading: the low 32 bits, as on Linux.
    const struct {
        uint64_t ticks;
        int64_t seconds;
        int32_t reading;
    } cases[] = {
        {116444736000000000u, 0, 0},                      // 1970-01-01T00:00:00Z
        {133444736009999999u, 1700000000, 1700000000},    // a tick before the next second
        {137919572470000000u, 2147483647, 2147483647},    // 2038-01-19T03:14:07Z
        {137919572480000000u, 2147483648, INT32_MIN},     // 03:14:08, where 32 bits end
        {137919572490000000u, 2147483649, INT32_MIN + 1}, // and a second later
        {159394408950000000u, 4294967295, -1},            // 2106-02-07T06:28:15Z
        {159394408960000000u, 4294967296, 0},             // 06:28:16: the reading wraps to 0
        {159395272960000000u, 4295053696, 86400},         // a day later
        {116444735995000000u, -1, -1},                    // half a second before 1970
    };
    for (const auto& c : cases) {
        EXPECT_EQ(seconds_since_1970(c.ticks), c.seconds) << c.ticks;
        EXPECT_EQ(clock_reading(seconds_since_1970(c.ticks)), c.reading) << c.ticks;
    }
}

} // namespace
