// What the game's windows share: the game's name, the size and place of the title and main windows, and the
// font the windows are designed in.
#pragma once

#include <QFont>
#include <QGuiApplication>
#include <QMoveEvent>
#include <QPoint>
#include <QRect>
#include <QScreen>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <optional>

#include "forms/DesktopHints.h"

// The game's name: the application's title, the windows' caption and the message boxes' caption.
inline constexpr char kGameName[] = "Torvane Mardle Vextil";

// The client size of the title window and of the main window, which lies exactly over it.
inline constexpr int kWindowWidthPx = 792;
inline constexpr int kWindowHeightPx = 566;

inline QString GameName() {
    return QString::fromLatin1(kGameName);
}

// "MS Sans Serif" of 11 pixels.
inline QFont WindowFont() {
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(11);
    return font;
}

// Where a window of the game's size lies centred on the part of the primary screen the desktop leaves free for
// windows (clear of its panels), or on the whole screen where it does not fit in that part; null without a screen.
inline std::optional<QPoint> CentredPlace() {
    const QScreen* const screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return std::nullopt;
    }
    const QRect free = screen->availableGeometry();
    const bool fits = free.width() >= kWindowWidthPx && free.height() >= kWindowHeightPx;
    const QRect desktop = fits ? free : screen->geometry();
    return QPoint(desktop.x() + (desktop.width() - kWindowWidthPx) / 2,
                  desktop.y() + (desktop.height() - kWindowHeightPx) / 2);
}

// Moves window to CentredPlace; without a screen it stays where it is.
inline void CentreOnScreen(QWidget& window) {
    if (const std::optional<QPoint> place = CentredPlace()) {
        window.move(*place);
    }
}

// For a window's moveEvent: puts the window back in the centre once the window manager has moved it. The windows
// offer no move, but a manager may move them all the same with its modifier-drag (kwin does, whatever the hints
// say), which would leave the main window off the title window. A manager ignores a window's own moves while the
// player still drags, so the window asks again until the window system has it back there, a few times at most.
// weston's manager is not asked: it ignores moves.
inline void PutBackWhenMoved(QWidget& window, const QMoveEvent& event) {
    const std::optional<QPoint> centre = CentredPlace();
    if (!event.spontaneous() || !window.isVisible() || UnderWestonWindowManager() || !centre ||
        window.pos() == *centre) {
        return;
    }
    constexpr int kRetryIntervalMs = 100;
    constexpr int kTries = 50;
    auto* timer = window.findChild<QTimer*>(QStringLiteral("putBack"), Qt::FindDirectChildrenOnly);
    if (timer == nullptr) {
        timer = new QTimer(&window);
        timer->setObjectName(QStringLiteral("putBack"));
        timer->setInterval(kRetryIntervalMs);
        QObject::connect(timer, &QTimer::timeout, &window, [&window, timer] {
            const int tries = timer->property("tries").toInt() + 1;
            timer->setProperty("tries", tries);
            const std::optional<QPoint> place = CentredPlace();
            if (!window.isVisible() || !place || PlaceOnX11(window).value_or(window.pos()) == *place ||
                tries > kTries) {
                timer->stop();
                return;
            }
            AskToBeAt(window, *place);
        });
    }
    timer->setProperty("tries", 0);
    CentreOnScreen(window);
    timer->start();
}
