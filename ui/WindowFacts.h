// What the game's windows share: the game's name, the size and place of the title and main windows, and the
// font the windows are designed in.
#pragma once

#include <QFont>
#include <QGuiApplication>
#include <QMoveEvent>
#include <QRect>
#include <QScreen>
#include <QString>
#include <QTimer>
#include <QWidget>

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

// Moves window so that a window of the game's size lies centred on the part of the primary screen the desktop
// leaves free for windows (clear of its panels), or on the whole screen where it does not fit in that part;
// without a screen it stays where it is.
inline void CentreOnScreen(QWidget& window) {
    if (const QScreen* const screen = QGuiApplication::primaryScreen()) {
        const QRect free = screen->availableGeometry();
        const bool fits = free.width() >= kWindowWidthPx && free.height() >= kWindowHeightPx;
        const QRect desktop = fits ? free : screen->geometry();
        window.move(desktop.x() + (desktop.width() - kWindowWidthPx) / 2,
                    desktop.y() + (desktop.height() - kWindowHeightPx) / 2);
    }
}

// For a window's moveEvent: puts the window back in the centre once the window manager has moved it. The windows
// offer no move, but a manager may move them all the same with its modifier-drag (kwin does, whatever the hints
// say), which would leave the main window off the title window. weston's manager is not asked: it ignores moves.
inline void PutBackWhenMoved(QWidget& window, const QMoveEvent& event) {
    if (event.spontaneous() && window.isVisible() && !UnderWestonWindowManager()) {
        QTimer::singleShot(0, &window, [&window] {
            if (window.isVisible()) {
                CentreOnScreen(window);
            }
        });
    }
}
