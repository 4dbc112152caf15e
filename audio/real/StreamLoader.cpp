// Opening file streams through libsndfile; the decoder then converts them to the output rate as they play.
#include "audio/real/StreamLoader.h"

#include "audio/real/FileAccess.h"
#include "audio/real/FileStream.h"
#include "audio/real/Limits.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vextil::audio {
namespace {

// Opens a file or a block of memory with libsndfile and gives back a channel source fed by a
// StreamDecoder. LoadStreamFile and LoadStreamMemory differ in what libsndfile reads from; both
// end in StartStream, which checks the pipeline, starts the decoder and wraps it in a FileStream.
// A step that fails gives null. What libsndfile reads through, the descriptor or the MemoryFile,
// travels along as keepAlive, because libsndfile does not own it.
struct SndfileCloser {
    void operator()(SNDFILE* file) const { sf_close(file); }
};
using SndfilePtr = std::unique_ptr<SNDFILE, SndfileCloser>;

struct MemoryFile {
    const unsigned char* data;
    sf_count_t size;
    sf_count_t position;
};

sf_count_t MemoryLength(void* user) {
    return static_cast<MemoryFile*>(user)->size;
}

sf_count_t MemorySeek(sf_count_t offset, int whence, void* user) {
    auto* file = static_cast<MemoryFile*>(user);
    const sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? file->position : file->size;
    // The first test subtracts, so a huge offset cannot overflow. With size 1000, going 100 on
    // from position 900 reaches the end and is allowed; 200 is refused.
    if ((offset > 0 && base > file->size - offset) || base + offset < 0) {
        return -1;
    }
    file->position = base + offset;
    return file->position;
}

sf_count_t MemoryRead(void* destination, sf_count_t count, void* user) {
    auto* file = static_cast<MemoryFile*>(user);
    const sf_count_t available = std::max<sf_count_t>(0, file->size - file->position);
    // A negative count, or a position at the end, gives 0, which libsndfile takes as the end of
    // the file.
    const sf_count_t taken = std::clamp<sf_count_t>(count, 0, available);
    if (taken > 0) {
        std::memcpy(destination, file->data + file->position, static_cast<std::size_t>(taken));
    }
    file->position += taken;
    return taken;
}

sf_count_t MemoryTell(void* user) {
    return static_cast<MemoryFile*>(user)->position;
}

// The header's length at the channel's own rate; 0 when the header gives none.
std::uint64_t HeaderChannelFrames(const SF_INFO& info, const StreamPipeline& pipeline) {
    if (info.frames <= 0 || info.frames >= SF_COUNT_MAX / 2) {
        return 0;
    }
    const auto fileFrames = static_cast<std::uint64_t>(info.frames);
    // Multiplied before dividing to keep the fraction: 96000 frames at 48000 Hz on a 24000 Hz
    // channel give 48000.
    return fileFrames * static_cast<std::uint64_t>(pipeline.ChannelRate()) /
           static_cast<std::uint64_t>(info.samplerate);
}

std::unique_ptr<ChannelSource> StartStream(SndfilePtr file, const SF_INFO& info, StreamFlags flags,
                                           std::shared_ptr<void> keepAlive) {
    auto pipeline = std::make_unique<StreamPipeline>(info.samplerate, info.channels, flags);
    if (!pipeline->valid()) {
        return nullptr;
    }
    // Worked out before the pipeline is moved into the decoder.
    const std::uint64_t headerFrames = HeaderChannelFrames(info, *pipeline);
    auto decoder =
            std::make_unique<StreamDecoder>(file.release(), info.channels, std::move(pipeline), kStreamAheadFrames);
    if (!decoder->Start()) {
        return nullptr;
    }
    return std::make_unique<FileStream>(std::move(keepAlive), std::move(decoder), headerFrames);
}

}  // namespace

std::unique_ptr<ChannelSource> LoadStreamFile(const char* name, StreamFlags flags) {
    std::uint64_t sizeBytes = 0;
    auto fd = std::make_shared<UniqueFd>(OpenRegularFile(name, sizeBytes));
    if (!fd->valid()) {
        return nullptr;
    }
    SF_INFO info{};
    // SF_FALSE leaves the descriptor to fd: closing the SNDFILE does not close it.
    SndfilePtr file(sf_open_fd(fd->get(), SFM_READ, &info, SF_FALSE));
    return file ? StartStream(std::move(file), info, flags, std::move(fd)) : nullptr;
}

std::unique_ptr<ChannelSource> LoadStreamMemory(const void* data, std::size_t sizeBytes, StreamFlags flags) {
    if (data == nullptr || sizeBytes == 0) {
        return nullptr;
    }
    // Only the pointer is kept, not a copy of the bytes, so the caller must leave them in place
    // for as long as the stream can read them.
    auto memory = std::make_shared<MemoryFile>(
            MemoryFile{static_cast<const unsigned char*>(data), static_cast<sf_count_t>(sizeBytes), 0});
    // libsndfile keeps a pointer to the calls, so they live as long as the file.
    static SF_VIRTUAL_IO io{MemoryLength, MemorySeek, MemoryRead, nullptr, MemoryTell};
    SF_INFO info{};
    SndfilePtr file(sf_open_virtual(&io, SFM_READ, &info, memory.get()));
    return file ? StartStream(std::move(file), info, flags, std::move(memory)) : nullptr;
}

}  // namespace vextil::audio
