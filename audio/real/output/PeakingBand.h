// One peaking-equalizer band (effect type 7): a biquad boosting or cutting around a centre frequency.
#pragma once

#include "audio/Bass.h"

#include <cstddef>

namespace vextil::audio {

class PeakingBand {
public:
    // A new band is a pass-through: centre 1000 Hz, 3 semitones, 0 dB.
    PeakingBand();

    // Keeps the record as given and designs the filter from its clamped values; false (and no change) when a
    // value is not a finite number.
    bool SetParameters(const BassParamEq& parameters);
    const BassParamEq& Parameters() const { return given_; }

    // Filters interleaved stereo frames in place.
    void Process(float* stereo, std::size_t frames);

    // The values the filter is designed from: centre up to a third of the rate, bandwidth 1..36 semitones,
    // gain -15..+15 dB.
    static BassParamEq Clamped(const BassParamEq& parameters, double sampleRate);

private:
    void Design(const BassParamEq& clamped, double sampleRate);

    BassParamEq given_;
    double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;  // normalised by a0
    double state_[2][2] = {{0, 0}, {0, 0}};              // transposed direct form II, per side
};

}  // namespace vextil::audio
