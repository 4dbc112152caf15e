// The output format of the mixer and the bounds that keep a bad or huge input from exhausting memory or time.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace vextil::audio {

constexpr int kOutputRate = 44100;
constexpr int kOutputChannels = 2;
// The mixer renders in blocks of at most this many frames, into buffers made before playing starts.
constexpr std::size_t kMixBlockFrames = 1024;

// How far a stream is decoded ahead of playback, in output frames: a second.
constexpr std::size_t kStreamAheadFrames = kOutputRate;
// A module file is read whole on open; modules are small, so anything bigger is not one.
constexpr std::uint64_t kMaxModuleFileBytes = 64u << 20;
// A module must fit the 32-bit byte count of its length (44100 Hz stereo 16-bit: about 6.7 hours).
constexpr double kMaxModuleSeconds = 3 * 60 * 60;
// Effects one channel may carry.
constexpr std::size_t kMaxEffectsPerChannel = 64;

// Internet streams: the most that is downloaded, and how long each stage may take.
struct UrlLimits {
    std::uint64_t maxBytes = 64u << 20;
    std::chrono::milliseconds connectTimeout{5000};
    std::chrono::milliseconds openTimeout{10000};   // until the stream's format is known
    std::chrono::milliseconds stallTimeout{10000};  // no byte received for this long ends the download
};

}  // namespace vextil::audio
