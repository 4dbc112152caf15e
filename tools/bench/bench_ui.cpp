// The main window's redraw of the well and its game-over fill, timed where the repaint really paints.
// Run under a display, where repaint() paints and flushes at once:
//   xvfb-run -a env QT_QPA_PLATFORM=xcb build/tools/bench/bench_ui
// or headless, where each redraw is followed by a render of the window into an image:
//   QT_QPA_PLATFORM=offscreen build/tools/bench/bench_ui
// The "paints" counter is the window's paint events per redraw: 1 means every repaint reached the screen.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QTest>

#include <memory>

#include "assets/sprites.h"
#include "forms/Application.h"
#include "rules/Random.h"
#include "ui/Unit2.h"
#include "ui/game.h"

namespace {

// Where repaint() does not paint (a headless platform), each redraw renders the window into an image instead.
class BenchForm final : public TForm1 {
public:
    using TForm1::TForm1;

    void DrawWell() override {
        TForm1::DrawWell();
        ++redraws;
        if (renderEachRedraw) {
            render(&frame);
        }
    }
    void ShowGameOverMessage() override {}  // the box would wait for a player

    bool event(QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++paints;
        }
        return TForm1::event(event);
    }

    bool renderEachRedraw = false;
    long redraws = 0;
    long paints = 0;
    QImage frame{792, 566, QImage::Format_RGB32};
};

struct Bench {
    Bench() {
        form.show();
        const bool exposed = QTest::qWaitForWindowExposed(&form, 2000);
        // Probe: does a repaint of this window paint on this platform?
        const long before = form.paints;
        form.repaint();
        form.renderEachRedraw = !exposed || form.paints == before;
    }

    // A well in mid-game: the floor and a ragged stack of pieces in the lower half.
    void MidGameWell() {
        GameRules& rules = form.Rules();
        rules.ResetWell();
        for (int column = 1; column <= TWell::kColumns; ++column) {
            for (int row = 14 + column % 4; row < TWell::kFloorRow; ++row) {
                rules.well.Cell(column, row) = static_cast<std::uint8_t>(1 + (column + row) % 7);
            }
        }
        rules.score = 123456;
        rules.lines = 789;
        rules.gameActive = true;
    }

    MonotonicClock clock;
    RuntimeRandom random{clock};
    Tsprite sprite;
    TForm2 form2;
    QWidget principal;
    TApplication application;
    BenchForm form{random, sprite, form2, principal, application};
};

// Made in main and gone before the application object, as windows must be.
Bench* theBench = nullptr;

Bench& TheBench() {
    return *theBench;
}

void Report(benchmark::State& state, const BenchForm& form, long redraws, long paints) {
    state.counters["redraws"] = benchmark::Counter(double(redraws), benchmark::Counter::kAvgIterations);
    state.counters["paints"] = benchmark::Counter(redraws > 0 ? double(paints) / double(redraws) : 0.0);
    state.SetLabel(form.renderEachRedraw ? "rendered into an image" : "repainted on screen");
}

void BM_DrawWell(benchmark::State& state) {
    Bench& bench = TheBench();
    bench.MidGameWell();
    const long redraws = bench.form.redraws;
    const long paints = bench.form.paints;
    for (auto _ : state) {
        bench.form.DrawWell();
    }
    Report(state, bench.form, bench.form.redraws - redraws, bench.form.paints - paints);
}
BENCHMARK(BM_DrawWell)->Unit(benchmark::kMicrosecond);

// The whole grey fill of a game's end, one redraw per empty cell, from the mid-game well.
void BM_GameOverFill(benchmark::State& state) {
    Bench& bench = TheBench();
    long redraws = 0;
    long paints = 0;
    for (auto _ : state) {
        state.PauseTiming();
        bench.MidGameWell();
        const long redrawsBefore = bench.form.redraws;
        const long paintsBefore = bench.form.paints;
        state.ResumeTiming();
        bench.form.Rules().EndGame();
        state.PauseTiming();
        redraws += bench.form.redraws - redrawsBefore;
        paints += bench.form.paints - paintsBefore;
        state.ResumeTiming();
    }
    Report(state, bench.form, redraws, paints);
}
BENCHMARK(BM_GameOverFill)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("SDL_AUDIODRIVER")) {
        qputenv("SDL_AUDIODRIVER", "dummy");  // the music plays nowhere while the window is timed
    }
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    {
        Bench bench;
        theBench = &bench;
        benchmark::RunSpecifiedBenchmarks();
        theBench = nullptr;
    }
    benchmark::Shutdown();
    return 0;
}
