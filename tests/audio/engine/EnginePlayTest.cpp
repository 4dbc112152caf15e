// Opening and starting a track: the URL test, the file flags, the equalizer, the play calls and failures.
#include <gmock/gmock.h>

#include "EngineFixture.h"

namespace enginetest {
namespace {

using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::IsEmpty;

// Checks which calls Play and PlayURL make, in what order, and which fields they leave behind.
// Play first frees the old handle both as a module and as a stream, then opens a URL stream, or a
// file stream with a module as second choice. A file that opens gets its equalizer, both play
// calls and one length read. Queued answers are used up one per call; where nothing is queued the
// loaders answer 0, which is how the failures here come about.
TEST_F(EngineTest, NamesBeginningWithHttpOrFtpInAnyCaseGoToTheUrlStream) {
    struct Case {
        std::string name;
        bool url;
    };
    // A match needs the scheme, a colon and two slashes at the very start. In https the s stands
    // where the colon is expected, so that name goes to the file stream like a local one.
    const std::vector<Case> cases{
            {"http://host/a.ogg", true},   {"HTTP://HOST/A.OGG", true},
            {"hTtP://h/x", true},          {"ftp://host/a.mp3", true},
            {"FtP://h/x", true},           {"http://", true},
            {"music/http://x.ogg", false}, {"./ftp://x", false},
            {"xhttp://h", false},          {"http:/host/a.ogg", false},
            {"ftp:/host/a.mp3", false},    {"http:host", false},
            {"https://host/a.ogg", false}, {"", false},
            {"game.mus", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bassfake::ClearCalls();
        // No handle is queued, so nothing opens, but the choice of loader still shows in the
        // calls, and the file name is stored all the same.
        object->Play(c.name);
        EXPECT_EQ(object->GetFileName(), c.name);
        EXPECT_EQ(bassfake::CallTexts("BASS_StreamCreateURL").size(), c.url ? 1u : 0u);
        EXPECT_EQ(bassfake::CallTexts("BASS_StreamCreateFile").size(), c.url ? 0u : 1u);
    }
}

TEST_F(EngineTest, FileStreamMakesTwentyEqualizerCallsBeforeBothPlayCalls) {
    bassfake::Answers().streamCreateFile.queue.push_back(31);
    bassfake::Answers().streamGetLength.queue.push_back(882000);
    // The literal holds a single backslash, and the name must reach the layer unchanged.
    object->Play(".\\game.mus");

    std::vector<std::string> expected{"BASS_MusicFree(0)", "BASS_StreamFree(0)",
                                      "BASS_StreamCreateFile(0, \".\\game.mus\", 0, 0, 128)"};
    const auto equalizer = EqualizerCalls(31, 1);
    expected.insert(expected.end(), equalizer.begin(), equalizer.end());
    // The one handle goes to both play calls whichever kind it is; the kind only decides which
    // length call follows.
    expected.insert(expected.end(), {"BASS_StreamPlay(31, 0, 0)", "BASS_MusicPlay(31)", "BASS_StreamGetLength(31)"});
    EXPECT_THAT(bassfake::CallTexts(), ElementsAreArray(expected));
    EXPECT_EQ(object->channel, 31u);
    EXPECT_EQ(object->lengthBytes, 882000u);
    EXPECT_EQ(object->playState, TAudioEngine::statePlaying);
    EXPECT_THAT(object->fxHandles, ElementsAre(1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u));
}

TEST_F(EngineTest, ModuleIsLoadedWith4096AfterTheStreamFailsAndMeasuredAsAModule) {
    PlayStream(12, 5000);
    // Handle 0 is the failure that sends Play on to BASS_MusicLoad.
    bassfake::Answers().streamCreateFile.queue.push_back(0);
    bassfake::Answers().musicLoad.queue.push_back(40);
    bassfake::Answers().musicGetLength.queue.push_back(1234567);
    object->Play("song.mod");

    std::vector<std::string> expected{"BASS_MusicFree(12)", "BASS_StreamFree(12)",
                                      "BASS_StreamCreateFile(0, \"song.mod\", 0, 0, 128)",
                                      "BASS_MusicLoad(0, \"song.mod\", 0, 0, 4096)"};
    // The first track took effect handles 1 to 10 and the fake goes on counting, so the module's
    // bands get 11 to 20.
    const auto equalizer = EqualizerCalls(40, 11);
    expected.insert(expected.end(), equalizer.begin(), equalizer.end());
    expected.insert(expected.end(), {"BASS_StreamPlay(40, 0, 0)", "BASS_MusicPlay(40)", "BASS_MusicGetLength(40, -1)"});
    EXPECT_THAT(bassfake::CallTexts(), ElementsAreArray(expected));
    EXPECT_EQ(object->channel, 40u);
    EXPECT_EQ(object->lengthBytes, 1234567u);
    EXPECT_EQ(object->playState, TAudioEngine::statePlaying);
}

TEST_F(EngineTest, FileStreamFlagsAre128PlusMonoAndHalfRate) {
    // Mono adds 2 and half rate adds 65536: 128 + 2 + 65536 = 65666.
    const std::vector<std::tuple<bool, bool, std::string>> cases{
            {false, false, "128"}, {true, false, "130"}, {false, true, "65664"}, {true, true, "65666"}};
    for (const auto& [mono, halfRate, flags] : cases) {
        object->mono = mono;
        object->halfRate = halfRate;
        bassfake::ClearCalls();
        object->Play("x.wav");
        EXPECT_THAT(bassfake::CallTexts("BASS_StreamCreateFile"),
                    ElementsAre("BASS_StreamCreateFile(0, \"x.wav\", 0, 0, " + flags + ")"));
        // The module flags stay at 4096 in all four cases; mono and half rate change only the file
        // stream's.
        EXPECT_THAT(bassfake::CallTexts("BASS_MusicLoad"), ElementsAre("BASS_MusicLoad(0, \"x.wav\", 0, 0, 4096)"));
    }
}

TEST_F(EngineTest, FailedPlayLeavesStateLengthAndEffectsButDropsTheChannel) {
    PlayStream(7, 4410);
    const auto effectsBefore = object->fxHandles;
    object->Play("missing.ogg");

    EXPECT_THAT(bassfake::CallTexts(), ElementsAre("BASS_MusicFree(7)", "BASS_StreamFree(7)",
                                                   "BASS_StreamCreateFile(0, \"missing.ogg\", 0, 0, 128)",
                                                   "BASS_MusicLoad(0, \"missing.ogg\", 0, 0, 4096)"));
    EXPECT_EQ(object->channel, 0u);
    // A failed open does not touch the state, so the one left by the earlier track stays although
    // the channel is now 0.
    EXPECT_EQ(object->playState, TAudioEngine::statePlaying);
    EXPECT_EQ(object->lengthBytes, 4410u);
    EXPECT_EQ(object->fxHandles, effectsBefore);
    EXPECT_EQ(object->GetFileName(), "missing.ogg");

    // After the first failure, a state left alone and a state set to playing would look the same;
    // failing again from stopped tells them apart.
    object->Stop();
    object->Play("missing.ogg");
    EXPECT_EQ(object->playState, TAudioEngine::stateStopped);
}

TEST_F(EngineTest, StoredGainsKeepTheCentreAndBandwidthTheLayerReturns) {
    PlayStream(3, 100);
    object->bandGains = {-12, -9, -6, -3, 0, 1, 3, 6, 9, 15};
    // One entry, so only the first band reads back 81.5 and 2.5, and its gain 4 is replaced by the
    // stored -12. The other nine read the centre and bandwidth that Play set.
    bassfake::Answers().fxGetParametersFill.push_back(BassParamEq{81.5f, 2.5f, 4.0f});
    object->ApplyEqualizerGains();

    const auto calls = bassfake::CallTexts();
    ASSERT_EQ(calls.size(), 20u);
    EXPECT_EQ(calls[0], "BASS_FXGetParameters(1)");
    EXPECT_EQ(calls[1], "BASS_FXSetParameters(1, {81.5, 2.5, -12})");
    for (int i = 1; i < 10; ++i) {
        const std::string fx = std::to_string(1 + i);
        // Band i has its read at 2i and its write at 2i + 1. For i = 3 these are calls 6 and 7, on
        // effect 4, with centre 600 and gain -3.
        EXPECT_EQ(calls[2 * i], "BASS_FXGetParameters(" + fx + ")");
        EXPECT_EQ(calls[2 * i + 1], "BASS_FXSetParameters(" + fx + ", {" + std::to_string(kCentresHz[i]) + ", 3, " +
                                            std::to_string(object->bandGains[i]) + "})");
    }
}

TEST_F(EngineTest, UrlStreamPassesEmptySaveNameAndReportsOpenAndStart) {
    struct Case {
        BassHandle handle;
        BassBool played;
        bool result;
    };
    // The result is true only if the stream both opened and started: handle 0 gives false even
    // where the play call answers 1.
    const std::vector<Case> cases{{21, 1, true}, {0, 1, false}, {22, 0, false}, {0, 0, false}};
    for (const Case& c : cases) {
        // Gives each case its own number in a failure message: 211, 1, 220 and 0.
        SCOPED_TRACE(c.handle * 10 + c.played);
        PlayStream(5, 999);
        // Puts the state back to stopped, so that the playing state expected below can only come
        // from PlayURL.
        object->Stop();
        bassfake::ClearCalls();
        bassfake::Answers().streamCreateURL.queue.push_back(c.handle);
        bassfake::Answers().streamPlay.queue.push_back(c.played);
        bassfake::Answers().streamGetLength.queue.push_back(c.handle * 100);

        EXPECT_EQ(object->PlayURL("Ftp://host/radio"), c.result);
        const std::string h = std::to_string(c.handle);
        EXPECT_THAT(bassfake::CallTexts(),
                    ElementsAre("BASS_MusicFree(5)", "BASS_StreamFree(5)",
                                "BASS_StreamCreateURL(\"Ftp://host/radio\", 0, 4194304, \"\")",
                                "BASS_StreamPlay(" + h + ", 0, 0)", "BASS_StreamGetLength(" + h + ")"));
        EXPECT_EQ(object->channel, c.handle);
        // The length is read even for handle 0, which here gives 0; for handle 21 it is 2100.
        EXPECT_EQ(object->lengthBytes, c.handle * 100);
        EXPECT_EQ(object->playState, TAudioEngine::statePlaying);
        EXPECT_EQ(object->GetFileName(), "Ftp://host/radio");
    }
}

TEST_F(EngineTest, PlayOfAUrlGoesThroughPlayUrlWithTheSaveName) {
    // The case above leaves this field empty; set, it becomes the last argument of the URL call.
    object->urlSaveName = "copy.mp3";
    bassfake::Answers().streamCreateURL.queue.push_back(8);
    object->Play("HTTP://host/a.mp3");
    EXPECT_THAT(bassfake::CallTexts(),
                ElementsAre("BASS_MusicFree(0)", "BASS_StreamFree(0)",
                            "BASS_StreamCreateURL(\"HTTP://host/a.mp3\", 0, 4194304, \"copy.mp3\")",
                            "BASS_StreamPlay(8, 0, 0)", "BASS_StreamGetLength(8)"));
    // The URL path adds no equalizer effects, and its list of calls has no BASS_MusicPlay either.
    EXPECT_THAT(bassfake::CallTexts("BASS_ChannelSetFX"), IsEmpty());
}

}  // namespace
}  // namespace enginetest
