// A clock that always reads the same counter, so a seeded generator gives the same sequence every run.
#pragma once

#include <cstdint>
#include <vector>

#include "rules/Random.h"

class FixedClock final : public Clock {
public:
    explicit FixedClock(std::uint32_t counter) : counter(counter) {}
    std::uint32_t ReadCounter() override { return counter; }
    std::uint32_t counter;
};

// The first seed from 0 up whose next draws below range are exactly wanted, in order.
inline std::uint32_t SeedGiving(const std::vector<std::int32_t>& wanted, std::int32_t range)
{
    FixedClock clock(0);
    for (std::uint32_t seed = 0;; ++seed) {
        RuntimeRandom random(clock);
        random.seed = seed;
        bool matches = true;
        for (const std::int32_t value : wanted)
            matches = matches && random.Random(range) == value;
        if (matches)
            return seed;
    }
}
