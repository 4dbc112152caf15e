// The one SDL output device (44100 Hz stereo float) that feeds from the mixer, or none at all.
#pragma once

#include "audio/real/output/Mixer.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace vextil::audio {

class OutputDevice {
public:
    OutputDevice() = default;
    ~OutputDevice();
    OutputDevice(const OutputDevice&) = delete;
    OutputDevice& operator=(const OutputDevice&) = delete;

    // The names of SDL's output devices now; empty when SDL has no audio.
    static std::vector<std::string> DeviceNames();
    // Sets SDL's audio up ahead of any device, which then opens without waiting for it (setting it up can mean
    // connecting to the session's message bus and the sound server); true when it is up, and then it stays up
    // until ReleaseSubsystem.
    static bool HoldSubsystem();
    static void ReleaseSubsystem();

    // Opens the numbered output (-1 the default, n >= 1 SDL's device n-1) feeding from mixer, paused; false when
    // no such device opens, which leaves no output and the audio subsystem released.
    bool Open(std::int32_t device, Mixer& mixer);
    void Close();
    bool IsOpen() const { return id_ != 0; }
    void SetPaused(bool paused);

    // True once SDL has let go of the open device (a headset unplugged, a sound server gone). SDL goes on
    // calling the mixer at the device's pace into nowhere, so the music runs on silent.
    bool Lost() const;
    // Opens the output asked for at Open again in place of a lost device; the lost one stays when none opens.
    bool Reopen();
    // For tests: the open device counts as lost, and what the mixer gives from now on is not heard.
    void SimulateLoss() { simulatedLoss_ = true; }

    // Keeps the audio thread out of the mixer while alive; nothing to lock when no device is open.
    class Lock {
    public:
        explicit Lock(const OutputDevice& device);
        ~Lock();
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

    private:
        std::uint32_t id_;
    };

private:
    static void Feed(void* user, std::uint8_t* stream, int lengthBytes);
    // A device of the numbered output feeding from mixer_, paused; 0 when none opens.
    std::uint32_t OpenDevice(std::int32_t device);

    std::uint32_t id_ = 0;
    bool subsystemHeld_ = false;
    bool paused_ = true;
    std::int32_t requested_ = -1;
    Mixer* mixer_ = nullptr;
    std::atomic<bool> simulatedLoss_{false};
};

}  // namespace vextil::audio
