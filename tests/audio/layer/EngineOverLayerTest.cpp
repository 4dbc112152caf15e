// The engine over the real layer: the game's Play, called again and again on good and bad files, keeps one
// channel at a time and leaves nothing behind (the sanitizer build shows any leak).
#include "audio/engine/AudioObject.h"
#include "tests/audio/layer/TestAudioFiles.h"

#include <gtest/gtest.h>
#include <QCoreApplication>

#include <string>
#include <vector>

namespace vextil::audio::testing {
namespace {

TEST(EngineOverLayer, AThousandPlaysOfGoodAndBadFilesKeepOneChannelAndLeakNothing) {
    ScratchDir dir;
    ASSERT_TRUE(WriteTone(dir / "tone.wav", StreamFormat::Wav, Tone{22050, 1, 22050}));
    ASSERT_TRUE(WriteTone(dir / "tone.ogg", StreamFormat::Ogg, Tone{44100, 2, 44100}));
    WriteBytes(dir / "tune.mod", MakeModule(16));
    WriteBytes(dir / "junk.mod", std::vector<unsigned char>(5000, 0x5A));
    WriteBytes(dir / "empty.wav", {});
    struct Item {
        std::string name;
        std::int32_t lengthMs;  // 0 for a file that opens neither way
    };
    const std::vector<Item> items{{(dir / "tone.wav").string(), 1000},
                                  {(dir / "junk.mod").string(), 0},
                                  {(dir / "tone.ogg").string(), 1000},
                                  {(dir / "missing.mus").string(), 0},
                                  {(dir / "tune.mod").string(), static_cast<std::int32_t>(ModuleSeconds(16) * 1000)},
                                  {(dir / "empty.wav").string(), 0},
                                  {dir.path().string(), 0}};

    TAudioObject audio(nullptr);
    BassDword lastGoodLengthBytes = 0;
    for (int i = 0; i < 1000; ++i) {
        const Item& item = items[static_cast<std::size_t>(i) % items.size()];
        const TAudioEngine::PlayState stateBefore = audio.playState;
        audio.Play(item.name);
        if (item.lengthMs > 0) {
            ASSERT_NE(audio.channel, 0u) << item.name;
            ASSERT_EQ(audio.playState, TAudioEngine::statePlaying);
            ASSERT_NEAR(audio.GetLength(), item.lengthMs, 2) << item.name;
            lastGoodLengthBytes = audio.lengthBytes;
        } else {
            // A file that opens neither way leaves the engine silent, with its state and stored length as they
            // were; with no channel both readings are 0, so the main window tries the file again.
            ASSERT_EQ(audio.channel, 0u) << item.name;
            ASSERT_EQ(audio.playState, stateBefore);
            ASSERT_EQ(audio.lengthBytes, lastGoodLengthBytes);
            ASSERT_EQ(audio.GetLength(), 0);
            ASSERT_EQ(audio.GetPosition(), 0);
        }
    }
    audio.Stop();
    EXPECT_EQ(audio.playState, TAudioEngine::stateStopped);
}

}  // namespace
}  // namespace vextil::audio::testing

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);  // the engine's watch timer needs an event dispatcher
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
