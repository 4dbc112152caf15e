// A file stream played while it decodes: a second of it is decoded ahead, so any length plays in constant memory.
#pragma once

#include "audio/real/ChannelSource.h"
#include "audio/real/stream/StreamDecoder.h"

#include <cstdint>
#include <memory>

namespace vextil::audio {

class FileStream final : public ChannelSource {
public:
    // decoder has started; its source's length, when known, is the stream's.
    explicit FileStream(std::unique_ptr<StreamDecoder> decoder);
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

    std::unique_ptr<StreamDecoder> decoder_;
};

}  // namespace vextil::audio
