// libvorbisfile over the layer's reader of the bytes.
#include "audio/real/stream/VorbisSource.h"

#include "audio/real/stream/ByteCursor.h"

#include "libs/Libraries.h"

#include <algorithm>

namespace vextil::audio {
namespace {

// Holes (a page lost) in a row before the stream counts as ended.
constexpr int kMostHoles = 64;

class VorbisSource final : public DecodedSource {
public:
    explicit VorbisSource(std::shared_ptr<ByteSource> bytes) : cursor_(std::move(bytes)) {}
    // Cleared also after a failed open, which leaves what it read of a broken first page otherwise.
    ~VorbisSource() override { libs::ov_clear(&file_); }
    VorbisSource(const VorbisSource&) = delete;
    VorbisSource& operator=(const VorbisSource&) = delete;

    bool Open() {
        // Without a seek call libvorbisfile reads a download as it comes and never looks for its end.
        const bool atHand = cursor_.Bytes().AllAtHand();
        const ov_callbacks calls{ReadCall, atHand ? SeekCall : nullptr, nullptr, atHand ? TellCall : nullptr};
        if (libs::ov_open_callbacks(this, &file_, nullptr, 0, calls) != 0) {
            return false;
        }
        const vorbis_info* info = libs::ov_info(&file_, 0);
        if (info == nullptr || info->rate <= 0 || info->channels <= 0) {
            return false;
        }
        rate_ = static_cast<int>(info->rate);
        channels_ = info->channels;
        // The links of the first one's format, one after the other: a link of another plays no more.
        if (atHand) {
            for (long link = 0; link < libs::ov_streams(&file_) && SameFormat(static_cast<int>(link)); ++link) {
                const ogg_int64_t frames = libs::ov_pcm_total(&file_, static_cast<int>(link));
                if (frames < 0) {
                    break;
                }
                lengthFrames_ += static_cast<std::uint64_t>(frames);
            }
            // Having looked for the links' ends, libvorbisfile may read on from the last link it found rather than
            // the first: a chained file would start at its second.
            if (libs::ov_streams(&file_) > 1 && libs::ov_raw_seek(&file_, 0) != 0) {
                return false;
            }
        }
        return true;
    }

    std::size_t Read(float* interleaved, std::size_t frames) override {
        const auto channels = static_cast<std::size_t>(channels_);
        for (int holes = 0; holes < kMostHoles; ++holes) {
            float** pcm = nullptr;
            int link = 0;
            const long got =
                    libs::ov_read_float(&file_, &pcm, static_cast<int>(std::min<std::size_t>(frames, 4096)), &link);
            if (got == OV_HOLE) {
                continue;
            }
            if (got <= 0 || !SameFormat(link)) {
                return 0;
            }
            for (long f = 0; f < got; ++f) {
                for (std::size_t c = 0; c < channels; ++c) {
                    interleaved[static_cast<std::size_t>(f) * channels + c] = pcm[c][f];
                }
            }
            return static_cast<std::size_t>(got);
        }
        return 0;
    }

    bool Rewind() override { return cursor_.Bytes().AllAtHand() && libs::ov_pcm_seek(&file_, 0) == 0; }

private:
    bool SameFormat(int link) {
        const vorbis_info* info = libs::ov_info(&file_, link);
        return info != nullptr && info->rate == rate_ && info->channels == channels_;
    }

    static size_t ReadCall(void* into, size_t size, size_t count, void* user) {
        return size == 0 ? 0 : static_cast<VorbisSource*>(user)->cursor_.Read(into, size * count) / size;
    }
    static int SeekCall(void* user, ogg_int64_t offset, int whence) {
        return static_cast<VorbisSource*>(user)->cursor_.Seek(offset, whence) ? 0 : -1;
    }
    static long TellCall(void* user) { return static_cast<long>(static_cast<VorbisSource*>(user)->cursor_.Tell()); }

    ByteCursor cursor_;
    OggVorbis_File file_{};
};

}  // namespace

std::unique_ptr<DecodedSource> OpenVorbisSource(std::shared_ptr<ByteSource> bytes) {
    auto source = std::make_unique<VorbisSource>(std::move(bytes));
    if (!source->Open()) {
        return nullptr;
    }
    return source;
}

}  // namespace vextil::audio
