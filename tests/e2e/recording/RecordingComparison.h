// What a recording of the game's sound output holds against a rendering of the same music: where the two line up,
// how alike they are, and where the recording went silent inside the song or jumped.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace vextil::e2e {

// Both sides are 44.1 kHz; the tool reads them as interleaved stereo float32 and compares their mono mix.
inline constexpr double kRecordingRate = 44100.0;

// A stretch where the recording is silent while the rendering sounds; at is in the rendering's time.
struct Gap {
    double atMs;
    double lengthMs;
};

// A place from which the rest of the recording lies shifted against the rendering: shift > 0 when it comes later
// (time was inserted), < 0 when music was skipped; at is in the rendering's time.
struct Jump {
    double atMs;
    double shiftMs;
};

struct Comparison {
    bool aligned = false;       // the rendering was found in the recording
    double offsetMs = 0.0;      // the recording's time of the rendering's start, where the compared stretch begins
    double fromMs = 0.0;        // the compared stretch, in the rendering's time
    double comparedMs = 0.0;    // its length
    double correlation = 0.0;   // over the whole stretch, each window at its own alignment
    double lowestWindow = 0.0;  // the lowest correlation of one window of about 93 ms
    std::vector<Gap> gaps;
    std::vector<Jump> jumps;

    // No gap, no jump, and alike throughout.
    bool Matches(double minimumCorrelation) const {
        return aligned && gaps.empty() && jumps.empty() && correlation >= minimumCorrelation;
    }
};

// The left and right channels of interleaved stereo, averaged.
std::vector<float> MonoOf(const std::vector<float>& stereo);

// Interleaved stereo float32 read from a file; nothing when it cannot be read.
std::optional<std::vector<float>> ReadStereoFloat(const std::string& path);

// The recording's stretch from its first sound to its last, compared against the rendering, both mono.
Comparison Compare(const std::vector<float>& rendering, const std::vector<float>& recording);

// The time of the first millisecond whose level (RMS) passes level, if any.
std::optional<double> FirstSoundMs(const std::vector<float>& mono, double level);

// The comparison as lines of "name value", for the tests' logs and scripts.
std::string Describe(const Comparison& comparison);

}  // namespace vextil::e2e
