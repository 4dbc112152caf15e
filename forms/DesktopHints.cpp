// _NET_WM_STATE and Motif hints on the game's X windows.
#include "forms/DesktopHints.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

// Waits for the server's reply, and nothing is cached, so each call costs a round trip. The 0
// passed for only_if_exists has the server create a name it does not know yet, so XCB_ATOM_NONE
// comes back only when the request itself failed.
xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
    const xcb_intern_atom_cookie_t cookie =
            xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::char_traits<char>::length(name)), name);
    xcb_intern_atom_reply_t* const reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t atom = reply != nullptr ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

// A window's property of 32-bit values of the given type, as far as its first most values; nothing where the window
// has no such property.
std::optional<std::vector<uint32_t>> Words(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property,
                                           xcb_atom_t type, uint32_t most) {
    // The length asked for counts 32-bit units, not bytes: a most of 1024 reads up to 4096 bytes,
    // and anything beyond that is left out without a sign.
    xcb_get_property_reply_t* const reply = xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, window, property, type, 0, most), nullptr);
    std::optional<std::vector<uint32_t>> words;
    // A property the window lacks comes back with type and format 0, and one of another type with
    // its real type, so both end as nullopt. A property that exists but holds no values gives an
    // empty vector instead, and callers can tell the two apart.
    if (reply != nullptr && reply->format == 32 && reply->type == type) {
        const auto* const values = static_cast<const uint32_t*>(xcb_get_property_value(reply));
        // The value length is in bytes, so a reply of 8 bytes yields two words. They are copied
        // out because the pointer leads into the reply, which is freed below.
        words.emplace(values, values + static_cast<std::size_t>(xcb_get_property_value_length(reply)) / sizeof(uint32_t));
    }
    std::free(reply);
    return words;
}

// Null before the application object exists and on any platform but X11; the other functions take
// that as their sign to do nothing or give a default. The connection is Qt's own, so it must not
// be closed here.
xcb_connection_t* X11Connection() {
    auto* const x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 != nullptr ? x11->connection() : nullptr;
}

}  // namespace

void KeepOffTaskbar(QWidget& window) {
    xcb_connection_t* const connection = X11Connection();
    if (connection == nullptr || !window.isWindow()) {
        return;
    }
    const auto id = static_cast<xcb_window_t>(window.winId());
    const xcb_atom_t state = Atom(connection, "_NET_WM_STATE");
    const xcb_atom_t skips[] = {Atom(connection, "_NET_WM_STATE_SKIP_TASKBAR"),
                                Atom(connection, "_NET_WM_STATE_SKIP_PAGER")};
    if (state == XCB_ATOM_NONE) {
        return;
    }
    // Kept with whatever else the property holds: Qt adds its own states to these when it maps the window.
    std::vector<xcb_atom_t> atoms = Words(connection, id, state, XCB_ATOM_ATOM, 1024).value_or(std::vector<uint32_t>());
    // An atom already in the list is not added again, so calling this before every show does not
    // make the property grow.
    for (const xcb_atom_t skip : skips) {
        if (skip != XCB_ATOM_NONE && std::find(atoms.begin(), atoms.end(), skip) == atoms.end()) {
            atoms.push_back(skip);
        }
    }
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, state, XCB_ATOM_ATOM, 32,
                        static_cast<uint32_t>(atoms.size()), atoms.data());
    // xcb only queues a request; the flush sends it now instead of whenever the connection is next
    // written to.
    xcb_flush(connection);
}

void OfferOnly(QWidget& window, const ManagerFunctions functions) {
    xcb_connection_t* const connection = X11Connection();
    if (connection == nullptr || !window.isWindow()) {
        return;
    }
    // The Motif layout: flags, functions, decorations, input mode, status.
    constexpr uint32_t kHintsFunctions = 1U << 0;
    constexpr uint32_t kHintsDecorations = 1U << 1;
    constexpr uint32_t kFunctionMove = 1U << 2;
    constexpr uint32_t kFunctionMinimize = 1U << 3;
    constexpr uint32_t kFunctionClose = 1U << 5;
    constexpr uint32_t kDecorationAll = 1U << 0;
    constexpr uint32_t kDecorationMinimize = 1U << 5;
    constexpr uint32_t kDecorationMaximize = 1U << 6;
    const auto id = static_cast<xcb_window_t>(window.winId());
    const xcb_atom_t motif = Atom(connection, "_MOTIF_WM_HINTS");
    if (motif == XCB_ATOM_NONE) {
        return;
    }
    // Zeros stand for a window without the property, or one whose property has fewer than five
    // words.
    uint32_t hints[5] = {0, 0, 0, 0, 0};
    if (const auto words = Words(connection, id, motif, motif, 5); words && words->size() == 5) {
        std::copy_n(words->begin(), 5, hints);
    }
    // The flag is added rather than assigned, so a decorations flag set earlier still counts. The
    // functions word below is replaced outright: with move alone it is 32 + 4 = 36, with minimise
    // as well 44.
    hints[0] |= kHintsFunctions;
    hints[1] = kFunctionClose | (functions.move ? kFunctionMove : 0U) | (functions.minimize ? kFunctionMinimize : 0U);
    // With the "all" bit set, the other decoration bits name what to leave out, so clearing them
    // would bring buttons back; such a word is left alone. Otherwise maximise always goes, and
    // minimise unless it is offered: 0x7E without minimise becomes 0x1E.
    if ((hints[0] & kHintsDecorations) != 0 && (hints[2] & kDecorationAll) == 0) {
        hints[2] &= ~(kDecorationMaximize | (functions.minimize ? 0U : kDecorationMinimize));
    }
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, motif, motif, 32, 5, hints);
    xcb_flush(connection);
}

bool OnX11() {
    return X11Connection() != nullptr;
}

void PlaceDialogItself(QWidget& dialog) {
    if (X11Connection() == nullptr || !dialog.isWindow()) {
        return;
    }
    // Called for its side effect: windowHandle() can be null until the native window has been
    // created.
    dialog.winId();
    // Without a transient parent, Qt names the program's group leader in WM_TRANSIENT_FOR.
    if (QWindow* const window = dialog.windowHandle()) {
        window->setTransientParent(nullptr);
    }
}

bool WindowManagerMinimizes() {
    xcb_connection_t* const connection = X11Connection();
    if (connection == nullptr) {
        return true;
    }
    const xcb_atom_t supported = Atom(connection, "_NET_SUPPORTED");
    const xcb_atom_t hidden = Atom(connection, "_NET_WM_STATE_HIDDEN");
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const auto atoms = Words(connection, root, supported, XCB_ATOM_ATOM, 4096);
    // A manager that publishes no list counts as not minimising, the opposite of how
    // ManagerWouldMinimize reads a missing list.
    return atoms && hidden != XCB_ATOM_NONE && std::find(atoms->begin(), atoms->end(), hidden) != atoms->end();
}

bool ManagerWouldMinimize(QWidget& window) {
    xcb_connection_t* const connection = X11Connection();
    if (connection == nullptr || !window.isWindow()) {
        return true;
    }
    const xcb_atom_t allowed = Atom(connection, "_NET_WM_ALLOWED_ACTIONS");
    const xcb_atom_t minimize = Atom(connection, "_NET_WM_ACTION_MINIMIZE");
    const auto atoms = Words(connection, static_cast<xcb_window_t>(window.winId()), allowed, XCB_ATOM_ATOM, 1024);
    // Only a missing list counts as yes; a list that is present but empty gives false.
    return !atoms || std::find(atoms->begin(), atoms->end(), minimize) != atoms->end();
}

void KeepWithOwner(QWidget& window, QWidget& owner) {
    xcb_connection_t* const connection = X11Connection();
    if (connection == nullptr || !window.isWindow() || !owner.isWindow()) {
        return;
    }
    const auto ownerId = static_cast<xcb_window_t>(owner.winId());
    // Written straight to the X property, replacing any earlier owner there; Qt's own transient
    // parent is not changed by it.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window.winId()),
                        XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32, 1, &ownerId);
    xcb_flush(connection);
}

bool UnderWestonWindowManager() {
    xcb_connection_t* const connection = X11Connection();
    if (connection == nullptr) {
        return false;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    // Returns raw bytes, since Words accepts only 32-bit values and a window's name is text in
    // 8-bit units. A missing property or one of another type gives an empty string.
    const auto readProperty = [connection](xcb_window_t window, xcb_atom_t property, xcb_atom_t type) {
        std::string value;
        xcb_get_property_reply_t* const reply = xcb_get_property_reply(
                connection, xcb_get_property(connection, 0, window, property, type, 0, 256), nullptr);
        if (reply != nullptr && reply->type == type) {
            value.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                         static_cast<std::size_t>(xcb_get_property_value_length(reply)));
        }
        std::free(reply);
        return value;
    };
    const std::string check = readProperty(root, Atom(connection, "_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW);
    if (check.size() != sizeof(xcb_window_t)) {
        return false;
    }
    xcb_window_t manager = XCB_WINDOW_NONE;
    // Copied byte by byte, as a string's buffer is not promised to be aligned for a window id.
    std::copy_n(check.data(), sizeof manager, reinterpret_cast<char*>(&manager));
    const std::string name = readProperty(manager, Atom(connection, "_NET_WM_NAME"), Atom(connection, "UTF8_STRING"));
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test; an empty name fails it.
    return name.rfind("Weston", 0) == 0;
}

std::optional<QPoint> PlaceOnX11(QWidget& window) {
    xcb_connection_t* const connection = X11Connection();
    if (connection == nullptr || !window.isWindow()) {
        return std::nullopt;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    // Translating the window's own 0, 0 to the root gives its place on the screen even when the
    // manager has put it inside a frame, where its plain x and y would be relative to that frame.
    xcb_translate_coordinates_reply_t* const reply = xcb_translate_coordinates_reply(
            connection, xcb_translate_coordinates(connection, static_cast<xcb_window_t>(window.winId()), root, 0, 0),
            nullptr);
    std::optional<QPoint> place;
    if (reply != nullptr) {
        place = QPoint(reply->dst_x, reply->dst_y);
    }
    std::free(reply);
    return place;
}

void AskToBeAt(QWidget& window, const QPoint place) {
    xcb_connection_t* const connection = X11Connection();
    if (connection == nullptr || !window.isWindow()) {
        return;
    }
    // The values must follow the order of the mask's bits, x before y. A negative coordinate keeps
    // its bits through the cast: -1 is sent as 0xFFFFFFFF.
    const uint32_t values[] = {static_cast<uint32_t>(place.x()), static_cast<uint32_t>(place.y())};
    xcb_configure_window(connection, static_cast<xcb_window_t>(window.winId()),
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, values);
    xcb_flush(connection);
}

namespace {

// Whether the window manager has the window minimised now (ICCCM's WM_STATE is IconicState).
bool IconicNow(xcb_connection_t* connection, xcb_window_t window) {
    constexpr uint32_t kIconicState = 3;
    const xcb_atom_t wmState = Atom(connection, "WM_STATE");
    const auto state = Words(connection, window, wmState, wmState, 1);
    // A window without the property counts as not minimised; the check for empty guards front().
    return state && !state->empty() && state->front() == kIconicState;
}

}  // namespace

// Sees each native event before Qt does; returning true withholds the event from Qt, which happens
// only for a focus loss caused by minimising.
class BoxFocusGuard::Filter final : public QAbstractNativeEventFilter {
public:
    explicit Filter(QWidget& box) : box_(&box) {}

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* /*result*/) override {
        // The message may be cast to an xcb event only under this type name. A box that is hidden
        // or already destroyed leaves the filter without effect.
        if (eventType != "xcb_generic_event_t" || !box_ || !box_->isVisible()) {
            return false;
        }
        const auto boxWindow = static_cast<xcb_window_t>(box_->winId());
        // The top bit marks an event sent by another client, and is masked off so that such events
        // match the same cases.
        switch (static_cast<const xcb_generic_event_t*>(message)->response_type & 0x7F) {
            case XCB_KEY_PRESS:
            case XCB_KEY_RELEASE:
            case XCB_BUTTON_PRESS:
            case XCB_BUTTON_RELEASE:
                // Keys and buttons, pressed or let go, have one layout.
                if (static_cast<const xcb_key_press_event_t*>(message)->event != boxWindow) {
                    AskForTheKeyboard();
                }
                // Let through, so that Qt still handles the event and takes note of its time
                // before the queued request runs.
                return false;
            case XCB_FOCUS_OUT: {
                const auto* const focus = static_cast<const xcb_focus_out_event_t*>(message);
                // Focus changes from keyboard grabs carry other modes and pass through. IconicNow
                // comes last because it waits on the server.
                return focus->event != boxWindow && focus->mode == XCB_NOTIFY_MODE_NORMAL &&
                       IconicNow(X11Connection(), focus->event);
            }
            default:
                return false;
        }
    }

private:
    // Once Qt has handled the event, whose time Qt then sends with the request as its latest.
    void AskForTheKeyboard() {
        // The zero timer fires from the event loop, after the current event is done. The lambda
        // holds its own guarded pointer and not the filter, which may be gone by then, and checks
        // again because the box may have been hidden or destroyed meanwhile.
        QTimer::singleShot(0, box_, [box = box_] {
            if (box && box->isVisible() && box->windowHandle() != nullptr) {
                box->windowHandle()->requestActivate();
            }
        });
    }

    QPointer<QWidget> box_;
};

BoxFocusGuard::BoxFocusGuard(QWidget& box) {
    if (X11Connection() == nullptr || QCoreApplication::instance() == nullptr) {
        return;
    }
    // Off X11 filter_ stays null, which makes the destructor do nothing. Installing does not hand
    // over ownership: the guard keeps the filter, and the box must be given by a caller that owns
    // it.
    filter_ = std::make_unique<Filter>(box);
    QCoreApplication::instance()->installNativeEventFilter(filter_.get());
}

BoxFocusGuard::~BoxFocusGuard() {
    // Runs before filter_ itself is destroyed, so the application never holds a dangling filter;
    // the instance is checked because the application may have ended first.
    if (filter_ && QCoreApplication::instance() != nullptr) {
        QCoreApplication::instance()->removeNativeEventFilter(filter_.get());
    }
}
