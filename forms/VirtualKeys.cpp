// Maps Qt key codes to the window system's virtual-key codes.
#include "forms/VirtualKeys.h"

#include <QKeyEvent>

namespace {

// Turns a Qt key event into a virtual-key number in three steps: letters and digits pass through,
// function keys are computed by their offset from F1, and the rest are looked up in a table
// scanned from the top. A key that none of these steps knows yields kVirtualKeyNone.
struct KeyPair {
    int qtKey;
    int virtualKey;
};

// Several Qt keys may share a code, as Return and Enter do, but a Qt key listed twice would get
// the code of its first entry.
constexpr KeyPair kNamedKeys[] = {
        {Qt::Key_Backspace, kVirtualKeyBack},
        {Qt::Key_Tab, kVirtualKeyTab},
        {Qt::Key_Backtab, kVirtualKeyTab},
        {Qt::Key_Return, kVirtualKeyReturn},
        {Qt::Key_Enter, kVirtualKeyReturn},
        {Qt::Key_Shift, kVirtualKeyShift},
        {Qt::Key_Control, kVirtualKeyControl},
        {Qt::Key_Alt, kVirtualKeyMenu},
        {Qt::Key_Pause, 19},
        {Qt::Key_CapsLock, 20},
        {Qt::Key_Escape, kVirtualKeyEscape},
        {Qt::Key_Space, kVirtualKeySpace},
        {Qt::Key_PageUp, 33},
        {Qt::Key_PageDown, 34},
        {Qt::Key_End, 35},
        {Qt::Key_Home, 36},
        {Qt::Key_Left, kVirtualKeyLeft},
        {Qt::Key_Up, kVirtualKeyUp},
        {Qt::Key_Right, kVirtualKeyRight},
        {Qt::Key_Down, kVirtualKeyDown},
        {Qt::Key_Print, 44},
        {Qt::Key_Insert, 45},
        {Qt::Key_Delete, 46},
        {Qt::Key_Meta, 91},
        {Qt::Key_Menu, 93},
        {Qt::Key_NumLock, 144},
        {Qt::Key_ScrollLock, 145},
};

}  // namespace

int VirtualKeyFromQt(const QKeyEvent& event) {
    const int key = event.key();
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9)) {
        return key;  // Qt's codes for these equal the ASCII upper-case letters and digits
    }
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) {
        // Qt numbers F1 to F24 consecutively, so the offset carries over: F1 gives 112 and F5
        // gives 116.
        return 112 + (key - Qt::Key_F1);
    }
    for (const KeyPair& pair : kNamedKeys) {
        if (pair.qtKey == key) {
            return pair.virtualKey;
        }
    }
    return kVirtualKeyNone;
}
