// Which library decodes a stream's bytes: the one made for its format.
#pragma once

#include "audio/real/stream/ByteSource.h"
#include "audio/real/stream/DecodedSource.h"

#include <memory>

namespace vextil::audio {

// FLAC to libFLAC, Ogg Vorbis to libvorbisfile, Ogg Opus to libopusfile, MPEG audio to libmpg123 (also when
// junk stands before its first frame), and whatever else libsndfile reads (WAV, AIFF, ...) to libsndfile.
// Nothing when none of them knows the bytes.
std::unique_ptr<DecodedSource> OpenDecodedSource(const std::shared_ptr<ByteSource>& bytes);

}  // namespace vextil::audio
