// A pad's game commands delivered to the main window, through the same handlers as its keys and Start button.
#pragma once

#include "input/Gamepad.h"

class TForm1;

// Left, Right, Down, Turn and Drop go to FormKeyDown as the keys 37, 39, 40, 32 and 38. Start clicks the Start
// button, only while it is enabled and on screen with no modal box open, as the player's click would.
void SendPadCommand(TForm1& form, PadCommand command);
