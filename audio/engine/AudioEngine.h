// The audio engine: plays one music file or internet stream at a time through the audio layer, with a
// ten-band equalizer, reports position and length in milliseconds and stops a track near its end by itself.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "audio/Bass.h"
#include "audio/engine/WatchTimer.h"

class TAudioEngine {
public:
    // What the engine's track is doing, with the values the engine has always stored; stateEnded is a track
    // the engine stopped at its end by itself.
    enum class PlayState : std::int32_t { stateStopped = 1001, statePlaying = 1002, stateEnded = 1004 };
    using enum PlayState;

    // WatchEnd stops a track once its position is within this many milliseconds of its length.
    static constexpr std::int32_t kEndMarginMs = 50;
    static constexpr int kBandCount = 10;
    // The watch's resolution: a track is stopped within this long of reaching the margin.
    static constexpr std::int32_t kWatchIntervalMs = 1;
    // Positions move in steps of the device's buffer, so a position may jump ahead of the time that has
    // passed by up to a step; the watch wakes this long before the margin could be reached and then ticks
    // at its resolution.
    static constexpr std::int32_t kWatchSlackMs = 100;
    // The longest the watch sleeps while a track plays, so that a device clock running ahead of the system's
    // cannot make the stop late.
    static constexpr std::int32_t kLongestWatchSleepMs = 10000;
    static constexpr float kBandwidthSemitones = 3.0f;

    // Starts the output device (-1, 44100 Hz), reads the device list, sets a 0.5 s buffer and makes the watch
    // timer, which sleeps until a track plays. timer replaces the event loop's timer (tests drive the ticks).
    explicit TAudioEngine(BassWindow window, std::unique_ptr<WatchTimer> timer = nullptr);
    // Stops the watch timer first, then frees the channel and the output device.
    virtual ~TAudioEngine();
    TAudioEngine(const TAudioEngine&) = delete;
    TAudioEngine& operator=(const TAudioEngine&) = delete;

    void InitDevice(std::int32_t device);
    // Clamped to 150..2000 ms.
    void SetBufferLength(std::int32_t ms);
    // A name beginning with http:// or ftp:// (any case) goes to PlayURL; else a file, as a stream or a module.
    void Play(const std::string& name);
    // True when the stream opened and started.
    bool PlayURL(const std::string& url);
    void Stop();
    // Milliseconds, never negative.
    std::int32_t GetPosition() const;
    std::int32_t GetLength() const;
    std::string GetFileName() const;
    virtual std::string GetFileFilter() const;
    void SetupEqualizer();
    void SetEqualizerGains(std::array<std::int32_t, kBandCount> gains);
    void ApplyEqualizerGains();
    // One tick of the watch timer; it arms the next tick for when the track can first reach the margin, and
    // leaves the watch idle while nothing can change (stopped, ended, or an internet stream).
    void WatchEnd();

    // True while a watch tick is pending.
    bool WatchTimerActive() const;

    BassHandle channel = 0;
    BassDword frequency = 0;
    PlayState playState = stateStopped;
    BassDword lengthBytes = 0;
    std::int32_t deviceNumber = 0;
    BassWindow windowHandle = nullptr;
    std::array<BassFx, kBandCount> fxHandles{};
    std::array<std::int32_t, kBandCount> bandCentres{};
    std::array<std::int32_t, kBandCount> bandGains{};
    std::vector<std::string> deviceList;
    std::string fileName;
    std::unique_ptr<WatchTimer> watchTimer;
    std::string urlSaveName;
    bool halfRate = false;
    bool mono = false;

protected:
    // Ends the watch ticks; safe to call more than once.
    void StopWatchTimer();

private:
    float SecondsOf(BassDword bytes) const;
    // The first tick of a track that has just been asked for.
    void ArmWatchSoon();
};
