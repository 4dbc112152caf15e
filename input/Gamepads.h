// The connected pads, read through SDL's game-controller subsystem: opens each pad as it is plugged in, reads
// it on a short timer while at least one is open, and hands the game commands to a sink. With no pad connected
// nothing polls: a watch on the device folder (/dev/input) wakes it when a device comes or goes.
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "input/PadMapper.h"

class QSocketNotifier;
union SDL_Event;
struct _SDL_GameController;

// The pad event an SDL controller event stands for; nothing for any other SDL event. For an added device the
// pad is SDL's device index, for every other event the joystick instance id.
std::optional<PadEvent> PadEventFromSdl(const SDL_Event& event);

class Gamepads : public QObject {
    Q_OBJECT

public:
    using Sink = std::function<void(PadCommand)>;
    // Milliseconds on a steady clock, which times the repeats of held directions and the settling.
    using Clock = std::function<std::int64_t()>;

    // About a screen refresh and well inside PadMapper's repeat interval: a press reaches the game by the next
    // frame, and the repeats of a held direction come on time.
    static constexpr int kPollIntervalMs = 16;
    // After a device node appears or changes, SDL may learn of the pad a little later (udev finishes first),
    // so the timer looks for it this long before it gives up again.
    static constexpr int kSettleMs = 2000;

    // Starts SDL's game-controller subsystem (no signal handlers, no video) and opens the pads already
    // connected. deviceFolder is where the system makes a node for each input device; without a clock the pads
    // read a steady clock of their own. Null when the subsystem cannot start: the game then runs without pads.
    static std::unique_ptr<Gamepads> Start(Sink sink, QObject* parent = nullptr,
                                           const QString& deviceFolder = QStringLiteral("/dev/input"),
                                           Clock clock = nullptr);
    // Start, unless another thread is in SDL's set-up (the sound output setting SDL's audio up, which may wait for a
    // sound server): then nothing, and the caller tries again later, as the program's thread must not wait.
    static std::optional<std::unique_ptr<Gamepads>> TryStart(Sink sink);
    ~Gamepads() override;
    Gamepads(const Gamepads&) = delete;
    Gamepads& operator=(const Gamepads&) = delete;

    // Reads everything SDL has for us (pads added and removed, buttons, sticks), hands on the commands and the
    // due repeats, then runs the poll timer only while a pad is open or a device change is settling.
    void Poll();
    // A device came or went: poll now and for kSettleMs.
    void DevicesChanged();

    int OpenPads() const { return static_cast<int>(controllers_.size()); }
    bool Polling() const { return pollTimer_.isActive(); }
    bool WatchingDevices() const { return deviceWatch_ != nullptr; }

private:
    Gamepads(Sink sink, QObject* parent, Clock clock);
    void WatchDeviceFolder(const QString& folder);
    void Handle(const SDL_Event& event, std::int64_t nowMs);
    void Send(const std::vector<PadCommand>& commands) const;

    Sink sink_;
    PadMapper mapper_;
    std::map<int, _SDL_GameController*> controllers_;  // by joystick instance id
    QTimer pollTimer_;
    Clock clock_;
    std::int64_t settleUntilMs_ = 0;
    int inotifyFd_ = -1;
    std::unique_ptr<QSocketNotifier> deviceWatch_;
};
