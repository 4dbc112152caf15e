// Hints for the desktop about the game's windows, where its window system takes them.
#pragma once

class QWidget;

// Keeps a top-level window out of the desktop's taskbar and pager, so the game shows there once, through its
// other window. On X11 (XWayland included) this sets _NET_WM_STATE_SKIP_TASKBAR and _NET_WM_STATE_SKIP_PAGER
// on the window before it is mapped; a window manager drops _NET_WM_STATE when a window is withdrawn, so it is
// called before every show. Creates the native window if need be; does nothing on other window systems.
void KeepOffTaskbar(QWidget& window);

// Whether the windows are on an X server (XWayland included).
bool OnX11();

// Makes a dialog transient for the program's window group instead of for its parent window, on X11: a window
// manager keeps it over the game's windows all the same, and one that places a window transient for another by
// itself (weston's, for XWayland) leaves it where the program puts it. Creates the native window; call it before
// the dialog is shown. Does nothing on other window systems.
void PlaceDialogItself(QWidget& dialog);
