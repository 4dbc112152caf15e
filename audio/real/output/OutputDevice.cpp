// SDL2's audio output, set up and opened on a thread of its own.
#include "audio/real/output/OutputDevice.h"

#include "audio/real/Limits.h"

#include "libs/Libraries.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>

namespace vextil::audio {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// How often the output thread looks at the device it has.
constexpr milliseconds kWatchInterval{250};
// Between tries of a lost output: a server coming back is heard within about this long.
constexpr milliseconds kLostRetry{250};
// Between tries of an output that never came, doubling up to the longest: each try sets SDL's audio up anew.
constexpr milliseconds kAbsentFirstRetry{1000};
constexpr milliseconds kAbsentLongestRetry{16000};
// A device not fed for this many of its buffers, and never less than kShortestStall, has stopped taking the mix:
// SDL's pipewire driver stops calling when its server goes, and every driver when a server stops. A server may
// keep a fresh stream waiting for as long as its sink's latency (PulseAudio's null sink: about 2 s) before it
// asks for more.
constexpr int kStallBuffers = 3;
constexpr milliseconds kShortestStall{3000};
// The first device of an output waits this long after BASS_Init for the settings the next calls bring (the
// engine's buffer length comes right after it), unless a channel starts first: opening it with others and then
// again would drop what the first had mixed.
constexpr milliseconds kFirstOpenSettle{50};
// How long the end of the program waits for the output thread, and Close for the device to close.
constexpr milliseconds kLongestExitWait{2000};
constexpr milliseconds kLongestCloseWait{1000};

std::int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

// ALSA, which SDL falls back to when no sound server answers, writes its complaints to stderr (a missing default
// device, a server it cannot reach); the layer answers for a missing output itself.
void SilentAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

void SilenceAlsa() {
    static std::once_flag once;
    std::call_once(once, [] { libs::snd_lib_error_set_handler(SilentAlsaMessage); });
}

}  // namespace

// What one opened device feeds from: SDL's user data for its callback.
struct Feeder {
    OutputDevice::Shared* shared = nullptr;
    bool attached = false;  // changed only under this device's SDL lock, which the callback runs under
};

struct OutputDevice::Shared {
    std::mutex mutex;
    std::condition_variable changed;

    // Asked for by the layer.
    bool prepare = false;
    bool wanted = false;
    std::int32_t requested = -1;
    std::size_t bufferFrames = kMixBlockFrames;
    bool paused = true;
    bool quit = false;
    Mixer* mixer = nullptr;
    std::uint64_t requests = 0;  // counts the layer's asks for an output, each of which is tried at once
    std::uint64_t closes = 0;    // counts Close: SDL's audio is set up anew after one, as the settings may differ
    bool settled = false;        // a channel started or the buffer length was asked since Open
    Clock::time_point settleBy;  // when the first device opens anyway

    // Told by the output thread.
    bool running = false;
    int devicesHeld = 0;  // devices the output thread has open or is opening
    OutputState state = OutputState::None;
    std::vector<std::string> names;
    SDL_AudioDeviceID published = 0;  // the device taking the mix; 0 when none does
    Feeder* attached = nullptr;       // its feeder

    // Between SDL's audio thread and the output thread.
    std::atomic<bool> simulatedLoss{false};
    std::atomic<std::int64_t> lastFeedNs{0};
};

namespace {

using Shared = OutputDevice::Shared;

void Feed(void* user, std::uint8_t* stream, int lengthBytes) {
    auto* feeder = static_cast<Feeder*>(user);
    Shared& shared = *feeder->shared;
    if (!feeder->attached || shared.simulatedLoss.load(std::memory_order_relaxed)) {
        std::memset(stream, 0, static_cast<std::size_t>(lengthBytes));
        return;
    }
    shared.lastFeedNs.store(NowNs(), std::memory_order_relaxed);
    const auto frames = static_cast<std::size_t>(lengthBytes) / (sizeof(float) * kOutputChannels);
    shared.mixer->Render(reinterpret_cast<float*>(stream), frames);
}

// A device the output thread opened, with what it was opened for.
struct Device {
    SDL_AudioDeviceID id = 0;
    std::unique_ptr<Feeder> feeder;
    std::int32_t requested = -1;
    std::size_t frames = 0;
};

Device OpenDevice(Shared& shared, std::int32_t requested, std::size_t frames, const std::vector<std::string>& names) {
    Device device;
    std::string name;
    if (requested > 0) {
        if (static_cast<std::size_t>(requested) > names.size()) {
            return device;
        }
        name = names[static_cast<std::size_t>(requested) - 1];
    }
    device.feeder = std::make_unique<Feeder>();
    device.feeder->shared = &shared;
    SDL_AudioSpec wanted{};
    wanted.freq = kOutputRate;
    wanted.format = AUDIO_F32SYS;
    wanted.channels = kOutputChannels;
    wanted.samples = static_cast<Uint16>(frames);
    wanted.callback = Feed;
    wanted.userdata = device.feeder.get();
    SDL_AudioSpec obtained{};
    // No changes allowed: SDL converts to whatever the hardware takes, so the mixer always sees this format, and
    // is asked for the frames wanted, which sets how much the server keeps buffered for the device.
    device.id = libs::SDL_OpenAudioDevice(requested > 0 ? name.c_str() : nullptr, 0, &wanted, &obtained, 0);
    device.requested = requested;
    device.frames = frames;
    return device;
}

std::vector<std::string> ListDevices() {
    std::vector<std::string> names;
    const int count = libs::SDL_GetNumAudioDevices(0);
    for (int i = 0; i < count; ++i) {
        const char* name = libs::SDL_GetAudioDeviceName(i, 0);
        names.emplace_back(name != nullptr ? name : "");
    }
    return names;
}

// With the shared mutex held: the device takes the mix from now on, in place of any other.
void Attach(Shared& shared, Device& device) {
    libs::SDL_LockAudioDevice(device.id);
    device.feeder->attached = true;
    libs::SDL_UnlockAudioDevice(device.id);
    shared.attached = device.feeder.get();
    shared.published = device.id;
    shared.simulatedLoss = false;
    shared.lastFeedNs = NowNs();
    libs::SDL_PauseAudioDevice(device.id, shared.paused ? 1 : 0);
}

// With the shared mutex held: whatever device takes the mix stops touching the mixer before this returns.
void Detach(Shared& shared) {
    if (shared.published != 0) {
        libs::SDL_LockAudioDevice(shared.published);
        shared.attached->attached = false;
        libs::SDL_UnlockAudioDevice(shared.published);
    }
    shared.published = 0;
    shared.attached = nullptr;
}

milliseconds StallLimit(std::size_t frames) {
    const milliseconds buffer{static_cast<std::int64_t>(frames) * 1000 / kOutputRate};
    return std::max(kShortestStall, buffer * kStallBuffers);
}

// With the shared mutex held: the attached device no longer takes the mix.
bool HasStopped(const Shared& shared, const Device& device) {
    if (shared.simulatedLoss.load() || libs::SDL_GetAudioDeviceStatus(device.id) == SDL_AUDIO_STOPPED) {
        return true;
    }
    const std::chrono::nanoseconds sinceFeed{NowNs() - shared.lastFeedNs.load()};
    return !shared.paused && sinceFeed > StallLimit(device.frames);
}

// The output thread: everything that may wait for SDL's audio drivers happens here, with the shared mutex let go.
void Run(const std::shared_ptr<Shared> owned) {
    Shared& shared = *owned;
    SilenceAlsa();
    Device current;
    bool sdlUp = false;
    bool setUpAgain = false;  // SDL's audio to be set up anew before the next try of an absent output
    Clock::time_point retryAt = Clock::now();
    milliseconds absentRetry = kAbsentFirstRetry;
    std::uint64_t requestsSeen = 0;
    std::uint64_t closesAtSetUp = 0;
    const auto retryLater = [&] {
        retryAt = Clock::now() + absentRetry;
        absentRetry = std::min(absentRetry * 2, kAbsentLongestRetry);
    };
    const auto closeCurrent = [&](std::unique_lock<std::mutex>& lock) {
        Device closing = std::move(current);
        current = Device();
        lock.unlock();
        libs::SDL_CloseAudioDevice(closing.id);
        lock.lock();
        --shared.devicesHeld;
        shared.changed.notify_all();
    };
    const auto tearDown = [&](std::unique_lock<std::mutex>& lock) {
        lock.unlock();
        libs::SDL_AudioQuit();
        lock.lock();
        sdlUp = false;
        shared.names.clear();
    };

    std::unique_lock lock(shared.mutex);
    for (;;) {
        const bool wanted = shared.wanted && !shared.quit;
        const bool keepUp = wanted || (shared.prepare && !shared.quit);
        if (shared.requests != requestsSeen) {
            requestsSeen = shared.requests;
            retryAt = Clock::now();
            absentRetry = kAbsentFirstRetry;
        }
        if (current.id != 0 && (!wanted || shared.published != current.id)) {
            // Let go by the layer, or lost: already detached.
            closeCurrent(lock);
            continue;
        }
        if (!keepUp) {
            if (sdlUp) {
                tearDown(lock);
                continue;
            }
            shared.running = false;
            shared.changed.notify_all();
            break;
        }
        if (Clock::now() < retryAt) {
            shared.changed.wait_until(lock, retryAt);
            continue;
        }
        if (sdlUp && (setUpAgain || shared.closes != closesAtSetUp)) {
            tearDown(lock);
            setUpAgain = false;
            continue;
        }
        if (!sdlUp) {
            closesAtSetUp = shared.closes;
            lock.unlock();
            const bool up = libs::SDL_AudioInit(nullptr) == 0;
            std::vector<std::string> names = up ? ListDevices() : std::vector<std::string>();
            lock.lock();
            sdlUp = up;
            shared.names = std::move(names);
            if (!up) {
                if (shared.wanted) {
                    shared.state = OutputState::Absent;
                }
                retryLater();
            }
            continue;
        }
        if (!wanted) {
            shared.changed.wait(lock);
            continue;
        }
        if (current.id != 0) {
            if (current.requested != shared.requested || current.frames != shared.bufferFrames) {
                // Other settings: SDL's dummy and disk drivers, like a card, have one device at a time, so the old
                // one goes first.
                Detach(shared);
                continue;
            }
            shared.changed.wait_for(lock, kWatchInterval);
            if (current.id != 0 && shared.published == current.id && HasStopped(shared, current)) {
                Detach(shared);
                shared.state = OutputState::Lost;
            }
            continue;
        }
        if (shared.state == OutputState::Opening && !shared.settled && Clock::now() < shared.settleBy) {
            shared.changed.wait_until(lock, shared.settleBy);
            continue;
        }
        // A device to open: the first, or one in place of a lost one or of one with other settings.
        const std::int32_t requested = shared.requested;
        const std::size_t frames = shared.bufferFrames;
        const std::vector<std::string> names = shared.names;
        ++shared.devicesHeld;
        lock.unlock();
        Device fresh = OpenDevice(shared, requested, frames, names);
        lock.lock();
        if (fresh.id == 0) {
            --shared.devicesHeld;
            shared.changed.notify_all();
            if (shared.state == OutputState::Opening || shared.state == OutputState::Absent) {
                shared.state = OutputState::Absent;
                // The driver SDL chose may be the wrong one by now (a fallback taken while a server was away).
                setUpAgain = true;
                retryLater();
            } else {
                shared.state = OutputState::Lost;
                retryAt = Clock::now() + kLostRetry;
            }
            continue;
        }
        if (shared.wanted) {
            Attach(shared, fresh);
            shared.state = OutputState::Open;
            absentRetry = kAbsentFirstRetry;
        }
        current = std::move(fresh);
    }
    lock.unlock();
    // SDL keeps its error message for a thread it did not make until told to let it go.
    libs::SDL_TLSCleanup();
}

}  // namespace

OutputDevice::OutputDevice() : shared_(std::make_shared<Shared>()) {}

OutputDevice::~OutputDevice() {
    std::unique_lock lock(shared_->mutex);
    if (shared_->published != 0) {
        Detach(*shared_);
    }
    shared_->quit = true;
    shared_->changed.notify_all();
    const bool ended = shared_->changed.wait_for(lock, kLongestExitWait, [this] { return !shared_->running; });
    lock.unlock();
    if (!thread_.joinable()) {
        return;
    }
    if (ended) {
        thread_.join();
    } else {
        // Held in a sound server's library that does not answer: nothing can end it but the program's end, and
        // it touches only what it shares with this object, which it keeps alive itself.
        thread_.detach();
    }
}

void OutputDevice::EnsureThread() {
    if (shared_->running) {
        return;
    }
    if (thread_.joinable()) {
        thread_.join();  // it has ended: running is cleared last
    }
    shared_->running = true;
    thread_ = std::thread(Run, shared_);
}

void OutputDevice::Prepare() {
    const std::lock_guard lock(shared_->mutex);
    shared_->prepare = true;
    EnsureThread();
    shared_->changed.notify_all();
}

bool OutputDevice::Open(std::int32_t device, Mixer& mixer) {
    if (device < -1 || device == 0) {
        return false;
    }
    const std::lock_guard lock(shared_->mutex);
    Detach(*shared_);
    shared_->mixer = &mixer;
    shared_->requested = device;
    shared_->paused = true;
    shared_->wanted = true;
    shared_->state = OutputState::Opening;
    shared_->settled = false;
    shared_->settleBy = Clock::now() + kFirstOpenSettle;
    ++shared_->requests;
    EnsureThread();
    shared_->changed.notify_all();
    return true;
}

void OutputDevice::Close() {
    std::unique_lock lock(shared_->mutex);
    Detach(*shared_);
    shared_->wanted = false;
    shared_->prepare = false;
    shared_->state = OutputState::None;
    shared_->bufferFrames = kMixBlockFrames;
    shared_->simulatedLoss = false;
    ++shared_->closes;
    shared_->changed.notify_all();
    // A device closed has written its last (the disk driver its file) and let the server go; one held in a server
    // that does not answer is left to the output thread after a short while.
    shared_->changed.wait_for(lock, kLongestCloseWait, [this] { return shared_->devicesHeld == 0; });
}

OutputState OutputDevice::State() const {
    const std::lock_guard lock(shared_->mutex);
    return shared_->state;
}

bool OutputDevice::TakesChannels() const {
    const OutputState state = State();
    return state == OutputState::Opening || state == OutputState::Open || state == OutputState::Lost;
}

void OutputDevice::SetPaused(bool paused) {
    const std::lock_guard lock(shared_->mutex);
    if (!paused && shared_->paused) {
        shared_->lastFeedNs = NowNs();  // a paused device is not fed, and has not stalled meanwhile
    }
    shared_->paused = paused;
    if (shared_->published != 0) {
        libs::SDL_PauseAudioDevice(shared_->published, paused ? 1 : 0);
    }
}

void OutputDevice::SetBufferFrames(std::size_t frames) {
    const std::lock_guard lock(shared_->mutex);
    shared_->bufferFrames = frames;
    shared_->settled = true;
    shared_->changed.notify_all();
}

void OutputDevice::ChannelStarting() {
    const std::lock_guard lock(shared_->mutex);
    if (!shared_->settled) {
        shared_->settled = true;
        shared_->changed.notify_all();
    }
}

std::vector<std::string> OutputDevice::DeviceNames() const {
    const std::lock_guard lock(shared_->mutex);
    return shared_->names;
}

void OutputDevice::SimulateLoss() {
    const std::lock_guard lock(shared_->mutex);
    if (shared_->published != 0) {
        shared_->simulatedLoss = true;
        shared_->changed.notify_all();
    }
}

OutputDevice::Lock::Lock(const OutputDevice& device) : lock_(device.shared_->mutex), id_(device.shared_->published) {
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
