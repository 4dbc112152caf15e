// The conversion chain from file audio to the mixer's rate.
#include "audio/real/stream/StreamPipeline.h"

#include "audio/real/Limits.h"

namespace vextil::audio {
namespace {

// Decoded blocks are folded to one or two channels, converted to the channel's rate and from there
// to the output rate. Going by way of the channel's rate lets frames be counted in the channel's
// own terms. The constructor settles both ratios and whether the input is supported; Push refuses
// work if it is not, and Reset clears both converters together with the count.
constexpr int kMinFileRate = 1000;
constexpr int kMaxFileRate = 384000;
constexpr int kMaxFileChannels = 1024;

bool Supported(int fileRate, int fileChannels) {
    return fileRate >= kMinFileRate && fileRate <= kMaxFileRate && fileChannels >= 1 &&
           fileChannels <= kMaxFileChannels;
}

// Halving rounds down: 11025 becomes 5512.
int ChannelRateFor(int fileRate, bool halfRate) {
    return halfRate ? fileRate / 2 : fileRate;
}

}  // namespace

// A nominal rate outside the supported range is ignored in favour of the file's. The ratios read
// channelRate_ and channelCount_, so those members must stay declared before the converters. An
// unsupported file gets ratio 1.0, which avoids dividing by a zero rate; valid_ then keeps it from
// being used.
StreamPipeline::StreamPipeline(int fileRate, int fileChannels, StreamFlags flags, int nominalRate)
    : fileRate_(fileRate),
      fileChannels_(fileChannels),
      channelRate_(
              ChannelRateFor(nominalRate > 0 && Supported(nominalRate, 1) ? nominalRate : fileRate, flags.halfRate)),
      channelCount_(flags.mono || fileChannels == 1 ? 1 : 2),
      toChannelRate_(channelCount_,
                     Supported(fileRate, fileChannels) ? static_cast<double>(channelRate_) / fileRate : 1.0),
      toOutputRate_(channelCount_,
                    Supported(fileRate, fileChannels) ? static_cast<double>(kOutputRate) / channelRate_ : 1.0) {
    valid_ = Supported(fileRate, fileChannels) && toChannelRate_.valid() && toOutputRate_.valid();
}

// Multiplying first keeps the fraction until the end, then rounds down: 1001 frames from 44100 to
// 22050 give 500.
std::uint64_t StreamPipeline::ChannelFramesOf(std::uint64_t fileFrames) const {
    return fileRate_ > 0 ? fileFrames * static_cast<std::uint64_t>(channelRate_) / static_cast<std::uint64_t>(fileRate_)
                         : 0;
}

void StreamPipeline::Reset() {
    channelFrames_ = 0;
    toChannelRate_.Reset();
    toOutputRate_.Reset();
}

bool StreamPipeline::Push(const float* fileFrames, std::size_t frames, bool last, std::vector<float>& out) {
    if (!valid_) {
        return false;
    }
    // More than two channels fold into two: even-numbered ones to the left, odd-numbered ones to the right.
    const auto inChannels = static_cast<std::size_t>(fileChannels_);
    const auto outChannels = static_cast<std::size_t>(channelCount_);
    mixed_.assign(frames * outChannels, 0.0f);
    for (std::size_t f = 0; f < frames; ++f) {
        const float* in = fileFrames + f * inChannels;
        float* mixedFrame = mixed_.data() + f * outChannels;
        if (outChannels == 1) {
            float sum = 0.0f;
            for (std::size_t c = 0; c < inChannels; ++c) {
                sum += in[c];
            }
            mixedFrame[0] = sum / static_cast<float>(inChannels);
        } else {
            // With five channels, 0, 2 and 4 are averaged on the left and 1 and 3 on the right.
            // rights is never 0 here, since a one-channel file takes the mono branch.
            const std::size_t lefts = (inChannels + 1) / 2;
            const std::size_t rights = inChannels / 2;
            for (std::size_t c = 0; c < inChannels; ++c) {
                mixedFrame[c % 2] += in[c];
            }
            mixedFrame[0] /= static_cast<float>(lefts);
            mixedFrame[1] /= static_cast<float>(rights);
        }
    }
    // Emptied so that the size read below counts this call's frames alone.
    channelAudio_.clear();
    if (!toChannelRate_.Process(mixed_.data(), frames, last, channelAudio_)) {
        return false;
    }
    const std::size_t channelFrames = channelAudio_.size() / outChannels;
    channelFrames_ += channelFrames;
    return toOutputRate_.Process(channelAudio_.data(), channelFrames, last, out);
}

}  // namespace vextil::audio
