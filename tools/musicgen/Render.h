// Renders a module with libopenmpt as the game's audio layer would, and measures the result.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace musicgen {

constexpr int kRenderRateHz = 44100;

struct Rendering {
    double durationSeconds = 0.0;  // what the library reports for one play-through
    std::vector<float> frames;     // interleaved stereo
};

// Empty when libopenmpt does not read the bytes as a module.
std::optional<Rendering> RenderModule(const std::vector<std::uint8_t>& bytes);

struct Levels {
    double seconds = 0.0;
    double peak = 0.0;  // of full scale 1.0
    double rms = 0.0;
    double dcOffset = 0.0;  // mean of both channels
    double longestGapSeconds =
            0.0;             // longest run of 50 ms windows below -60 dBFS RMS, leading and trailing quiet excluded
    double tailRms = 0.0;    // the last 100 ms
    double sideToMid = 0.0;  // RMS of (L-R)/2 over RMS of (L+R)/2
    std::size_t clippedSamples = 0;
};

// What libopenmpt reports for one play-through, without rendering; empty when it is not a module.
std::optional<double> DurationSeconds(const std::vector<std::uint8_t>& bytes);

Levels Measure(const std::vector<float>& frames);

// Peak or RMS relative to full scale, in dB.
double Decibels(double level);

// Silences the channels (1..4) not named in keep, in the bytes of an "M.K." module.
void KeepChannels(std::vector<std::uint8_t>& bytes, const std::string& keep);

// A 16-bit stereo WAV file.
bool WriteWav(const std::string& path, const std::vector<float>& frames);

}  // namespace musicgen
