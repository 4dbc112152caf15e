// Playback of a stream held in memory.
#include "audio/real/DecodedStream.h"

#include "audio/real/Limits.h"

#include <algorithm>

namespace vextil::audio {

// Plays 16-bit samples from memory through one cursor counted in output frames. Read advances it,
// Rewind zeroes it, and PositionBytes converts it to the channel's own rate. The frame count
// divides by channels, so that must not be 0.
DecodedStream::DecodedStream(std::vector<std::int16_t> samples, int channels, int channelRate, std::uint64_t channelFrames)
    : samples_(std::move(samples)),
      channels_(channels),
      channelRate_(channelRate),
      channelFrames_(channelFrames),
      outputFrames_(samples_.size() / static_cast<std::size_t>(channels)) {}

std::size_t DecodedStream::Read(float* stereo, std::size_t frames) {
    constexpr float kScale = 1.0f / 32768.0f;
    // The cursor never passes outputFrames_, so the subtraction cannot wrap; at the end count is
    // 0.
    const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(frames, outputFrames_ - cursor_));
    const std::int16_t* in = samples_.data() + cursor_ * static_cast<std::uint64_t>(channels_);
    if (channels_ == 1) {
        for (std::size_t f = 0; f < count; ++f) {
            stereo[2 * f] = stereo[2 * f + 1] = static_cast<float>(in[f]) * kScale;
        }
    } else {
        for (std::size_t i = 0; i < 2 * count; ++i) {
            stereo[i] = static_cast<float>(in[i]) * kScale;
        }
    }
    cursor_ += count;
    return count;
}

std::uint64_t DecodedStream::PositionBytes() const {
    if (Ended()) {
        return LengthBytes();
    }
    // The output runs at its own rate; the channel counts at the file's.
    const std::uint64_t channelFrame = cursor_ * static_cast<std::uint64_t>(channelRate_) / kOutputRate;
    // For a 22050 Hz mono channel, cursor 44100 gives channel frame 22050, hence 44100 bytes.
    return std::min(channelFrame, channelFrames_) * blockBytes();
}

bool DecodedStream::Rewind() {
    cursor_ = 0;
    return true;
}

}  // namespace vextil::audio
