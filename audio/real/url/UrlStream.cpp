// Internet streams: a download, decoded on a thread of its own into a ring the mixer plays from.
#include "audio/real/url/UrlStream.h"

#include "audio/real/stream/FormatChoice.h"
#include "audio/real/stream/StreamDecoder.h"
#include "audio/real/url/UrlBytes.h"
#include "audio/real/url/UrlDownload.h"
#include "libs/Libraries.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>

namespace vextil::audio {
namespace {

// Only text is lowered, so prefix must be given in lower case.
bool StartsWithNoCase(const std::string& text, const char* prefix) {
    const std::size_t length = std::strlen(prefix);
    if (text.size() < length) {
        return false;
    }
    for (std::size_t i = 0; i < length; ++i) {
        // The cast matters: tolower is undefined for negative values, which a plain char above 127
        // may have.
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) {
            return false;
        }
    }
    return true;
}

// Joins the download to the decoder that reads it and answers the mixer from the decoder.
// Positions and lengths are bytes of decoded sound at the channel's own rate, two per sample, not
// bytes downloaded.
class UrlStream final : public ChannelSource {
public:
    UrlStream(const std::string& url, const std::string& save, bool restrained, float bufferSeconds,
              const UrlLimits& limits)
        : download_(url, save, restrained, limits),
          decoder_(
                  [this]() -> std::unique_ptr<DecodedSource> {
                      auto bytes = std::make_shared<UrlBytes>(download_);
                      auto source = OpenDecodedSource(bytes);
                      bytes->FormatKnown();
                      return source;
                  },
                  StreamFlags{}, static_cast<std::size_t>(bufferSeconds* kOutputRate)) {
        // Started only once both members stand, as the opening function uses download_.
        decoder_.Start();
    }
    // Both threads are told at once; the decoder, which reads the download, is joined first.
    ~UrlStream() override {
        decoder_.RequestStop();
        // Wakes a decoder blocked in ReadAt; otherwise joining it could last until its bytes came.
        download_.Cancel();
    }
    UrlStream(const UrlStream&) = delete;
    UrlStream& operator=(const UrlStream&) = delete;

    // Waits until the format is known; false when it never will be.
    bool WaitOpened(std::chrono::milliseconds timeout) { return decoder_.WaitOpened(timeout); }

    std::size_t Read(float* stereo, std::size_t frames) override { return decoder_.Read(stereo, frames); }
    bool Ended() const override { return decoder_.Ended(); }
    std::uint64_t PositionBytes() const override;
    std::uint64_t LengthBytes() const override;
    std::uint32_t BytesPerSecond() const override {
        // For 44100 Hz stereo this is 44100 * 4 = 176400.
        return static_cast<std::uint32_t>(decoder_.Pipeline().ChannelRate()) * BlockBytes();
    }
    bool Rewind() override { return false; }

private:
    std::uint32_t BlockBytes() const { return static_cast<std::uint32_t>(decoder_.Pipeline().ChannelCount()) * 2; }

    UrlDownload download_;
    StreamDecoder decoder_;  // after download_: joined before it goes
};

std::uint64_t UrlStream::PositionBytes() const {
    // At the end the decoded count is used directly, free of the rounding in the conversion below.
    if (Ended()) {
        return decoder_.DecodedChannelFrames() * BlockBytes();
    }
    // Output frames turned into channel frames, multiplying first because the bare ratio could
    // round to 0. With output at 48000 and a channel at 44100, 24000 frames taken give 22050.
    const std::uint64_t channelFrame =
            decoder_.TakenFrames() * static_cast<std::uint64_t>(decoder_.Pipeline().ChannelRate()) / kOutputRate;
    return std::min(channelFrame, decoder_.DecodedChannelFrames()) * BlockBytes();
}

std::uint64_t UrlStream::LengthBytes() const {
    // The announced length may be 0 or too small, so the decoded count is its floor. With 1000
    // announced and 400 decoded this gives 1000 frames, but 400 if decoding has finished there.
    const std::uint64_t frames = decoder_.Finished()
                                         ? decoder_.DecodedChannelFrames()
                                         : std::max(decoder_.LengthChannelFrames(), decoder_.DecodedChannelFrames());
    return frames * BlockBytes();
}

}  // namespace

bool IsStreamUrl(const std::string& url) {
    // The colon is part of the prefix, so https does not match.
    return StartsWithNoCase(url, "http://") || StartsWithNoCase(url, "ftp://");
}

std::unique_ptr<ChannelSource> OpenUrlStream(const std::string& url, const std::string& save, bool restrained,
                                             float bufferSeconds, const UrlLimits& limits) {
    if (!IsStreamUrl(url)) {
        return nullptr;
    }
    // Must come before the stream is made, whose download thread calls libcurl at once.
    if (!vextil::libs::Load(vextil::libs::Library::Curl)) {
        return nullptr;
    }
    // From here a file named by save has already been created or emptied, even if opening fails
    // below.
    auto stream = std::make_unique<UrlStream>(url, save, restrained, bufferSeconds, limits);
    // Blocks the caller for up to openTimeout. On failure the stream's destructor cancels the
    // download and joins both threads before null is returned.
    if (!stream->WaitOpened(limits.openTimeout)) {
        return nullptr;
    }
    return stream;
}

}  // namespace vextil::audio
