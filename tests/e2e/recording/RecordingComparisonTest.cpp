// The comparison on made-up music: a copy found at its offset and alike, and each fault a recording may hold found
// where it was put, with its size.
#include "tests/e2e/recording/RecordingComparison.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

namespace vextil::e2e {
namespace {

constexpr std::size_t kRate = 44100;

std::size_t At(double ms) {
    return static_cast<std::size_t>(std::lround(ms * kRate / 1000.0));
}

// Ten seconds of notes of 150 ms at random pitches over a noisy beat, with a rest of 300 ms from 4.0 s.
std::vector<float> Song(unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> pitch(110.0, 1760.0), noise(-1.0, 1.0);
    std::vector<float> song(At(10000));
    double frequency = 440.0, phase = 0.0;
    for (std::size_t i = 0; i < song.size(); ++i) {
        const std::size_t inNote = i % At(150);
        if (inNote == 0) {
            frequency = pitch(random);
        }
        phase += 2.0 * std::numbers::pi * frequency / kRate;
        const double envelope = std::exp(-double(inNote) / At(60));
        const double beat = (i % At(250)) < At(20) ? 0.2 * noise(random) : 0.0;
        song[i] = static_cast<float>(0.4 * envelope * std::sin(phase) + 0.1 * std::sin(phase * 1.5) + beat);
    }
    std::fill(song.begin() + At(4000), song.begin() + At(4300), 0.0f);
    return song;
}

std::vector<float> Silence(double ms) {
    return std::vector<float>(At(ms), 0.0f);
}

std::vector<float> Join(std::initializer_list<std::vector<float>> parts) {
    std::vector<float> joined;
    for (const auto& part : parts) {
        joined.insert(joined.end(), part.begin(), part.end());
    }
    return joined;
}

std::vector<float> Part(const std::vector<float>& song, double fromMs, double toMs) {
    return {song.begin() + At(fromMs), song.begin() + std::min(At(toMs), song.size())};
}

// As a server gives it back: quieter, with a little noise.
std::vector<float> AsRecorded(std::vector<float> samples) {
    std::mt19937 random(7);
    std::normal_distribution<float> noise(0.0f, 1e-4f);
    for (float& sample : samples) {
        sample = 0.8f * sample + noise(random);
    }
    return samples;
}

TEST(RecordingComparisonTest, ACopyIsFoundAtItsOffsetWithoutGapOrJump) {
    const std::vector<float> song = Song(1);
    const Comparison copy = Compare(song, AsRecorded(Join({Silence(700), song, Silence(500)})));
    EXPECT_TRUE(copy.Matches(0.999)) << Describe(copy);
    EXPECT_NEAR(copy.offsetMs, 700.0, 0.1);
    EXPECT_NEAR(copy.fromMs, 0.0, 1.0);
    EXPECT_GT(copy.comparedMs, 9800.0);

    // A recording begun in the middle of the song.
    const Comparison later = Compare(song, Part(song, 2000, 10000));
    EXPECT_TRUE(later.Matches(0.999)) << Describe(later);
    EXPECT_NEAR(later.offsetMs, -2000.0, 0.1);
    EXPECT_NEAR(later.fromMs, 2000.0, 1.0);

    EXPECT_NEAR(FirstSoundMs(Join({Silence(700), song}), 1e-3).value_or(-1.0), 700.0, 1.0);
    EXPECT_FALSE(FirstSoundMs(Silence(500), 1e-3));
}

TEST(RecordingComparisonTest, GapsAndJumpsAreFoundWhereTheyAreWithTheirSize) {
    const std::vector<float> song = Song(1);
    struct Case {
        const char* what;
        std::vector<float> recording;
        std::vector<Gap> gaps;
        std::vector<Jump> jumps;
        double correlation;  // at least, what is compared being also where the recording is silent
    };
    const std::vector<Case> cases = {
            {"6 ms silent at 3 s, the rest in place",
             Join({Silence(300), Part(song, 0, 3000), Silence(6), Part(song, 3006, 10000)}),
             {{3000.0, 6.0}},
             {},
             0.99},
            {"5.3 ms of silence put in at 6 s, the rest later",
             Join({Silence(300), Part(song, 0, 6000), Silence(5.3), Part(song, 6000, 10000)}),
             {{6000.0, 5.3}},
             {{6000.0, 5.3}},
             0.99},
            {"20 ms of music left out at 5 s",
             Join({Silence(300), Part(song, 0, 5000), Part(song, 5020, 10000)}),
             {},
             {{5000.0, -20.0}},
             0.99},
            // Found where the music is back, in the time the rendering would have had there.
            {"700 ms silent at 2 s, then the music from 2.3 s on",
             Join({Silence(300), Part(song, 0, 2000), Silence(700), Part(song, 2300, 10000)}),
             {{2000.0, 700.0}},
             {{2700.0, 400.0}},
             0.95},
            {"both at once",
             Join({Part(song, 0, 2000), Silence(10), Part(song, 2000, 7000), Silence(4), Part(song, 7004, 10000)}),
             {{2000.0, 10.0}, {7000.0, 4.0}},
             {{2000.0, 10.0}},
             0.99},
    };
    for (const Case& c : cases) {
        const Comparison found = Compare(song, AsRecorded(c.recording));
        SCOPED_TRACE(std::string(c.what) + "\n" + Describe(found));
        EXPECT_TRUE(found.aligned);
        EXPECT_FALSE(found.Matches(0.9));
        ASSERT_EQ(found.gaps.size(), c.gaps.size());
        for (std::size_t i = 0; i < c.gaps.size(); ++i) {
            EXPECT_NEAR(found.gaps[i].atMs, c.gaps[i].atMs, 1.0);
            EXPECT_NEAR(found.gaps[i].lengthMs, c.gaps[i].lengthMs, 0.5);
        }
        ASSERT_EQ(found.jumps.size(), c.jumps.size());
        for (std::size_t i = 0; i < c.jumps.size(); ++i) {
            // Found by windows of about 93 ms: the one after the jump's, at the latest.
            EXPECT_NEAR(found.jumps[i].atMs, c.jumps[i].atMs, 200.0);
            EXPECT_NEAR(found.jumps[i].shiftMs, c.jumps[i].shiftMs, 0.05);
        }
        // The rest lines up again after each fault.
        EXPECT_GT(found.correlation, c.correlation);
    }
}

TEST(RecordingComparisonTest, OtherMusicOrSilenceDoesNotMatch) {
    const std::vector<float> song = Song(1);
    const Comparison other = Compare(song, Song(2));
    EXPECT_FALSE(other.Matches(0.99)) << Describe(other);
    const Comparison silence = Compare(song, Silence(3000));
    EXPECT_FALSE(silence.aligned);
    EXPECT_FALSE(silence.Matches(0.0));
}

}  // namespace
}  // namespace vextil::e2e
