// The program's start-up and life: names the application, creates its four windows, each with what it uses (the
// title window is the principal window), seeds the title screen, and runs the message loop.
#pragma once

#include <memory>

#include "forms/Application.h"
#include "rules/Random.h"
#include "title/TitleState.h"

class Gamepads;
class TForm1;
class TForm2;
class Tsprite;
class Ttitlefrm;

class Program {
public:
    // How long after the start-up steps the pads are first looked for.
    static constexpr int kPadStartDelayMs = 500;

    // Runs every start-up step before the message loop; a QApplication must exist. The music starts here,
    // as the main window is created. clock seeds the generator that the tiles and the pieces draw from.
    explicit Program(Clock& clock);
    // Destroys the windows, the last one created first.
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Shows the title window and dispatches events until the principal window closes; the exit status.
    int Run();

    RuntimeRandom random;
    TitleState titleState;
    TApplication application;
    // The four windows, in the order they are created: the two that are never shown at start-up, then the title
    // window, which reaches the main window only once it is shown, then the main window, which uses all three.
    std::unique_ptr<Tsprite> sprite;
    std::unique_ptr<TForm2> Form2;
    std::unique_ptr<Ttitlefrm> titlefrm;
    std::unique_ptr<TForm1> Form1;
    // The pads, feeding whichever of the title and the main window is active; null until they are first looked
    // for, and when SDL cannot read game controllers here.
    std::unique_ptr<Gamepads> gamepads;

private:
    // Looks for the pads kPadStartDelayMs from now, and again as late while SDL's set-up is busy elsewhere.
    void StartPadsSoon();
};
