// The pad's commands as the keys and the Start click of the game's active window.
#include "input/WindowPad.h"

#include "forms/VirtualKeys.h"
#include "title/titleunt.h"
#include "ui/game.h"

#include <QApplication>
#include <QPushButton>

namespace {

// The key that gives the command in a game; none for Start and Other.
int KeyOf(PadCommand command) {
    switch (command) {
        case PadCommand::Left:
            return kVirtualKeyLeft;
        case PadCommand::Right:
            return kVirtualKeyRight;
        case PadCommand::Down:
            return kVirtualKeyDown;
        case PadCommand::Turn:
            return kVirtualKeySpace;
        case PadCommand::Drop:
            return kVirtualKeyUp;
        case PadCommand::Start:
        case PadCommand::Other:
            break;
    }
    return kVirtualKeyNone;
}

// The window a key pressed now would reach, if it is one of the game's two: the active window, shown, with no
// modal box over it (a box takes the keys, and the pad has nothing to say to it).
QWidget* KeyWindow(Ttitlefrm& titleWindow, TForm1& mainWindow) {
    if (QApplication::activeModalWidget() != nullptr) {
        return nullptr;
    }
    QWidget* const active = QApplication::activeWindow();
    if (active != &titleWindow && active != &mainWindow) {
        return nullptr;
    }
    if (!active->isVisible() || active->isMinimized()) {
        return nullptr;
    }
    return active;
}

}  // namespace

void SendPadCommand(Ttitlefrm& titleWindow, TForm1& mainWindow, PadCommand command) {
    QWidget* const window = KeyWindow(titleWindow, mainWindow);
    if (window == &titleWindow) {
        titleWindow.FormKeyDown(KeyOf(command));
    } else if (window == &mainWindow) {
        if (command == PadCommand::Start) {
            // During a game the button is disabled, to the pad as to the player's click.
            if (mainWindow.Button3->isEnabled()) {
                mainWindow.Button3->click();
            }
        } else if (const int key = KeyOf(command); key != kVirtualKeyNone) {
            mainWindow.FormKeyDown(key);
        }
    }
}
