// One full frame of the well (the board and 200 see-through tiles) against a plain copy of the same pixel count.
// Run: build/tools/bench/bench_pictures (prints each time and, at the end, the frame's ratio to the plain copy).
#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "assets/sprites.h"
#include "forms/Canvas.h"
#include "forms/ImageComponent.h"

namespace {

constexpr int kFramePixels = 200 * 400 + 200 * 20 * 20;  // the board plus 200 tiles

struct Well {
    Tsprite sprite;
    TImage surface{nullptr, QRect(290, 86, 200, 400)};
    std::vector<TImage*> tiles{sprite.redblk,   sprite.blueblk, sprite.orangeblk, sprite.cyanblk,
                               sprite.greenblk, sprite.pinkblk, sprite.torvaneblk};
};

Well& TheWell() {
    static Well well;
    return well;
}

void BM_WellFrame(benchmark::State& state) {
    Well& well = TheWell();
    TCanvas& canvas = well.surface.Canvas();
    for (auto _ : state) {
        canvas.Draw(0, 0, *well.sprite.board);
        for (int column = 0; column < 10; ++column) {
            for (int row = 0; row < 20; ++row) {
                canvas.Draw(20 * column, 20 * row, *well.tiles[std::size_t(column + row) % well.tiles.size()]);
            }
        }
        benchmark::DoNotOptimize(well.surface.picture().image().constBits());
    }
    state.SetItemsProcessed(state.iterations() * kFramePixels);
}
BENCHMARK(BM_WellFrame);

void BM_PlainCopy(benchmark::State& state) {
    std::vector<QRgb> from(kFramePixels, qRgb(1, 2, 3));
    std::vector<QRgb> to(kFramePixels);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), sizeof(QRgb) * kFramePixels);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kFramePixels);
}
BENCHMARK(BM_PlainCopy);

// Prints as usual and keeps each benchmark's CPU time per iteration for the closing ratio (CPU time, so that
// other work on a shared machine does not tilt it).
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration) {
                nanoseconds_[run.benchmark_name()] = run.GetAdjustedCPUTime();
            }
        }
    }
    double Of(const std::string& name) const {
        const auto found = nanoseconds_.find(name);
        return found == nanoseconds_.end() ? 0.0 : found->second;
    }

private:
    std::map<std::string, double> nanoseconds_;
};

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double frame = reporter.Of("BM_WellFrame");
    const double copy = reporter.Of("BM_PlainCopy");
    if (frame > 0 && copy > 0) {
        std::printf("CPU time per well frame: %.1f us, per plain copy of %d pixels: %.1f us, ratio %.2f\n",
                    frame / 1000.0, kFramePixels, copy / 1000.0, frame / copy);
    }
    benchmark::Shutdown();
    return 0;
}
