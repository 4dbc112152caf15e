// File streams through libsndfile, decoded and converted to the output rate in one pass.
#include "audio/real/StreamLoader.h"

#include "audio/real/DecodedStream.h"
#include "audio/real/FileAccess.h"
#include "audio/real/Limits.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vextil::audio {
namespace {

struct SndfileCloser {
    void operator()(SNDFILE* file) const { sf_close(file); }
};
using SndfilePtr = std::unique_ptr<SNDFILE, SndfileCloser>;

struct MemoryFile {
    const unsigned char* data;
    sf_count_t size;
    sf_count_t position;
};

sf_count_t MemoryLength(void* user) { return static_cast<MemoryFile*>(user)->size; }

sf_count_t MemorySeek(sf_count_t offset, int whence, void* user) {
    auto* file = static_cast<MemoryFile*>(user);
    const sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? file->position : file->size;
    if ((offset > 0 && base > file->size - offset) || base + offset < 0) {
        return -1;
    }
    file->position = base + offset;
    return file->position;
}

sf_count_t MemoryRead(void* destination, sf_count_t count, void* user) {
    auto* file = static_cast<MemoryFile*>(user);
    const sf_count_t available = std::max<sf_count_t>(0, file->size - file->position);
    const sf_count_t taken = std::clamp<sf_count_t>(count, 0, available);
    if (taken > 0) {
        std::memcpy(destination, file->data + file->position, static_cast<std::size_t>(taken));
    }
    file->position += taken;
    return taken;
}

sf_count_t MemoryTell(void* user) { return static_cast<MemoryFile*>(user)->position; }

std::unique_ptr<ChannelSource> DecodeWhole(SNDFILE* file, const SF_INFO& info, StreamFlags flags) {
    StreamPipeline pipeline(info.samplerate, info.channels, flags);
    if (!pipeline.valid()) {
        return nullptr;
    }
    const std::int64_t maxFileFrames = kMaxStreamSeconds * info.samplerate;
    if (info.frames > maxFileFrames) {
        return nullptr;
    }
    const auto channels = static_cast<std::size_t>(info.channels);
    const std::size_t chunkFrames = std::max<std::size_t>(1, 65536 / channels);
    std::vector<float> chunk(chunkFrames * channels);
    std::vector<float> converted;
    std::vector<std::int16_t> samples;
    if (info.frames > 0) {
        // Untouched reserved pages cost nothing, so a header that overstates the length wastes no memory.
        const double outputFrames = static_cast<double>(info.frames) * kOutputRate / info.samplerate + 1024.0;
        samples.reserve(static_cast<std::size_t>(outputFrames) * static_cast<std::size_t>(pipeline.channelCount()));
    }
    std::int64_t fileFrames = 0;
    for (;;) {
        const sf_count_t got = sf_readf_float(file, chunk.data(), static_cast<sf_count_t>(chunkFrames));
        if (got < 0) {
            return nullptr;
        }
        fileFrames += got;
        if (fileFrames > maxFileFrames) {
            return nullptr;  // the header understated the length
        }
        converted.clear();
        if (!pipeline.Push(chunk.data(), static_cast<std::size_t>(got), got == 0, converted)) {
            return nullptr;
        }
        AppendAsPcm16(converted, samples);
        if (got == 0) {
            break;
        }
    }
    if (pipeline.channelFrames() == 0 || samples.empty()) {
        return nullptr;
    }
    return std::make_unique<DecodedStream>(std::move(samples), pipeline.channelCount(), pipeline.channelRate(),
                                           pipeline.channelFrames());
}

}  // namespace

void AppendAsPcm16(const std::vector<float>& samples, std::vector<std::int16_t>& out) {
    out.reserve(out.size() + samples.size());
    for (const float sample : samples) {
        const float clamped = std::isnan(sample) ? 0.0f : std::clamp(sample, -1.0f, 1.0f);
        out.push_back(static_cast<std::int16_t>(std::lrint(clamped * 32767.0f)));
    }
}

std::unique_ptr<ChannelSource> LoadStreamFile(const char* name, StreamFlags flags) {
    std::uint64_t sizeBytes = 0;
    const UniqueFd fd = OpenRegularFile(name, sizeBytes);
    if (!fd.valid()) {
        return nullptr;
    }
    SF_INFO info{};
    const SndfilePtr file(sf_open_fd(fd.get(), SFM_READ, &info, SF_FALSE));
    return file ? DecodeWhole(file.get(), info, flags) : nullptr;
}

std::unique_ptr<ChannelSource> LoadStreamMemory(const void* data, std::size_t sizeBytes, StreamFlags flags) {
    if (data == nullptr || sizeBytes == 0) {
        return nullptr;
    }
    MemoryFile memory{static_cast<const unsigned char*>(data), static_cast<sf_count_t>(sizeBytes), 0};
    SF_VIRTUAL_IO io{MemoryLength, MemorySeek, MemoryRead, nullptr, MemoryTell};
    SF_INFO info{};
    const SndfilePtr file(sf_open_virtual(&io, SFM_READ, &info, &memory));
    return file ? DecodeWhole(file.get(), info, flags) : nullptr;
}

}  // namespace vextil::audio
