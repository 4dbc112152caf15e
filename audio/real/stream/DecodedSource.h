// One stream format's decoder over a stream's bytes: its frames as float, its exact length where it can be known.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vextil::audio {

class DecodedSource {
public:
    virtual ~DecodedSource() = default;
    // The rate the frames come at, and their channels.
    int Rate() const { return rate_; }
    int Channels() const { return channels_; }
    // The rate the stream says it was made at, which the channel counts in (Opus decodes every rate at 48 kHz).
    int NominalRate() const { return nominalRate_ > 0 ? nominalRate_ : rate_; }
    // Frames at Rate() from the first to the last that Read gives; 0 when that cannot be known without decoding.
    std::uint64_t LengthFrames() const { return lengthFrames_; }
    // Writes up to frames interleaved frames; 0 at the end of the stream or on an error it cannot go past.
    virtual std::size_t Read(float* interleaved, std::size_t frames) = 0;
    // Back to the first frame; false when the bytes cannot be read again from there.
    virtual bool Rewind() = 0;

protected:
    int rate_ = 0;
    int channels_ = 0;
    int nominalRate_ = 0;
    std::uint64_t lengthFrames_ = 0;
};

}  // namespace vextil::audio
