// Turns decoded file audio into the channel's own format (mono, half rate) and then into output-rate frames.
#pragma once

#include "audio/real/stream/RateConverter.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vextil::audio {

struct StreamFlags {
    bool mono = false;      // mix every channel down to one
    bool halfRate = false;  // the channel runs at half the file's rate
};

class StreamPipeline {
public:
    // nominalRate: the rate the channel counts in before flags halve it, when it is not the file's (0).
    StreamPipeline(int fileRate, int fileChannels, StreamFlags flags, int nominalRate = 0);

    // False for a rate or channel count no converter takes.
    bool valid() const { return valid_; }
    int ChannelRate() const { return channelRate_; }
    int ChannelCount() const { return channelCount_; }
    // A count of file frames as frames at the channel's own rate.
    std::uint64_t ChannelFramesOf(std::uint64_t fileFrames) const;
    // Frames at the channel's own rate produced so far.
    std::uint64_t ChannelFrames() const { return channelFrames_; }
    // Appends the output-rate frames (ChannelCount() interleaved) of frames file frames to out.
    bool Push(const float* fileFrames, std::size_t frames, bool last, std::vector<float>& out);
    // Back to the state before the first Push.
    void Reset();

private:
    int fileRate_;
    int fileChannels_;
    int channelRate_ = 0;
    int channelCount_ = 0;
    bool valid_ = false;
    std::uint64_t channelFrames_ = 0;
    RateConverter toChannelRate_;
    RateConverter toOutputRate_;
    std::vector<float> mixed_;
    std::vector<float> channelAudio_;
};

}  // namespace vextil::audio
