// libopenmpt rendering at 44100 Hz stereo, level measurements and a WAV writer for listening checks.
#include "Render.h"

#include <libopenmpt/libopenmpt.h>

#include <algorithm>
#include <cmath>
#include <fstream>

namespace musicgen {

namespace {

// Plays module bytes through libopenmpt into interleaved float stereo and works on the result.
// KeepChannels edits the bytes before rendering, Measure reduces the rendered frames to figures,
// and WriteWav stores the same frames as 16-bit PCM. The functions share no state, so each can be
// used alone. OpenModule returns null when the bytes cannot be loaded; otherwise its caller owns
// the handle and must destroy it.
openmpt_module* OpenModule(const std::vector<std::uint8_t>& bytes) {
    return openmpt_module_create_from_memory2(bytes.data(), bytes.size(), openmpt_log_func_silent, nullptr,
                                              openmpt_error_func_store, nullptr, nullptr, nullptr, nullptr);
}

}  // namespace

std::optional<double> DurationSeconds(const std::vector<std::uint8_t>& bytes) {
    openmpt_module* module = OpenModule(bytes);
    if (module == nullptr) {
        return std::nullopt;
    }
    const double seconds = openmpt_module_get_duration_seconds(module);
    openmpt_module_destroy(module);
    return seconds;
}

std::optional<Rendering> RenderModule(const std::vector<std::uint8_t>& bytes) {
    openmpt_module* module = OpenModule(bytes);
    if (module == nullptr) {
        return std::nullopt;
    }
    Rendering rendering;
    rendering.durationSeconds = openmpt_module_get_duration_seconds(module);
    constexpr std::size_t kBlock = 4096;
    std::vector<float> block(kBlock * 2);
    // The library plays the module once by default and then returns zero frames, which ends the
    // loop.
    for (;;) {
        const std::size_t frames =
                openmpt_module_read_interleaved_float_stereo(module, kRenderRateHz, kBlock, block.data());
        if (frames == 0) {
            break;
        }
        // A block may come back partly filled, so only the frames read are copied, two floats for
        // each.
        rendering.frames.insert(rendering.frames.end(), block.begin(), block.begin() + static_cast<long>(frames * 2));
    }
    openmpt_module_destroy(module);
    return rendering;
}

// Level 0.5 gives about -6 dB and 0.001 gives -60 dB. Silence gets a finite floor instead of the
// logarithm's minus infinity, so comparisons and printing still work.
double Decibels(double level) {
    return level > 0.0 ? 20.0 * std::log10(level) : -1000.0;
}

Levels Measure(const std::vector<float>& frames) {
    Levels levels;
    const std::size_t count = frames.size() / 2;
    if (count == 0) {
        return levels;
    }
    levels.seconds = static_cast<double>(count) / kRenderRateHz;
    double sum = 0.0;
    double squares = 0.0;
    double mid = 0.0;
    double side = 0.0;
    for (std::size_t i = 0; i < count; ++i) {
        const double l = frames[2 * i];
        const double r = frames[2 * i + 1];
        levels.peak = std::max({levels.peak, std::abs(l), std::abs(r)});
        // Each comparison adds 0 or 1, so a frame with both channels at full scale counts twice.
        levels.clippedSamples += (std::abs(l) >= 1.0) + (std::abs(r) >= 1.0);
        sum += l + r;
        squares += l * l + r * r;
        // For l = 0.6 and r = 0.2 the mid power is 0.16 and the side power 0.04, which gives a
        // side-to-mid ratio of 0.5.
        mid += (l + r) * (l + r) / 4.0;
        side += (l - r) * (l - r) / 4.0;
    }
    levels.rms = std::sqrt(squares / (2.0 * count));
    levels.dcOffset = sum / (2.0 * count);
    levels.sideToMid = mid > 0.0 ? std::sqrt(side / mid) : 0.0;

    // 2205 frames make 50 ms; a shorter remainder at the end is not judged.
    const std::size_t window = kRenderRateHz / 20;
    std::vector<bool> quiet;
    for (std::size_t start = 0; start + window <= count; start += window) {
        double s = 0.0;
        for (std::size_t i = start; i < start + window; ++i) {
            s += frames[2 * i] * frames[2 * i] + frames[2 * i + 1] * frames[2 * i + 1];
        }
        quiet.push_back(Decibels(std::sqrt(s / (2.0 * window))) < -60.0);
    }
    // The search covers the first loud window up to the last one. For quiet, loud, quiet, quiet,
    // loud, quiet the longest run is 2 windows, or 0.1 s. If every window is quiet, first is the
    // end and last the beginning, so the loop does not run and the gap stays 0.
    const auto first = std::find(quiet.begin(), quiet.end(), false);
    const auto last = std::find(quiet.rbegin(), quiet.rend(), false).base();
    std::size_t run = 0;
    std::size_t longest = 0;
    for (auto it = first; it < last; ++it) {
        run = *it ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    levels.longestGapSeconds = static_cast<double>(longest * window) / kRenderRateHz;

    // A recording shorter than 100 ms is measured whole; count is at least 1 here, so the division
    // below is defined.
    const std::size_t tail = std::min<std::size_t>(count, kRenderRateHz / 10);
    double t = 0.0;
    for (std::size_t i = count - tail; i < count; ++i) {
        t += frames[2 * i] * frames[2 * i] + frames[2 * i + 1] * frames[2 * i + 1];
    }
    levels.tailRms = std::sqrt(t / (2.0 * tail));
    return levels;
}

void KeepChannels(std::vector<std::uint8_t>& bytes, const std::string& keep) {
    // These offsets must match the layout Serialise writes: 20 title bytes, 31 headers of 30 bytes
    // and 2 bytes give 952; 128 orders and the 4-byte tag lead to 1084.
    constexpr std::size_t kOrderTable = 952;
    constexpr std::size_t kPatternData = 1084;
    constexpr std::size_t kCellBytes = 4;
    constexpr std::size_t kPatternBytes = 64 * 4 * kCellBytes;
    if (bytes.size() < kPatternData) {
        return;
    }
    std::size_t patterns = 0;
    for (std::size_t i = 0; i < 128; ++i) {
        patterns = std::max<std::size_t>(patterns, bytes[kOrderTable + i] + 1u);
    }
    for (std::size_t p = 0; p < patterns; ++p) {
        for (std::size_t row = 0; row < 64; ++row) {
            for (std::size_t channel = 0; channel < 4; ++channel) {
                // Channels are named by digit, so "13" keeps the first and third.
                if (keep.find(static_cast<char>('1' + channel)) != std::string::npos) {
                    continue;
                }
                const std::size_t at = kPatternData + p * kPatternBytes + (row * 4 + channel) * kCellBytes;
                if (at + kCellBytes > bytes.size()) {
                    continue;
                }
                // Tempo and panning commands stay, so the kept channels sound as they do in the whole piece.
                const int effect = bytes[at + 2] & 0x0F;
                const bool keepEffect = effect == 0x8 || effect == 0xF;
                // The sample number lies half in byte 0 and half in the top of byte 2, so both are
                // cleared: 0x2F in byte 2 becomes 0x0F, and its parameter in byte 3 stays.
                bytes[at] = 0;
                bytes[at + 1] = 0;
                bytes[at + 2] = keepEffect ? static_cast<std::uint8_t>(effect) : 0;
                if (!keepEffect) {
                    bytes[at + 3] = 0;
                }
            }
        }
    }
}

namespace {

// Low byte first, as WAV needs, whatever the byte order of the machine.
void Put(std::ofstream& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.put(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
}

}  // namespace

bool WriteWav(const std::string& path, const std::vector<float>& frames) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    const auto dataBytes = static_cast<std::uint32_t>(frames.size() * 2);
    out.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: the 44-byte header less 8 is 36.
    Put(out, 36 + dataBytes, 4);
    out.write("WAVEfmt ", 8);
    Put(out, 16, 4);
    Put(out, 1, 2);  // PCM
    Put(out, 2, 2);
    Put(out, kRenderRateHz, 4);
    Put(out, kRenderRateHz * 4, 4);
    Put(out, 4, 2);
    Put(out, 16, 2);
    out.write("data", 4);
    Put(out, dataBytes, 4);
    for (const float v : frames) {
        // Clamping comes before the conversion, so a level above 1.0 flattens at 32767 and does
        // not wrap to a negative value.
        const auto sample = static_cast<std::int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
        Put(out, static_cast<std::uint16_t>(sample), 2);
    }
    // A failed open puts the stream in its fail state; later writes then do nothing and this gives
    // false.
    return static_cast<bool>(out);
}

}  // namespace musicgen
