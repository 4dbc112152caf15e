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

// Which of the window manager's own functions a window offers the player, besides closing it.
struct ManagerFunctions {
    bool move = false;
    bool minimize = false;
};

// Tells the window manager, on X11, to offer only these functions (and close) for a window, and to draw no
// minimise or maximise button where it offers neither: the window's Motif hints, which Qt writes with moving and
// resizing always allowed. Keeps the decorations Qt asked for otherwise. Creates the native window; call it before
// every show, as Qt writes the hints anew whenever it sets the window's flags. Does nothing on other window systems.
void OfferOnly(QWidget& window, ManagerFunctions functions);

// Makes a dialog transient for the program's window group instead of for its parent window, on X11: a window
// manager keeps it over the game's windows all the same, and one that places a window transient for another by
// itself (weston's, for XWayland) leaves it where the program puts it. Creates the native window; call it before
// the dialog is shown. Does nothing on other window systems.
void PlaceDialogItself(QWidget& dialog);
