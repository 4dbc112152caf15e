// A song parsed ahead of its load: taken only for the very bytes it was parsed from, and then playing exactly as
// a song loaded at the call, with the flags of the call.
#include "audio/real/module/ModuleFile.h"
#include "libs/Libraries.h"
#include "tests/audio/layer/TestAudioFiles.h"

#include <gtest/gtest.h>

#include <vector>

namespace vextil::audio::testing {
namespace {

// The first second of the song as the mixer would read it.
std::vector<float> FirstSecond(ModuleSource& module) {
    std::vector<float> stereo(2 * 44100);
    stereo.resize(2 * module.Read(stereo.data(), stereo.size() / 2));
    return stereo;
}

TEST(PreparedModuleTest, ALoadOfTheSameBytesTakesItAndPlaysAsAPlainLoadWithItsOwnFlags) {
    ScratchDir dir;
    const std::string song = (dir / "song.mod").string();
    // Loud enough steps that ramping or not changes the samples.
    WriteBytes(song, MakeModule(24));
    for (const bool ramping : {false, true}) {
        SCOPED_TRACE(ramping ? "ramping" : "no ramping");
        PreparedModule prepared = PreparedModule::Read(song.c_str());
        ASSERT_FALSE(prepared.empty());
        const auto plain = LoadModuleFile(song.c_str(), ModuleFlags{ramping});
        const auto taken = LoadModuleFile(song.c_str(), ModuleFlags{ramping}, &prepared);
        ASSERT_TRUE(plain && taken);
        EXPECT_TRUE(prepared.empty()) << "the load took the prepared song";
        EXPECT_EQ(taken->LengthBytes(), plain->LengthBytes());
        EXPECT_EQ(FirstSecond(*taken), FirstSecond(*plain));
    }
}

TEST(PreparedModuleTest, ASongRewrittenSinceItWasPreparedLoadsAsItIsNow) {
    ScratchDir dir;
    const std::string song = (dir / "song.mod").string();
    WriteBytes(song, MakeModule(16));
    PreparedModule prepared = PreparedModule::Read(song.c_str());
    ASSERT_FALSE(prepared.empty());
    WriteBytes(song, MakeModule(40));
    const auto loaded = LoadModuleFile(song.c_str(), ModuleFlags{}, &prepared);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->LengthBytes(), LoadModuleFile(song.c_str(), ModuleFlags{})->LengthBytes());
    EXPECT_FALSE(prepared.empty()) << "the old song was not taken";

    // Nor is it taken by bytes that are gone: a file removed since loads as nothing.
    std::filesystem::remove(song);
    EXPECT_EQ(LoadModuleFile(song.c_str(), ModuleFlags{}, &prepared), nullptr);
}

TEST(PreparedModuleTest, NothingIsPreparedFromWhatIsNoModule) {
    ScratchDir dir;
    Tone tone;
    tone.frames = 4410;
    ASSERT_TRUE(WriteTone(dir / "tone.ogg", StreamFormat::Ogg, tone));
    WriteBytes(dir / "empty.mod", {});
    WriteBytes(dir / "noise.mod", std::vector<unsigned char>(3000, 0x5a));
    std::filesystem::create_directory(dir / "folder.mod");
    for (const char* name : {"tone.ogg", "empty.mod", "noise.mod", "folder.mod", "missing.mod"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(PreparedModule::Read((dir / name).c_str()).empty());
    }
}

// The player hears the song through libopenmpt's own eight-point filter: a cheaper interpolation would leave the
// aliasing it removes in the sound.
TEST(PreparedModuleTest, ASongIsMixedWithTheLibrarysDefaultFilter) {
    ScratchDir dir;
    const std::string song = (dir / "song.mod").string();
    WriteBytes(song, MakeModule(16));
    const std::vector<unsigned char> bytes = ReadBytes(song);
    const auto loaded = LoadModuleFile(song.c_str(), ModuleFlags{});
    ASSERT_TRUE(loaded);

    openmpt_module* reference = libs::openmpt_module_create_from_memory2(
            bytes.data(), bytes.size(), libs::openmpt_log_func_silent, nullptr, libs::openmpt_error_func_ignore,
            nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(reference, nullptr);
    libs::openmpt_module_set_repeat_count(reference, 0);
    libs::openmpt_module_set_render_param(reference, OPENMPT_MODULE_RENDER_VOLUMERAMPING_STRENGTH, 0);
    std::vector<float> expected(2 * 44100);
    expected.resize(2 * libs::openmpt_module_read_interleaved_float_stereo(reference, 44100, expected.size() / 2,
                                                                           expected.data()));
    libs::openmpt_module_destroy(reference);

    const std::vector<float> heard = FirstSecond(*loaded);
    ASSERT_EQ(heard.size(), expected.size());
    EXPECT_EQ(heard, expected);
}

TEST(PreparedModuleTest, ItIsTakenOnce) {
    ScratchDir dir;
    const std::string song = (dir / "song.mod").string();
    WriteBytes(song, MakeModule(8));
    PreparedModule prepared = PreparedModule::Read(song.c_str());
    const std::vector<unsigned char> bytes = ReadBytes(song);
    EXPECT_NE(prepared.TakeFor(bytes), nullptr);
    EXPECT_EQ(prepared.TakeFor(bytes), nullptr);
}

}  // namespace
}  // namespace vextil::audio::testing
