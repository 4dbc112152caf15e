// Feeds arbitrary bytes to the stream loader and the module loader and mixes a second of what they give.
#include "audio/real/Limits.h"
#include "audio/real/module/ModuleSource.h"
#include "audio/real/output/Mixer.h"
#include "audio/real/stream/StreamLoader.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

using namespace vextil::audio;

constexpr std::array<float, 10> kCentresHz{80, 170, 310, 600, 1000, 3000, 6000, 10000, 12000, 14000};

void AddChannel(Mixer& mixer, BassHandle handle, std::unique_ptr<ChannelSource> source, float gainDb) {
    Channel channel;
    channel.source = std::move(source);
    channel.playing = true;
    for (std::size_t band = 0; band < kCentresHz.size(); ++band) {
        PeakingBand eq;
        eq.SetParameters(BassParamEq{kCentresHz[band], 3.0f, band % 2 == 0 ? gainDb : -gainDb});
        channel.effects.emplace_back(static_cast<BassFx>(100 + band), eq);
    }
    mixer.Channels().emplace(handle, std::move(channel));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The flags come from the size, so the seeds stay plain files of their formats.
    const StreamFlags streamFlags{(size & 1) != 0, (size & 2) != 0};
    const ModuleFlags moduleFlags{(size & 4) != 0};
    Mixer mixer;
    if (auto stream = LoadStreamMemory(data, size, streamFlags)) {
        if (stream->LengthBytes() == 0 || stream->BytesPerSecond() == 0) {
            __builtin_trap();
        }
        AddChannel(mixer, 1, std::move(stream), 6.0f);
    }
    if (auto module = ModuleSource::Load(data, size, moduleFlags)) {
        if (module->LengthBytes() == 0) {
            __builtin_trap();
        }
        AddChannel(mixer, 2, std::move(module), -15.0f);
    }
    if (mixer.Channels().empty()) {
        return 0;
    }
    std::vector<float> output(2 * 4096);
    for (int rendered = 0; rendered < kOutputRate; rendered += 4096) {
        mixer.Render(output.data(), 4096);
        for (const float sample : output) {
            if (!(sample >= -1.0f && sample <= 1.0f)) {
                __builtin_trap();  // not a number, or outside the mix's range
            }
        }
    }
    for (const auto& [handle, channel] : mixer.Channels()) {
        if (channel.source->PositionBytes() > channel.source->LengthBytes()) {
            __builtin_trap();
        }
    }
    return 0;
}
