// Opening file streams (wav, ogg, opus, mp1/mp2/mp3, flac, ...), each through the library made for its format,
// decoded while they play.
#pragma once

#include "audio/real/ChannelSource.h"
#include "audio/real/stream/StreamPipeline.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace vextil::audio {

// Nothing when the file is missing, not a regular file, not audio, or empty of frames. The first second is
// decoded before this returns.
std::unique_ptr<ChannelSource> LoadStreamFile(const char* name, StreamFlags flags);
// The bytes must outlive the stream.
std::unique_ptr<ChannelSource> LoadStreamMemory(const void* data, std::size_t sizeBytes, StreamFlags flags);

}  // namespace vextil::audio
