// The channels that are open and the mix of those playing, rendered on the audio thread without allocating.
#pragma once

#include "audio/Bass.h"
#include "audio/real/ChannelSource.h"
#include "audio/real/Limits.h"
#include "audio/real/output/PeakingBand.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace vextil::audio {

enum class ChannelKind { Stream, Module };

struct Channel {
    ChannelKind kind = ChannelKind::Stream;
    std::unique_ptr<ChannelSource> source;
    bool effectsAllowed = false;
    bool playing = false;
    std::uint32_t orderCount = 0;                         // a module's length in orders
    std::vector<std::pair<BassFx, PeakingBand>> effects;  // applied in the order they were set
};

// Every member but Render runs with the audio thread locked out; Render is the audio thread's.
class Mixer {
public:
    // Writes frames interleaved stereo frames: the sum of the playing channels after their effects, within -1..1.
    void Render(float* stereo, std::size_t frames);

    std::map<BassHandle, Channel>& Channels() { return channels_; }
    const std::map<BassHandle, Channel>& Channels() const { return channels_; }

private:
    void RenderBlock(float* stereo, std::size_t frames);

    std::map<BassHandle, Channel> channels_;
    std::array<float, 2 * kMixBlockFrames> scratch_{};
};

}  // namespace vextil::audio
