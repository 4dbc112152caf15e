// A pad's game commands delivered where the matching keys would go: to the game's window that is active.
#pragma once

#include "input/PadMapper.h"

class TForm1;
class Ttitlefrm;

// Sends command to whichever of the two windows is active, as the window system sends a key to the active
// window. On the main window Left, Right, Down, Turn and Drop go to FormKeyDown as the keys 37, 39, 40, 32 and
// 38, Start clicks the Start button while it is enabled, and Other does nothing. On the title window every
// command is a key press, which brings up the main window. Nothing happens while any other window is active
// (a modal box, the board dump window, another program's) or the active one is hidden or minimised.
void SendPadCommand(Ttitlefrm& titleWindow, TForm1& mainWindow, PadCommand command);
