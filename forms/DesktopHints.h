// Hints for the desktop about the game's windows, where its window system takes them.
#pragma once

#include <QPoint>

#include <memory>
#include <optional>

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

// Whether the window manager is weston's for XWayland, which unlike the others places a window transient for a
// shown one by itself, wherever the window asks to be, and ignores a mapped window's requests to move: on X11, by
// the name the manager gives its check window (_NET_SUPPORTING_WM_CHECK). False on other window systems.
bool UnderWestonWindowManager();

// Whether the window manager minimises windows: on X11, one that says it keeps windows hidden
// (_NET_WM_STATE_HIDDEN in its _NET_SUPPORTED); weston's manager for XWayland does not, and ignores a request to
// minimise. Taken as so on other window systems.
bool WindowManagerMinimizes();

// Whether the window manager would minimise this window if asked: on X11, unless the manager's list of what it
// lets the player do with the window (_NET_WM_ALLOWED_ACTIONS) leaves minimising out, as a manager that honours
// the window's Motif hints does (mutter); such a manager hides the window with the one it is transient for. True
// where the manager keeps no such list, and on other window systems.
bool ManagerWouldMinimize(QWidget& window);

// Makes window transient for owner on X11 (WM_TRANSIENT_FOR), so that a window manager hides and shows it with
// owner, minimised or not, even one that will not minimise window itself. Both must have native windows; does
// nothing on other window systems.
void KeepWithOwner(QWidget& window, QWidget& owner);

// Where the window's top left is on the screen by the X server, which a window manager may have kept from where Qt
// last asked for it (Qt takes a window to be where it asked). Null on other window systems.
std::optional<QPoint> PlaceOnX11(QWidget& window);

// Asks the window manager, on X11, to put the window's top left at place, even where Qt takes it to be there
// already and so would ask nothing. Does nothing on other window systems.
void AskToBeAt(QWidget& window, QPoint place);

// While it exists, on X11, keeps the keyboard from where the modal box blocks it, and a minimised game from coming
// back for it. A window manager that prevents focus stealing refuses a window the keyboard when the player has
// pressed or let go a key since the window asked (mutter does when the game ends while keys are pressed, and on
// Wayland it may go by input the game never sees): the keyboard stays with a window the box blocks, where Qt drops
// every key. When that window then loses the keyboard, Qt asks for the box to be activated, and mutter, activating a
// box, brings back every window it belongs to, minimised or not.
// - A key or a mouse button pressed or let go in any of the program's windows but box has box ask again, with the
//   time of the player's own latest action, which no manager takes for a stale request.
// - A window of the program that loses the keyboard because the window manager has minimised it does not tell Qt,
//   which would do nothing with that but ask for the box, bringing back what is being minimised.
// Does nothing on other window systems.
class BoxFocusGuard {
public:
    explicit BoxFocusGuard(QWidget& box);
    ~BoxFocusGuard();
    BoxFocusGuard(const BoxFocusGuard&) = delete;
    BoxFocusGuard& operator=(const BoxFocusGuard&) = delete;

private:
    class Filter;
    std::unique_ptr<Filter> filter_;
};
