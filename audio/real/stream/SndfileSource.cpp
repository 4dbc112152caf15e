// libsndfile's virtual file over the layer's reader of the bytes.
#include "audio/real/stream/SndfileSource.h"

namespace vextil::audio {

// Decodes through libsndfile, whose virtual-file calls land in static functions that get the
// SndfileSource back as their user pointer and work on its ByteCursor. Open builds the object
// first because libsndfile reads through it while still opening, and hands it out only with a
// usable rate and channel count. Read and Rewind rely on that open file.
std::unique_ptr<SndfileSource> SndfileSource::Open(std::shared_ptr<ByteSource> bytes) {
    std::unique_ptr<SndfileSource> source(new SndfileSource(std::move(bytes)));
    // libsndfile keeps a pointer to the calls, so they live as long as the program.
    static SF_VIRTUAL_IO io{LengthCall, SeekCall, ReadCall, nullptr, TellCall};
    // Zeroed because libsndfile expects a format of 0 when it opens a file for reading.
    SF_INFO info{};
    source->file_ = libs::sf_open_virtual(&io, SFM_READ, &info, source.get());
    if (source->file_ == nullptr || info.samplerate <= 0 || info.channels <= 0) {
        // Dropping source here also closes file_ if it was opened.
        return nullptr;
    }
    source->rate_ = info.samplerate;
    source->channels_ = info.channels;
    source->format_ = info.format;
    // A count it does not know (a pipe's) is none.
    source->lengthFrames_ =
            info.frames > 0 && info.frames < SF_COUNT_MAX / 2 ? static_cast<std::uint64_t>(info.frames) : 0;
    return source;
}

SndfileSource::~SndfileSource() {
    if (file_ != nullptr) {
        libs::sf_close(file_);
    }
}

std::size_t SndfileSource::Read(float* interleaved, std::size_t frames) {
    // The readf call counts whole frames, not single samples, so the buffer must hold frames times
    // channels floats.
    const sf_count_t got = libs::sf_readf_float(file_, interleaved, static_cast<sf_count_t>(frames));
    return got > 0 ? static_cast<std::size_t>(got) : 0;
}

bool SndfileSource::Rewind() {
    return libs::sf_seek(file_, 0, SEEK_SET) == 0;
}

sf_count_t SndfileSource::LengthCall(void* user) {
    return static_cast<sf_count_t>(static_cast<SndfileSource*>(user)->cursor_.Size());
}

sf_count_t SndfileSource::SeekCall(sf_count_t offset, int whence, void* user) {
    auto& cursor = static_cast<SndfileSource*>(user)->cursor_;
    return cursor.Seek(offset, whence) ? static_cast<sf_count_t>(cursor.Tell()) : -1;
}

sf_count_t SndfileSource::ReadCall(void* into, sf_count_t count, void* user) {
    // A negative count would turn into a huge one in the cast to size_t.
    return count <= 0 ? 0
                      : static_cast<sf_count_t>(
                                static_cast<SndfileSource*>(user)->cursor_.Read(into, static_cast<std::size_t>(count)));
}

sf_count_t SndfileSource::TellCall(void* user) {
    return static_cast<sf_count_t>(static_cast<SndfileSource*>(user)->cursor_.Tell());
}

}  // namespace vextil::audio
