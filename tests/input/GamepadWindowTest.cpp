// Pads on the real main window: synthetic pad events act as the keyboard's keys and the Start click, and SDL's
// controller events from a virtual pad arrive, hot-plugged in and out, with no polling while no pad is open.
#include "input/Gamepads.h"
#include "input/MainWindowPad.h"
#include "tests/support/WindowFixture.h"

#include "forms/MessageBox.h"
#include "forms/VirtualKeys.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <SDL.h>

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

namespace {

using Kind = PadEvent::Kind;

PadEvent Button(Kind kind, PadButton button) {
    return PadEvent{kind, 1, button};
}
PadEvent Stick(PadAxis axis, int value) {
    return PadEvent{Kind::AxisMotion, 1, PadButton::Other, axis, value};
}

void Feed(PadMapper& mapper, TForm1& form, const PadEvent& event) {
    for (const PadCommand command : mapper.Feed(event, 0)) {
        SendPadCommand(form, command);
    }
}

std::string Names(const std::vector<PadCommand>& commands) {
    static const char* const kNames[] = {"Left", "Right", "Down", "Turn", "Drop", "Start"};
    std::string out;
    for (const PadCommand command : commands) {
        out += (out.empty() ? "" : " ") + std::string(kNames[static_cast<int>(command)]);
    }
    return out;
}

}  // namespace

TEST(PadOnTheMainWindow, PadEventsMoveThePieceAsTheirKeysDo) {
    // Each pad event, and the key the player would press instead (kVirtualKeyNone: no key at all).
    const struct {
        PadEvent event;
        int key;
    } steps[] = {
            {Button(Kind::ButtonDown, PadButton::DpadLeft), kVirtualKeyLeft},
            {Button(Kind::ButtonUp, PadButton::DpadLeft), kVirtualKeyNone},
            {Stick(PadAxis::LeftX, -32768), kVirtualKeyLeft},
            {Stick(PadAxis::LeftX, -3000), kVirtualKeyNone},
            {Button(Kind::ButtonDown, PadButton::South), kVirtualKeySpace},
            {Stick(PadAxis::LeftX, 32767), kVirtualKeyRight},
            {Stick(PadAxis::LeftX, 0), kVirtualKeyNone},
            {Button(Kind::ButtonDown, PadButton::DpadRight), kVirtualKeyRight},
            {Button(Kind::ButtonDown, PadButton::DpadDown), kVirtualKeyDown},
            {Stick(PadAxis::LeftY, 32767), kVirtualKeyNone},  // the d-pad already holds Down
            {Button(Kind::ButtonDown, PadButton::East), kVirtualKeyUp},
            {Button(Kind::ButtonDown, PadButton::North), kVirtualKeyUp},
    };
    GameWindow padWindow;
    GameWindow keyWindow;
    for (GameWindow* game : {&padWindow, &keyWindow}) {
        game->StartWith({5, 2, 6, 3, 7});
        for (int step = 0; step < 7; ++step) {
            game->form.movetimerTimer();
        }
    }
    const TWell before = padWindow.form.Rules().well;
    PadMapper mapper;
    mapper.Feed(PadEvent{Kind::Added, 1}, 0);
    int step = 0;
    for (const auto& s : steps) {
        SCOPED_TRACE("step " + std::to_string(step++));
        Feed(mapper, padWindow.form, s.event);
        if (s.key != kVirtualKeyNone) {
            keyWindow.form.FormKeyDown(s.key);
        }
        ASSERT_EQ(padWindow.form.Rules().pieceX, keyWindow.form.Rules().pieceX);
        ASSERT_EQ(padWindow.form.Rules().pieceY, keyWindow.form.Rules().pieceY);
        ASSERT_EQ(padWindow.form.Rules().well, keyWindow.form.Rules().well);
        ASSERT_EQ(FirstWrongWellCell(padWindow.form, padWindow.sprite, keyWindow.form.Rules().well), "");
    }
    // The two drops landed pieces in the well, so the run reached past moving a single piece.
    EXPECT_NE(padWindow.form.Rules().well, before);
}

TEST(PadOnTheMainWindow, StartClicksTheStartButtonOnlyWhileItIsEnabledShownAndNoBoxIsOpen) {
    GameWindow game;
    game.ScriptShapes({1, 1, 1, 1});
    QSignalSpy clicks(game.form.Button3, &QPushButton::clicked);
    PadMapper mapper;
    mapper.Feed(PadEvent{Kind::Added, 1}, 0);
    const PadEvent start = Button(Kind::ButtonDown, PadButton::Start);

    Feed(mapper, game.form, start);  // the main window is not on screen yet
    EXPECT_EQ(clicks.count(), 0);
    EXPECT_FALSE(game.form.Rules().gameActive);

    game.form.show();
    Feed(mapper, game.form, start);
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_TRUE(game.form.Rules().gameActive);
    EXPECT_FALSE(game.form.Button3->isEnabled());
    EXPECT_TRUE(game.form.KeyPreview);

    // During a game Start is disabled: the piece stays where the player moved it.
    for (int step = 0; step < 6; ++step) {
        game.form.movetimerTimer();
    }
    Feed(mapper, game.form, Button(Kind::ButtonDown, PadButton::DpadLeft));
    const int movedX = game.form.Rules().pieceX;
    const int movedY = game.form.Rules().pieceY;
    Feed(mapper, game.form, start);
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(game.form.Rules().pieceX, movedX);
    EXPECT_EQ(game.form.Rules().pieceY, movedY);

    // Game over enables it again; while the "Game Over" box is open, Start waits as a click on it would.
    game.form.Rules().gameActive = false;
    game.form.SwitchControlsForGameOver();
    int clicksWithTheBoxOpen = -1;
    {
        MessageBoxAnswerer answerer([&](QMessageBox& box) {
            Feed(mapper, game.form, start);
            clicksWithTheBoxOpen = clicks.count();
            box.buttons().front()->click();
        });
        game.form.ShowGameOverMessage();
    }
    EXPECT_EQ(clicksWithTheBoxOpen, 1);
    EXPECT_FALSE(game.form.Rules().gameActive);
    Feed(mapper, game.form, start);
    EXPECT_EQ(clicks.count(), 2);
    EXPECT_TRUE(game.form.Rules().gameActive);
}

// A virtual pad attached inside SDL stands for a pad plugged in: the same controller events and mapping database.
TEST(SdlPads, AVirtualPadIsOpenedReadAndForgottenWithoutDisturbingAudio) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();  // as the audio layer holds it
    std::vector<PadCommand> commands;
    std::unique_ptr<Gamepads> pads = Gamepads::Start([&](PadCommand command) { commands.push_back(command); });
    if (pads == nullptr) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        GTEST_SKIP() << "SDL's game controllers cannot start here: " << SDL_GetError();
    }
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    struct sigaction interrupt {};
    sigaction(SIGINT, nullptr, &interrupt);
    EXPECT_EQ(interrupt.sa_handler, SIG_DFL);
    EXPECT_EQ(pads->OpenPads(), 0);
    EXPECT_FALSE(pads->Polling());

    const int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                 SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(device, 0) << SDL_GetError();
    pads->Poll();
    ASSERT_EQ(pads->OpenPads(), 1);
    EXPECT_TRUE(pads->Polling());
    SDL_GameController* const controller = SDL_GameControllerFromInstanceID(SDL_JoystickGetDeviceInstanceID(device));
    ASSERT_NE(controller, nullptr);
    SDL_Joystick* const joystick = SDL_GameControllerGetJoystick(controller);

    const struct {
        const char* name;
        int button;  // or -1 for the axis
        int axis;
        int value;
        std::string commands;
    } steps[] = {
            {"A down", SDL_CONTROLLER_BUTTON_A, 0, 1, "Turn"},
            {"A up", SDL_CONTROLLER_BUTTON_A, 0, 0, ""},
            {"B down", SDL_CONTROLLER_BUTTON_B, 0, 1, "Drop"},
            {"Y down", SDL_CONTROLLER_BUTTON_Y, 0, 1, "Drop"},
            {"d-pad left", SDL_CONTROLLER_BUTTON_DPAD_LEFT, 0, 1, "Left"},
            {"d-pad left up", SDL_CONTROLLER_BUTTON_DPAD_LEFT, 0, 0, ""},
            {"stick a little right", -1, SDL_CONTROLLER_AXIS_LEFTX, 8000, ""},
            {"stick right", -1, SDL_CONTROLLER_AXIS_LEFTX, 30000, "Right"},
            {"stick down", -1, SDL_CONTROLLER_AXIS_LEFTY, 30000, "Down"},
            {"right stick", -1, SDL_CONTROLLER_AXIS_RIGHTX, -30000, ""},
            {"Start", SDL_CONTROLLER_BUTTON_START, 0, 1, "Start"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        commands.clear();
        if (step.button >= 0) {
            SDL_JoystickSetVirtualButton(joystick, step.button, static_cast<Uint8>(step.value));
        } else {
            SDL_JoystickSetVirtualAxis(joystick, step.axis, static_cast<Sint16>(step.value));
        }
        pads->Poll();
        EXPECT_EQ(Names(commands), step.commands);
    }

    // Unplugged with the stick still held: closed, forgotten, and the timer stops.
    ASSERT_EQ(SDL_JoystickDetachVirtual(device), 0) << SDL_GetError();
    pads->Poll();
    EXPECT_EQ(pads->OpenPads(), 0);
    EXPECT_FALSE(pads->Polling());

    pads.reset();
    EXPECT_EQ(SDL_WasInit(SDL_INIT_GAMECONTROLLER | SDL_INIT_JOYSTICK), 0u);
    EXPECT_NE(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    EXPECT_NE(SDL_WasInit(SDL_INIT_EVENTS), 0u);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// About time itself: a device change that brings no pad polls for a short while, then stops.
TEST(SdlPads, ADeviceChangeWithoutAPadPollsOnlyWhileItSettles) {
    std::unique_ptr<Gamepads> pads = Gamepads::Start([](PadCommand) {});
    if (pads == nullptr) {
        GTEST_SKIP() << "SDL's game controllers cannot start here: " << SDL_GetError();
    }
    ASSERT_FALSE(pads->Polling());
    pads->DevicesChanged();
    EXPECT_TRUE(pads->Polling());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !pads->Polling(); }, 3 * Gamepads::kSettleMs));
    EXPECT_EQ(pads->OpenPads(), 0);
}
