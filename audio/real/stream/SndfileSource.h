// WAV and the other containers of plain samples (AIFF, AU, CAF, W64, ...) through libsndfile, whose frame count
// for them is what it decodes: a data chunk said to be longer than the file is cut to it.
#pragma once

#include "audio/real/stream/ByteCursor.h"
#include "audio/real/stream/DecodedSource.h"

#include "libs/Libraries.h"

#include <memory>

namespace vextil::audio {

class SndfileSource final : public DecodedSource {
public:
    // Nothing when libsndfile knows no format in the bytes.
    static std::unique_ptr<SndfileSource> Open(std::shared_ptr<ByteSource> bytes);
    ~SndfileSource() override;
    SndfileSource(const SndfileSource&) = delete;
    SndfileSource& operator=(const SndfileSource&) = delete;

    // libsndfile's format code (SF_FORMAT_*): the container and the encoding.
    int Format() const { return format_; }
    std::size_t Read(float* interleaved, std::size_t frames) override;
    bool Rewind() override;

private:
    explicit SndfileSource(std::shared_ptr<ByteSource> bytes) : cursor_(std::move(bytes)) {}

    static sf_count_t LengthCall(void* user);
    static sf_count_t SeekCall(sf_count_t offset, int whence, void* user);
    static sf_count_t ReadCall(void* into, sf_count_t count, void* user);
    static sf_count_t TellCall(void* user);

    ByteCursor cursor_;
    SNDFILE* file_ = nullptr;
    int format_ = 0;
};

}  // namespace vextil::audio
