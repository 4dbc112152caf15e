// What the window system does to the program's windows, as tests deliver it.
#pragma once

#include <QCloseEvent>
#include <QCoreApplication>
#include <QWidget>
#include <QWindow>

// The window system's close command on a shown window, delivered as the window manager's is: to the native
// window, which passes it on to the widget as a spontaneous close.
inline void CloseByWindowSystem(QWidget& window) {
    QCloseEvent close;
    QCoreApplication::sendEvent(window.windowHandle(), &close);
}
