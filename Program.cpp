// The program's start-up steps, in their order.
#include "Program.h"

#include <QTimer>

#include "assets/Pictures.h"
#include "assets/sprites.h"
#include "input/Gamepads.h"
#include "input/WindowPad.h"
#include "title/titleunt.h"
#include "ui/Unit2.h"
#include "ui/WindowFacts.h"
#include "ui/game.h"

Program::Program(Clock& clock) : random(clock) {
    application.SetTitle(GameName());
    application.SetIcon(ApplicationIcon());

    // The sprite sheet and the board dump window show nothing at start-up; they are made first so that the
    // windows drawing from them get them as they are made. The windows join the application in the order of
    // the game's design: the title window first, so it is the principal one. None of them switches double
    // buffering on: Qt paints every widget into an off-screen buffer and copies it to the screen in one step.
    sprite = std::make_unique<Tsprite>();
    Form2 = std::make_unique<TForm2>();
    titlefrm = std::make_unique<Ttitlefrm>(titleState, random, *sprite, [this]() -> QWidget& { return *Form1; });
    application.AddForm(*titlefrm);
    // Creating the main window opens ".\game.mus" and starts the music, before any window is on screen.
    Form1 = std::make_unique<TForm1>(random, *sprite, *Form2, *titlefrm, application);
    application.AddForm(*Form1);
    application.AddForm(*sprite);
    application.AddForm(*Form2);
    // Pads are looked for once the title screen is up: starting SDL's controller support (its device scan and
    // controller database) would otherwise hold back the first frame, and a player reaches for a pad later. The
    // delay is for the first frame only. Should the sound output still be setting SDL's audio up (SDL's set-up calls
    // run one at a time, libs/Libraries.h), which may wait for a sound server, the pads are tried again as late.
    StartPadsSoon();

    Form1->Rules().gameActive = false;
    titleState.PlaceWordsOffScreen();
    titleState.ScatterTiles(random, titlefrm->width(), titlefrm->height());
}

void Program::StartPadsSoon() {
    QTimer::singleShot(kPadStartDelayMs, Form1.get(), [this] {
        auto started = Gamepads::TryStart([title = titlefrm.get(), form = Form1.get()](PadCommand command) {
            SendPadCommand(*title, *form, command);
        });
        if (!started) {
            StartPadsSoon();
            return;
        }
        gamepads = std::move(*started);
    });
}

Program::~Program() {
    gamepads.reset();
    Form1.reset();
    titlefrm.reset();
    Form2.reset();
    sprite.reset();
}

int Program::Run() {
    return application.Run();
}
