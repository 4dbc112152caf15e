// The game's own music: a module of a minute or more that is heard throughout.
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <thread>

#include "audio/LayerControl.h"
#include "tests/audio/layer/LayerFixture.h"

namespace vextil::audio::testing {
namespace {

using namespace std::chrono_literals;

TEST_F(LayerTest, GameMusicLoadsAsAModuleOfAMinuteOrMoreAndIsHeard) {
    const std::filesystem::path music = std::filesystem::path(VEXTIL_SOURCE_DIR) / "assets" / "game.mus";
    ASSERT_TRUE(std::filesystem::exists(music)) << music;
    InitDisk();
    EXPECT_EQ(BASS_StreamCreateFile(0, music.c_str(), 0, 0, kBassSampleFx), 0u) << "the music is no stream";
    const BassHandle module = BASS_MusicLoad(0, music.c_str(), 0, 0, kBassMusicRamp);
    ASSERT_NE(module, 0u);
    const BassDword length = BASS_MusicGetLength(module, -1);
    EXPECT_GE(BASS_ChannelBytes2Seconds(module, length), 60.0f);
    ASSERT_NE(BASS_MusicPlay(module), 0);
    ASSERT_TRUE(WaitForEnd(module, length, 60s));
    const Capture capture = FinishDisk();

    const Span span = AudibleSpan(capture, 0.01f);
    ASSERT_FALSE(span.empty) << "the music is silent";
    EXPECT_GT(span.frames(), length / 4 * 9 / 10) << "sound from start to end";
    EXPECT_GT(Rms(capture, span.first, span.frames()), 0.02);
}

TEST_F(LayerTest, CallsMadeWhileTheLibrariesWarmUpAnswerAsWithout) {
    const std::filesystem::path music = std::filesystem::path(VEXTIL_SOURCE_DIR) / "assets" / "game.mus";
    const std::string song = WriteModule("song.mod", 16);
    // The first call comes at once, while the warm-up of the game's music runs; the second set after it has
    // ended, when nothing is prepared any more.
    struct Answers {
        BassDword musicLength;
        BassDword songLength;
        BassHandle stream;
    };
    // The warm-up thread reads the driver's name as it sets SDL's audio up: it is named before the thread starts,
    // not while it may be reading it, and not left to whatever an earlier test set (a disk file long gone).
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    const auto answer = [&] {
        EXPECT_NE(BASS_Init(-1, 44100, 0, nullptr), 0);
        const BassHandle module = BASS_MusicLoad(0, music.c_str(), 0, 0, kBassMusicRamp);
        const BassHandle other = BASS_MusicLoad(0, song.c_str(), 0, 0, 0);
        const Answers answers{BASS_MusicGetLength(module, -1), BASS_MusicGetLength(other, -1),
                              BASS_StreamCreateFile(0, music.c_str(), 0, 0, 0)};
        EXPECT_NE(BASS_MusicPlay(module), 0);
        EXPECT_TRUE(WaitForPositionPast(module, 0));
        BASS_Free();
        return answers;
    };
    Answers warming{};
    {
        SoundWarmUp warmUp(music.c_str());
        std::thread warmUpThread([&warmUp] { warmUp.Run(); });
        warming = answer();
        warmUpThread.join();
    }
    const Answers after = answer();
    EXPECT_GT(warming.musicLength, 0u);
    EXPECT_EQ(warming.musicLength, after.musicLength);
    EXPECT_GT(warming.songLength, 0u);
    EXPECT_EQ(warming.songLength, after.songLength);
    EXPECT_EQ(warming.stream, 0u);
    EXPECT_EQ(after.stream, 0u);
}

// A warm-up made is waited for by every call until it has run, or is dropped without running: no call can find
// SDL's audio or the song half ready, whatever the threads' timing.
TEST_F(LayerTest, CallsWaitForAWarmUpMadeUntilItHasRunOrIsDropped) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    for (const bool runs : {true, false}) {
        SCOPED_TRACE(runs ? "run" : "dropped");
        auto warmUp = std::make_unique<SoundWarmUp>(nullptr);
        std::atomic<bool> answered{false};
        // A call that reaches no SDL on the caller's thread, which would keep SDL's memory for that thread.
        std::thread caller([&answered] {
            BASS_ChannelGetPosition(0);
            answered = true;
        });
        std::this_thread::sleep_for(50ms);
        EXPECT_FALSE(answered) << "a call went on before the warm-up";
        if (runs) {
            warmUp->Run();
        }
        warmUp.reset();
        caller.join();
        EXPECT_TRUE(answered);
    }
    // SDL's audio as the warm-up set it up is let go with the output, for the next test's driver.
    BASS_Init(0, 44100, 0, nullptr);
    BASS_Free();
}

// The warm-up sets SDL's audio up for the output ahead of BASS_Init, on the output thread, and no call waits for
// that: the device list names SDL's outputs without any BASS_Init, and the device then opens on it.
TEST_F(LayerTest, TheWarmUpSetsTheOutputUpAheadOfBassInit) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    {
        SoundWarmUp warmUp(nullptr);
        std::thread([&warmUp] { warmUp.Run(); }).join();
    }
    EXPECT_TRUE(WaitUntil([] {
        BASS_GetDeviceDescription(0);
        return BASS_GetDeviceDescription(1) != nullptr;
    })) << "SDL's audio was not set up ahead of BASS_Init";
    const std::string song = WriteModule("song.mod", 16);
    ASSERT_NE(BASS_Init(-1, 44100, 0, nullptr), 0);
    const BassHandle module = BASS_MusicLoad(0, song.c_str(), 0, 0, kBassMusicRamp);
    ASSERT_NE(BASS_MusicPlay(module), 0);
    EXPECT_TRUE(WaitForPositionPast(module, 0));
}

}  // namespace
}  // namespace vextil::audio::testing
