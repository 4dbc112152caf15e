// The output format of the mixer and the bounds that keep a bad or huge input from exhausting memory or time.
#pragma once

#include "audio/LayerControl.h"

#include <cstddef>
#include <cstdint>

namespace vextil::audio {

constexpr int kOutputRate = 44100;
constexpr int kOutputChannels = 2;
// The mixer renders in blocks of at most this many frames, into buffers made before playing starts.
constexpr std::size_t kMixBlockFrames = 1024;

// How far a stream is decoded ahead of playback, in output frames: a second.
constexpr std::size_t kStreamAheadFrames = kOutputRate;
// The most the device is asked for at a time: as much as PipeWire serves a stream at once by default (its largest
// quantum), and under half of what a stream decodes ahead, so that a decoder woken by one read has the next one
// ready. More would only make a sound server start later (PulseAudio's sinks wait for the whole buffer).
constexpr std::size_t kMaxDeviceBufferFrames = 8192;
// A module file is read whole on open; modules are small, so anything bigger is not one.
constexpr std::uint64_t kMaxModuleFileBytes = 64u << 20;
// A module must fit the 32-bit byte count of its length (44100 Hz stereo 16-bit: about 6.7 hours).
constexpr double kMaxModuleSeconds = 3 * 60 * 60;
// Effects one channel may carry.
constexpr std::size_t kMaxEffectsPerChannel = 64;

}  // namespace vextil::audio
