// libmpg123 fed through the layer's own reader of the bytes: its file reader would make a read call for every
// few bytes of a frame scan.
#include "audio/real/stream/MpegSource.h"

#include "audio/real/stream/ByteCursor.h"

#include "libs/Libraries.h"

#include <vector>

namespace vextil::audio {
namespace {

// How far past a damaged frame libmpg123 looks for the next good one: beyond what a tag or a splice leaves.
constexpr long kResyncLimitBytes = 1 << 20;
// Frames an unconfirmed stream must begin with, one after the other.
constexpr int kFramesInARow = 16;

class MpegSource final : public DecodedSource {
public:
    explicit MpegSource(std::shared_ptr<ByteSource> bytes) : cursor_(std::move(bytes)) {}
    ~MpegSource() override {
        if (handle_ != nullptr) {
            libs::mpg123_delete(handle_);
        }
    }
    MpegSource(const MpegSource&) = delete;
    MpegSource& operator=(const MpegSource&) = delete;

    // With resync, libmpg123 goes on past a damaged frame; without, the first gap is an error.
    bool Open(bool resync) {
        int error = 0;
        handle_ = libs::mpg123_new(nullptr, &error);
        if (handle_ == nullptr) {
            return false;
        }
        const bool atHand = cursor_.Bytes().AllAtHand();
        // Off: libmpg123 would look at the end of a download still coming, and estimate a length from the size
        // bound when the stream says none.
        const long peek = atHand ? 0 : MPG123_NO_PEEK_END;
        libs::mpg123_param2(handle_, MPG123_ADD_FLAGS,
                            MPG123_QUIET | MPG123_GAPLESS | MPG123_FORCE_FLOAT | peek | (resync ? 0 : MPG123_NO_RESYNC),
                            0.0);
        libs::mpg123_param2(handle_, MPG123_RESYNC_LIMIT, kResyncLimitBytes, 0.0);
        if (libs::mpg123_replace_reader_handle(handle_, ReadCall, SeekCall, nullptr) != MPG123_OK ||
            libs::mpg123_open_handle(handle_, this) != MPG123_OK) {
            return false;
        }
        long rate = 0;
        int channels = 0;
        int encoding = 0;
        if (libs::mpg123_getformat(handle_, &rate, &channels, &encoding) != MPG123_OK || rate <= 0 || channels <= 0 ||
            encoding != MPG123_ENC_FLOAT_32) {
            return false;
        }
        // The format stays as the first frame set it: a stream that changes it plays on, converted by libmpg123.
        libs::mpg123_format_none(handle_);
        libs::mpg123_format(handle_, rate, channels, MPG123_ENC_FLOAT_32);
        rate_ = static_cast<int>(rate);
        channels_ = channels;
        // Every frame counted the way the decoder reads them, so the length is what plays.
        // A download still coming is told no size: the length is what its Info frame says, or none.
        if (resync && (!atHand || libs::mpg123_scan(handle_) == MPG123_OK)) {
            const off_t length = libs::mpg123_length(handle_);
            lengthFrames_ = length > 0 ? static_cast<std::uint64_t>(length) : 0;
        }
        return true;
    }

    std::size_t Read(float* interleaved, std::size_t frames) override {
        const std::size_t frameBytes = sizeof(float) * static_cast<std::size_t>(channels_);
        // A call may give nothing but news of a format; the decoder skips damaged frames by itself, so an error
        // it reports is one it cannot go past.
        for (int tries = 0; tries < 16; ++tries) {
            std::size_t bytes = 0;
            const int result = libs::mpg123_read(handle_, interleaved, frames * frameBytes, &bytes);
            if (bytes >= frameBytes) {
                return bytes / frameBytes;
            }
            if (result != MPG123_OK && result != MPG123_NEW_FORMAT) {
                return 0;
            }
        }
        return 0;
    }

    bool Rewind() override { return libs::mpg123_seek(handle_, 0, SEEK_SET) == 0; }

    // Whether the stream begins with kFramesInARow frames (or all of its own, when fewer) without a gap.
    bool BeginsWithFramesInARow() {
        std::vector<float> frame(1152 * static_cast<std::size_t>(channels_));
        std::uint64_t frames = 0;
        for (int call = 0; call < 4 * kFramesInARow && frames < kFramesInARow * 1152u; ++call) {
            std::size_t bytes = 0;
            const int result = libs::mpg123_read(handle_, frame.data(), frame.size() * sizeof(float), &bytes);
            frames += bytes / (sizeof(float) * static_cast<std::size_t>(channels_));
            if (result == MPG123_DONE) {
                return frames > 0;
            }
            if (result != MPG123_OK && result != MPG123_NEW_FORMAT) {
                return false;
            }
        }
        return frames >= kFramesInARow * 1152u / 2;
    }

private:
    static mpg123_ssize_t ReadCall(void* user, void* into, size_t count) {
        return static_cast<mpg123_ssize_t>(static_cast<MpegSource*>(user)->cursor_.Read(into, count));
    }
    static off_t SeekCall(void* user, off_t offset, int whence) {
        auto& cursor = static_cast<MpegSource*>(user)->cursor_;
        return cursor.Seek(offset, whence) ? static_cast<off_t>(cursor.Tell()) : -1;
    }

    ByteCursor cursor_;
    mpg123_handle* handle_ = nullptr;
};

}  // namespace

std::unique_ptr<DecodedSource> OpenMpegSource(std::shared_ptr<ByteSource> bytes, bool confirmed) {
    if (!confirmed) {
        MpegSource probe(bytes);
        if (!probe.Open(false) || !probe.BeginsWithFramesInARow()) {
            return nullptr;
        }
    }
    auto source = std::make_unique<MpegSource>(std::move(bytes));
    if (!source->Open(true)) {
        return nullptr;
    }
    return source;
}

}  // namespace vextil::audio
