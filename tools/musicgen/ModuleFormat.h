// A four-channel tracker module in memory and its serialisation to the "M.K." file layout.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace musicgen {

constexpr int kChannels = 4;
constexpr int kRows = 64;
constexpr int kSampleSlots = 31;
constexpr int kOrderSlots = 128;
constexpr int kNoteCount = 36;  // three octaves, C-1 .. B-3
constexpr std::uint8_t kRestartMarker = 127;

// Amiga periods of the three octaves at finetune 0, C-1 (856) .. B-3 (113).
extern const std::array<std::uint16_t, kNoteCount> kPeriods;

// Sample playback rate in Hz for a note index 0..35 (the Amiga clock over twice the period).
double PlaybackRateHz(int note);

// A note index of -1 means no note in the cell.
struct Cell {
    int note = -1;
    int sample = 0;  // 1..31, 0 for none
    int effect = 0;  // 0x0..0xF
    int param = 0;   // 0x00..0xFF

    bool empty() const { return note < 0 && sample == 0 && effect == 0 && param == 0; }
};

struct Pattern {
    std::array<std::array<Cell, kChannels>, kRows> rows{};
};

struct Sample {
    std::string name;
    std::vector<std::int8_t> data;  // even length
    int volume = 64;                // 0..64
    bool looped = false;
    std::size_t loopStart = 0;   // bytes, even
    std::size_t loopLength = 0;  // bytes, even
};

struct Module {
    std::string title;
    std::vector<Sample> samples;  // slot 1 first
    std::vector<Pattern> patterns;
    std::vector<int> orders;  // pattern index per position
};

// The file's bytes; throws std::invalid_argument when the module breaks the layout's limits.
std::vector<std::uint8_t> Serialise(const Module& module);

}  // namespace musicgen
