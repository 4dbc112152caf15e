// Positions and lengths of a file stream in its own bytes.
#include "audio/real/stream/FileStream.h"

#include "audio/real/Limits.h"

#include <algorithm>

namespace vextil::audio {

FileStream::FileStream(std::unique_ptr<StreamDecoder> decoder) : decoder_(std::move(decoder)) {}

FileStream::~FileStream() = default;

std::uint32_t FileStream::BlockBytes() const {
    return static_cast<std::uint32_t>(decoder_->Pipeline().ChannelCount()) * 2;
}

std::uint32_t FileStream::BytesPerSecond() const {
    return static_cast<std::uint32_t>(decoder_->Pipeline().ChannelRate()) * BlockBytes();
}

std::uint64_t FileStream::LengthFrames() const {
    const std::uint64_t length = decoder_->LengthChannelFrames();
    return length > 0 ? length : decoder_->DecodedChannelFrames();
}

std::uint64_t FileStream::LengthBytes() const {
    return LengthFrames() * BlockBytes();
}

std::uint64_t FileStream::PositionBytes() const {
    if (Ended()) {
        return LengthBytes();
    }
    // The output runs at its own rate; the channel counts at the file's.
    const std::uint64_t channelFrame =
            decoder_->TakenFrames() * static_cast<std::uint64_t>(decoder_->Pipeline().ChannelRate()) / kOutputRate;
    return std::min(channelFrame, LengthFrames()) * BlockBytes();
}

}  // namespace vextil::audio
