// The one SDL output device (44100 Hz stereo float) that feeds from the mixer, or none at all.
#pragma once

#include "audio/real/Mixer.h"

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

    // Opens the numbered output (-1 the default, n >= 1 SDL's device n-1) feeding from mixer, paused; false when
    // no such device opens, which leaves no output and the audio subsystem released.
    bool Open(std::int32_t device, Mixer& mixer);
    void Close();
    bool isOpen() const { return id_ != 0; }
    void SetPaused(bool paused);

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
    std::uint32_t id_ = 0;
    bool subsystemHeld_ = false;
};

}  // namespace vextil::audio
