// SDL2's audio device, used for output only.
#include "audio/real/output/OutputDevice.h"

#include "audio/real/Limits.h"

#include "libs/Libraries.h"

#include <cstring>

namespace vextil::audio {
namespace {

// SDL's own SIGINT and SIGTERM handlers only queue a quit event that nothing here reads, which would leave
// the program deaf to those signals (a desktop logout, kill); the default actions must stay.
int InitAudioSubsystem() {
    libs::SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    return libs::SDL_InitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace

OutputDevice::~OutputDevice() {
    Close();
}

bool OutputDevice::HoldSubsystem() {
    const bool held = InitAudioSubsystem() == 0;
    // Holding is a warm-up thread's job. SDL frees what it keeps for a thread (its error message) only for the
    // threads it made itself; anyone else's would be lost when the thread ends.
    libs::SDL_TLSCleanup();
    return held;
}

void OutputDevice::ReleaseSubsystem() {
    libs::SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void OutputDevice::Feed(void* user, std::uint8_t* stream, int lengthBytes) {
    auto* device = static_cast<OutputDevice*>(user);
    const auto frames = static_cast<std::size_t>(lengthBytes) / (sizeof(float) * kOutputChannels);
    device->mixer_->Render(reinterpret_cast<float*>(stream), frames);
    if (device->simulatedLoss_.load(std::memory_order_relaxed)) {
        std::memset(stream, 0, static_cast<std::size_t>(lengthBytes));
    }
}

std::vector<std::string> OutputDevice::DeviceNames() {
    std::vector<std::string> names;
    if (InitAudioSubsystem() != 0) {
        return names;
    }
    const int count = libs::SDL_GetNumAudioDevices(0);
    for (int i = 0; i < count; ++i) {
        const char* name = libs::SDL_GetAudioDeviceName(i, 0);
        names.emplace_back(name != nullptr ? name : "");
    }
    libs::SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return names;
}

std::uint32_t OutputDevice::OpenDevice(std::int32_t device) {
    std::string name;
    if (device > 0) {
        const char* sdlName =
                device <= libs::SDL_GetNumAudioDevices(0) ? libs::SDL_GetAudioDeviceName(device - 1, 0) : nullptr;
        if (sdlName == nullptr) {
            return 0;
        }
        name = sdlName;
    }
    SDL_AudioSpec wanted{};
    wanted.freq = kOutputRate;
    wanted.format = AUDIO_F32SYS;
    wanted.channels = kOutputChannels;
    wanted.samples = static_cast<Uint16>(kMixBlockFrames);
    wanted.callback = Feed;
    wanted.userdata = this;
    SDL_AudioSpec obtained{};
    // No changes allowed: SDL converts to whatever the hardware takes, so the mixer always sees this format.
    return libs::SDL_OpenAudioDevice(device > 0 ? name.c_str() : nullptr, 0, &wanted, &obtained, 0);
}

bool OutputDevice::Open(std::int32_t device, Mixer& mixer) {
    Close();
    if (device < -1 || device == 0 || InitAudioSubsystem() != 0) {
        return false;
    }
    subsystemHeld_ = true;
    mixer_ = &mixer;
    requested_ = device;
    paused_ = true;
    id_ = OpenDevice(device);
    if (id_ == 0) {
        Close();
        return false;
    }
    return true;
}

bool OutputDevice::Lost() const {
    return id_ != 0 && (simulatedLoss_.load() || libs::SDL_GetAudioDeviceStatus(id_) == SDL_AUDIO_STOPPED);
}

bool OutputDevice::Reopen() {
    if (id_ == 0) {
        return false;
    }
    // The new device starts paused, so the mixer is never fed by two devices at once.
    const SDL_AudioDeviceID fresh = OpenDevice(requested_);
    if (fresh == 0) {
        return false;
    }
    libs::SDL_CloseAudioDevice(id_);
    id_ = fresh;
    simulatedLoss_ = false;
    libs::SDL_PauseAudioDevice(id_, paused_ ? 1 : 0);
    return true;
}

void OutputDevice::Close() {
    if (id_ != 0) {
        libs::SDL_CloseAudioDevice(id_);
        id_ = 0;
    }
    simulatedLoss_ = false;
    if (subsystemHeld_) {
        libs::SDL_QuitSubSystem(SDL_INIT_AUDIO);
        subsystemHeld_ = false;
    }
}

void OutputDevice::SetPaused(bool paused) {
    paused_ = paused;
    if (id_ != 0) {
        libs::SDL_PauseAudioDevice(id_, paused ? 1 : 0);
    }
}

OutputDevice::Lock::Lock(const OutputDevice& device) : id_(device.id_) {
    if (id_ != 0) {
        libs::SDL_LockAudioDevice(id_);
    }
}

OutputDevice::Lock::~Lock() {
    if (id_ != 0) {
        libs::SDL_UnlockAudioDevice(id_);
    }
}

}  // namespace vextil::audio
