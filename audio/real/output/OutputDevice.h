// The one SDL output (44100 Hz stereo float) that feeds from the mixer. SDL's audio is set up, the device opened,
// watched and opened again on the output thread, which this class owns, so that no caller ever waits for a sound
// server or a card: a server that does not answer holds back only that thread.
#pragma once

#include "audio/real/output/Mixer.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vextil::audio {

// The output as the layer's calls see it.
enum class OutputState {
    None,     // no output asked for
    Opening,  // asked for, the first device not there yet: channels start, and sound once it comes
    Open,     // a device takes the mix
    Lost,     // the device went away (a server restarted or stopped, a card unplugged); another is looked for, and
              // meanwhile nothing takes the mix, so positions hold and the music goes on from there when one comes
    Absent,   // no device came at the first try: nothing starts; SDL's audio is set up and tried again now and then
};

class OutputDevice {
public:
    OutputDevice();
    // Lets the output thread go; waits for it only a short while, as a server that does not answer may hold it.
    ~OutputDevice();
    OutputDevice(const OutputDevice&) = delete;
    OutputDevice& operator=(const OutputDevice&) = delete;

    // Sets SDL's audio up on the output thread ahead of any device, so that the device opens sooner; Close ends it.
    void Prepare();
    // Asks for the numbered output (-1 the default, n >= 1 SDL's device n-1) fed from mixer, paused, and returns
    // at once; false, asking for nothing, for a number that names no output at all.
    bool Open(std::int32_t device, Mixer& mixer);
    // Lets the output go: once this returns no device touches the mixer, though one may close a little later.
    void Close();
    OutputState State() const;
    // True while channels can start: an output is asked for and not known to be absent.
    bool TakesChannels() const;
    void SetPaused(bool paused);
    // Frames SDL asks the mixer for at a time, which is the device's buffering; a device already open is opened
    // again with them. Close goes back to kMixBlockFrames.
    void SetBufferFrames(std::size_t frames);
    // A channel is about to play: the first device opens now rather than wait for more settings.
    void ChannelStarting();
    // The names SDL gave its output devices when the output thread last set SDL's audio up; empty until then.
    std::vector<std::string> DeviceNames() const;
    // For tests: the device taking the mix counts as lost, as when it is unplugged; the mixer is not fed from now
    // on, and the output thread opens another.
    void SimulateLoss();

    struct Shared;

    // Keeps every audio thread out of the mixer while alive, and the output thread from changing the device.
    class Lock {
    public:
        explicit Lock(const OutputDevice& device);
        ~Lock();
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

    private:
        std::unique_lock<std::mutex> lock_;
        std::uint32_t id_;
    };

private:
    // Starts the output thread unless it runs; with the shared mutex held.
    void EnsureThread();

    std::shared_ptr<Shared> shared_;  // also held by the output thread, which may outlive this at the program's end
    std::thread thread_;
};

}  // namespace vextil::audio
