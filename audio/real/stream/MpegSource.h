// MPEG audio (layers I to III) through libmpg123: its own frame scan gives the exact length, encoder delay and
// padding trimmed; junk before the first frame and between frames is skipped.
#pragma once

#include "audio/real/stream/ByteSource.h"
#include "audio/real/stream/DecodedSource.h"

#include <memory>

namespace vextil::audio {

// Nothing when libmpg123 finds no MPEG audio in the bytes. Unconfirmed (no other reader has taken the bytes for
// MPEG audio), the first frames must follow each other without a gap, as they do after junk at the start, and
// as frame-like patterns in other data do not.
std::unique_ptr<DecodedSource> OpenMpegSource(std::shared_ptr<ByteSource> bytes, bool confirmed);

}  // namespace vextil::audio
