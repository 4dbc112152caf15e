// The runtime's pseudo-random generator: a 32-bit linear congruential sequence seeded from a clock.
#pragma once

#include <cstdint>

// A high-resolution counter; only its low 32 bits are read.
class Clock {
public:
    virtual ~Clock() = default;
    virtual std::uint32_t ReadCounter() = 0;
};

// CLOCK_MONOTONIC in nanoseconds, low 32 bits.
class MonotonicClock final : public Clock {
public:
    std::uint32_t ReadCounter() override;
};

// The generator the game and the title screen draw from; the clock is injected so tests can fix the seed.
class RuntimeRandom {
public:
    explicit RuntimeRandom(Clock& clock);

    // seed := the clock's counter, low 32 bits.
    void Randomize();

    // Advances seed := seed * 134775813 + 1 (mod 2^32) and returns (seed * range) >> 32, which lies in
    // 0 .. range - 1. A range of 0 or less gives 0 (the seed still advances).
    std::int32_t Random(std::int32_t range);

    std::uint32_t seed = 0;

private:
    Clock& clock_;
};
