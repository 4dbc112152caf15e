// SDL's game controllers as the game's pads, and the watch on the device folder that wakes them.
#include "input/Gamepads.h"

#include <QFile>
#include <QSocketNotifier>

#include "libs/Libraries.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <array>
#include <chrono>

namespace {

namespace libs = vextil::libs;

// Carries pad input from SDL's event queue to the sink: Poll drains the queue, Handle turns an
// event into a PadEvent and opens or closes controllers, the mapper makes commands of it, and Send
// delivers them. The poll timer runs while a controller is open or a device change is settling;
// otherwise an inotify watch on the device folder sets it going again through DevicesChanged. The
// object is created after SDL's subsystem has started, because its destructor shuts that subsystem
// down.
PadButton ButtonFromSdl(Uint8 button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A:
            return PadButton::South;
        case SDL_CONTROLLER_BUTTON_B:
            return PadButton::East;
        case SDL_CONTROLLER_BUTTON_X:
            return PadButton::West;
        case SDL_CONTROLLER_BUTTON_Y:
            return PadButton::North;
        case SDL_CONTROLLER_BUTTON_START:
            return PadButton::Start;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return PadButton::DpadUp;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return PadButton::DpadDown;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return PadButton::DpadLeft;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return PadButton::DpadRight;
        default:
            return PadButton::Other;
    }
}

// Axes other than the left stick's become PadAxis::Other, for which the mapper's Feed gives no
// command.
PadAxis AxisFromSdl(Uint8 axis) {
    switch (axis) {
        case SDL_CONTROLLER_AXIS_LEFTX:
            return PadAxis::LeftX;
        case SDL_CONTROLLER_AXIS_LEFTY:
            return PadAxis::LeftY;
        default:
            return PadAxis::Other;
    }
}

}  // namespace

std::optional<PadEvent> PadEventFromSdl(const SDL_Event& event) {
    PadEvent pad;
    switch (event.type) {
        case SDL_CONTROLLERDEVICEADDED:
            pad.kind = PadEvent::Kind::Added;
            pad.pad = event.cdevice.which;
            return pad;
        case SDL_CONTROLLERDEVICEREMOVED:
            pad.kind = PadEvent::Kind::Removed;
            pad.pad = event.cdevice.which;
            return pad;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            pad.kind = event.type == SDL_CONTROLLERBUTTONDOWN ? PadEvent::Kind::ButtonDown : PadEvent::Kind::ButtonUp;
            pad.pad = event.cbutton.which;
            pad.button = ButtonFromSdl(event.cbutton.button);
            return pad;
        case SDL_CONTROLLERAXISMOTION:
            pad.kind = PadEvent::Kind::AxisMotion;
            pad.pad = event.caxis.which;
            pad.axis = AxisFromSdl(event.caxis.axis);
            pad.value = event.caxis.value;
            return pad;
        default:
            return std::nullopt;
    }
}

std::optional<std::unique_ptr<Gamepads>> Gamepads::TryStart(Sink sink) {
    std::optional<std::unique_ptr<Gamepads>> started;
    libs::TrySdlSetUp([&] { started = Start(std::move(sink)); });
    return started;
}

std::unique_ptr<Gamepads> Gamepads::Start(Sink sink, QObject* parent, const QString& deviceFolder, Clock clock) {
    // SDL's SIGINT and SIGTERM handlers would only queue a quit event nobody reads (see the audio layer).
    libs::SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // Joystick and event subsystems come with it, each counted apart from the audio layer's; video does not.
    if (libs::SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        // Returning before the object exists keeps the destructor from quitting a subsystem that
        // did not start.
        return nullptr;
    }
    if (!clock) {
        clock = [start = std::chrono::steady_clock::now()]() -> std::int64_t {
            return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
                    .count();
        };
    }
    std::unique_ptr<Gamepads> gamepads(new Gamepads(std::move(sink), parent, std::move(clock)));
    // The watch goes up before the first poll, so a device that appears between the two still
    // leaves an inotify event to wake the pads.
    gamepads->WatchDeviceFolder(deviceFolder);
    gamepads->Poll();  // pads connected before start arrive as added devices
    return gamepads;
}

Gamepads::Gamepads(Sink sink, QObject* parent, Clock clock)
    : QObject(parent), sink_(std::move(sink)), clock_(std::move(clock)) {
    pollTimer_.setInterval(kPollIntervalMs);
    connect(&pollTimer_, &QTimer::timeout, this, &Gamepads::Poll);
}

Gamepads::~Gamepads() {
    deviceWatch_.reset();
    if (inotifyFd_ >= 0) {
        ::close(inotifyFd_);
    }
    for (const auto& [id, controller] : controllers_) {
        libs::SDL_GameControllerClose(controller);
    }
    // SDL's set-up may be held by the sound output, waiting in a sound server that does not answer; the program's
    // end would wait with it. The controller support is then left up: only the end of the program comes after.
    libs::TrySdlSetUp([] { libs::SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER); });
}

// When inotify is unavailable or the folder cannot be watched, inotifyFd_ stays -1 and
// deviceWatch_ stays null, and Start carries on with the pads that its own poll finds.
void Gamepads::WatchDeviceFolder(const QString& folder) {
    const int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0) {
        return;
    }
    // IN_ATTRIB: udev grants access to a new node after creating it.
    if (inotify_add_watch(fd, QFile::encodeName(folder).constData(),
                          IN_CREATE | IN_DELETE | IN_ATTRIB | IN_MOVED_TO | IN_MOVED_FROM) < 0) {
        ::close(fd);
        return;
    }
    inotifyFd_ = fd;
    deviceWatch_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    connect(deviceWatch_.get(), &QSocketNotifier::activated, this, [this] {
        std::array<char, 4096> drained;
        // What changed does not matter, but the queue must be emptied, or the notifier would fire
        // again for the same changes. IN_NONBLOCK lets the last read fail instead of hanging the
        // event loop.
        while (::read(inotifyFd_, drained.data(), drained.size()) > 0) {
        }
        DevicesChanged();
    });
}

void Gamepads::DevicesChanged() {
    // A further change extends the wait: one at 5000 ms settles until 7000, and another at 6000
    // moves that to 8000.
    settleUntilMs_ = clock_() + kSettleMs;
    Poll();
}

void Gamepads::Poll() {
    SDL_Event event;
    // SDL_PollEvent pumps the joystick subsystem: it updates the open pads and notices devices coming and going.
    while (libs::SDL_PollEvent(&event) != 0) {
        Handle(event, clock_());
    }
    const std::int64_t nowMs = clock_();
    // Repeats come after the queued events, so a direction whose release was just read is not
    // repeated once more.
    Send(mapper_.Repeat(nowMs));
    if (!controllers_.empty() || nowMs < settleUntilMs_) {
        // Starting a running QTimer would restart its interval, so an active one is left alone.
        if (!pollTimer_.isActive()) {
            pollTimer_.start();
        }
    } else {
        pollTimer_.stop();
    }
}

// Keeps controllers_ and the mapper in step: both know a pad by its joystick instance id, and an
// added pad that cannot be opened, or is open already, reaches neither a second time nor the sink.
void Gamepads::Handle(const SDL_Event& sdlEvent, std::int64_t nowMs) {
    std::optional<PadEvent> event = PadEventFromSdl(sdlEvent);
    if (!event) {
        return;
    }
    if (event->kind == PadEvent::Kind::Added) {
        SDL_GameController* const controller = libs::SDL_GameControllerOpen(event->pad);
        if (controller == nullptr) {
            return;
        }
        const int id = libs::SDL_JoystickInstanceID(libs::SDL_GameControllerGetJoystick(controller));
        if (controllers_.count(id) != 0) {
            libs::SDL_GameControllerClose(controller);  // already open: drop the second reference
            return;
        }
        controllers_[id] = controller;
        // The added event came with a device index, while later events carry the instance id.
        // Without this swap the mapper would file the pad under a number its buttons do not use.
        event->pad = id;
    } else if (event->kind == PadEvent::Kind::Removed) {
        const auto found = controllers_.find(event->pad);
        if (found == controllers_.end()) {
            return;
        }
        libs::SDL_GameControllerClose(found->second);
        controllers_.erase(found);
    }
    // A removal is fed on as well, so that the mapper forgets directions still held on the lost
    // pad and stops repeating them.
    Send(mapper_.Feed(*event, nowMs));
}

void Gamepads::Send(const std::vector<PadCommand>& commands) const {
    for (const PadCommand command : commands) {
        sink_(command);
    }
}
