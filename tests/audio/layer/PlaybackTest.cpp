// Playing, stopping and measuring channels on the dummy driver (real time) and the disk driver (what was played).
#include "tests/audio/layer/LayerFixture.h"

#include <cmath>
#include <thread>

namespace vextil::audio::testing {
namespace {

using namespace std::chrono_literals;

TEST_F(LayerTest, PositionAdvancesWhilePlayingAndHoldsAfterAStop) {
    InitDummy();
    const std::string file = Write("tone.ogg", StreamFormat::Ogg, Tone{44100, 2, 44100 * 2});
    const std::string song = WriteModule("song.mod", 20);
    const BassHandle stream = BASS_StreamCreateFile(0, file.c_str(), 0, 0, kBassSampleFx);
    const BassHandle module = BASS_MusicLoad(0, song.c_str(), 0, 0, kBassMusicRamp);
    // A channel of its own whose moving shows that the mixer ran while the one under test stood still.
    const BassHandle witness = BASS_StreamCreateFile(0, file.c_str(), 0, 0, 0);
    ASSERT_NE(stream, 0u);
    ASSERT_NE(module, 0u);
    ASSERT_NE(witness, 0u);
    for (const BassHandle channel : {stream, module}) {
        const bool isStream = channel == stream;
        EXPECT_EQ(isStream ? BASS_MusicPlay(channel) : BASS_StreamPlay(channel, 0, 0), 0) << "the other kind's call";
        ASSERT_NE(isStream ? BASS_StreamPlay(channel, 0, 0) : BASS_MusicPlay(channel), 0);
        const BassDword start = BASS_ChannelGetPosition(channel);
        ASSERT_TRUE(WaitForPositionPast(channel, start)) << "the position never moved while playing";
        const BassDword playing = BASS_ChannelGetPosition(channel);
        const BassDword length = isStream ? BASS_StreamGetLength(channel) : BASS_MusicGetLength(channel, -1);
        EXPECT_LT(playing, length);
        EXPECT_EQ(playing % 4, 0u) << "a position is a whole stereo 16-bit frame";

        ASSERT_NE(BASS_ChannelStop(channel), 0);
        const BassDword stopped = BASS_ChannelGetPosition(channel);
        EXPECT_GE(stopped, playing);
        ASSERT_TRUE(LetTheMixerRunTwice(witness));
        EXPECT_EQ(BASS_ChannelGetPosition(channel), stopped) << "a stopped channel keeps where it stopped";

        ASSERT_NE(isStream ? BASS_StreamPlay(channel, 0, 0) : BASS_MusicPlay(channel), 0);
        EXPECT_TRUE(WaitForPositionPast(channel, stopped)) << "playing again goes on from there";
        BASS_ChannelStop(channel);
    }
    ASSERT_NE(BASS_StreamPlay(stream, -1, 0), 0);
    EXPECT_LT(BASS_ChannelGetPosition(stream), 44100u) << "a flush starts the stream over";
}

TEST_F(LayerTest, PausedOutputHoldsEveryPosition) {
    InitDummy();
    const std::string file = Write("tone.wav", StreamFormat::Wav, Tone{22050, 1, 22050});
    const BassHandle stream = BASS_StreamCreateFile(0, file.c_str(), 0, 0, kBassSampleFx);
    ASSERT_NE(BASS_StreamPlay(stream, 0, 0), 0);
    ASSERT_TRUE(WaitForPositionPast(stream, 0));
    ASSERT_NE(BASS_Stop(), 0);
    const BassDword paused = BASS_ChannelGetPosition(stream);
    // With the whole output paused no channel can show that time passed, so this look is a plain wait; a
    // position that moves in it is a fault however loaded the machine is.
    std::this_thread::sleep_for(80ms);
    EXPECT_EQ(BASS_ChannelGetPosition(stream), paused);
    ASSERT_NE(BASS_Start(), 0);
    EXPECT_TRUE(WaitForPositionPast(stream, paused));
}

// A tone written as a stream file and played on the disk driver: short ones as fast as the driver takes them,
// and ones longer than what is decoded ahead at a real device's pace, which the decoder must keep up with.
struct DiskCase {
    const char* name;
    StreamFormat format;
    int rate;
    int channels;
    BassDword flags;
    std::int64_t frames;
    std::int64_t tolerance;  // output frames the rate conversion may add or drop at the edges
    bool realTime;
};

class DiskOutputTest : public LayerTest, public ::testing::WithParamInterface<DiskCase> {};

// Every sample of the tone is audible (an offset keeps it off zero), so the audible span is the whole channel,
// and a frame the decoder failed to deliver in time would show as silence inside it.
TEST_P(DiskOutputTest, WhatIsPlayedIsTheWholeChannelWithoutAGapAtTheOutputRate) {
    const DiskCase& c = GetParam();
    const std::string file = Write(c.name, c.format, Tone{c.rate, c.channels, c.frames, 440.0, 0.3, 0.4});
    InitDisk(c.realTime);
    const BassHandle stream = BASS_StreamCreateFile(0, file.c_str(), 0, 0, c.flags);
    ASSERT_NE(stream, 0u);
    const BassDword length = BASS_StreamGetLength(stream);
    // The length counts the channel's own frames: half as many at half rate, two bytes each in mono.
    const std::int64_t channelFrames = (c.flags & kBassHalfRate) != 0 ? c.frames / 2 : c.frames;
    const std::uint32_t block = (c.flags & kBassSampleMono) || c.channels == 1 ? 2 : 4;
    EXPECT_EQ(length, static_cast<BassDword>(channelFrames) * block) << "the header's frames, read before playing";
    ASSERT_NE(BASS_StreamPlay(stream, 0, 0), 0);
    ASSERT_TRUE(WaitForEnd(stream, length, 30s));
    EXPECT_EQ(BASS_ChannelGetPosition(stream), length) << "an ended channel stands at its length";
    const Capture capture = FinishDisk();

    const Span span = AudibleSpan(capture, 0.05f);
    ASSERT_FALSE(span.empty) << "the output is silent";
    const auto expected = static_cast<double>(c.frames) * 44100 / c.rate;
    EXPECT_NEAR(static_cast<double>(span.frames()), expected, static_cast<double>(c.tolerance));
    EXPECT_NEAR(Rms(capture, span.first + span.frames() / 4, span.frames() / 2), std::sqrt(0.4 * 0.4 + 0.3 * 0.3 / 2),
                0.02);
    std::size_t quiet = 0;
    for (std::size_t f = span.first; f <= span.last; ++f) {
        quiet += std::abs(capture.samples[2 * f]) < 0.05f ? 1 : 0;
    }
    EXPECT_EQ(quiet, 0u) << "frames missing inside the stream";
}

INSTANTIATE_TEST_SUITE_P(
        Streams, DiskOutputTest,
        ::testing::Values(DiskCase{"exact.wav", StreamFormat::Wav, 44100, 2, kBassSampleFx, 22050, 0, false},
                          DiskCase{"mono.flac", StreamFormat::Flac, 44100, 1, kBassSampleFx, 11025, 0, false},
                          DiskCase{"slow.wav", StreamFormat::Wav, 22050, 2, kBassSampleFx, 11025, 4, false},
                          DiskCase{"half.wav", StreamFormat::Wav, 44100, 2, kBassSampleFx | kBassHalfRate, 22050, 8,
                                   false},
                          DiskCase{"long.ogg", StreamFormat::Ogg, 44100, 2, 0, 44100 * 5 / 2, 0, true},
                          DiskCase{"longMono48k.flac", StreamFormat::Flac, 48000, 1, 0, 48000 * 2, 8, true},
                          DiskCase{"longToMono.wav", StreamFormat::Wav, 22050, 2, kBassSampleMono, 22050 * 2, 8, true}),
        [](const auto& info) {
            return std::string(info.param.name).substr(0, std::string(info.param.name).find('.'));
        });

// Steady levels make the mix readable frame by frame: while both channels play each frame is their sum, then the
// longer one's level alone; a channel that is open but not playing adds nothing.
TEST_F(LayerTest, PlayingChannelsAreSummedAndOneNotPlayingIsNotHeard) {
    constexpr std::int64_t kLongerFrames = 22050;
    constexpr std::int64_t kShorterFrames = 11025;
    const std::string longer = Write("longer.wav", StreamFormat::Wav, Tone{44100, 2, kLongerFrames, 440.0, 0.0, 0.2});
    const std::string shorter =
            Write("shorter.wav", StreamFormat::Wav, Tone{44100, 2, kShorterFrames, 440.0, 0.0, 0.3});
    const std::string idle = Write("idle.wav", StreamFormat::Wav, Tone{44100, 2, kLongerFrames, 440.0, 0.0, 0.4});
    InitDisk();
    const BassHandle longerStream = BASS_StreamCreateFile(0, longer.c_str(), 0, 0, 0);
    const BassHandle shorterStream = BASS_StreamCreateFile(0, shorter.c_str(), 0, 0, 0);
    const BassHandle idleStream = BASS_StreamCreateFile(0, idle.c_str(), 0, 0, 0);
    ASSERT_NE(longerStream, 0u);
    ASSERT_NE(shorterStream, 0u);
    ASSERT_NE(idleStream, 0u);
    // Asked to play while the output is paused, both start in the same mix.
    ASSERT_NE(BASS_Stop(), 0);
    ASSERT_NE(BASS_StreamPlay(longerStream, 0, 0), 0);
    ASSERT_NE(BASS_StreamPlay(shorterStream, 0, 0), 0);
    ASSERT_NE(BASS_Start(), 0);
    ASSERT_TRUE(WaitForEnd(longerStream, BASS_StreamGetLength(longerStream), 10s));
    const Capture capture = FinishDisk();

    std::int64_t summed = 0;
    std::int64_t longerAlone = 0;
    std::int64_t otherLevel = 0;
    for (const float sample : capture.samples) {
        if (std::abs(sample - 0.5f) < 2e-3f) {
            ++summed;
        } else if (std::abs(sample - 0.2f) < 2e-3f) {
            ++longerAlone;
        } else if (std::abs(sample) > 1e-4f) {
            ++otherLevel;
        }
    }
    EXPECT_EQ(summed, 2 * kShorterFrames) << "samples where both playing channels are heard together";
    EXPECT_EQ(longerAlone, 2 * (kLongerFrames - kShorterFrames)) << "samples of the longer channel alone";
    EXPECT_EQ(otherLevel, 0) << "samples at any other level: a playing channel left out, or the idle one heard";
}

TEST_F(LayerTest, ModuleOutputIsAudibleForItsLength) {
    const std::string song = WriteModule("song.mod", 8);
    InitDisk();
    const BassHandle module = BASS_MusicLoad(0, song.c_str(), 0, 0, kBassMusicRamp);
    ASSERT_NE(module, 0u);
    const BassDword length = BASS_MusicGetLength(module, -1);
    ASSERT_NE(BASS_MusicPlay(module), 0);
    ASSERT_TRUE(WaitForEnd(module, length, 10s));
    const Capture capture = FinishDisk();
    const Span span = AudibleSpan(capture, 0.01f);
    ASSERT_FALSE(span.empty);
    EXPECT_LE(span.frames(), length / 4);
    EXPECT_GT(span.frames(), length / 4 * 9 / 10) << "the note sounds through the song";
    EXPECT_GT(Rms(capture, span.first, span.frames()), 0.05);
}

}  // namespace
}  // namespace vextil::audio::testing
