// The rules' presentation as tests see it: every call counted, and their order recorded while a game is watched.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "rules/GameRules.h"

namespace test_support {

enum class Call { DrawWell, DrawNextPiece, SwitchControlsForGameOver, ShowGameOverMessage };

// Counts every call. Once it watches a game it also records the calls in order, with the well as it was at each
// DrawWell; until then it allocates nothing, so a game can be played under an allocation count.
class RecordingPresentation final : public GamePresentation {
public:
    void Watch(const GameRules& rules) { rules_ = &rules; }

    void DrawWell() override {
        Record(Call::DrawWell);
        if (rules_ != nullptr) {
            drawnWells.push_back(rules_->well);
        }
    }
    void DrawNextPiece() override { Record(Call::DrawNextPiece); }
    void SwitchControlsForGameOver() override { Record(Call::SwitchControlsForGameOver); }
    void ShowGameOverMessage() override { Record(Call::ShowGameOverMessage); }

    // Calls of that kind since construction or the last Clear.
    int Count(const Call call) const { return counts_[static_cast<std::size_t>(call)]; }
    void Clear() {
        counts_ = {};
        calls.clear();
        drawnWells.clear();
    }

    std::vector<Call> calls;
    std::vector<TWell> drawnWells;

private:
    void Record(const Call call) {
        ++counts_[static_cast<std::size_t>(call)];
        if (rules_ != nullptr) {
            calls.push_back(call);
        }
    }

    std::array<int, 4> counts_{};
    const GameRules* rules_ = nullptr;
};

}  // namespace test_support
