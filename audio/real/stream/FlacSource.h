// FLAC through libFLAC. The length is where the last frame ends: its header, read by libFLAC from the file's tail
// (every block size, sample size, rate and channel count the format allows, each header and frame checked by its
// CRC), whatever STREAMINFO's total says or leaves out.
#pragma once

#include "audio/real/stream/ByteSource.h"
#include "audio/real/stream/DecodedSource.h"

#include <memory>

namespace vextil::audio {

// Nothing when the bytes are no FLAC stream.
std::unique_ptr<DecodedSource> OpenFlacSource(std::shared_ptr<ByteSource> bytes);

}  // namespace vextil::audio
