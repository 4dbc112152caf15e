// How long the rule operations of one gravity tick or key take, with a presentation that draws nothing.
#include <benchmark/benchmark.h>

#include "rules/GameRules.h"

namespace {

// Counts the calls so that nothing of them can be optimised away.
class SilentPresentation final : public GamePresentation {
public:
    void DrawWell() override { ++calls; }
    void DrawNextPiece() override { ++calls; }
    void SwitchControlsForGameOver() override { ++calls; }
    void ShowGameOverMessage() override { ++calls; }
    long calls = 0;
};

TPieceMatrix FlatLine() {
    TPieceMatrix line;
    for (int column = 1; column <= 4; ++column) {
        line.Cell(column, 4) = 1;
    }
    return line;
}

TPieceMatrix UprightLine() {
    TPieceMatrix line;
    for (int row = 1; row <= 4; ++row) {
        line.Cell(1, row) = 1;
    }
    return line;
}

// A falling flat line steps down through the empty well; once in a while (every 22 steps, before it would
// land) it is taken out and put back above the well.
void BM_StepDown(benchmark::State& state) {
    MonotonicClock clock;
    RuntimeRandom random(clock);
    SilentPresentation presentation;
    GameRules rules(presentation, random);
    rules.StartGame();
    rules.currentPiece = FlatLine();
    for (auto _ : state) {
        if (rules.pieceY == 18) {
            rules.ErasePiece(rules.pieceX, rules.pieceY);
            rules.pieceY = -4;
        }
        rules.StepDown();
    }
    benchmark::DoNotOptimize(rules.well);
    if (rules.lines != 0 || presentation.calls != 2) {
        state.SkipWithError("the piece landed");
    }
}
BENCHMARK(BM_StepDown);

// An upright line drops into the gap in column 10 of four nearly full rows: the landing removes rows 20 to 23
// (88 redraws of the well), scores 782 and brings in the next piece. Each round restores the well first.
void BM_LandingWithFourRowClear(benchmark::State& state) {
    MonotonicClock clock;
    RuntimeRandom random(clock);
    SilentPresentation presentation;
    GameRules rules(presentation, random);
    rules.StartGame();
    for (int row = 20; row <= 23; ++row) {
        for (int column = 1; column <= 9; ++column) {
            rules.well.Cell(column, row) = 3;
        }
    }
    rules.currentPiece = UprightLine();
    rules.StampPiece(10, 19);
    const TWell ready = rules.well;
    const TPieceMatrix queued = rules.nextPiece;
    for (auto _ : state) {
        rules.well = ready;
        rules.currentPiece = UprightLine();
        rules.nextPiece = queued;
        rules.pieceX = 10;
        rules.pieceY = 19;
        rules.StepDown();
    }
    benchmark::DoNotOptimize(rules.well);
    if (rules.lines != 4 * static_cast<std::int32_t>(state.iterations())) {
        state.SkipWithError("the landing did not remove four rows");
    }
}
BENCHMARK(BM_LandingWithFourRowClear);

// A flat line dropped from the entry position onto the floor of an empty well, landing there.
void BM_HardDrop(benchmark::State& state) {
    MonotonicClock clock;
    RuntimeRandom random(clock);
    SilentPresentation presentation;
    GameRules rules(presentation, random);
    rules.StartGame();
    const TWell empty = rules.well;
    for (auto _ : state) {
        rules.well = empty;
        rules.currentPiece = FlatLine();
        rules.pieceX = 4;
        rules.pieceY = 0;
        rules.HardDrop();
    }
    benchmark::DoNotOptimize(rules.well);
    if (rules.well.Cell(4, 23) != 1 || !rules.gameActive) {
        state.SkipWithError("the drop did not reach the floor");
    }
}
BENCHMARK(BM_HardDrop);

}  // namespace

BENCHMARK_MAIN();
