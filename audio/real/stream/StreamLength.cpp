// Finding a file stream's length by format: trusting what is exact by construction, checking or looking for the rest.
#include "audio/real/stream/StreamLength.h"
#include "libs/Libraries.h"

#include "audio/real/stream/FrameHeaders.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace vextil::audio {
namespace {

// Frames read from a position near the end, rather than found by more seeks.
constexpr std::uint64_t kReadWindowFrames = 1u << 16;
// Far beyond any file, yet far from the overflows of the libraries' own sums.
constexpr std::uint64_t kFarthestFrame = 1ull << 46;

ReadBytesAt ReaderOf(const StreamBytes& bytes) {
    return [&bytes](std::uint64_t offset, unsigned char* into, std::size_t count) {
        return bytes.ReadAt(offset, into, count);
    };
}

// Seeks and reads on a handle over the view, opened anew after a seek that failed: a FLAC handle stays failed.
class EndProbe {
public:
    EndProbe(std::shared_ptr<const StreamBytes> bytes, StreamView view)
        : bytes_(std::move(bytes)), view_(std::move(view)) {}

    struct Landing {
        bool frameThere = false;
        std::optional<std::uint64_t> endAt;  // where a seek past the end stopped instead, when the format does
    };

    // Whether a frame can be read at frame.
    Landing At(std::uint64_t frame) {
        const auto landed = SeekTo(frame);
        if (!landed) {
            return {};
        }
        if (*landed != frame) {
            return Landing{false, landed};
        }
        return Landing{ReadFrames(1) == 1, std::nullopt};
    }

    // The frames that can be read from frame, up to limit + 1; nothing when the seek fails.
    std::optional<std::uint64_t> CountFrom(std::uint64_t frame, std::uint64_t limit) {
        const auto landed = SeekTo(frame);
        if (!landed || *landed != frame) {
            return std::nullopt;
        }
        std::uint64_t count = 0;
        while (count <= limit) {
            const std::uint64_t got = ReadFrames(std::min<std::uint64_t>(limit + 1 - count, PieceFrames()));
            if (got == 0) {
                break;
            }
            count += got;
        }
        return count;
    }

private:
    std::optional<std::uint64_t> SeekTo(std::uint64_t frame) {
        if (!handle_) {
            handle_ = std::make_unique<ViewHandle>(bytes_, view_);
            buffer_.resize(PieceFrames() * static_cast<std::size_t>(std::max(1, handle_->Info().channels)));
        }
        const sf_count_t landed =
                handle_->IsOpen() ? libs::sf_seek(handle_->get(), static_cast<sf_count_t>(frame), SEEK_SET) : -1;
        if (landed < 0) {
            handle_.reset();
            return std::nullopt;
        }
        return static_cast<std::uint64_t>(landed);
    }

    std::uint64_t ReadFrames(std::uint64_t frames) {
        const sf_count_t got = libs::sf_readf_float(handle_->get(), buffer_.data(), static_cast<sf_count_t>(frames));
        return got > 0 ? static_cast<std::uint64_t>(got) : 0;
    }

    std::size_t PieceFrames() const {
        const int channels = handle_ ? std::max(1, handle_->Info().channels) : 1;
        return std::max<std::size_t>(1, (64u << 10) / static_cast<std::size_t>(channels));
    }

    std::shared_ptr<const StreamBytes> bytes_;
    const StreamView view_;
    std::unique_ptr<ViewHandle> handle_;
    std::vector<float> buffer_;
};

StreamLength MpegLength(const std::shared_ptr<const StreamBytes>& bytes, const SF_INFO& info) {
    const std::uint64_t header = KnownFrames(info);
    const auto scan = ScanMpegFrames(ReaderOf(*bytes), bytes->Size());
    if (!scan || scan->frames == 0) {
        return {header, {}};
    }
    // A frame count that agrees with the frames: libmpg123's count, gapless trimming included, is exact.
    if (header > 0 && scan->infoFrameCount && *scan->infoFrameCount == scan->frames) {
        return {header, {}};
    }
    StreamView view;
    view.hideSize = true;
    if (scan->hasInfoFrame) {
        view.at = scan->infoOffset;
        view.replaced = scan->infoBytes;
    }
    return {scan->frames * scan->samplesPerFrame, std::move(view)};
}

StreamView WithFlacTotal(const FlacStreamInfo& flac, std::uint64_t totalSamples) {
    const auto total = FlacTotalBytes(flac, totalSamples);
    StreamView view;
    view.at = flac.totalOffset;
    view.replaced = total.size();
    view.bytes.assign(total.begin(), total.end());
    return view;
}

StreamLength FlacLength(const std::shared_ptr<const StreamBytes>& bytes, const SF_INFO& info) {
    const std::uint64_t header = KnownFrames(info);
    const auto flac = ReadFlacStreamInfo(ReaderOf(*bytes), bytes->Size());
    if (!flac) {
        return {header > 0 ? header : FindEndBySeeking(bytes, {}, 0), {}};
    }
    const auto last = FindLastFlacFrame(ReaderOf(*bytes), bytes->Size(), *flac);
    if (header > 0 && last && last->firstSample + last->blockSize == header) {
        return {header, {}};
    }
    // Told no total, libsndfile seeks anywhere and reads to the last frame.
    const std::uint64_t found = FindEndBySeeking(bytes, WithFlacTotal(*flac, 0), last ? last->firstSample : 0);
    if (found == 0) {
        return {header, {}};
    }
    if (header == 0 || header == found) {
        return {found, {}};
    }
    return {found, WithFlacTotal(*flac, found)};
}

}  // namespace

std::uint64_t KnownFrames(const SF_INFO& info) {
    return info.frames > 0 && info.frames < SF_COUNT_MAX / 2 ? static_cast<std::uint64_t>(info.frames) : 0;
}

std::uint64_t FindEndBySeeking(const std::shared_ptr<const StreamBytes>& bytes, const StreamView& view,
                               std::uint64_t hint) {
    EndProbe probe(bytes, view);
    // lo: a frame known to be there; hi: one known to be past the end.
    std::uint64_t lo = 0;
    std::optional<std::uint64_t> hi;
    if (hint > 0 && hint < kFarthestFrame && probe.At(hint).frameThere) {
        lo = hint;
    } else if (!probe.At(0).frameThere) {
        return 0;
    }
    const auto narrow = [&](std::uint64_t frame) {
        const auto landing = probe.At(frame);
        if (landing.frameThere) {
            lo = frame;
            return;
        }
        hi = frame;
        // A format that stops a seek at its end has said where that is.
        if (landing.endAt && *landing.endAt > lo && *landing.endAt < frame) {
            hi = *landing.endAt;
            if (probe.At(*hi - 1).frameThere) {
                lo = *hi - 1;
            }
        }
    };
    for (int step = 0; step < 256; ++step) {
        if (!hi || *hi - lo <= kReadWindowFrames) {
            const auto count = probe.CountFrom(lo, kReadWindowFrames);
            if (!count || *count == 0) {
                return lo;
            }
            if (*count <= kReadWindowFrames) {
                return lo + *count;
            }
            lo += *count - 1;
            if (hi && *hi <= lo) {
                hi.reset();
            }
        }
        while (!hi && lo < kFarthestFrame) {
            narrow(std::min(kFarthestFrame, lo + std::max(lo, 4 * kReadWindowFrames)));
        }
        if (!hi) {
            return 0;
        }
        while (*hi - lo > kReadWindowFrames) {
            narrow(lo + (*hi - lo) / 2);
        }
    }
    return 0;
}

StreamLength FindStreamLength(const std::shared_ptr<const StreamBytes>& bytes, const SF_INFO& info) {
    switch (info.format & SF_FORMAT_TYPEMASK) {
        case SF_FORMAT_MPEG:
            return MpegLength(bytes, info);
        case SF_FORMAT_FLAC:
            return FlacLength(bytes, info);
        default: {
            const std::uint64_t header = KnownFrames(info);
            return {header > 0 ? header : FindEndBySeeking(bytes, {}, 0), {}};
        }
    }
}

}  // namespace vextil::audio
