// The program's start-up steps, in their order.
#include "Program.h"

#include <QTimer>

#include "assets/Pictures.h"
#include "assets/sprites.h"
#include "input/Gamepads.h"
#include "input/MainWindowPad.h"
#include "title/titleunt.h"
#include "ui/Unit2.h"
#include "ui/game.h"

Program::Program(Clock& clock) : random(clock)
{
    application.SetTitle(QString::fromLatin1(kTitle));
    application.SetIcon(ApplicationIcon());

    titlefrm = std::make_unique<Ttitlefrm>(titleState, random);
    application.AddForm(*titlefrm);
    // Creating the main window opens ".\game.mus" and starts the music, before any window is on screen.
    Form1 = std::make_unique<TForm1>(random);
    application.AddForm(*Form1);
    sprite = std::make_unique<Tsprite>();
    application.AddForm(*sprite);
    Form2 = std::make_unique<TForm2>();
    application.AddForm(*Form2);
    Form1->Attach(*sprite, *Form2, *titlefrm, &application);
    titlefrm->Attach(*sprite, *Form1);
    // Pads are looked for once the title screen is up: starting SDL's controller support (its device scan and
    // controller database) would otherwise hold back the first frame, and a player reaches for a pad later.
    QTimer::singleShot(kPadStartDelayMs, Form1.get(), [this] {
        gamepads = Gamepads::Start([form = Form1.get()](PadCommand command) { SendPadCommand(*form, command); });
    });

    Form1->rules().gameActive = false;
    // Qt paints every widget into an off-screen buffer and copies it in one step, so no window needs
    // double buffering switched on.
    titleState.PlaceWordsOffScreen();
    titleState.ScatterTiles(random, titlefrm->width(), titlefrm->height());
}

Program::~Program()
{
    gamepads.reset();
    Form2.reset();
    sprite.reset();
    Form1.reset();
    titlefrm.reset();
}

int Program::Run()
{
    return application.Run();
}
