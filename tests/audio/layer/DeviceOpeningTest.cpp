// The output device opens off the caller's thread: calls answer at once while a device is slow to come (a sound
// server that does not answer), the music starts when it comes, and the device's buffer follows the length the
// engine asks for.
#include "tests/audio/layer/LayerFixture.h"

#include "audio/real/Limits.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <future>
#include <numeric>
#include <thread>

namespace vextil::audio::testing {
namespace {

using namespace std::chrono_literals;

// Reads a pipe to its end on a thread of its own.
class PipeReader {
public:
    explicit PipeReader(const std::filesystem::path& pipe) {
        thread_ = std::thread([this, pipe] {
            // Opening the reading end is what lets the disk driver's opening of the writing end return.
            const int fd = ::open(pipe.c_str(), O_RDONLY);
            opened_ = fd >= 0;
            std::vector<unsigned char> chunk(1 << 16);
            for (ssize_t got = 0; fd >= 0 && (got = ::read(fd, chunk.data(), chunk.size())) > 0;) {
                const std::lock_guard lock(mutex_);
                bytes_.insert(bytes_.end(), chunk.begin(), chunk.begin() + got);
            }
            if (fd >= 0) {
                ::close(fd);
            }
        });
    }
    ~PipeReader() { thread_.join(); }
    PipeReader(const PipeReader&) = delete;
    PipeReader& operator=(const PipeReader&) = delete;

    std::size_t Frames() const {
        const std::lock_guard lock(mutex_);
        return bytes_.size() / (sizeof(float) * kOutputChannels);
    }
    // What the reader got, once the writer has closed the pipe and the reader is done.
    Capture Finish() {
        thread_.join();
        thread_ = std::thread([] {});
        Capture capture;
        capture.samples.resize(bytes_.size() / sizeof(float));
        std::memcpy(capture.samples.data(), bytes_.data(), capture.samples.size() * sizeof(float));
        return capture;
    }

private:
    std::thread thread_;
    mutable std::mutex mutex_;
    std::vector<unsigned char> bytes_;
    bool opened_ = false;
};

// The disk driver writing into a pipe that nobody reads yet opens no device until a reader comes: as a sound
// server stopped (SIGSTOP) keeps the device's opening waiting.
TEST_F(LayerTest, CallsAnswerAtOnceWhileTheDeviceIsSlowToComeAndTheMusicStartsWhenItDoes) {
    const std::string song = WriteModule("song.mod", 16);
    const auto pipe = dir_ / "output.pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", pipe.c_str(), 1);
    ::setenv("SDL_DISKAUDIODELAY", "0", 1);

    struct Answers {
        BassBool init = 0;
        BassHandle module = 0;
        BassDword length = 0;
        BassBool played = 0;
        BassDword position = 1;
    };
    // The calls run on a thread of their own, so that one that waits for the device shows as a failure, not a hang.
    auto calls = std::async(std::launch::async, [&song] {
        Answers answers;
        answers.init = BASS_Init(-1, 44100, 0, nullptr);
        answers.module = BASS_MusicLoad(0, song.c_str(), 0, 0, kBassMusicRamp);
        answers.length = BASS_MusicGetLength(answers.module, -1);
        answers.played = BASS_MusicPlay(answers.module);
        answers.position = BASS_ChannelGetPosition(answers.module);
        return answers;
    });
    const bool answeredWithoutDevice = calls.wait_for(kGenerousWait) == std::future_status::ready;
    PipeReader reader(pipe);
    ASSERT_TRUE(answeredWithoutDevice) << "a call waited for the device";
    const Answers answers = calls.get();
    EXPECT_NE(answers.init, 0) << "an output being opened is no failure";
    ASSERT_NE(answers.module, 0u);
    EXPECT_GT(answers.length, 0u);
    EXPECT_NE(answers.played, 0) << "a channel starts while the device is being opened";
    EXPECT_EQ(answers.position, 0u) << "nothing has taken the mix yet";

    // With the reader there the device comes, and the song plays from its start.
    ASSERT_TRUE(WaitForEnd(answers.module, answers.length, kGenerousWait));
    BASS_Free();
    const Capture capture = reader.Finish();
    const Span span = AudibleSpan(capture, 0.01f);
    ASSERT_FALSE(span.empty) << "the music never came";
    EXPECT_LT(span.first, kMixBlockFrames * 2) << "the song did not start at its beginning";
    EXPECT_GT(span.frames(), answers.length / 4 * 9 / 10) << "the song was not heard whole";
}

// Positions move by what the device takes at a time, so the steps seen show the device's buffer: the greatest
// common divisor of a few steps, as a poll late on a loaded machine may see two at once.
BassDword StepOf(BassHandle channel) {
    BassDword step = 0;
    BassDword last = BASS_ChannelGetPosition(channel);
    for (int seen = 0; seen < 4; ++seen) {
        if (!WaitForPositionPast(channel, last)) {
            ADD_FAILURE() << "the position stood still";
            break;
        }
        const BassDword now = BASS_ChannelGetPosition(channel);
        step = std::gcd(step, now - last);
        last = now;
    }
    return step;
}

struct BufferCase {
    const char* name;
    float seconds;  // 0: not asked
    std::size_t frames;
};

class DeviceBufferTest : public LayerTest, public ::testing::WithParamInterface<BufferCase> {};

TEST_P(DeviceBufferTest, TheDeviceTakesTheBufferLengthAskedFor) {
    const BufferCase& c = GetParam();
    // A module: it renders whatever is asked at once, where a stream's decoder could fall behind.
    const std::string song = WriteModule("song.mod", 64);
    InitDummy();
    const BassHandle stream = BASS_MusicLoad(0, song.c_str(), 0, 0, 0);
    ASSERT_NE(BASS_MusicPlay(stream), 0);
    // Asked for while the device opens or once it plays, as the engine asks right after BASS_Init.
    ASSERT_TRUE(WaitForPositionPast(stream, 0));
    if (c.seconds > 0.0f) {
        BASS_SetBufferLength(c.seconds);
    }
    // The first steps may still be the old device's.
    const BassDword asked = BASS_ChannelGetPosition(stream);
    ASSERT_TRUE(WaitForPositionPast(stream, asked + static_cast<BassDword>(c.frames * 4 * 3)));
    EXPECT_EQ(StepOf(stream), c.frames * 4);
    BASS_Free();
    // After a free, the next device keeps the short block again until asked.
    InitDummy();
    const BassHandle again = BASS_MusicLoad(0, song.c_str(), 0, 0, 0);
    ASSERT_NE(BASS_MusicPlay(again), 0);
    EXPECT_EQ(StepOf(again), kMixBlockFrames * 4);
}

INSTANTIATE_TEST_SUITE_P(Lengths, DeviceBufferTest,
                         ::testing::Values(BufferCase{"notAsked", 0.0f, kMixBlockFrames},
                                           BufferCase{"tenthOfASecond", 0.1f, 4410},
                                           BufferCase{"theEnginesHalfSecond", 0.5f, kMaxDeviceBufferFrames},
                                           BufferCase{"moreThanTheDeviceTakes", 2.0f, kMaxDeviceBufferFrames}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vextil::audio::testing
