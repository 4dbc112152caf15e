// The end watch on a scripted clock: when it stops a track, how often it wakes, and when it sleeps.
#include <gmock/gmock.h>

#include <cstdint>
#include <optional>

#include "EngineFixture.h"

namespace enginetest {
namespace {

constexpr std::int64_t kBytesPerSecond = 44100 * 4;
constexpr std::int64_t kDeviceBlockFrames = 1024;  // positions move a device buffer at a time

// A watch timer whose ticks the test runs itself, at the times the engine asked for.
class ScriptedWatchTimer final : public WatchTimer {
public:
    explicit ScriptedWatchTimer(const std::int64_t& nowMs) : nowMs_(nowMs) {}
    void Arm(std::int32_t delayMs) override { dueMs = nowMs_ + std::max<std::int32_t>(1, delayMs); }
    void Disarm() override { dueMs.reset(); }
    bool Armed() const override { return dueMs.has_value(); }

    std::optional<std::int64_t> dueMs;

private:
    const std::int64_t& nowMs_;
};

// A stream playing from time 0: the bytes the device has taken by nowMs, in whole device buffers.
BassDword PlayedBytes(std::int64_t nowMs) {
    const std::int64_t frames = nowMs * 44100 / 1000;
    return static_cast<BassDword>(frames / kDeviceBlockFrames * kDeviceBlockFrames * 4);
}

// The position in whole milliseconds, as the engine reads it.
std::int64_t PositionMs(std::int64_t nowMs) {
    const auto seconds = static_cast<float>(static_cast<double>(PlayedBytes(nowMs)) / kBytesPerSecond);
    return static_cast<std::int64_t>(static_cast<double>(seconds) * 1000.0);
}

class WatchTest : public testing::Test {
protected:
    void SetUp() override {
        bassfake::Reset();
        auto timer = std::make_unique<ScriptedWatchTimer>(nowMs);
        watch = timer.get();
        object = std::make_unique<TAudioObject>(TestWindow(), std::move(timer));
        bassfake::ClearCalls();
    }
    void TearDown() override {
        object.reset();
        bassfake::Reset();
    }

    void PlayTrack(std::int64_t lengthMs) {
        bassfake::Answers().streamCreateFile.queue.push_back(4);
        bassfake::Answers().streamGetLength.fallback = static_cast<BassDword>(lengthMs * kBytesPerSecond / 1000);
        object->Play("track.ogg");
    }

    // Runs the pending ticks in time order with the position moving as played, up to untilMs.
    void RunTicksUntil(std::int64_t untilMs) {
        while (watch->dueMs && *watch->dueMs <= untilMs) {
            nowMs = *watch->dueMs;
            bassfake::Answers().channelGetPosition.fallback = PlayedBytes(nowMs);
            object->WatchEnd();
            ++ticks;
            if (object->playState == TAudioEngine::stateEnded && !stoppedAtMs) {
                stoppedAtMs = nowMs;
            }
        }
        nowMs = untilMs;
    }

    std::int64_t nowMs = 0;
    int ticks = 0;
    std::optional<std::int64_t> stoppedAtMs;
    ScriptedWatchTimer* watch = nullptr;
    std::unique_ptr<TAudioObject> object;
};

TEST_F(WatchTest, SleepsUntilATrackIsAskedFor) {
    EXPECT_FALSE(object->WatchTimerActive());
    PlayTrack(2000);
    EXPECT_TRUE(object->WatchTimerActive());
    EXPECT_EQ(*watch->dueMs, TAudioEngine::kWatchIntervalMs);
}

TEST_F(WatchTest, StopsWithinAMillisecondOfTheMarginAndWakesRarely) {
    struct Case {
        std::int64_t lengthMs;
        int mostTicks;
    };
    // A long track wakes the watch a few times a minute, and about once a millisecond over the last slack.
    const std::vector<Case> cases{{300, 160}, {2000, 160}, {61'250, 170}, {60 * 60 * 1000 + 7, 520}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lengthMs);
        TearDown();
        SetUp();
        nowMs = 0;
        ticks = 0;
        stoppedAtMs.reset();
        PlayTrack(c.lengthMs);
        const std::int64_t lengthMs = object->GetLength();
        std::int64_t reachedMs = 0;
        while (PositionMs(reachedMs) < lengthMs - TAudioEngine::kEndMarginMs) {
            ++reachedMs;
        }
        RunTicksUntil(c.lengthMs + 5000);
        ASSERT_TRUE(stoppedAtMs.has_value());
        EXPECT_GE(*stoppedAtMs, reachedMs);
        EXPECT_LE(*stoppedAtMs, reachedMs + TAudioEngine::kWatchIntervalMs);
        EXPECT_LE(ticks, c.mostTicks);
        EXPECT_EQ(bassfake::CallTexts("BASS_ChannelStop").size(), 1u);
        // Ended, nothing can change until the next track: the watch sleeps.
        EXPECT_FALSE(object->WatchTimerActive());
    }
}

TEST_F(WatchTest, SleepsWhileStoppedOrOnAnInternetStreamAndWakesForTheNextTrack) {
    PlayTrack(60'000);
    RunTicksUntil(1000);
    object->Stop();
    EXPECT_FALSE(object->WatchTimerActive());

    bassfake::Answers().streamCreateURL.queue.push_back(9);
    object->Play("http://host/radio.ogg");
    RunTicksUntil(2000);
    EXPECT_FALSE(object->WatchTimerActive());
    EXPECT_EQ(object->playState, TAudioEngine::statePlaying);

    PlayTrack(60'000);
    EXPECT_TRUE(object->WatchTimerActive());
}

TEST_F(WatchTest, APositionThatStandsStillIsWatchedAtTheLongestSleep) {
    // Without an output device nothing plays, and the position stays where it is.
    PlayTrack(60 * 60 * 1000);
    nowMs = 0;
    RunTicksUntil(1);
    bassfake::Answers().channelGetPosition.fallback = 0;
    const std::int64_t first = *watch->dueMs;
    nowMs = first;
    object->WatchEnd();
    EXPECT_EQ(*watch->dueMs - first, TAudioEngine::kLongestWatchSleepMs);
    EXPECT_EQ(object->playState, TAudioEngine::statePlaying);
}

TEST_F(WatchTest, AFailedPlayAfterATrackEndsItOnTheNextTick) {
    PlayTrack(60'000);
    RunTicksUntil(100);
    bassfake::Answers().streamCreateFile.queue.push_back(0);
    bassfake::Answers().musicLoad.queue.push_back(0);
    object->Play("missing.ogg");
    ASSERT_TRUE(object->WatchTimerActive());
    // The layer reads nothing for handle 0: position 0 and no length.
    bassfake::Answers().bytes2Seconds = {0.0f, -1.0f};
    RunTicksUntil(200);
    EXPECT_EQ(object->playState, TAudioEngine::stateEnded);
    EXPECT_FALSE(object->WatchTimerActive());
}

}  // namespace
}  // namespace enginetest
