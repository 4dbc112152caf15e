// The committed music is what the generator writes, keeps to the "M.K." layout, and renders as clean audio.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <numeric>
#include <stdexcept>

#include "Instruments.h"
#include "ModuleFormat.h"
#include "Render.h"
#include "Tune.h"

namespace musicgen {
namespace {

// Checks the committed module against a fresh composition, against the byte layout and by
// measuring its rendering. The instruments are examined before they enter a module, and the writer
// is tested with spoiled copies of the tune. CommittedMusic reads the file from the source tree on
// each call and returns an empty vector when it cannot be opened, so the tests that read it
// directly assert on its size first.
std::vector<std::uint8_t> CommittedMusic() {
    std::ifstream file(VEXTIL_SOURCE_DIR "/assets/game.mus", std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Reads a big-endian 16-bit value: bytes 0x01, 0x02 give 258. Reading past the end throws instead
// of returning garbage.
int Word(const std::vector<std::uint8_t>& b, std::size_t at) {
    return b.at(at) << 8 | b.at(at + 1);
}

TEST(GameMusic, CommittedFileIsTheGeneratorsOutput) {
    const auto committed = CommittedMusic();
    ASSERT_FALSE(committed.empty()) << "assets/game.mus is missing";
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing the bytes of both vectors.
    EXPECT_TRUE(committed == Serialise(ComposeGameMusic()))
            << "assets/game.mus is stale: run cmake --build <dir> --target music";
}

// Read back independently of the writer: header, order table, pattern cells and sample data.
TEST(GameMusic, KeepsToTheFourChannelLayout) {
    const auto b = CommittedMusic();
    // 1084 is the fixed part: 20 bytes of title, 31 sample headers of 30, song length, one more
    // byte, 128 orders and the 4-byte tag. The unchecked indexing below relies on this assertion.
    ASSERT_GE(b.size(), 1084u);
    EXPECT_EQ(std::string(b.begin() + 1080, b.begin() + 1084), "M.K.");
    const int songLength = b[950];
    EXPECT_EQ(b[951], 127);
    ASSERT_GE(songLength, 1);
    int patterns = 0;
    for (int i = 0; i < 128; ++i) {
        const int entry = b[952 + static_cast<std::size_t>(i)];
        if (i >= songLength) {
            EXPECT_EQ(entry, 0) << "unused order entry " << i;
        }
        // The file stores no pattern count; it follows from the highest order entry, so a highest
        // entry of 5 means 6 patterns.
        patterns = std::max(patterns, entry + 1);
    }

    std::size_t sampleBytes = 0;
    std::vector<std::size_t> lengths;
    for (std::size_t s = 0; s < 31; ++s) {
        // Headers follow the title, so sample 1 starts at byte 20 and sample 2 at 50. Lengths and
        // loop points are stored in 16-bit words, hence the doubling.
        const std::size_t h = 20 + 30 * s;
        const auto length = static_cast<std::size_t>(Word(b, h + 22)) * 2;
        const int volume = b[h + 25];
        const auto loopStart = static_cast<std::size_t>(Word(b, h + 26)) * 2;
        const auto loopLength = static_cast<std::size_t>(Word(b, h + 28)) * 2;
        SCOPED_TRACE(s + 1);
        EXPECT_LE(volume, 64);
        EXPECT_EQ(b[h + 24], 0) << "finetune";
        if (loopLength <= 2) {
            EXPECT_EQ(loopStart, 0u);
            EXPECT_EQ(loopLength, 2u) << "a sample that does not loop has a loop of one word";
        } else {
            EXPECT_LE(loopStart + loopLength, length);
        }
        lengths.push_back(length);
        sampleBytes += length;
    }
    // A pattern takes 64 rows of 4 channels at 4 bytes, 1024 in all. The exact match rules out
    // stray bytes and keeps the cell reads below within the file.
    ASSERT_EQ(b.size(), 1084u + static_cast<std::size_t>(patterns) * 1024u + sampleBytes);
    EXPECT_LE(b.size(), 64u * 1024u);

    int notes = 0;
    for (int p = 0; p < patterns; ++p) {
        for (std::size_t cell = 0; cell < 256; ++cell) {
            const std::size_t at = 1084 + static_cast<std::size_t>(p) * 1024 + cell * 4;
            // The sample number is split around the 12-bit period: bytes 0x11, 0xAC, 0x20 give
            // sample 0x12 (18) and period 0x1AC (428).
            const int sample = (b[at] & 0xF0) | (b[at + 2] >> 4);
            const int period = (b[at] & 0x0F) << 8 | b[at + 1];
            if (period != 0) {
                ++notes;
                EXPECT_TRUE(std::find(kPeriods.begin(), kPeriods.end(), period) != kPeriods.end())
                        << "period " << period << " in pattern " << p;
            }
            if (sample != 0) {
                // Sample numbers count from 1 because 0 means none; one above 31 makes at() throw.
                EXPECT_GT(lengths.at(static_cast<std::size_t>(sample - 1)), 2u) << "note on an empty sample";
            }
        }
    }
    EXPECT_GT(notes, 500);
}

// Every instrument starts at zero, carries no DC, and either loops without a step or fades to zero.
TEST(GameMusic, InstrumentsAreClean) {
    const std::vector<Sample> samples{MakeLead().sample, MakeBass().sample, MakePluck().sample,
                                      MakeKick(12),      MakeSnare(24),     MakeHat(35)};
    for (const Sample& s : samples) {
        SCOPED_TRACE(s.name);
        ASSERT_GE(s.data.size(), 64u);
        EXPECT_EQ(s.data.size() % 2, 0u);
        EXPECT_EQ(s.data.front(), 0);
        const double mean = std::accumulate(s.data.begin(), s.data.end(), 0.0) / static_cast<double>(s.data.size());
        EXPECT_LT(std::abs(mean), 0.5);
        // Compares magnitudes, so a trough of -110 outranks a crest of 100.
        const auto peak =
                std::max_element(s.data.begin(), s.data.end(), [](int a, int c) { return std::abs(a) < std::abs(c); });
        EXPECT_GE(std::abs(*peak), 100) << "uses the 8-bit range";
        if (s.looped) {
            const std::size_t end = s.loopStart + s.loopLength;
            ASSERT_EQ(end, s.data.size());
            // Keeps loopStart - 1 below from wrapping round.
            ASSERT_GT(s.loopStart, 0u);
            // Playback jumps from the last byte back to loopStart. When the last byte equals the
            // one just before loopStart, the jump makes the same step as the first pass into the
            // loop.
            EXPECT_EQ(s.data[end - 1], s.data[s.loopStart - 1]) << "the loop seam continues the waveform";
        } else {
            EXPECT_LE(std::abs(s.data.back()), 1);
        }
    }
}

TEST(GameMusic, RendersAMinuteOrMoreOfCleanMusicEndingInSilence) {
    const auto rendering = RenderModule(CommittedMusic());
    ASSERT_TRUE(rendering.has_value());
    EXPECT_GE(rendering->durationSeconds, 60.0);
    const Levels levels = Measure(rendering->frames);
    EXPECT_GE(levels.seconds, rendering->durationSeconds);
    // Leaves headroom: -1 dBFS is about 0.89 of full scale.
    EXPECT_LT(Decibels(levels.peak), -1.0);
    EXPECT_EQ(levels.clippedSamples, 0u);
    EXPECT_GT(Decibels(levels.rms), -30.0);
    EXPECT_LT(Decibels(levels.rms), -12.0);
    EXPECT_LT(std::abs(levels.dcOffset), 0.001);
    EXPECT_LT(levels.longestGapSeconds, 1.0) << "no dropout inside the piece";
    EXPECT_LT(Decibels(levels.tailRms), -60.0) << "the last note has died away when the piece ends";
    EXPECT_LT(levels.sideToMid, 0.5) << "the parts sit near the centre, none hard to one side";
}

TEST(ModuleWriter, RefusesWhatTheLayoutCannotHold) {
    const Module good = ComposeGameMusic();
    // Proves the unspoiled module is accepted, so each refusal below comes from the one change its
    // case makes.
    ASSERT_NO_THROW(Serialise(good));
    struct Case {
        const char* what;
        void (*spoil)(Module&);
    };
    // Each case breaks a single rule. A pattern no order names matters because readers take the
    // pattern count from the orders: a trailing one would be read as sample data.
    const Case cases[] = {
            {"note beyond B-3", [](Module& m) { m.patterns[0].rows[0][0].note = kNoteCount; }},
            {"missing sample", [](Module& m) { m.patterns[0].rows[0][0].sample = 7; }},
            {"volume above 64", [](Module& m) { m.samples[0].volume = 65; }},
            {"odd sample length", [](Module& m) { m.samples[2].data.push_back(0); }},
            {"loop past the end", [](Module& m) { m.samples[0].loopLength += 2; }},
            {"order names a missing pattern",
             [](Module& m) { m.orders.push_back(static_cast<int>(m.patterns.size())); }},
            {"pattern never played", [](Module& m) { m.patterns.push_back(Pattern{}); }},
            {"no orders", [](Module& m) { m.orders.clear(); }},
    };
    for (const Case& c : cases) {
        // A fresh copy per case keeps the damage from adding up.
        Module spoiled = good;
        c.spoil(spoiled);
        EXPECT_THROW(Serialise(spoiled), std::invalid_argument) << c.what;
    }
}

TEST(ModuleWriter, KeepChannelsSilencesOnlyTheOthers) {
    const auto bytes = CommittedMusic();
    auto leadOnly = bytes;
    KeepChannels(leadOnly, "1");
    auto none = bytes;
    // An empty list keeps no channel, so the rendering must be exactly silent.
    KeepChannels(none, "");
    const auto lead = RenderModule(leadOnly);
    const auto silent = RenderModule(none);
    ASSERT_TRUE(lead && silent);
    EXPECT_GT(Decibels(Measure(lead->frames).rms), -40.0);
    EXPECT_EQ(Measure(silent->frames).peak, 0.0);
    // Tempo commands sit in channel cells too, so silencing a channel must not remove them or the
    // piece would change length. A missing duration becomes 0 and fails the comparison.
    EXPECT_NEAR(lead->durationSeconds, DurationSeconds(bytes).value_or(0.0), 0.01) << "tempo commands stay";
}

}  // namespace
}  // namespace musicgen
