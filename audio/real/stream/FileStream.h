// A file stream played while it decodes: a second of it is decoded ahead, so any length plays in constant memory.
#pragma once

#include "audio/real/ChannelSource.h"
#include "audio/real/stream/StreamDecoder.h"

#include <cstdint>
#include <memory>

namespace vextil::audio {

class FileStream final : public ChannelSource {
public:
    // decoder has started; lengthChannelFrames is the stream's length at the channel's rate, or 0 when it could
    // not be found. keepAlive holds what the file is read from until the decoder is gone.
    FileStream(std::shared_ptr<void> keepAlive, std::unique_ptr<StreamDecoder> decoder,
               std::uint64_t lengthChannelFrames);
    ~FileStream() override;

    std::size_t Read(float* stereo, std::size_t frames) override { return decoder_->Read(stereo, frames); }
    bool Ended() const override { return decoder_->Ended(); }
    // An ended stream stands at its length; before that the position never passes it.
    std::uint64_t PositionBytes() const override;
    std::uint64_t LengthBytes() const override;
    std::uint32_t BytesPerSecond() const override;
    bool Rewind() override { return decoder_->Rewind(); }

private:
    std::uint32_t BlockBytes() const;
    std::uint64_t LengthFrames() const;

    std::shared_ptr<void> keepAlive_;
    std::unique_ptr<StreamDecoder> decoder_;  // after keepAlive_: gone before what it reads from
    const std::uint64_t lengthChannelFrames_;
};

}  // namespace vextil::audio
