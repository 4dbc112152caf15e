// The standard cookbook peaking filter, designed in double precision and run per stereo side.
#include "audio/real/output/PeakingBand.h"

#include "audio/real/Limits.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vextil::audio {
namespace {

// The lower centre limit is fixed, while the upper one follows the sample rate and is worked out
// in Clamped.
constexpr float kMinCentreHz = 10.0f;
constexpr float kMinSemitones = 1.0f;
constexpr float kMaxSemitones = 36.0f;
constexpr float kMaxGainDb = 15.0f;

}  // namespace

PeakingBand::PeakingBand() : given_{1000.0f, 3.0f, 0.0f} {
    Design(Clamped(given_, kOutputRate), kOutputRate);
}

BassParamEq PeakingBand::Clamped(const BassParamEq& parameters, double sampleRate) {
    // At 44100 Hz this is 14700 Hz, which keeps w0 in Design at or below 2π/3, so sinW0 stays
    // above zero and can be divided by.
    const auto maxCentre = static_cast<float>(sampleRate / 3.0);
    return {std::clamp(parameters.centreHz, kMinCentreHz, maxCentre),
            std::clamp(parameters.bandwidthSemitones, kMinSemitones, kMaxSemitones),
            std::clamp(parameters.gainDb, -kMaxGainDb, kMaxGainDb)};
}

bool PeakingBand::SetParameters(const BassParamEq& parameters) {
    // A NaN would pass through std::clamp unchanged and spread into the coefficients and the
    // filter state.
    if (!std::isfinite(parameters.centreHz) || !std::isfinite(parameters.bandwidthSemitones) ||
        !std::isfinite(parameters.gainDb)) {
        return false;
    }
    given_ = parameters;
    // state_ is left alone, so a band changed while playing carries on from its past samples.
    Design(Clamped(parameters, kOutputRate), kOutputRate);
    return true;
}

void PeakingBand::Design(const BassParamEq& clamped, double sampleRate) {
    // Dividing by 40 gives the square root of the amplitude gain: +15 dB makes a about 2.37, and
    // the gain at the centre is a * a, about 5.62.
    const double a = std::pow(10.0, clamped.gainDb / 40.0);
    const double w0 = 2.0 * std::numbers::pi * clamped.centreHz / sampleRate;
    const double sinW0 = std::sin(w0);
    const double octaves = clamped.bandwidthSemitones / 12.0;
    // The factor w0 / sinW0 makes up for the digital filter squeezing bandwidths at high
    // frequencies.
    const double alpha = sinW0 * std::sinh(std::numbers::ln2 / 2.0 * octaves * w0 / sinW0);
    const double a0 = 1.0 + alpha / a;
    b0_ = (1.0 + alpha * a) / a0;
    b1_ = -2.0 * std::cos(w0) / a0;
    b2_ = (1.0 - alpha * a) / a0;
    a1_ = b1_;
    a2_ = (1.0 - alpha / a) / a0;
}

void PeakingBand::Process(float* stereo, std::size_t frames) {
    // At 0 dB the numerator equals the denominator, so with no state left the band returns its input exactly:
    // ten flat bands cost nothing.
    const bool identity = b0_ == 1.0 && b1_ == a1_ && b2_ == a2_;
    // A band set back to 0 dB still filters until its old state has died away.
    if (identity && state_[0][0] == 0.0 && state_[0][1] == 0.0 && state_[1][0] == 0.0 && state_[1][1] == 0.0) {
        return;
    }
    for (int side = 0; side < 2; ++side) {
        double z1 = state_[side][0];
        double z2 = state_[side][1];
        for (std::size_t f = 0; f < frames; ++f) {
            float& sample = stereo[2 * f + static_cast<std::size_t>(side)];
            const double x = sample;
            const double y = b0_ * x + z1;
            // z1 needs the previous z2, so it is updated first.
            z1 = b1_ * x - a1_ * y + z2;
            z2 = b2_ * x - a2_ * y;
            sample = static_cast<float>(y);
        }
        // Keep a decayed state from turning denormal and slowing the audio thread.
        state_[side][0] = std::abs(z1) < 1e-20 ? 0.0 : z1;
        state_[side][1] = std::abs(z2) < 1e-20 ? 0.0 : z2;
    }
}

}  // namespace vextil::audio
