// A clock that reads the counters it is given, so the generators that seed from it draw what a test chose.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "rules/Random.h"

namespace test_support {

// Returns its scripted counters one per read, then the last one again once they run out; one counter scripted
// makes a clock that always reads the same.
class ScriptedClock final : public Clock {
public:
    explicit ScriptedClock(std::vector<std::uint32_t> counters = {0}) { Script(std::move(counters)); }

    // Replaces what is left of the script; the reads go on from the first of these counters.
    void Script(std::vector<std::uint32_t> counters) {
        counters_ = std::move(counters);
        next_ = 0;
    }

    std::uint32_t ReadCounter() override {
        ++reads;
        if (next_ < counters_.size()) {
            last_ = counters_[next_++];
        }
        return last_;
    }

    int reads = 0;

private:
    std::vector<std::uint32_t> counters_;
    std::size_t next_ = 0;
    std::uint32_t last_ = 0;
};

}  // namespace test_support
