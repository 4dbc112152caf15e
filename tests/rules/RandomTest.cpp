// The runtime's generator: seeding from the clock, the congruential step and the draw within a range.
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <random>

#include "tests/rules/RulesTestSupport.h"

namespace {

using namespace rules_test;

// Drives RuntimeRandom through its public seed, so a case can set the state directly and read back
// what a draw leaves behind. Randomize copies one counter from the injected clock into the seed;
// Random steps the seed and scales the result to the range. The cases pin exact values first and
// then bounds over many seeds, and the last one holds the real clock against clock_gettime.
TEST(RuntimeRandom, RandomizeTakesTheClockReading) {
    ScriptedClock clock({0xDEADBEEFu, 17u});
    RuntimeRandom random(clock);
    EXPECT_EQ(random.seed, 0u);
    random.Randomize();
    EXPECT_EQ(random.seed, 0xDEADBEEFu);
    random.Randomize();
    EXPECT_EQ(random.seed, 17u);
    EXPECT_EQ(clock.reads, 2);
}

TEST(RuntimeRandom, StepsTheSeedAndScalesTheDraw) {
    // Worked by hand: 0 steps to 1; 2^32 - 1 steps to 2^32 - 134775813 + 1 = 4160191484, and
    // 4160191484 * 7 / 2^32 = 6.78; 1 steps to 134775814, and 134775814 * 1000 / 2^32 = 31.4.
    struct Case {
        std::uint32_t seed;
        std::int32_t range;
        std::uint32_t nextSeed;
        std::int32_t draw;
    };
    // Ranges 1, 0 and -3 all draw 0, yet the seed still steps: from 5 it goes to 5 * 134775813 + 1
    // = 673879066.
    for (const Case c : {Case{0u, 7, 1u, 0}, Case{0xFFFFFFFFu, 7, 4160191484u, 6}, Case{1u, 1000, 134775814u, 31},
                         Case{1u, 1, 134775814u, 0}, Case{5u, 0, 673879066u, 0}, Case{5u, -3, 673879066u, 0}}) {
        ScriptedClock clock;
        RuntimeRandom random(clock);
        random.seed = c.seed;
        EXPECT_EQ(random.Random(c.range), c.draw) << c.seed << " in " << c.range;
        EXPECT_EQ(random.seed, c.nextSeed) << c.seed;
    }
}

TEST(RuntimeRandom, DrawsStayWithinTheRange) {
    ScriptedClock clock;
    RuntimeRandom random(clock);
    std::mt19937 seeds(12345);
    for (const std::int32_t range : {1, 2, 7, 320, 0x7FFFFFFF}) {
        // Both extremes start just outside the permitted results, so the first valid draw replaces
        // them.
        std::int32_t lowest = range;
        std::int32_t highest = -1;
        for (int i = 0; i < 2000; ++i) {
            random.seed = static_cast<std::uint32_t>(seeds());
            const std::int32_t draw = random.Random(range);
            lowest = std::min(lowest, draw);
            highest = std::max(highest, draw);
        }
        EXPECT_GE(lowest, 0) << range;
        EXPECT_LT(highest, range) << range;
        // 2000 draws reach both ends of a range of at most 7 values; for 0x7FFFFFFF they
        // practically cannot, so the larger ranges get the bounds check alone.
        if (range <= 7) {
            EXPECT_EQ(lowest, 0) << range;
            EXPECT_EQ(highest, range - 1) << range;
        }
    }
}

TEST(MonotonicClock, ReadsTheMonotonicNanosecondsLowBits) {
    const auto nanoseconds = [] {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        return static_cast<std::uint32_t>(static_cast<std::uint64_t>(now.tv_sec) * 1'000'000'000u +
                                          static_cast<std::uint64_t>(now.tv_nsec));
    };
    MonotonicClock clock;
    const std::uint32_t before = nanoseconds();
    // The reading lies between two of the test's own, so its distance from the first cannot exceed
    // the whole span.
    const std::uint32_t reading = clock.ReadCounter();
    const std::uint32_t after = nanoseconds();
    // Differences modulo 2^32 survive the wrap of the low bits every 4.3 seconds.
    EXPECT_LE(static_cast<std::uint32_t>(reading - before), static_cast<std::uint32_t>(after - before));
}

}  // namespace
