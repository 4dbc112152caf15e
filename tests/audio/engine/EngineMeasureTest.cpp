// Position and length in milliseconds, the end watcher, the file name and the file filters.
#include <gmock/gmock.h>

#include <cmath>
#include <limits>

#include "EngineFixture.h"

namespace enginetest {
namespace {

using testing::ElementsAre;

// Checks how the engine turns byte counts into whole milliseconds, when its end watcher stops a
// track, and the text of its file filters. The fixture opens a stream on a known handle, and each
// case then scripts two answers for the conversion to seconds: the first goes to the position, the
// second to the length. The engine must therefore read them in that order, which the recorded call
// texts confirm.
constexpr std::int32_t kMaxMs = std::numeric_limits<std::int32_t>::max();

TEST_F(EngineTest, PositionAndLengthAreTruncatedMillisecondsNeverNegative) {
    struct Case {
        float seconds;
        std::int32_t ms;
    };
    // 3.0e9 seconds would be 3.0e12 ms, far beyond the 2147483647 an int32 holds, so the result
    // stops at the maximum. Converting such a value or a NaN straight to an integer is undefined
    // in C++, hence the cases for both.
    const std::vector<Case> cases{
            {0.0f, 0},
            {1.5f, 1500},
            {61.25f, 61250},
            {0.0009f, 0},
            {0.0019f, 1},                        // truncated, not rounded
            {std::nextafter(0.3f, 0.0f), 299},   // 299.99998 in double precision
            {std::nextafter(0.017f, 0.0f), 16},  // 16.999999 in double; a float product would round to 17
            {0.3f, 300},
            {-0.0001f, 0},
            {-1.0f, 0},
            {-3.0e9f, 0},
            {3.0e9f, kMaxMs},
            {std::numeric_limits<float>::infinity(), kMaxMs},
            {std::numeric_limits<float>::quiet_NaN(), 0},
    };
    // Play reads the length in bytes once and the engine keeps it; GetLength only converts the
    // kept 77777, so no length call appears in the list below.
    PlayStream(6, 77777);
    bassfake::Answers().channelGetPosition.fallback = 4242;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        bassfake::ClearCalls();
        bassfake::Answers().bytes2Seconds = {c.seconds, c.seconds};
        EXPECT_EQ(object->GetPosition(), c.ms);
        EXPECT_EQ(object->GetLength(), c.ms);
        EXPECT_THAT(bassfake::CallTexts(),
                    ElementsAre("BASS_ChannelGetPosition(6)", "BASS_ChannelBytes2Seconds(6, 4242)",
                                "BASS_ChannelBytes2Seconds(6, 77777)"));
    }
}

TEST_F(EngineTest, WatchEndStopsWithinFiftyMsOfTheEndUnlessStoppedOrAUrl) {
    struct Case {
        const char* what;
        TAudioEngine::PlayState state;
        std::string name;
        float positionSeconds;
        float lengthSeconds;
        bool stops;
    };
    const auto playing = TAudioEngine::statePlaying;
    const auto ended = TAudioEngine::stateEnded;
    const auto stopped = TAudioEngine::stateStopped;
    // The length 0.3 s reads as 300 ms and the margin is 50, so the stop begins at 250. The
    // largest float below 0.25 is truncated to 249 and misses it by one.
    const float before = std::nextafter(0.25f, 0.0f);  // 249 ms
    // With length and position 0 the track stops, since 0 is already past 0 - 50. The watcher
    // finds a URL anywhere in the name, whereas Play picks the URL stream only for names that
    // begin with one.
    const std::vector<Case> cases{
            {"at the margin", playing, "a.ogg", 0.25f, 0.3f, true},
            {"just before the margin", playing, "a.ogg", before, 0.3f, false},
            {"past the end", playing, "a.ogg", 9.0f, 0.3f, true},
            {"early", playing, "a.ogg", 0.0f, 60.0f, false},
            {"length and position 0", playing, "a.ogg", 0.0f, 0.0f, true},
            {"already ended: stops again", ended, "a.ogg", 0.0f, 0.0f, true},
            {"stopped", stopped, "a.ogg", 0.0f, 0.0f, false},
            {"stopped past the end", stopped, "a.ogg", 9.0f, 0.3f, false},
            {"url", playing, "http://h/a.ogg", 0.0f, 0.0f, false},
            {"url in any case", playing, "fTp://h/a.ogg", 9.0f, 0.3f, false},
            {"url further in the name", ended, "music/HTTP://h", 9.0f, 0.3f, false},
            {"no double slash", playing, "http:/h/a.ogg", 0.0f, 0.0f, true},
    };
    // The length 1 differs from the fake's position 0, so the two conversions can be told apart in
    // the call texts.
    PlayStream(6, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Name and state are written directly, which allows pairs such as an ended URL without the
        // calls Play or Stop would add.
        object->fileName = c.name;
        object->playState = c.state;
        bassfake::ClearCalls();
        bassfake::Answers().bytes2Seconds = {c.positionSeconds, c.lengthSeconds};
        object->WatchEnd();
        const auto calls = bassfake::CallTexts();
        // An ASSERT, because the range of three taken below would run past the end of a shorter
        // list.
        ASSERT_GE(calls.size(), 3u);
        EXPECT_THAT(std::vector<std::string>(calls.begin(), calls.begin() + 3),
                    ElementsAre("BASS_ChannelGetPosition(6)", "BASS_ChannelBytes2Seconds(6, 0)",
                                "BASS_ChannelBytes2Seconds(6, 1)"));
        EXPECT_EQ(bassfake::CallTexts("BASS_ChannelStop").size(), c.stops ? 1u : 0u);
        // Three reads, made even when stopped or on a URL, plus the stop itself where one is due.
        EXPECT_EQ(calls.size(), c.stops ? 4u : 3u);
        EXPECT_EQ(object->playState, c.stops ? ended : c.state);
    }
}

TEST_F(EngineTest, StopStopsTheChannelAndMarksStopped) {
    PlayStream(15, 10);
    object->Stop();
    EXPECT_THAT(bassfake::CallTexts(), ElementsAre("BASS_ChannelStop(15)"));
    EXPECT_EQ(object->playState, TAudioEngine::stateStopped);
}

TEST(EngineFilter, ObjectAddsThePlaylistEntryRightAfterTheEngineText) {
    bassfake::Reset();
    const TAudioObject object(TestWindow());
    const TAudioEngine& asEngine = object;
    const std::string engineText =
            "mp1/mp2/mp3/wav/ogg/mod/s3m/it/umx/mo3/mtm/xm|*.mp1;*.mp2;*.mp3;*.wav;*.ogg;*.mod;*.s3m;*.it;*.umx;*.mo3;"
            "*.mtm;*.xm|Streams (mp1/mp2/mp3/wav/ogg)|*.mp1;*.mp2;*.mp3;*.wav;*.ogg|Trackers "
            "(mod/s3m/it/umx/mo3/mtm/xm)|"
            "*.mod;*.s3m;*.it;*.umx;*.mo3;*.mtm;*.xm";
    // The qualified name switches off virtual dispatch and gives the engine's own text; the call
    // through the base reference below reaches the object's override.
    EXPECT_EQ(object.TAudioEngine::GetFileFilter(), engineText);
    EXPECT_EQ(asEngine.GetFileFilter(), engineText + "|Playlist (pls/m3u)|*.pls;*.m3u");
    bassfake::Reset();
}

}  // namespace
}  // namespace enginetest
