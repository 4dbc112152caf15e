// A download as the bytes a stream decodes from: a read waits for bytes still to come.
#pragma once

#include "audio/real/stream/ByteSource.h"
#include "audio/real/url/UrlDownload.h"

namespace vextil::audio {

// Read by the one thread that decodes. Until the format is known, a read far past the previous one (a look at
// the file's end) takes what has come so far instead of waiting for the whole download.
class UrlBytes final : public ByteSource {
public:
    explicit UrlBytes(UrlDownload& download) : download_(download) {}
    UrlBytes(const UrlBytes&) = delete;
    UrlBytes& operator=(const UrlBytes&) = delete;

    std::uint64_t Size() const override;
    std::size_t ReadAt(std::uint64_t offset, void* into, std::size_t count) override;
    bool AllAtHand() const override { return false; }
    // From here on every read waits for its bytes.
    void FormatKnown() { formatKnown_ = true; }

private:
    UrlDownload& download_;
    bool formatKnown_ = false;
    std::uint64_t lastReadEnd_ = 0;
};

}  // namespace vextil::audio
