// libopusfile over the layer's reader of the bytes.
#include "audio/real/stream/OpusSource.h"

#include "audio/real/stream/ByteCursor.h"

#include "libs/Libraries.h"

#include <algorithm>

namespace vextil::audio {
namespace {

// Decodes Ogg Opus to interleaved floats with libopusfile, which pulls its bytes through static
// callbacks over a ByteCursor. Open must succeed before Read or Rewind, and takes the channel
// count from the first link; Read ends at a link that has another. Whether all bytes are at hand
// settles if the stream can seek, and with it the length and rewinding.
constexpr int kDecodeRate = 48000;
// Bounds the holes one Read passes over in a row; after that many it returns 0, the same as at the
// end.
constexpr int kMostHoles = 64;
constexpr std::size_t kPieceFrames = 5760;  // 120 ms, Opus's longest packet

// The rate the channel counts in, as the layer has always reported it: the lowest of Opus's own rates that holds
// the rate the stream was made at, and 48 kHz when the stream does not say.
int NominalRateOf(const OpusHead& head) {
    // 11025 gives 12000; 44100 is above all four and falls through to 48000, as does a rate of 0.
    for (const int rate : {8000, 12000, 16000, 24000}) {
        if (head.input_sample_rate > 0 && head.input_sample_rate <= static_cast<opus_uint32>(rate)) {
            return rate;
        }
    }
    return kDecodeRate;
}

class OpusSource final : public DecodedSource {
public:
    explicit OpusSource(std::shared_ptr<ByteSource> bytes) : cursor_(std::move(bytes)) {}
    ~OpusSource() override {
        if (file_ != nullptr) {
            libs::op_free(file_);
        }
    }
    OpusSource(const OpusSource&) = delete;
    OpusSource& operator=(const OpusSource&) = delete;

    bool Open() {
        const bool atHand = cursor_.Bytes().AllAtHand();
        // With no seek callback libopusfile treats the stream as unseekable and does not go
        // looking for its end. The object itself is the callbacks' user pointer, so it must stay
        // at one address while file_ is open.
        const OpusFileCallbacks calls{ReadCall, atHand ? SeekCall : nullptr, atHand ? TellCall : nullptr, nullptr};
        int error = 0;
        file_ = libs::op_open_callbacks(this, &calls, nullptr, 0, &error);
        const OpusHead* head = file_ != nullptr ? libs::op_head(file_, 0) : nullptr;
        if (head == nullptr || head->channel_count <= 0) {
            return false;
        }
        rate_ = kDecodeRate;
        channels_ = head->channel_count;
        nominalRate_ = NominalRateOf(*head);
        if (atHand) {
            // Stops at the first link whose channel count differs, where Read stops too, so the
            // length covers what plays.
            for (int link = 0; link < libs::op_link_count(file_) && SameFormat(link); ++link) {
                const ogg_int64_t frames = libs::op_pcm_total(file_, link);
                if (frames < 0) {
                    break;
                }
                lengthFrames_ += static_cast<std::uint64_t>(frames);
            }
        }
        return true;
    }

    std::size_t Read(float* interleaved, std::size_t frames) override {
        const auto channels = static_cast<std::size_t>(channels_);
        for (int holes = 0; holes < kMostHoles; ++holes) {
            int link = 0;
            // libopusfile takes the buffer size in floats over all channels but returns frames:
            // 4096 stereo frames make a room of 8192, and at most 4096 comes back.
            const auto room = static_cast<int>(std::min<std::size_t>(frames, kPieceFrames) * channels);
            const int got = libs::op_read_float(file_, interleaved, room, &link);
            // A hole is a gap in the data, not the end; the next call carries on behind it.
            if (got == OP_HOLE) {
                continue;
            }
            // Samples of a link with another channel count are already in the buffer here, but
            // reporting 0 keeps the caller from reading them in the wrong layout.
            if (got <= 0 || !SameFormat(link)) {
                return 0;
            }
            return static_cast<std::size_t>(got);
        }
        return 0;
    }

    bool Rewind() override { return cursor_.Bytes().AllAtHand() && libs::op_pcm_seek(file_, 0) == 0; }

private:
    bool SameFormat(int link) {
        const OpusHead* head = libs::op_head(file_, link);
        return head != nullptr && head->channel_count == channels_;
    }

    static int ReadCall(void* user, unsigned char* into, int count) {
        return count <= 0 ? 0
                          : static_cast<int>(static_cast<OpusSource*>(user)->cursor_.Read(
                                    into, static_cast<std::size_t>(count)));
    }
    static int SeekCall(void* user, opus_int64 offset, int whence) {
        return static_cast<OpusSource*>(user)->cursor_.Seek(offset, whence) ? 0 : -1;
    }
    static opus_int64 TellCall(void* user) {
        return static_cast<opus_int64>(static_cast<OpusSource*>(user)->cursor_.Tell());
    }

    ByteCursor cursor_;
    OggOpusFile* file_ = nullptr;
};

}  // namespace

std::unique_ptr<DecodedSource> OpenOpusSource(std::shared_ptr<ByteSource> bytes) {
    auto source = std::make_unique<OpusSource>(std::move(bytes));
    if (!source->Open()) {
        return nullptr;
    }
    return source;
}

}  // namespace vextil::audio
