// The window layer's virtual keys: Qt's keys as the window system's codes.
#include "forms/VirtualKeys.h"

#include <QKeyEvent>

#include <gtest/gtest.h>

// Feeds one key press for each table row to VirtualKeyFromQt and compares the code it gives. Some
// rows differ only in their modifiers: Left gives 37 with or without Shift, so a modifier must not
// change the code.
TEST(VirtualKeys, QtKeysMapToTheWindowSystemCodes) {
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        // Letters and digits use their character's own number, so 'A' is 65. Zero is expected for
        // keys without a code, such as the exclamation mark.
        int code;
    } cases[] = {
            {Qt::Key_Left, Qt::NoModifier, 37},     {Qt::Key_Up, Qt::NoModifier, 38},
            {Qt::Key_Right, Qt::NoModifier, 39},    {Qt::Key_Down, Qt::NoModifier, 40},
            {Qt::Key_Left, Qt::ShiftModifier, 37},  {Qt::Key_Down, Qt::KeypadModifier, 40},
            {Qt::Key_Return, Qt::NoModifier, 13},   {Qt::Key_Enter, Qt::KeypadModifier, 13},
            {Qt::Key_Space, Qt::NoModifier, 32},    {Qt::Key_Space, Qt::ControlModifier, 32},
            {Qt::Key_A, Qt::NoModifier, 'A'},       {Qt::Key_Z, Qt::ShiftModifier, 'Z'},
            {Qt::Key_0, Qt::NoModifier, '0'},       {Qt::Key_9, Qt::NoModifier, '9'},
            {Qt::Key_Shift, Qt::ShiftModifier, 16}, {Qt::Key_Escape, Qt::NoModifier, 27},
            {Qt::Key_F1, Qt::NoModifier, 112},      {Qt::Key_F12, Qt::NoModifier, 123},
            {Qt::Key_Exclam, Qt::ShiftModifier, 0}, {Qt::Key_unknown, Qt::NoModifier, 0},
    };
    for (const auto& key : cases) {
        // The event carries no text, so the code has to come from the key and modifiers.
        const QKeyEvent event(QEvent::KeyPress, key.key, key.modifiers);
        EXPECT_EQ(VirtualKeyFromQt(event), key.code) << "Qt key 0x" << std::hex << key.key;
    }
}
