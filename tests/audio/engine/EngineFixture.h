// Shared set-up of the engine's tests: a fresh fake, helpers to build expected call texts and to run the event loop.
#pragma once

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "audio/engine/AudioObject.h"
#include "audio/fake/BassFake.h"

namespace enginetest {

inline BassWindow TestWindow() {
    return reinterpret_cast<BassWindow>(std::uintptr_t{0x5a5a});
}

inline constexpr std::array<int, 10> kCentresHz{80, 170, 310, 600, 1000, 3000, 6000, 10000, 12000, 14000};

// The twenty equalizer calls of a successful Play on a channel, with the fake's effect handles first..first+9
// and every stored gain 0.
inline std::vector<std::string> EqualizerCalls(BassHandle channel, BassFx first) {
    std::vector<std::string> expected;
    for (int i = 0; i < 10; ++i) {
        const std::string fx = std::to_string(first + i);
        expected.push_back("BASS_ChannelSetFX(" + std::to_string(channel) + ", 7)");
        expected.push_back("BASS_FXSetParameters(" + fx + ", {" + std::to_string(kCentresHz[i]) + ", 3, 0})");
    }
    for (int i = 0; i < 10; ++i) {
        const std::string fx = std::to_string(first + i);
        expected.push_back("BASS_FXGetParameters(" + fx + ")");
        expected.push_back("BASS_FXSetParameters(" + fx + ", {" + std::to_string(kCentresHz[i]) + ", 3, 0})");
    }
    return expected;
}

// Runs the event loop until the condition holds or the time is up; returns the condition.
inline bool RunEventsUntil(const std::function<bool()>& condition, int timeoutMs) {
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (condition()) {
            loop.quit();
        }
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    poll.start(1);
    loop.exec();
    return condition();
}

inline void RunEventsFor(int durationMs) {
    RunEventsUntil([] { return false; }, durationMs);
}

class EngineTest : public testing::Test {
protected:
    void SetUp() override {
        bassfake::Reset();
        object = std::make_unique<TAudioObject>(TestWindow());
        bassfake::ClearCalls();
    }

    void TearDown() override {
        object.reset();
        bassfake::Reset();
    }

    // Opens a file as a stream on the given handle and forgets the calls that made it.
    void PlayStream(BassHandle handle, BassDword lengthBytes) {
        bassfake::Answers().streamCreateFile.queue.push_back(handle);
        bassfake::Answers().streamGetLength.queue.push_back(lengthBytes);
        object->Play("track.ogg");
        bassfake::ClearCalls();
    }

    std::unique_ptr<TAudioObject> object;
};

}  // namespace enginetest
