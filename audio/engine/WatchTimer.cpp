// The watch's single-shot Qt timer.
#include "audio/engine/WatchTimer.h"

#include <QTimer>

#include <algorithm>

QtWatchTimer::QtWatchTimer(std::function<void()> tick) : timer_(std::make_unique<QTimer>()) {
    timer_->setTimerType(Qt::PreciseTimer);
    timer_->setSingleShot(true);
    // The timer is the connection's context, so the connection dies with the timer.
    QObject::connect(timer_.get(), &QTimer::timeout, timer_.get(), std::move(tick));
}

QtWatchTimer::~QtWatchTimer() = default;

void QtWatchTimer::Arm(std::int32_t delayMs) {
    timer_->start(std::max<std::int32_t>(1, delayMs));
}

void QtWatchTimer::Disarm() {
    timer_->stop();
}

bool QtWatchTimer::Armed() const {
    return timer_->isActive();
}
