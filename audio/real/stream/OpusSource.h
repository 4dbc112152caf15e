// Ogg Opus through libopusfile: decoded at 48 kHz, the exact total less the pre-skip, chained streams played whole.
#pragma once

#include "audio/real/stream/ByteSource.h"
#include "audio/real/stream/DecodedSource.h"

#include <memory>

namespace vextil::audio {

// Nothing when the bytes are no Ogg Opus stream.
std::unique_ptr<DecodedSource> OpenOpusSource(std::shared_ptr<ByteSource> bytes);

}  // namespace vextil::audio
