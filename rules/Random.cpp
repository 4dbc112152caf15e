// The runtime's generator and the monotonic clock that seeds it.
#include "rules/Random.h"

#include <ctime>

// Turns a monotonic clock reading into a 32-bit seed, then steps that seed once per draw and
// scales it to the range asked for.
std::uint32_t MonotonicClock::ReadCounter() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const std::uint64_t nanoseconds =
            static_cast<std::uint64_t>(now.tv_sec) * 1'000'000'000u + static_cast<std::uint64_t>(now.tv_nsec);
    return static_cast<std::uint32_t>(nanoseconds);
}

RuntimeRandom::RuntimeRandom(Clock& clock) : clock_(clock) {}

void RuntimeRandom::Randomize() {
    seed = clock_.ReadCounter();
}

std::int32_t RuntimeRandom::Random(const std::int32_t range) {
    seed = seed * 134775813u + 1u;
    if (range <= 0) {
        return 0;
    }
    // The product needs 64 bits: seed 0x80000000 with range 7 gives 0x380000000, whose upper half
    // is 3.
    return static_cast<std::int32_t>((static_cast<std::uint64_t>(seed) * static_cast<std::uint64_t>(range)) >> 32);
}
