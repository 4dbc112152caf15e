// The engine's construction, device start, buffer clamp, and release with its watch timer.
#include <QTimer>

#include <gmock/gmock.h>

#include "EngineFixture.h"

namespace enginetest {
namespace {

using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::IsEmpty;

// Checks which calls the engine sends to the faked BASS layer when it is built, moved to another
// device, given a buffer length and destroyed, and how its watch timer ends a track. The fake's
// answers and its list of calls are shared state: answers are set before the engine acts and call
// texts are compared afterwards. A plain TEST therefore resets the fake itself, while TEST_F
// leaves that to the fixture. The last two tests run a Qt event loop, because the timer ticks only
// inside one.
TEST(EngineConstruction, CallsTheLayerInOrderAndReadsDevicesUntilNull) {
    const std::vector<std::vector<std::string>> deviceTables{{}, {"No sound"}, {"No sound", "Speakers", "Headphones"}};
    for (const auto& devices : deviceTables) {
        SCOPED_TRACE(devices.size());
        bassfake::Reset();
        bassfake::Answers().deviceDescriptions = devices;
        const TAudioObject object(TestWindow());

        std::vector<std::string> expected{"BASS_ChannelStop(0)", "BASS_Stop()", "BASS_Free()",
                                          "BASS_Init(-1, 44100, 0, 0x5a5a)", "BASS_Start()"};
        // The bound is inclusive because the read that returns null is a call too: three texts
        // give reads 0, 1, 2 and 3, and an empty table still gives read 0.
        for (std::size_t i = 0; i <= devices.size(); ++i) {
            expected.push_back("BASS_GetDeviceDescription(" + std::to_string(i) + ")");
        }
        expected.push_back("BASS_SetBufferLength(0.5)");
        EXPECT_THAT(bassfake::CallTexts(), ElementsAreArray(expected));
        EXPECT_EQ(object.deviceList, devices);
    }
    bassfake::Reset();
}

TEST(EngineConstruction, StartsWithTheDocumentedFields) {
    bassfake::Reset();
    const TAudioObject object(TestWindow());
    EXPECT_EQ(object.channel, 0u);
    EXPECT_EQ(object.frequency, 44100u);
    EXPECT_EQ(object.playState, TAudioEngine::stateStopped);
    EXPECT_EQ(object.lengthBytes, 0u);
    EXPECT_EQ(object.deviceNumber, -1);
    EXPECT_EQ(object.windowHandle, TestWindow());
    EXPECT_THAT(object.fxHandles, testing::Each(0u));
    EXPECT_THAT(object.bandCentres, ElementsAreArray(kCentresHz));
    EXPECT_THAT(object.bandGains, testing::Each(0));
    EXPECT_THAT(object.fileName, IsEmpty());
    EXPECT_THAT(object.urlSaveName, IsEmpty());
    EXPECT_FALSE(object.halfRate);
    EXPECT_FALSE(object.mono);
    ASSERT_NE(object.playlist, nullptr);
    EXPECT_THAT(object.playlist->files, IsEmpty());
    EXPECT_THAT(object.playlist->titles, IsEmpty());
    EXPECT_THAT(object.playlist->lengths, IsEmpty());
    // The watch exists from the start and sleeps until a track is asked for.
    ASSERT_NE(object.watchTimer, nullptr);
    EXPECT_FALSE(object.WatchTimerActive());
    bassfake::Reset();
}

// The codes the engine has always stored, each read where a track's life reaches its state.
TEST_F(EngineTest, EachPlayStateStoresItsCode) {
    const auto code = [this] { return static_cast<std::int32_t>(object->playState); };
    EXPECT_EQ(code(), 1001) << "made: stopped";
    PlayStream(4, 176400);
    EXPECT_EQ(code(), 1002) << "playing";
    bassfake::Answers().channelGetPosition.fallback = 176400;  // at its end
    object->WatchEnd();
    EXPECT_EQ(code(), 1004) << "ended: stopped at its end by the watch";
    object->Stop();
    EXPECT_EQ(code(), 1001) << "stopped";
}

TEST_F(EngineTest, InitDeviceStopsRestartsOnTheGivenDeviceAndKeepsDeviceNumber) {
    PlayStream(9, 1000);
    ASSERT_EQ(object->playState, TAudioEngine::statePlaying);
    object->InitDevice(2);
    // The same opening calls as in construction, with channel 9 in place of 0, but the device list
    // is not read again and the buffer length is not set again.
    EXPECT_THAT(bassfake::CallTexts(), ElementsAre("BASS_ChannelStop(9)", "BASS_Stop()", "BASS_Free()",
                                                   "BASS_Init(2, 44100, 0, 0x5a5a)", "BASS_Start()"));
    EXPECT_EQ(object->playState, TAudioEngine::stateStopped);
    EXPECT_EQ(object->deviceNumber, -1);
}

TEST_F(EngineTest, BufferLengthIsClampedTo150Through2000Ms) {
    const std::vector<std::pair<std::int32_t, std::string>> cases{
            {100, "0.15"}, {-7, "0.15"},    {149, "0.15"}, {150, "0.15"}, {151, "0.151"},
            {500, "0.5"},  {1999, "1.999"}, {2000, "2"},   {2001, "2"},   {3000, "2"},
    };
    for (const auto& [ms, seconds] : cases) {
        bassfake::ClearCalls();
        // The argument is in milliseconds and the layer gets seconds: -7 and 149 both arrive as
        // 0.15, 151 as 0.151 and 3000 as 2.
        object->SetBufferLength(ms);
        EXPECT_THAT(bassfake::CallTexts(), ElementsAre("BASS_SetBufferLength(" + seconds + ")")) << ms << " ms";
    }
}

TEST(EngineRelease, StopsTheWatchTimerAndFreesTheChannelAndDevice) {
    bassfake::Reset();
    auto object = std::make_unique<TAudioObject>(TestWindow());
    bassfake::Answers().streamCreateFile.queue.push_back(4);
    // A second's track held a tenth of a second before its end: short of the margin, so the watch keeps
    // ticking at its resolution, and a watch that outlived the engine would tick within the wait below.
    bassfake::Answers().streamGetLength.fallback = 176400;
    // A fallback rather than a queued answer, since the number of ticks is not known beforehand.
    // 17640 bytes are 100 ms, so the engine reads 900 of 1000 ms.
    bassfake::Answers().channelGetPosition.fallback = 176400 - 17640;
    object->Play("a.wav");

    // Alive, the watch timer ticks: it reads the position on its own, again and again.
    ASSERT_TRUE(RunEventsUntil([] { return bassfake::CallTexts("BASS_ChannelGetPosition").size() >= 3; }, 2000));
    ASSERT_EQ(object->playState, TAudioEngine::statePlaying);
    ASSERT_TRUE(object->WatchTimerActive());

    // No events run between this line and the destructor, so no tick can slip into the list
    // compared below.
    bassfake::ClearCalls();
    object.reset();
    EXPECT_THAT(bassfake::CallTexts(), ElementsAre("BASS_MusicFree(4)", "BASS_StreamFree(4)", "BASS_Free()"));

    bassfake::ClearCalls();
    // The loop has to run here: without it a surviving timer could not fire, and the empty list
    // would prove nothing.
    RunEventsFor(40);
    EXPECT_THAT(bassfake::CallTexts(), IsEmpty());
    bassfake::Reset();
}

TEST(EngineRelease, TheWatchTimerEndsATrackByItself) {
    bassfake::Reset();
    TAudioObject object(TestWindow());
    bassfake::Answers().streamCreateFile.queue.push_back(4);
    bassfake::Answers().streamGetLength.fallback = 176400;     // one second
    bassfake::Answers().channelGetPosition.fallback = 176400;  // at its end
    object.Play("a.wav");
    // Play does not compare the position with the end itself; the track counts as playing until
    // the first tick.
    ASSERT_EQ(object.playState, TAudioEngine::statePlaying);

    EXPECT_TRUE(RunEventsUntil([&] { return object.playState == TAudioEngine::stateEnded; }, 2000));
    // The calls were not cleared after construction, which stopped channel 0, so the list is
    // searched for channel 4 instead of compared whole.
    EXPECT_THAT(bassfake::CallTexts("BASS_ChannelStop"), testing::Contains("BASS_ChannelStop(4)"));
    bassfake::Reset();
}

}  // namespace
}  // namespace enginetest
