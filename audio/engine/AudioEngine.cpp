// The audio engine's operations over the audio layer; every call order here is what the layer sees.
#include "audio/engine/AudioEngine.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Changes ASCII letters only, whatever the locale, on its own copy. The result serves just to
// recognise URL prefixes; the name as given is what goes to the layer.
std::string UpperCased(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return text;
}

// Seconds to whole milliseconds: the product is formed in double precision and truncated toward zero;
// a negative (or unreadable) value gives 0, and a value too large for 32 bits stops at the largest one.
std::int32_t MillisecondsOf(float seconds) {
    const double ms = static_cast<double>(seconds) * 1000.0;
    // The test is negated because a comparison with NaN is false, so NaN ends here too instead of
    // reaching the cast.
    if (!(ms > 0.0)) {
        return 0;
    }
    // Tested before the cast, since converting a double outside the integer's range is undefined
    // behaviour.
    if (ms >= static_cast<double>(std::numeric_limits<std::int32_t>::max())) {
        return std::numeric_limits<std::int32_t>::max();
    }
    return static_cast<std::int32_t>(ms);
}

constexpr std::array<std::int32_t, TAudioEngine::kBandCount> kBandCentresHz{80,   170,  310,   600,   1000,
                                                                            3000, 6000, 10000, 12000, 14000};
constexpr std::int32_t kDefaultBufferMs = 500;
constexpr std::int32_t kMinBufferMs = 150;
constexpr std::int32_t kMaxBufferMs = 2000;

}  // namespace

// InitDevice runs before the timer exists, so Stop has to cope with a null watchTimer. The device
// list keeps the layer's numbering, with "No sound" as entry 0. A timer passed in is not connected
// to WatchEnd here; whoever supplies it makes the ticks.
TAudioEngine::TAudioEngine(BassWindow window, std::unique_ptr<WatchTimer> timer) {
    frequency = 44100;
    windowHandle = window;
    deviceNumber = -1;
    bandCentres = kBandCentresHz;
    fxHandles.fill(0);
    playState = stateStopped;
    InitDevice(deviceNumber);
    deviceList.clear();
    for (BassDword i = 0;; ++i) {
        const char* description = BASS_GetDeviceDescription(i);
        if (description == nullptr) {
            break;
        }
        deviceList.emplace_back(description);
    }
    SetBufferLength(kDefaultBufferMs);
    watchTimer = timer ? std::move(timer) : std::make_unique<QtWatchTimer>([this] { WatchEnd(); });
}

TAudioEngine::~TAudioEngine() {
    StopWatchTimer();
    // Nothing may keep sounding for an engine that no longer exists.
    BASS_MusicFree(channel);
    BASS_StreamFree(channel);
    channel = 0;
    BASS_Free();
}

// Dropping the timer, not merely disarming it, makes later ArmWatchSoon and Stop calls leave the
// watch alone; the null check lets a derived destructor call this before the base one does.
void TAudioEngine::StopWatchTimer() {
    if (watchTimer) {
        watchTimer->Disarm();
        watchTimer.reset();
    }
}

bool TAudioEngine::WatchTimerActive() const {
    return watchTimer && watchTimer->Armed();
}

void TAudioEngine::ArmWatchSoon() {
    if (watchTimer) {
        watchTimer->Arm(kWatchIntervalMs);
    }
}

void TAudioEngine::InitDevice(std::int32_t device) {
    Stop();
    BASS_Stop();
    BASS_Free();
    BASS_Init(device, frequency, 0, windowHandle);
    BASS_Start();
}

void TAudioEngine::SetBufferLength(std::int32_t ms) {
    if (ms < kMinBufferMs) {
        ms = kMinBufferMs;
    }
    if (ms > kMaxBufferMs) {
        ms = kMaxBufferMs;
    }
    BASS_SetBufferLength(static_cast<float>(ms) / 1000.0f);
}

void TAudioEngine::Play(const std::string& name) {
    fileName = name;
    ArmWatchSoon();
    const std::string upper = UpperCased(name);
    if (upper.starts_with("HTTP://") || upper.starts_with("FTP://")) {
        PlayURL(name);
        return;
    }
    // The engine keeps no record of whether the handle is a stream or a module, so both kinds of
    // free are called; the two play calls below follow the same pattern.
    BASS_MusicFree(channel);
    BASS_StreamFree(channel);
    BassDword flags = kBassSampleFx;
    if (mono) {
        flags += kBassSampleMono;
    }
    if (halfRate) {
        flags += kBassHalfRate;
    }
    bool isStream = true;
    channel = BASS_StreamCreateFile(0, fileName.c_str(), 0, 0, flags);
    // What does not open as a stream is tried as a module. The mono and half-rate flags go to the
    // stream attempt only.
    if (channel == 0) {
        isStream = false;
        channel = BASS_MusicLoad(0, fileName.c_str(), 0, 0, kBassMusicRamp);
    }
    if (channel == 0) {
        return;
    }
    // Effects belong to a channel, so each newly opened file needs its own set; the stored gains
    // are put back before playback starts.
    SetupEqualizer();
    ApplyEqualizerGains();
    BASS_StreamPlay(channel, 0, 0);
    BASS_MusicPlay(channel);
    lengthBytes = isStream ? BASS_StreamGetLength(channel) : BASS_MusicGetLength(channel, -1);
    playState = statePlaying;
}

bool TAudioEngine::PlayURL(const std::string& url) {
    fileName = url;
    ArmWatchSoon();
    BASS_MusicFree(channel);
    BASS_StreamFree(channel);
    channel = BASS_StreamCreateURL(fileName.c_str(), 0, kBassStreamRestrate, urlSaveName.c_str());
    bool started = channel != 0;
    if (BASS_StreamPlay(channel, 0, 0) == 0) {
        started = false;
    }
    lengthBytes = BASS_StreamGetLength(channel);
    playState = statePlaying;
    return started;
}

void TAudioEngine::Stop() {
    BASS_ChannelStop(channel);
    playState = stateStopped;
    if (watchTimer) {
        watchTimer->Disarm();
    }
}

float TAudioEngine::SecondsOf(BassDword bytes) const {
    return BASS_ChannelBytes2Seconds(channel, bytes);
}

// For a 44100 Hz stereo channel a second is 44100 * 2 * 2 = 176400 bytes, so byte position 88200
// is 0.5 s and is reported as 500.
std::int32_t TAudioEngine::GetPosition() const {
    return MillisecondsOf(SecondsOf(BASS_ChannelGetPosition(channel)));
}

std::int32_t TAudioEngine::GetLength() const {
    return MillisecondsOf(SecondsOf(lengthBytes));
}

std::string TAudioEngine::GetFileName() const {
    return fileName;
}

// Entries are pairs of description and patterns joined by "|". TAudioObject appends another pair
// that starts with "|", so this text must not end with one.
std::string TAudioEngine::GetFileFilter() const {
    return "mp1/mp2/mp3/wav/ogg/mod/s3m/it/umx/mo3/mtm/xm"
           "|*.mp1;*.mp2;*.mp3;*.wav;*.ogg;*.mod;*.s3m;*.it;*.umx;*.mo3;*.mtm;*.xm"
           "|Streams (mp1/mp2/mp3/wav/ogg)|*.mp1;*.mp2;*.mp3;*.wav;*.ogg"
           "|Trackers (mod/s3m/it/umx/mo3/mtm/xm)|*.mod;*.s3m;*.it;*.umx;*.mo3;*.mtm;*.xm";
}

void TAudioEngine::SetupEqualizer() {
    for (int i = 0; i < kBandCount; ++i) {
        fxHandles[i] = BASS_ChannelSetFX(channel, kBassFxParamEq);
        const BassParamEq band{static_cast<float>(bandCentres[i]), kBandwidthSemitones, 0.0f};
        BASS_FXSetParameters(fxHandles[i], &band);
    }
}

void TAudioEngine::SetEqualizerGains(std::array<std::int32_t, kBandCount> gains) {
    bandGains = gains;
    for (int i = 0; i < kBandCount; ++i) {
        // Reading the band first keeps its centre and bandwidth, so only the gain changes.
        BassParamEq band{};
        BASS_FXGetParameters(fxHandles[i], &band);
        band.gainDb = static_cast<float>(gains[i]);
        BASS_FXSetParameters(fxHandles[i], &band);
    }
}

void TAudioEngine::ApplyEqualizerGains() {
    SetEqualizerGains(bandGains);
}

void TAudioEngine::WatchEnd() {
    const std::string name = UpperCased(GetFileName());
    const bool isUrl = name.find("HTTP://") != std::string::npos || name.find("FTP://") != std::string::npos;
    const std::int32_t position = GetPosition();
    const std::int32_t length = GetLength();
    // A track shorter than the margin is stopped at its first tick: with length 30 the limit is
    // -20, and position 0 is already past it.
    if (position >= length - kEndMarginMs && playState != stateStopped && !isUrl) {
        Stop();
        // Set after Stop, which itself writes stateStopped.
        playState = stateEnded;
    }
    // Stopping again changes nothing, so the watch sleeps while no tick could have an effect; while a track
    // plays, its position cannot reach the margin much before the time left at the current position has passed.
    if (!watchTimer) {
        return;
    }
    if (playState == stateStopped || playState == stateEnded || isUrl) {
        watchTimer->Disarm();
        return;
    }
    // 64-bit arithmetic keeps the subtraction from overflowing. With length 180000, position 60000
    // leaves 119850, cut to a 10000 ms sleep; position 179000 leaves 850; position 179900 gives
    // -50, raised to 1.
    const std::int64_t untilMarginMs = std::int64_t{length} - kEndMarginMs - position - kWatchSlackMs;
    watchTimer->Arm(
            static_cast<std::int32_t>(std::clamp<std::int64_t>(untilMarginMs, kWatchIntervalMs, kLongestWatchSleepMs)));
}
