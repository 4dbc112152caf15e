// An output device that goes away while the music plays (a headset unplugged, a sound server restarted): the
// game runs on silent, and the music comes back when a channel next starts and a device is there.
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

TEST_F(DeviceLossTest, ALostDeviceRunsOnSilentAndTheNextStartBringsTheMusicBack) {
    const BassHandle stream = PlayLongTone();
    ASSERT_NE(stream, 0u);
    ASSERT_TRUE(WaitForProgress(stream, 20s));

    SimulateOutputLoss();
    // The audio thread mixes a block and then writes it, one at a time: only the block it may have mixed before
    // the loss, written or still to be written however late the thread is, can be heard past the output's
    // current end. From the next whole block on the device's output is silence.
    const auto output = dir_ / "output.raw";
    constexpr std::size_t kBlockBytes = kMixBlockFrames * kOutputChannels * sizeof(float);
    const std::size_t lostFrom = (std::filesystem::file_size(output) / kBlockBytes + 1) * kBlockBytes;
    const BassDword lostAt = BASS_ChannelGetPosition(stream);
    // The game runs on: the calls answer, and the music moves on at the device's pace.
    ASSERT_TRUE(WaitForEnd(stream, lostAt + 44100 * 4 / 4, 20s));
    EXPECT_EQ(BASS_StreamGetLength(stream), 44100u * 30 * 4);
    const auto whileLost = OutputFrom(output, lostFrom);
    ASSERT_GT(whileLost.size(), 44100u / 8);
    EXPECT_EQ(Loudest(whileLost), 0.0f) << "nothing is heard from a lost device";

    // Starting the channel again looks for a device; the disk driver has one, which starts its file anew.
    ASSERT_NE(BASS_StreamPlay(stream, 1, 0), 0);
    ASSERT_TRUE(WaitForProgress(stream, 20s));
    ASSERT_TRUE(WaitForEnd(stream, 44100 * 4 / 4, 20s));
    // The new device wrote its file anew from the start, at least the 0.22 s the position has passed less a block.
    // The lost one is closed only once the new one is open and may add a last silent block at its own place
    // further on, past 0.35 s; without the new device the file holds silence from the short while played before
    // the loss. So 0.15 s to 0.22 s tells them apart.
    const auto heard = OutputFrom(output, 0);
    constexpr std::size_t kFrom = 44100 * 15 / 100 * 2, kTo = 44100 * 22 / 100 * 2;
    ASSERT_GE(heard.size(), kTo);
    EXPECT_GT(Loudest({heard.begin() + kFrom, heard.begin() + kTo}), 0.3f) << "the music is heard again";
}

TEST_F(DeviceLossTest, WithNoDeviceToComeBackToTheMusicRunsOnSilent) {
    const BassHandle stream = PlayLongTone();
    ASSERT_NE(stream, 0u);
    SimulateOutputLoss();
    // No device opens any more: the disk driver cannot write where it is now told to.
    ::setenv("SDL_DISKAUDIOFILE", (dir_ / "missing-folder" / "output.raw").c_str(), 1);
    EXPECT_NE(BASS_StreamPlay(stream, 1, 0), 0) << "the channel plays on the lost device";
    EXPECT_TRUE(WaitForProgress(stream, 20s));
    EXPECT_NE(BASS_StreamPlay(stream, 1, 0), 0) << "and the next start looks again, as cheaply";
    EXPECT_TRUE(WaitForProgress(stream, 20s));
}

}  // namespace
}  // namespace vextil::audio::testing
