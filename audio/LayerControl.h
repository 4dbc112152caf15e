// The audio layer's controls beyond the audio calls of Bass.h, which both layers implement: getting ready ahead of
// the first call, the internet streams' bounds, and a lost output device for tests.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace vextil::audio {

// SDL's audio, the sound libraries and the song likely to be loaded first (a file name as the calls take it, or
// none), got ready beside the window system's set-up. Made on the program's thread, it is run once on a thread
// its maker owns; from its making until it has run, or is dropped without running, every layer call waits for
// it. Every call answers the same with or without it, whatever the file holds by then.
class SoundWarmUp {
public:
    explicit SoundWarmUp(const char* likelySong);
    ~SoundWarmUp();
    SoundWarmUp(const SoundWarmUp&) = delete;
    SoundWarmUp& operator=(const SoundWarmUp&) = delete;

    void Run();

private:
    std::string song_;
    bool owner_ = false;  // false while another warm-up is still to run, which the calls then wait for alone
    bool ran_ = false;
};

// Internet streams: the most that is downloaded, and how long each stage may take.
struct UrlLimits {
    std::uint64_t maxBytes = 64u << 20;
    std::chrono::milliseconds connectTimeout{5000};
    std::chrono::milliseconds openTimeout{10000};   // until the stream's format is known
    std::chrono::milliseconds stallTimeout{10000};  // no byte received for this long ends the download
};

// Applies to internet streams opened from now on.
void SetUrlLimits(const UrlLimits& limits);

// For tests: the output device now counts as lost, as when a headset is unplugged; what plays is not heard
// until the next start of a channel opens a device again.
void SimulateOutputLoss();

}  // namespace vextil::audio
