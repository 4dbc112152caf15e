// An output device that goes away while the music plays (a headset unplugged, a sound server restarted): the
// game runs on, and the music comes back from where it was as soon as a device is there again.
#include "tests/audio/layer/LayerFixture.h"

#include "audio/LayerControl.h"
#include "audio/real/Limits.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>

namespace vextil::audio::testing {
namespace {

using namespace std::chrono_literals;

// Waits until the channel's position has moved on from where it was; false when it stands still.
bool WaitForProgress(BassHandle channel, std::chrono::milliseconds timeout) {
    const BassDword from = BASS_ChannelGetPosition(channel);
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (BASS_ChannelGetPosition(channel) == from) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// The disk driver's output from byte offset on, as samples.
std::vector<float> OutputFrom(const std::filesystem::path& file, std::size_t offset) {
    const auto bytes = ReadBytes(file);
    std::vector<float> samples;
    for (std::size_t at = offset - offset % sizeof(float); at + sizeof(float) <= bytes.size(); at += sizeof(float)) {
        float sample = 0.0f;
        std::memcpy(&sample, bytes.data() + at, sizeof(float));
        samples.push_back(sample);
    }
    return samples;
}

float Loudest(const std::vector<float>& samples) {
    float loudest = 0.0f;
    for (const float sample : samples) {
        loudest = std::max(loudest, std::abs(sample));
    }
    return loudest;
}

// The layer on the disk driver at a real device's pace, playing half a minute of an audible tone.
class DeviceLossTest : public LayerTest {
protected:
    BassHandle PlayLongTone() {
        const std::string file = Write("tone.wav", StreamFormat::Wav, Tone{44100, 2, 44100 * 30, 440.0, 0.3, 0.4});
        InitDisk(true);
        const BassHandle stream = BASS_StreamCreateFile(0, file.c_str(), 0, 0, 0);
        return stream != 0 && BASS_StreamPlay(stream, 0, 0) != 0 ? stream : 0;
    }
};

// The output thread opens another device in place of a lost one; while none opens the position holds, and once
// one does the music goes on from where it was, neither from its start nor from where it would be had it played on.
TEST_F(DeviceLossTest, ALostDeviceIsReplacedAndTheMusicGoesOnFromWhereItWas) {
    const BassHandle stream = PlayLongTone();
    ASSERT_NE(stream, 0u);
    ASSERT_TRUE(WaitForProgress(stream, 20s));

    // No device opens for a while: the disk driver cannot write where it is now told to.
    ::setenv("SDL_DISKAUDIOFILE", (dir_ / "missing-folder" / "output.raw").c_str(), 1);
    SimulateOutputLoss();
    // A mix under way as the loss came may still finish.
    std::this_thread::sleep_for(100ms);
    const BassDword lostAt = BASS_ChannelGetPosition(stream);
    // Nothing takes the mix, so no channel can show that time passed: a plain wait, in which a position that
    // moves is a fault however loaded the machine is.
    constexpr auto kAway = 1500ms;
    std::this_thread::sleep_for(kAway);
    EXPECT_EQ(BASS_ChannelGetPosition(stream), lostAt) << "the position moved while no device took the mix";
    // The game runs on meanwhile: the calls answer.
    EXPECT_EQ(BASS_StreamGetLength(stream), 44100u * 30 * 4);
    EXPECT_NE(BASS_StreamPlay(stream, 0, 0), 0) << "a channel starts while a device is looked for";

    const auto again = dir_ / "again.raw";
    ::setenv("SDL_DISKAUDIOFILE", again.c_str(), 1);
    ASSERT_TRUE(WaitForProgress(stream, 20s)) << "no device came back";
    ASSERT_TRUE(WaitForEnd(stream, lostAt + 44100 * 4 / 2, 20s));
    const BassDword playedSince = BASS_ChannelGetPosition(stream) - lostAt;
    const std::size_t framesHeard = std::filesystem::file_size(again) / (sizeof(float) * kOutputChannels);
    // What the new device wrote is what was played since the loss, give or take what was mixed and not yet
    // written; had the position run on while no device played, it would be ahead by the whole time away.
    EXPECT_NEAR(static_cast<double>(playedSince / 4), static_cast<double>(framesHeard), 44100 * 0.3)
            << "the music did not go on from where it was";
    const auto heard = OutputFrom(again, 0);
    ASSERT_GE(heard.size(), 44100u / 10 * 2);
    EXPECT_GT(Loudest({heard.begin(), heard.begin() + 44100 / 10 * 2}), 0.3f) << "the music is heard again";
}

// A device comes back by itself, without a channel being started again.
TEST_F(DeviceLossTest, ALostDeviceThatCanComeBackDoesSoAtOnce) {
    const BassHandle stream = PlayLongTone();
    ASSERT_NE(stream, 0u);
    ASSERT_TRUE(WaitForProgress(stream, 20s));
    const auto again = dir_ / "again.raw";
    ::setenv("SDL_DISKAUDIOFILE", again.c_str(), 1);
    SimulateOutputLoss();
    EXPECT_TRUE(WaitUntil([&again] { return std::filesystem::exists(again); })) << "no new device opened";
    EXPECT_TRUE(WaitForProgress(stream, 20s));
}

}  // namespace
}  // namespace vextil::audio::testing
