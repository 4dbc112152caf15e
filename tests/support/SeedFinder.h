// Finds the seeds and clock counters that make the runtime's generator draw what a test wants.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <stdexcept>

namespace test_support {

// The first seed from 0 up whose next draws below range are exactly wanted, in order. The generator's step
// (seed * 134775813 + 1, draw (seed * range) >> 32) is written out here, so no test finds its seeds with the
// code it checks.
inline std::uint32_t SeedGiving(const std::initializer_list<std::int32_t> wanted, const std::int32_t range) {
    for (std::uint64_t candidate = 0; candidate <= UINT32_MAX; ++candidate) {
        std::uint32_t seed = static_cast<std::uint32_t>(candidate);
        bool matches = true;
        for (const std::int32_t value : wanted) {
            seed = seed * 134775813u + 1u;
            const auto draw =
                    static_cast<std::int32_t>((std::uint64_t{seed} * static_cast<std::uint32_t>(range)) >> 32);
            matches = matches && draw == value;
        }
        if (matches) {
            return static_cast<std::uint32_t>(candidate);
        }
    }
    throw std::invalid_argument("no seed gives those draws");
}

// The first clock counter at which the rules generate shape 1..7: they seed from the counter, then draw
// 1 + Random(7).
inline std::uint32_t CounterForShape(const int shape) {
    return SeedGiving({shape - 1}, 7);
}

}  // namespace test_support
