// The pad's commands as the main window's keys and Start click.
#include "input/MainWindowPad.h"

#include "forms/VirtualKeys.h"
#include "ui/game.h"

#include <QApplication>
#include <QPushButton>

void SendPadCommand(TForm1& form, PadCommand command) {
    switch (command) {
        case PadCommand::Left:
            form.FormKeyDown(kVirtualKeyLeft);
            break;
        case PadCommand::Right:
            form.FormKeyDown(kVirtualKeyRight);
            break;
        case PadCommand::Down:
            form.FormKeyDown(kVirtualKeyDown);
            break;
        case PadCommand::Turn:
            form.FormKeyDown(kVirtualKeySpace);
            break;
        case PadCommand::Drop:
            form.FormKeyDown(kVirtualKeyUp);
            break;
        case PadCommand::Start:
            // The player could not click it either while it is hidden (the title window shows first) or while a
            // modal box such as "Game Over" is open.
            if (form.Button3->isEnabled() && form.Button3->isVisible() &&
                QApplication::activeModalWidget() == nullptr) {
                form.Button3->click();
            }
            break;
    }
}
