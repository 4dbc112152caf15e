// Additive and noise synthesis of the instruments, each shaped to start and end at zero with no DC offset.
#include "Instruments.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace musicgen {
namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr int kNoteC1 = 0;
constexpr int kNoteC2 = 12;
constexpr double kPeakLevel = 0.94;  // headroom below full scale of the 8-bit data

// Deterministic noise, so every run writes the same file.
class Noise {
public:
    double next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<double>(state) / 2147483648.0 - 1.0;
    }

private:
    std::uint32_t state = 0x9E3779B9u;
};

double RaisedCosine(double x) {
    x = std::clamp(x, 0.0, 1.0);
    return 0.5 - 0.5 * std::cos(std::numbers::pi * x);
}

// Scales to the peak level and rounds to 8 bits; the length is padded to a whole number of words.
std::vector<std::int8_t> Quantise(const std::vector<double>& wave) {
    double peak = 0.0;
    for (const double v : wave) {
        peak = std::max(peak, std::abs(v));
    }
    const double scale = peak > 0.0 ? kPeakLevel * 127.0 / peak : 0.0;
    std::vector<std::int8_t> data;
    data.reserve(wave.size() + 1);
    for (const double v : wave) {
        data.push_back(static_cast<std::int8_t>(std::clamp(std::lround(v * scale), -127L, 127L)));
    }
    if (data.size() % 2 != 0) {
        data.push_back(0);
    }
    return data;
}

// Removes DC with a gentle high-pass, then fades both ends so the sample starts and stops at zero.
void CleanOneShot(std::vector<double>& wave, double rateHz, double fadeInS, double fadeOutS) {
    const double r = std::exp(-kTwoPi * 25.0 / rateHz);
    double previousIn = 0.0;
    double previousOut = 0.0;
    for (double& v : wave) {
        const double out = v - previousIn + r * previousOut;
        previousIn = v;
        previousOut = out;
        v = out;
    }
    const auto fadeIn = static_cast<std::size_t>(fadeInS * rateHz);
    const auto fadeOut = static_cast<std::size_t>(fadeOutS * rateHz);
    for (std::size_t i = 0; i < wave.size(); ++i) {
        double gain = 1.0;
        if (fadeIn > 0 && i < fadeIn) {
            gain *= RaisedCosine(static_cast<double>(i) / static_cast<double>(fadeIn));
        }
        const std::size_t fromEnd = wave.size() - 1 - i;
        if (fadeOut > 0 && fromEnd < fadeOut) {
            gain *= RaisedCosine(static_cast<double>(fromEnd) / static_cast<double>(fadeOut));
        }
        wave[i] *= gain;
    }
}

struct Partial {
    int harmonic;
    double sustainLevel;  // relative amplitude in the looped part
    double attackBoost;   // extra amplitude at the start, fading over the decay
};

// A tone of whole cycles: an attack, a decay into the sustain level, then a loop of whole cycles at that level.
TunedSample MakeSustainedTone(const char* name, int cycleSamples, int homeNote, int midiAtFirstNote, double attackS,
                              double decayS, double sustain, int loopCycles, const std::vector<Partial>& partials) {
    const double rateHz = PlaybackRateHz(homeNote);
    const int attack = static_cast<int>(attackS * rateHz);
    const int decayCycles = static_cast<int>(std::ceil(decayS * rateHz / cycleSamples));
    const int decayEnd = decayCycles * cycleSamples;  // the loop starts on a cycle boundary
    const int total = decayEnd + loopCycles * cycleSamples;

    std::vector<double> wave(static_cast<std::size_t>(total));
    for (int i = 0; i < total; ++i) {
        const double phase = kTwoPi * static_cast<double>(i % cycleSamples) / cycleSamples;
        const double progress = std::min(1.0, static_cast<double>(i) / decayEnd);  // 1 from the loop on
        const double envelope =
                RaisedCosine(static_cast<double>(i) / attack) * (1.0 - (1.0 - sustain) * RaisedCosine(progress));
        double value = 0.0;
        for (const Partial& p : partials) {
            const double amplitude = p.sustainLevel + p.attackBoost * (1.0 - RaisedCosine(progress));
            value += amplitude * std::sin(p.harmonic * phase);
        }
        wave[static_cast<std::size_t>(i)] = envelope * value;
    }

    TunedSample tone{Sample{name, Quantise(wave), 64, true, static_cast<std::size_t>(decayEnd),
                            static_cast<std::size_t>(loopCycles * cycleSamples)},
                     midiAtFirstNote};
    return tone;
}

}  // namespace

TunedSample MakeLead() {
    // 32 samples a cycle: C-1 sounds as C3 (MIDI 48).
    return MakeSustainedTone("soft lead", 32, kNoteC2, 48, 0.018, 0.32, 0.62, 8,
                             {{1, 1.0, 0.0}, {2, 0.16, 0.18}, {3, 0.06, 0.10}, {4, 0.0, 0.05}});
}

TunedSample MakeBass() {
    // 64 samples a cycle: C-1 sounds as C2 (MIDI 36).
    return MakeSustainedTone("warm bass", 64, kNoteC1, 36, 0.006, 0.30, 0.58, 4,
                             {{1, 1.0, 0.0}, {2, 0.38, 0.15}, {3, 0.12, 0.18}, {4, 0.03, 0.10}, {5, 0.0, 0.08}});
}

TunedSample MakePluck() {
    constexpr int kCycle = 64;  // C-1 sounds as C2 (MIDI 36)
    const double rateHz = PlaybackRateHz(kNoteC2);
    const auto total = static_cast<std::size_t>(0.56 * rateHz);
    struct Harmonic {
        int number;
        double amplitude;
        double decayS;
    };
    const Harmonic harmonics[] = {{1, 1.0, 0.42}, {2, 0.42, 0.24}, {3, 0.22, 0.15}, {4, 0.10, 0.10}, {5, 0.05, 0.07}};
    std::vector<double> wave(total);
    for (std::size_t i = 0; i < total; ++i) {
        const double t = static_cast<double>(i) / rateHz;
        const double phase = kTwoPi * static_cast<double>(i % kCycle) / kCycle;
        double value = 0.0;
        for (const Harmonic& h : harmonics) {
            value += h.amplitude * std::exp(-t / h.decayS) * std::sin(h.number * phase);
        }
        wave[i] = value;
    }
    CleanOneShot(wave, rateHz, 0.003, 0.06);
    return TunedSample{Sample{"pluck", Quantise(wave), 64, false, 0, 0}, 36};
}

Sample MakeKick(int note) {
    const double rateHz = PlaybackRateHz(note);
    const auto total = static_cast<std::size_t>(0.30 * rateHz);
    std::vector<double> wave(total);
    double phase = 0.0;
    for (std::size_t i = 0; i < total; ++i) {
        const double t = static_cast<double>(i) / rateHz;
        const double frequencyHz = 48.0 + 85.0 * std::exp(-t / 0.04);
        phase += kTwoPi * frequencyHz / rateHz;
        wave[i] = std::exp(-t / 0.13) * std::sin(phase) + 0.25 * std::exp(-t / 0.006) * std::sin(3.0 * phase);
    }
    CleanOneShot(wave, rateHz, 0.001, 0.06);
    return Sample{"kick", Quantise(wave), 64, false, 0, 0};
}

Sample MakeSnare(int note) {
    const double rateHz = PlaybackRateHz(note);
    const auto total = static_cast<std::size_t>(0.22 * rateHz);
    std::vector<double> wave(total);
    Noise noise;
    double low = 0.0;
    for (std::size_t i = 0; i < total; ++i) {
        const double t = static_cast<double>(i) / rateHz;
        const double white = noise.next();
        low += 0.35 * (white - low);  // soften the hiss
        const double body = 0.55 * std::exp(-t / 0.045) * std::sin(kTwoPi * 185.0 * t) +
                            0.25 * std::exp(-t / 0.025) * std::sin(kTwoPi * 330.0 * t);
        wave[i] = body + 0.75 * std::exp(-t / 0.065) * low;
    }
    CleanOneShot(wave, rateHz, 0.001, 0.05);
    return Sample{"snare", Quantise(wave), 64, false, 0, 0};
}

Sample MakeHat(int note) {
    const double rateHz = PlaybackRateHz(note);
    const auto total = static_cast<std::size_t>(0.07 * rateHz);
    std::vector<double> wave(total);
    Noise noise;
    double previous = 0.0;
    for (std::size_t i = 0; i < total; ++i) {
        const double t = static_cast<double>(i) / rateHz;
        const double white = noise.next();
        const double bright = white - previous;  // tilt towards the top of the spectrum
        previous = white;
        wave[i] = std::exp(-t / 0.018) * bright;
    }
    CleanOneShot(wave, rateHz, 0.0005, 0.02);
    return Sample{"hat", Quantise(wave), 64, false, 0, 0};
}

}  // namespace musicgen
