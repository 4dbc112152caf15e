// A stream decoded whole on open: output-rate 16-bit frames in memory, played from a cursor.
#pragma once

#include "audio/real/ChannelSource.h"

#include <cstdint>
#include <vector>

namespace vextil::audio {

class DecodedStream final : public ChannelSource {
public:
    // samples: interleaved at the output rate, channels 1 or 2; channelFrames: the length at the channel's own rate.
    DecodedStream(std::vector<std::int16_t> samples, int channels, int channelRate, std::uint64_t channelFrames);

    std::size_t Read(float* stereo, std::size_t frames) override;
    bool Ended() const override { return cursor_ >= outputFrames_; }
    std::uint64_t PositionBytes() const override;
    std::uint64_t LengthBytes() const override { return channelFrames_ * blockBytes(); }
    std::uint32_t BytesPerSecond() const override { return static_cast<std::uint32_t>(channelRate_) * blockBytes(); }
    bool Rewind() override;

private:
    std::uint32_t blockBytes() const { return static_cast<std::uint32_t>(channels_) * 2; }

    std::vector<std::int16_t> samples_;
    int channels_;
    int channelRate_;
    std::uint64_t channelFrames_;
    std::uint64_t outputFrames_;
    std::uint64_t cursor_ = 0;
};

}  // namespace vextil::audio
