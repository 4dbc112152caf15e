// The cost of one second of music as the audio thread makes it: module rendering, ten equalizer bands, mixing.
// Each iteration is one second of output, so the reported time per iteration is the fraction of real time.
#include "audio/real/Limits.h"
#include "audio/real/module/ModuleSource.h"
#include "audio/real/output/Mixer.h"
#include "tests/audio/layer/TestAudioFiles.h"

#include <benchmark/benchmark.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

using namespace vextil::audio;

constexpr std::array<float, 10> kCentresHz{80, 170, 310, 600, 1000, 3000, 6000, 10000, 12000, 14000};

// The game's music when it is in the source tree, else a generated module.
std::vector<unsigned char> MusicBytes() {
    const std::filesystem::path music = std::filesystem::path(VEXTIL_SOURCE_DIR) / "assets" / "game.mus";
    std::ifstream in(music, std::ios::binary);
    if (in) {
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    return testing::MakeModule(64);
}

std::unique_ptr<ModuleSource> LoadMusic() {
    const auto bytes = MusicBytes();
    return ModuleSource::Load(bytes.data(), bytes.size(), ModuleFlags{true});
}

// Renders one second in the audio device's block size; a song that ends starts again.
template <typename RenderBlock>
void OneSecond(RenderBlock&& render) {
    for (std::size_t done = 0; done < kOutputRate; done += kMixBlockFrames) {
        render(std::min(kMixBlockFrames, kOutputRate - done));
    }
}

void ReportRealTimeFraction(benchmark::State& state) {
    state.counters["cpu_seconds_per_music_second"] =
            benchmark::Counter(1.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_ModuleRender(benchmark::State& state) {
    auto module = LoadMusic();
    std::vector<float> block(2 * kMixBlockFrames);
    for (auto _ : state) {
        OneSecond([&](std::size_t frames) {
            if (module->Read(block.data(), frames) < frames) {
                module->Rewind();
            }
        });
        benchmark::DoNotOptimize(block.data());
    }
    ReportRealTimeFraction(state);
}
BENCHMARK(BM_ModuleRender)->Unit(benchmark::kMillisecond);

void BM_TenBands(benchmark::State& state) {
    std::array<PeakingBand, 10> bands;
    for (std::size_t i = 0; i < bands.size(); ++i) {
        bands[i].SetParameters(BassParamEq{kCentresHz[i], 3.0f, i % 2 == 0 ? 3.0f : -3.0f});
    }
    std::vector<float> block(2 * kMixBlockFrames, 0.25f);
    for (auto _ : state) {
        OneSecond([&](std::size_t frames) {
            for (auto& band : bands) {
                band.Process(block.data(), frames);
            }
        });
        benchmark::DoNotOptimize(block.data());
    }
    ReportRealTimeFraction(state);
}
BENCHMARK(BM_TenBands)->Unit(benchmark::kMillisecond);

// The whole audio thread's work for the game: the module on a channel with its ten bands, mixed.
void BM_MusicSecond(benchmark::State& state) {
    Mixer mixer;
    Channel channel;
    channel.kind = ChannelKind::Module;
    channel.source = LoadMusic();
    channel.playing = true;
    for (std::size_t i = 0; i < kCentresHz.size(); ++i) {
        PeakingBand band;
        band.SetParameters(BassParamEq{kCentresHz[i], 3.0f, 0.0f});
        channel.effects.emplace_back(static_cast<BassFx>(i + 2), band);
    }
    Channel& playing = mixer.Channels().emplace(1, std::move(channel)).first->second;
    std::vector<float> block(2 * kMixBlockFrames);
    for (auto _ : state) {
        OneSecond([&](std::size_t frames) {
            mixer.Render(block.data(), frames);
            if (!playing.playing) {
                playing.source->Rewind();
                playing.playing = true;
            }
        });
        benchmark::DoNotOptimize(block.data());
    }
    ReportRealTimeFraction(state);
}
BENCHMARK(BM_MusicSecond)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
