// The engine's end-of-track watch: at most one tick pending, armed for when the track can next need stopping.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

class QTimer;

class WatchTimer {
public:
    virtual ~WatchTimer() = default;
    // One tick delayMs (at least 1) from now, in place of any tick still pending.
    virtual void Arm(std::int32_t delayMs) = 0;
    // No tick until the next Arm.
    virtual void Disarm() = 0;
    virtual bool Armed() const = 0;
};

// The watch on the program's event loop, at millisecond precision.
class QtWatchTimer final : public WatchTimer {
public:
    explicit QtWatchTimer(std::function<void()> tick);
    ~QtWatchTimer() override;
    QtWatchTimer(const QtWatchTimer&) = delete;
    QtWatchTimer& operator=(const QtWatchTimer&) = delete;

    void Arm(std::int32_t delayMs) override;
    void Disarm() override;
    bool Armed() const override;

private:
    std::unique_ptr<QTimer> timer_;
};
