// The peaking-equalizer effect as heard on the disk driver, and its parameters as the calls report them.
#include "tests/audio/layer/LayerFixture.h"

#include "audio/real/output/PeakingBand.h"

#include <cmath>
#include <vector>

namespace vextil::audio::testing {
namespace {

using namespace std::chrono_literals;

// One tone played through one band. The expected gain is the one at toneHz, not at the band's
// centre, so a tone far from the centre can expect 0 dB from a 6 dB boost.
struct BandCase {
    // Becomes the test's name suffix, so it must be unique in the suite and hold only letters,
    // digits and underscores.
    const char* name;
    double toneHz;
    BassParamEq band;
    double expectedGainDb;
    double toleranceDb;
};

class EqualizerTest : public LayerTest, public ::testing::WithParamInterface<BandCase> {};

TEST_P(EqualizerTest, ToneLevelChangesByTheBandsGainAtItsFrequency) {
    const BandCase& c = GetParam();
    constexpr double kAmplitude = 0.1;  // room for +15 dB below full scale
    // The last value, the offset, is 0 because a constant level would add to the RMS and spoil the
    // comparison with a pure sine.
    const std::string file = Write("tone.wav", StreamFormat::Wav, Tone{44100, 2, 22050, c.toneHz, kAmplitude, 0.0});
    InitDisk();
    // Without kBassSampleFx the stream would refuse the effect set on the next line.
    const BassHandle stream = BASS_StreamCreateFile(0, file.c_str(), 0, 0, kBassSampleFx);
    const BassFx fx = BASS_ChannelSetFX(stream, kBassFxParamEq);
    ASSERT_NE(fx, 0u);
    ASSERT_NE(BASS_FXSetParameters(fx, &c.band), 0);
    const BassDword length = BASS_StreamGetLength(stream);
    ASSERT_NE(BASS_StreamPlay(stream, 0, 0), 0);
    // FinishDisk frees the layer, so the tone has to play out first or the capture would be cut
    // short.
    ASSERT_TRUE(WaitForEnd(stream, length, 10s));
    const Capture capture = FinishDisk();

    const Span span = AudibleSpan(capture);
    ASSERT_FALSE(span.empty);
    // Measured over whole cycles in the middle, away from the filter's settling at the start.
    const auto cycle = static_cast<std::size_t>(std::lround(44100 / c.toneHz));
    // Ten cycles are 440 frames at 1000 Hz (44.1 rounds to 44) and 4410 at 100 Hz, well inside the
    // tone's 22050.
    const std::size_t count = 10 * cycle;
    const double rms = Rms(capture, span.first + span.frames() / 2 - count / 2, count);
    // A sine's RMS is its amplitude over the root of 2, here 0.0707 for the untouched tone. A
    // measured 0.141 is twice that, or about 6 dB.
    const double gainDb = 20.0 * std::log10(rms / (kAmplitude / std::sqrt(2.0)));
    EXPECT_NEAR(gainDb, c.expectedGainDb, c.toleranceDb);
}

INSTANTIATE_TEST_SUITE_P(Bands, EqualizerTest,
                         ::testing::Values(BandCase{"boostAtCentreDoubles", 1000.0, {1000.0f, 3.0f, 6.0f}, 6.0, 0.1},
                                           BandCase{"boostLeavesFarToneAlone", 100.0, {1000.0f, 3.0f, 6.0f}, 0.0, 0.5},
                                           BandCase{"cutAtCentre", 1000.0, {1000.0f, 3.0f, -6.0f}, -6.0, 0.1},
                                           BandCase{"gainClampedTo15", 1000.0, {1000.0f, 3.0f, 40.0f}, 15.0, 0.1},
                                           BandCase{"zeroGainPassesThrough", 1000.0, {1000.0f, 3.0f, 0.0f}, 0.0, 0.01}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LayerTest, EffectParametersReadBackAsSetAndOnlyWhereAllowed) {
    InitDummy();
    const std::string file = Write("tone.wav", StreamFormat::Wav, Tone{44100, 2, 4410});
    const std::string song = WriteModule("song.mod", 8);
    const BassHandle withFx = BASS_StreamCreateFile(0, file.c_str(), 0, 0, kBassSampleFx);
    const BassHandle withoutFx = BASS_StreamCreateFile(0, file.c_str(), 0, 0, 0);
    const BassHandle module = BASS_MusicLoad(0, song.c_str(), 0, 0, kBassMusicRamp);

    EXPECT_EQ(BASS_ChannelSetFX(withoutFx, kBassFxParamEq), 0u) << "a stream opened without the effects flag";
    EXPECT_EQ(BASS_ChannelSetFX(withFx, 3), 0u) << "only the equalizer band is known";
    const BassFx moduleFx = BASS_ChannelSetFX(module, kBassFxParamEq);
    EXPECT_NE(moduleFx, 0u) << "modules take effects";

    const BassFx fx = BASS_ChannelSetFX(withFx, kBassFxParamEq);
    ASSERT_NE(fx, 0u);
    EXPECT_NE(fx, moduleFx);
    // The second set lies far outside what can be applied: 30000 Hz is above half of 44100, and
    // gains are limited when heard. It must still read back exactly as given, not as limited.
    for (const BassParamEq set : {BassParamEq{80.0f, 3.0f, 0.0f}, BassParamEq{30000.0f, 100.0f, -40.0f}}) {
        ASSERT_NE(BASS_FXSetParameters(fx, &set), 0);
        BassParamEq got{};
        ASSERT_NE(BASS_FXGetParameters(fx, &got), 0);
        EXPECT_EQ(got.centreHz, set.centreHz);
        EXPECT_EQ(got.bandwidthSemitones, set.bandwidthSemitones);
        EXPECT_EQ(got.gainDb, set.gainDb);
    }
    // One NaN field is enough for the whole set to be refused.
    const BassParamEq notANumber{std::nanf(""), 3.0f, 0.0f};
    EXPECT_EQ(BASS_FXSetParameters(fx, &notANumber), 0);
    EXPECT_EQ(BASS_FXSetParameters(fx, nullptr), 0);
    EXPECT_EQ(BASS_FXGetParameters(fx, nullptr), 0);

    // The module stays loaded, so its effect must still answer below while the freed stream's
    // handle no longer does.
    ASSERT_NE(BASS_StreamFree(withFx), 0);
    BassParamEq got{};
    EXPECT_EQ(BASS_FXGetParameters(fx, &got), 0) << "the effect went with its channel";
    EXPECT_NE(BASS_FXGetParameters(moduleFx, &got), 0);
}

// A flat band passes its input through untouched, but a band just set flat still rings out what it held.
TEST(PeakingBandTest, AFlatBandIsExactAndAFlattenedOneRingsOut) {
    // 512 interleaved stereo frames; Process counts frames, not samples.
    std::vector<float> input(2 * 512);
    for (std::size_t i = 0; i < input.size(); ++i) {
        input[i] = static_cast<float>(std::sin(0.05 * static_cast<double>(i)) * 0.7);
    }
    PeakingBand band;
    ASSERT_TRUE(band.SetParameters(BassParamEq{1000.0f, 3.0f, 0.0f}));
    std::vector<float> output = input;
    band.Process(output.data(), 512);
    // Compared bit for bit, as even rounding in the filter would count as a change.
    EXPECT_EQ(output, input);

    // The same band object is used again, so this loud pass leaves its filter state filled for the
    // flat one after it.
    ASSERT_TRUE(band.SetParameters(BassParamEq{1000.0f, 3.0f, 12.0f}));
    output = input;
    band.Process(output.data(), 512);
    ASSERT_TRUE(band.SetParameters(BassParamEq{1000.0f, 3.0f, 0.0f}));
    // With silence going in, a nonzero output can come only from the state kept across
    // SetParameters. A band that skipped its work whenever the gain is 0 would leave the first
    // sample at 0.
    std::vector<float> silence(2 * 512, 0.0f);
    band.Process(silence.data(), 512);
    EXPECT_NE(silence[0], 0.0f) << "the state of the loud band is carried on";
}

}  // namespace
}  // namespace vextil::audio::testing
