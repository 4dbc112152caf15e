// The true length of a file stream, whatever its header says or leaves out, found without decoding it whole.
#pragma once

#include "audio/real/stream/StreamBytes.h"

#include "libs/Libraries.h"

#include <cstdint>
#include <memory>

namespace vextil::audio {

struct StreamLength {
    // Frames at the file's rate that decoding through view gives; 0 when they cannot be told.
    std::uint64_t frames = 0;
    // How the decoder must be shown the bytes for it to decode all of them and no more.
    StreamView view;
};

// libsndfile's frame count when it gives one; 0 when it knows none.
std::uint64_t KnownFrames(const SF_INFO& info);

// info is what libsndfile read of the unchanged bytes.
// - WAV and the other containers of plain samples, and Ogg: libsndfile's count is what it decodes (a data chunk
//   longer than the file is cut to it; Ogg's is the last page's position), taken as it is.
// - FLAC: the last frame's header in the file's tail gives the end; where it disagrees with STREAMINFO's total or
//   the total is 0, the end is looked for by seeking on a second handle that is told no total, and a total too
//   short is corrected for the decoder, which libsndfile would stop at it.
// - MPEG audio: the frame headers are counted; a Xing or Info frame count that agrees stands, otherwise the
//   decoder is shown the frames without it and without the file's size, so that libmpg123 decodes them all
//   instead of stopping at an estimate.
// - Any other whose count libsndfile does not know: the end is looked for by seeking.
StreamLength FindStreamLength(const std::shared_ptr<const StreamBytes>& bytes, const SF_INFO& info);

// The last frame of the stream as a handle over view finds it by seeking, from hint (a frame thought to be near
// the end, 0 for none) in a few dozen steps, then reading the last few to their end; 0 when no frame can be read.
std::uint64_t FindEndBySeeking(const std::shared_ptr<const StreamBytes>& bytes, const StreamView& view,
                               std::uint64_t hint);

}  // namespace vextil::audio
