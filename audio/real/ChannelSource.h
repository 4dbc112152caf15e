// What the mixer plays: a source of 44100 Hz stereo float frames that knows its position in its own bytes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vextil::audio {

// The audio thread calls Read; the other queries run with the audio thread locked out.
class ChannelSource {
public:
    virtual ~ChannelSource() = default;
    // Writes up to frames stereo frames at the output rate; returns how many (fewer at the end or when starved).
    virtual std::size_t Read(float* stereo, std::size_t frames) = 0;
    // True once no frame will ever come again.
    virtual bool Ended() const = 0;
    // Position and length in bytes of 16-bit PCM at the channel's own rate and channel count.
    virtual std::uint64_t PositionBytes() const = 0;
    virtual std::uint64_t LengthBytes() const = 0;
    virtual std::uint32_t BytesPerSecond() const = 0;
    // Goes back to the start; false when the source cannot (an internet stream).
    virtual bool Rewind() = 0;
};

}  // namespace vextil::audio
