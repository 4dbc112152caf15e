// The game's own music: a module of a minute or more that is heard throughout.
#include <dlfcn.h>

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
}

// Whether SDL's audio is set up now, asked of the very SDL the layer loaded.
bool SdlAudioIsUp() {
    constexpr std::uint32_t kSdlInitAudio = 0x10;
    void* const sdl = ::dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (sdl == nullptr) {
        ADD_FAILURE() << "no SDL";
        return false;
    }
    const auto wasInit = reinterpret_cast<std::uint32_t (*)(std::uint32_t)>(::dlsym(sdl, "SDL_WasInit"));
    const bool up = wasInit != nullptr && (wasInit(kSdlInitAudio) & kSdlInitAudio) != 0;
    ::dlclose(sdl);
    return up;
}

// The engine's first calls come before BASS_Init; SDL's audio as the warm-up set it up stays up through them, so
// that the device opens on it instead of setting it up a second time.
TEST_F(LayerTest, AudioSetUpByTheWarmUpLastsUntilTheDeviceIsOpen) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    SoundWarmUp warmUp(nullptr);
    std::thread([&warmUp] { warmUp.Run(); }).join();
    BASS_ChannelStop(0);
    EXPECT_TRUE(SdlAudioIsUp()) << "the engine's first call let SDL's audio go before the device opened";
    ASSERT_NE(BASS_Init(-1, 44100, 0, nullptr), 0);
    EXPECT_TRUE(SdlAudioIsUp());
    BASS_Free();
    EXPECT_FALSE(SdlAudioIsUp()) << "nothing holds SDL's audio once the device is closed";
}

}  // namespace
}  // namespace vextil::audio::testing
