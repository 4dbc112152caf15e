// Opening file streams with their exact length; the decoder then converts them to the output rate as they play.
#include "audio/real/stream/StreamLoader.h"

#include "audio/real/FileAccess.h"
#include "audio/real/Limits.h"
#include "audio/real/stream/FileStream.h"
#include "audio/real/stream/FormatChoice.h"
#include "audio/real/stream/StreamBytes.h"

namespace vextil::audio {
namespace {

// Both loaders wrap their input, a regular file or the caller's memory, as one byte source and
// hand it to StartStream. That builds the chain from the inside out: a decoded source, a decoder
// that takes it over, and a FileStream that takes over the decoder. The decoder has to start
// before it is wrapped; a step that fails returns null and frees what was built so far.
std::unique_ptr<ChannelSource> StartStream(std::shared_ptr<ByteSource> bytes, StreamFlags flags) {
    auto source = OpenDecodedSource(bytes);
    if (!source) {
        return nullptr;
    }
    auto decoder = std::make_unique<StreamDecoder>(std::move(source), flags, kStreamAheadFrames);
    if (!decoder->Start()) {
        return nullptr;
    }
    return std::make_unique<FileStream>(std::move(decoder));
}

}  // namespace

std::unique_ptr<ChannelSource> LoadStreamFile(const char* name, StreamFlags flags) {
    std::uint64_t sizeBytes = 0;
    auto fd = std::make_shared<UniqueFd>(OpenRegularFile(name, sizeBytes));
    if (!fd->valid()) {
        return nullptr;
    }
    // The descriptor moves into the byte source, so the file stays open past this call.
    return StartStream(std::make_shared<StreamBytes>(std::move(fd), sizeBytes), flags);
}

std::unique_ptr<ChannelSource> LoadStreamMemory(const void* data, std::size_t sizeBytes, StreamFlags flags) {
    if (data == nullptr || sizeBytes == 0) {
        return nullptr;
    }
    return StartStream(std::make_shared<StreamBytes>(data, sizeBytes), flags);
}

}  // namespace vextil::audio
