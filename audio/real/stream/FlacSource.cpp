// libFLAC's stream decoder over the layer's reader of the bytes, and the same decoder shown the stream's
// metadata followed by its tail to find where the last frame ends.
#include "audio/real/stream/FlacSource.h"

#include "audio/real/stream/ByteCursor.h"

#include "libs/Libraries.h"

#include <algorithm>
#include <vector>

namespace vextil::audio {
namespace {

// The most silence put in for frames lost to damage in one place: FLAC's longest frame.
constexpr std::uint64_t kLongestGapFrames = 65535;
// The tail first read for the last frame: a few frames of any common stream; doubled while no frame is in it.
constexpr std::uint64_t kFirstTailBytes = 64u << 10;

// What a decoder reads: the bytes as they are, or [0, headEnd) followed by [tailFrom, end) for the length.
class FlacReader {
public:
    FlacReader(std::shared_ptr<ByteSource> bytes, std::uint64_t headEnd = 0, std::uint64_t tailFrom = 0)
        : cursor_(std::move(bytes)), headEnd_(headEnd), tailFrom_(tailFrom) {}

    std::size_t Read(unsigned char* into, std::size_t count) {
        if (headEnd_ > 0 && cursor_.Tell() == headEnd_) {
            cursor_.Seek(static_cast<std::int64_t>(tailFrom_), SEEK_SET);
        }
        if (headEnd_ > 0 && cursor_.Tell() < headEnd_) {
            count = static_cast<std::size_t>(std::min<std::uint64_t>(count, headEnd_ - cursor_.Tell()));
        }
        return cursor_.Read(into, count);
    }
    ByteCursor& Cursor() { return cursor_; }

private:
    ByteCursor cursor_;
    const std::uint64_t headEnd_;
    const std::uint64_t tailFrom_;
};

struct DecoderDeleter {
    void operator()(FLAC__StreamDecoder* decoder) const {
        libs::FLAC__stream_decoder_finish(decoder);
        libs::FLAC__stream_decoder_delete(decoder);
    }
};
using DecoderPtr = std::unique_ptr<FLAC__StreamDecoder, DecoderDeleter>;

FLAC__StreamDecoderReadStatus ReadCall(const FLAC__StreamDecoder*, FLAC__byte buffer[], size_t* bytes, void* user) {
    *bytes = static_cast<FlacReader*>(user)->Read(buffer, *bytes);
    return *bytes > 0 ? FLAC__STREAM_DECODER_READ_STATUS_CONTINUE : FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM;
}

FLAC__StreamDecoderSeekStatus SeekCall(const FLAC__StreamDecoder*, FLAC__uint64 offset, void* user) {
    return static_cast<FlacReader*>(user)->Cursor().Seek(static_cast<std::int64_t>(offset), SEEK_SET)
                   ? FLAC__STREAM_DECODER_SEEK_STATUS_OK
                   : FLAC__STREAM_DECODER_SEEK_STATUS_ERROR;
}

FLAC__StreamDecoderTellStatus TellCall(const FLAC__StreamDecoder*, FLAC__uint64* offset, void* user) {
    *offset = static_cast<FlacReader*>(user)->Cursor().Tell();
    return FLAC__STREAM_DECODER_TELL_STATUS_OK;
}

FLAC__StreamDecoderLengthStatus LengthCall(const FLAC__StreamDecoder*, FLAC__uint64* length, void* user) {
    *length = static_cast<FlacReader*>(user)->Cursor().Size();
    return FLAC__STREAM_DECODER_LENGTH_STATUS_OK;
}

FLAC__bool EofCall(const FLAC__StreamDecoder*, void* user) {
    return static_cast<FlacReader*>(user)->Cursor().AtEnd();
}

void ErrorCall(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void*) {
    // Lost sync and bad frames are skipped by the decoder itself.
}

// Where the last whole frame in [tailFrom, end) ends, in samples; 0 when there is none.
class TailScan {
public:
    static std::uint64_t EndOfLastFrame(const std::shared_ptr<ByteSource>& bytes, std::uint64_t headEnd,
                                        std::uint64_t tailFrom) {
        TailScan scan(bytes, headEnd, tailFrom);
        DecoderPtr decoder(libs::FLAC__stream_decoder_new());
        if (!decoder || libs::FLAC__stream_decoder_init_stream(decoder.get(), ReadCall, nullptr, nullptr, nullptr,
                                                               EofCall, WriteCall, nullptr, ErrorCall,
                                                               &scan) != FLAC__STREAM_DECODER_INIT_STATUS_OK) {
            return 0;
        }
        libs::FLAC__stream_decoder_process_until_end_of_stream(decoder.get());
        return scan.end_;
    }

private:
    TailScan(std::shared_ptr<ByteSource> bytes, std::uint64_t headEnd, std::uint64_t tailFrom)
        : reader_(std::move(bytes), headEnd, tailFrom) {}

    static FLAC__StreamDecoderReadStatus ReadCall(const FLAC__StreamDecoder* decoder, FLAC__byte buffer[],
                                                  size_t* bytes, void* user) {
        return vextil::audio::ReadCall(decoder, buffer, bytes, &static_cast<TailScan*>(user)->reader_);
    }
    static FLAC__bool EofCall(const FLAC__StreamDecoder* decoder, void* user) {
        return vextil::audio::EofCall(decoder, &static_cast<TailScan*>(user)->reader_);
    }
    static FLAC__StreamDecoderWriteStatus WriteCall(const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                                    const FLAC__int32* const[], void* user) {
        auto* scan = static_cast<TailScan*>(user);
        if (frame->header.number_type == FLAC__FRAME_NUMBER_TYPE_SAMPLE_NUMBER) {
            scan->end_ =
                    std::max<std::uint64_t>(scan->end_, frame->header.number.sample_number + frame->header.blocksize);
        }
        return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
    }

    FlacReader reader_;
    std::uint64_t end_ = 0;
};

class FlacSource final : public DecodedSource {
public:
    explicit FlacSource(std::shared_ptr<ByteSource> bytes) : reader_(bytes), bytes_(std::move(bytes)) {}

    bool Open() {
        decoder_.reset(libs::FLAC__stream_decoder_new());
        const bool atHand = bytes_->AllAtHand();
        if (!decoder_ ||
            libs::FLAC__stream_decoder_init_stream(decoder_.get(), ReadCall, atHand ? SeekCall : nullptr,
                                                   atHand ? TellCall : nullptr, atHand ? LengthCall : nullptr, EofCall,
                                                   WriteCall, MetadataCall, ErrorCall,
                                                   this) != FLAC__STREAM_DECODER_INIT_STATUS_OK ||
            !libs::FLAC__stream_decoder_process_until_end_of_metadata(decoder_.get()) || rate_ <= 0 || channels_ <= 0) {
            return false;
        }
        if (atHand) {
            FLAC__uint64 audioStart = 0;
            if (libs::FLAC__stream_decoder_get_decode_position(decoder_.get(), &audioStart) && audioStart > 0) {
                lengthFrames_ = FindEnd(audioStart);
            }
        } else {
            lengthFrames_ = headerTotal_;
        }
        return true;
    }

    std::size_t Read(float* interleaved, std::size_t frames) override {
        const auto channels = static_cast<std::size_t>(channels_);
        // A call that ends in a lost sync or a bad frame decodes nothing; the next goes on after it.
        for (int calls = 0; pending_.size() == pendingTaken_ && calls < 256; ++calls) {
            pending_.clear();
            pendingTaken_ = 0;
            if (libs::FLAC__stream_decoder_get_state(decoder_.get()) == FLAC__STREAM_DECODER_END_OF_STREAM ||
                !libs::FLAC__stream_decoder_process_single(decoder_.get())) {
                return 0;
            }
        }
        const std::size_t taken = std::min(frames, (pending_.size() - pendingTaken_) / channels);
        std::copy_n(pending_.begin() + static_cast<std::ptrdiff_t>(pendingTaken_), taken * channels, interleaved);
        pendingTaken_ += taken * channels;
        return taken;
    }

    bool Rewind() override {
        pending_.clear();
        pendingTaken_ = 0;
        nextSample_ = 0;
        // The reset goes back to the first byte; the metadata is read again, as at the start.
        return bytes_->AllAtHand() && libs::FLAC__stream_decoder_reset(decoder_.get()) &&
               libs::FLAC__stream_decoder_process_until_end_of_metadata(decoder_.get());
    }

private:
    // Where the last frame ends, from the tail after the metadata; STREAMINFO's total when no frame is found.
    std::uint64_t FindEnd(std::uint64_t audioStart) const {
        const std::uint64_t size = bytes_->Size();
        std::uint64_t tail = std::max<std::uint64_t>(kFirstTailBytes, 4 * static_cast<std::uint64_t>(maxFrameBytes_));
        for (;;) {
            const std::uint64_t from = size - std::min(size - audioStart, tail);
            const std::uint64_t end = TailScan::EndOfLastFrame(bytes_, audioStart, from);
            if (end > 0 || from == audioStart) {
                return end > 0 ? end : headerTotal_;
            }
            tail *= 4;
        }
    }

    static FLAC__StreamDecoderReadStatus ReadCall(const FLAC__StreamDecoder* decoder, FLAC__byte buffer[],
                                                  size_t* bytes, void* user) {
        return vextil::audio::ReadCall(decoder, buffer, bytes, &static_cast<FlacSource*>(user)->reader_);
    }
    static FLAC__StreamDecoderSeekStatus SeekCall(const FLAC__StreamDecoder* decoder, FLAC__uint64 offset, void* user) {
        return vextil::audio::SeekCall(decoder, offset, &static_cast<FlacSource*>(user)->reader_);
    }
    static FLAC__StreamDecoderTellStatus TellCall(const FLAC__StreamDecoder* decoder, FLAC__uint64* offset,
                                                  void* user) {
        return vextil::audio::TellCall(decoder, offset, &static_cast<FlacSource*>(user)->reader_);
    }
    static FLAC__StreamDecoderLengthStatus LengthCall(const FLAC__StreamDecoder* decoder, FLAC__uint64* length,
                                                      void* user) {
        return vextil::audio::LengthCall(decoder, length, &static_cast<FlacSource*>(user)->reader_);
    }
    static FLAC__bool EofCall(const FLAC__StreamDecoder* decoder, void* user) {
        return vextil::audio::EofCall(decoder, &static_cast<FlacSource*>(user)->reader_);
    }
    static void MetadataCall(const FLAC__StreamDecoder*, const FLAC__StreamMetadata* metadata, void* user) {
        auto* self = static_cast<FlacSource*>(user);
        if (metadata->type == FLAC__METADATA_TYPE_STREAMINFO && self->rate_ == 0) {
            const auto& info = metadata->data.stream_info;
            self->rate_ = static_cast<int>(info.sample_rate);
            self->channels_ = static_cast<int>(info.channels);
            self->headerTotal_ = info.total_samples;
            self->maxFrameBytes_ = info.max_framesize;
        }
    }
    static FLAC__StreamDecoderWriteStatus WriteCall(const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                                    const FLAC__int32* const buffer[], void* user) {
        auto* self = static_cast<FlacSource*>(user);
        const unsigned bits = frame->header.bits_per_sample;
        // A frame of another format than STREAMINFO's is left out.
        if (static_cast<int>(frame->header.channels) != self->channels_ || bits == 0 || bits > 32) {
            return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
        }
        // A frame lost to damage is heard as silence, so that the rest keeps its time and the stream its length;
        // one from before the point reached (a copy, or junk that passed its checks) is left out.
        const std::uint64_t first = frame->header.number_type == FLAC__FRAME_NUMBER_TYPE_SAMPLE_NUMBER
                                            ? frame->header.number.sample_number
                                            : self->nextSample_;
        if (first < self->nextSample_) {
            return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
        }
        const auto channels = static_cast<std::size_t>(self->channels_);
        const std::uint64_t gap = std::min<std::uint64_t>(first - self->nextSample_, kLongestGapFrames);
        self->pending_.assign(gap * channels, 0.0f);
        self->nextSample_ = first + frame->header.blocksize;
        const float scale = 1.0f / static_cast<float>(1ull << (bits - 1));
        const std::size_t base = self->pending_.size();
        self->pending_.resize(base + frame->header.blocksize * channels);
        for (unsigned f = 0; f < frame->header.blocksize; ++f) {
            for (std::size_t c = 0; c < channels; ++c) {
                self->pending_[base + f * channels + c] = static_cast<float>(buffer[c][f]) * scale;
            }
        }
        return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
    }

    FlacReader reader_;
    std::shared_ptr<ByteSource> bytes_;
    std::uint64_t headerTotal_ = 0;
    unsigned maxFrameBytes_ = 0;
    std::vector<float> pending_;  // the last frame decoded, interleaved, after the silence of any frames lost
    std::uint64_t nextSample_ = 0;
    std::size_t pendingTaken_ = 0;
    DecoderPtr decoder_;  // last: finished before what its calls reach
};

}  // namespace

std::unique_ptr<DecodedSource> OpenFlacSource(std::shared_ptr<ByteSource> bytes) {
    auto source = std::make_unique<FlacSource>(std::move(bytes));
    if (!source->Open()) {
        return nullptr;
    }
    return source;
}

}  // namespace vextil::audio
