// Opening file streams: libsndfile decodes the whole file (wav, ogg, mp1/mp2/mp3, flac, ...) on open.
#pragma once

#include "audio/real/ChannelSource.h"
#include "audio/real/StreamPipeline.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace vextil::audio {

// Nothing when the file is missing, not a regular file, not audio, empty of frames or longer than the bound.
std::unique_ptr<ChannelSource> LoadStreamFile(const char* name, StreamFlags flags);
std::unique_ptr<ChannelSource> LoadStreamMemory(const void* data, std::size_t sizeBytes, StreamFlags flags);

// Output-rate float samples as 16-bit, with anything not a number made silent.
void AppendAsPcm16(const std::vector<float>& samples, std::vector<std::int16_t>& out);

}  // namespace vextil::audio
