// Writes a module in the "M.K." layout: title, 31 sample headers, order table, patterns, sample data.
#include "ModuleFormat.h"

#include <algorithm>
#include <stdexcept>

namespace musicgen {

// Turns a Module into file bytes in one forward pass: every part is appended to a single vector,
// so the order of the appends is the file layout. Serialise checks counts and orders first, each
// sample as its header is written and each cell as it is packed; a broken rule throws and the
// partly built vector is dropped. The period table serves twice: it gives the pitch value stored
// in a cell and, through PlaybackRateHz, the rate the instruments are synthesised for.
const std::array<std::uint16_t, kNoteCount> kPeriods{
        856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453, 428, 404, 381, 360, 339, 320,
        302, 285, 269, 254, 240, 226, 214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113,
};

// Note 12 has period 428 and gives 7093789.2 / 856, about 8287 Hz. The checked at() throws
// std::out_of_range outside 0..35; a note of -1 turns into a huge index and throws too.
double PlaybackRateHz(int note) {
    constexpr double kAmigaClockHz = 7093789.2;
    return kAmigaClockHz / (2.0 * kPeriods.at(static_cast<std::size_t>(note)));
}

namespace {

// Appends exactly width bytes: longer text is cut, shorter text is padded with zeros, and text
// that fills the field gets no terminator.
void PutText(std::vector<std::uint8_t>& out, const std::string& text, std::size_t width) {
    for (std::size_t i = 0; i < width; ++i) {
        out.push_back(i < text.size() ? static_cast<std::uint8_t>(text[i]) : 0);
    }
}

// High byte first, so 0x1234 becomes 12 34. Bits above the sixteenth are dropped, so CheckSample
// has to run before a sample's lengths are written.
void PutWord(std::vector<std::uint8_t>& out, std::size_t words) {
    out.push_back(static_cast<std::uint8_t>(words >> 8));
    out.push_back(static_cast<std::uint8_t>(words & 0xFF));
}

void Require(bool condition, const std::string& what) {
    if (!condition) {
        throw std::invalid_argument("module: " + what);
    }
}

void CheckSample(const Sample& s) {
    Require(s.data.size() % 2 == 0 && s.data.size() / 2 <= 0xFFFF, "sample " + s.name + " length");
    Require(s.volume >= 0 && s.volume <= 64, "sample " + s.name + " volume");
    if (s.looped) {
        // A loop length of one word is what Serialise writes for a sample that does not loop, so a
        // real loop needs at least two words.
        Require(s.loopStart % 2 == 0 && s.loopLength % 2 == 0 && s.loopLength >= 4, "sample " + s.name + " loop");
        Require(s.loopStart + s.loopLength <= s.data.size(), "sample " + s.name + " loop end");
    }
}

void CheckCell(const Cell& c, std::size_t sampleCount) {
    Require(c.note >= -1 && c.note < kNoteCount, "note out of the three octaves");
    // Sample numbers count from 1, with 0 for none, so a number equal to sampleCount is still
    // valid.
    Require(c.sample >= 0 && static_cast<std::size_t>(c.sample) <= sampleCount, "cell names a missing sample");
    Require(c.effect >= 0 && c.effect <= 0xF && c.param >= 0 && c.param <= 0xFF, "effect");
}

}  // namespace

std::vector<std::uint8_t> Serialise(const Module& module) {
    Require(module.samples.size() <= kSampleSlots, "too many samples");
    Require(!module.orders.empty() && module.orders.size() <= kOrderSlots, "order count");
    Require(!module.patterns.empty() && module.patterns.size() <= 64, "pattern count");
    for (const int order : module.orders) {
        Require(order >= 0 && static_cast<std::size_t>(order) < module.patterns.size(),
                "order names a missing pattern");
    }
    // Readers count the patterns from the highest entry of the order table.
    Require(*std::max_element(module.orders.begin(), module.orders.end()) + 1 ==
                    static_cast<int>(module.patterns.size()),
            "the last pattern is never played");

    std::vector<std::uint8_t> out;
    PutText(out, module.title, 20);
    for (int slot = 0; slot < kSampleSlots; ++slot) {
        // An unused slot still takes its full 30 bytes, because the parts after the headers sit at
        // fixed offsets.
        if (static_cast<std::size_t>(slot) >= module.samples.size()) {
            PutText(out, "", 22);
            PutWord(out, 0);
            out.push_back(0);
            out.push_back(0);
            PutWord(out, 0);
            PutWord(out, 1);
            continue;
        }
        const Sample& s = module.samples[static_cast<std::size_t>(slot)];
        CheckSample(s);
        PutText(out, s.name, 22);
        PutWord(out, s.data.size() / 2);
        out.push_back(0);  // finetune
        out.push_back(static_cast<std::uint8_t>(s.volume));
        PutWord(out, s.looped ? s.loopStart / 2 : 0);
        PutWord(out, s.looped ? s.loopLength / 2 : 1);  // one word: the sample does not loop
    }
    out.push_back(static_cast<std::uint8_t>(module.orders.size()));
    out.push_back(kRestartMarker);
    for (int i = 0; i < kOrderSlots; ++i) {
        out.push_back(static_cast<std::size_t>(i) < module.orders.size()
                              ? static_cast<std::uint8_t>(module.orders[static_cast<std::size_t>(i)])
                              : 0);
    }
    PutText(out, "M.K.", 4);

    for (const Pattern& pattern : module.patterns) {
        for (const auto& row : pattern.rows) {
            for (const Cell& c : row) {
                CheckCell(c, module.samples.size());
                const int period = c.note >= 0 ? kPeriods[static_cast<std::size_t>(c.note)] : 0;
                // The sample number is split around the 12-bit period: sample 18 (0x12) at period
                // 428 (0x1AC) with effect 0xC and param 0x22 gives 11 AC 2C 22.
                out.push_back(static_cast<std::uint8_t>((c.sample & 0xF0) | (period >> 8)));
                out.push_back(static_cast<std::uint8_t>(period & 0xFF));
                out.push_back(static_cast<std::uint8_t>(((c.sample & 0x0F) << 4) | c.effect));
                out.push_back(static_cast<std::uint8_t>(c.param));
            }
        }
    }
    // Sample data follows in slot order with nothing between, so a reader finds each start by
    // adding up the header lengths.
    for (const Sample& s : module.samples) {
        for (const std::int8_t value : s.data) {
            out.push_back(static_cast<std::uint8_t>(value));
        }
    }
    return out;
}

}  // namespace musicgen
