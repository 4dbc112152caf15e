// Ogg Vorbis through libvorbisfile: the exact total from the pages' positions, chained streams played whole.
#pragma once

#include "audio/real/stream/ByteSource.h"
#include "audio/real/stream/DecodedSource.h"

#include <memory>

namespace vextil::audio {

// Nothing when the bytes are no Ogg Vorbis stream.
std::unique_ptr<DecodedSource> OpenVorbisSource(std::shared_ptr<ByteSource> bytes);

}  // namespace vextil::audio
