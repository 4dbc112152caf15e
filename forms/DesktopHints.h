// Hints for the desktop about the game's windows, where its window system takes them.
#pragma once

class QWidget;

// Keeps a top-level window out of the desktop's taskbar and pager, so the game shows there once, through its
// other window. On X11 (XWayland included) this sets _NET_WM_STATE_SKIP_TASKBAR and _NET_WM_STATE_SKIP_PAGER
// on the window before it is mapped; a window manager drops _NET_WM_STATE when a window is withdrawn, so it is
// called before every show. Creates the native window if need be; does nothing on other window systems.
void KeepOffTaskbar(QWidget& window);

