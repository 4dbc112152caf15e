// Mixing of the playing channels.
#include "audio/real/output/Mixer.h"

#include <algorithm>

namespace vextil::audio {

// Mixes the playing channels into a stereo float buffer, in blocks of at most kMixBlockFrames;
// each channel is read, run through its effects and added in turn.
void Mixer::Render(float* stereo, std::size_t frames) {
    while (frames > 0) {
        const std::size_t block = std::min(frames, kMixBlockFrames);
        RenderBlock(stereo, block);
        stereo += 2 * block;
        frames -= block;
    }
}

void Mixer::RenderBlock(float* stereo, std::size_t frames) {
    std::fill(stereo, stereo + 2 * frames, 0.0f);
    for (auto& [handle, channel] : channels_) {
        if (!channel.playing) {
            continue;
        }
        const std::size_t got = channel.source->Read(scratch_.data(), frames);
        for (auto& [fx, band] : channel.effects) {
            band.Process(scratch_.data(), got);
        }
        for (std::size_t i = 0; i < 2 * got; ++i) {
            stereo[i] += scratch_[i];
        }
        // A short read alone may be a stream waiting for data, so the channel keeps playing until
        // its source has ended.
        if (got < frames && channel.source->Ended()) {
            channel.playing = false;
        }
    }
    // Clamped after the sum: 0.8 and 0.8 give 1.0.
    for (std::size_t i = 0; i < 2 * frames; ++i) {
        stereo[i] = std::clamp(stereo[i], -1.0f, 1.0f);
    }
}

}  // namespace vextil::audio
