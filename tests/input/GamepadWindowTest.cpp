// Pads on the real windows: a pad command acts where its key would (on the active one of the title and the main
// window, on nothing else), and SDL's controller events from a virtual pad reach the game through the pads' own
// poll timer and their watch on the device folder, with no polling while no pad is open.
#include "input/Gamepads.h"
#include "input/WindowPad.h"
#include "tests/support/RecordingPresentation.h"
#include "tests/support/WindowFixture.h"
#include "tests/support/WindowSystem.h"

#include "audio/Bass.h"
#include "audio/LayerControl.h"
#include "forms/MessageBox.h"
#include "libs/Libraries.h"
#include "title/TitleState.h"
#include "title/titleunt.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <SDL.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Kind = PadEvent::Kind;

PadEvent Button(Kind kind, PadButton button) {
    return PadEvent{kind, 1, button};
}
PadEvent Press(PadButton button) {
    return Button(Kind::ButtonDown, button);
}
PadEvent Release(PadButton button) {
    return Button(Kind::ButtonUp, button);
}
PadEvent Stick(PadAxis axis, int value) {
    return PadEvent{Kind::AxisMotion, 1, PadButton::Other, axis, value};
}

std::string Names(const std::vector<PadCommand>& commands) {
    static const char* const kNames[] = {"Left", "Right", "Down", "Turn", "Drop", "Start", "Other"};
    std::string out;
    for (const PadCommand command : commands) {
        out += (out.empty() ? "" : " ") + std::string(kNames[static_cast<int>(command)]);
    }
    return out;
}

const GameState& StateOf(const GameWindow& game) {
    return game.form.Rules();
}

// The title window over the main window, as start-up makes them, and a window standing for another program's.
struct GameWindows {
    void Send(PadCommand command) { SendPadCommand(title, game.form, command); }

    GameWindow game;
    test_support::ScriptedClock titleClock;
    RuntimeRandom titleRandom{titleClock};
    TitleState titleState;
    Ttitlefrm title{titleState, titleRandom, game.sprite, [this]() -> QWidget& { return game.form; }};
    // A window that belongs to none of the game's widgets: with the focus there, no window of the game is active,
    // as when the player has clicked another program.
    QWindow otherProgram;
};

// Shows window and makes it the active one, as the player's click would; false if it never became active.
bool Activate(QWidget& window) {
    window.show();
    window.activateWindow();
    return QTest::qWaitForWindowActive(&window);
}

bool ActivateOtherProgram(GameWindows& windows) {
    windows.otherProgram.resize(100, 100);
    windows.otherProgram.show();
    windows.otherProgram.requestActivate();
    return QTest::qWaitForWindowActive(&windows.otherProgram) && QApplication::activeWindow() == nullptr;
}

// Where the player is when a pad event comes.
enum class Where {
    MainWindow,        // the main window shown and active
    Title,             // the title window active, the main window hidden by the window system's close command
    HiddenMainWindow,  // the main window hidden by the close command while it was active; the title not shown
    Box,               // a modal box open over the main window
    OtherProgram,      // the main window shown, another program active
};

// Puts the windows where the player is; false if they would not go there.
bool Arrange(GameWindows& windows, Where where) {
    TForm1& main = windows.game.form;
    switch (where) {
        case Where::MainWindow:
        case Where::Box:
            return Activate(main);
        case Where::Title:
            if (main.isVisible()) {
                CloseByWindowSystem(main);
            }
            return Activate(windows.title) && !main.isVisible();
        case Where::HiddenMainWindow:
            if (main.isVisible()) {
                if (!Activate(main)) {
                    return false;
                }
                CloseByWindowSystem(main);
            }
            return !main.isVisible() && !windows.title.isVisible();
        case Where::OtherProgram:
            main.show();
            return ActivateOtherProgram(windows) && main.isVisible();
    }
    return false;
}

const char* NameOf(Where where) {
    static const char* const kNames[] = {"main window", "title window", "hidden main window", "box open",
                                         "another program"};
    return kNames[static_cast<int>(where)];
}

}  // namespace

TEST(PadOnTheGameWindows, EachPadEventActsWhereItsKeyWouldAndNowhereElse) {
    // Where the player is, the pad event, and what it does: the rule operation its key runs in the game (none: the
    // game does not change), and whether it brings up the main window, as any key on the title window does.
    using Operation = void (GameRules::*)();
    const struct {
        Where where;
        PadEvent event;
        Operation operation;
        bool bringsUpMainWindow;
    } steps[] = {
            {Where::MainWindow, Press(PadButton::DpadLeft), &GameRules::MoveLeft, false},
            {Where::MainWindow, Release(PadButton::DpadLeft), nullptr, false},
            {Where::MainWindow, Stick(PadAxis::LeftX, -32768), &GameRules::MoveLeft, false},
            {Where::MainWindow, Stick(PadAxis::LeftX, -3000), nullptr, false},
            {Where::MainWindow, Press(PadButton::South), &GameRules::RotateCurrent, false},
            {Where::MainWindow, Stick(PadAxis::LeftX, 32767), &GameRules::MoveRight, false},
            {Where::MainWindow, Stick(PadAxis::LeftX, 0), nullptr, false},
            {Where::MainWindow, Press(PadButton::DpadRight), &GameRules::MoveRight, false},
            {Where::MainWindow, Press(PadButton::DpadDown), &GameRules::StepDown, false},
            {Where::MainWindow, Stick(PadAxis::LeftY, 32767), nullptr, false},  // the d-pad already holds Down
            {Where::MainWindow, Press(PadButton::West), nullptr, false},
            {Where::MainWindow, Press(PadButton::Start), nullptr, false},  // disabled during a game
            {Where::MainWindow, Press(PadButton::East), &GameRules::HardDrop, false},
            {Where::MainWindow, Release(PadButton::DpadRight), nullptr, false},
            {Where::MainWindow, Release(PadButton::DpadDown), nullptr, false},
            {Where::MainWindow, Stick(PadAxis::LeftY, 0), nullptr, false},
            // The game goes on in the hidden main window, but no key reaches it there.
            {Where::HiddenMainWindow, Press(PadButton::DpadLeft), nullptr, false},
            {Where::HiddenMainWindow, Release(PadButton::DpadLeft), nullptr, false},
            {Where::HiddenMainWindow, Press(PadButton::South), nullptr, false},
            {Where::HiddenMainWindow, Press(PadButton::North), nullptr, false},
            // A box takes the keys; the pad presses none of its buttons either.
            {Where::Box, Press(PadButton::DpadRight), nullptr, false},
            {Where::Box, Release(PadButton::DpadRight), nullptr, false},
            {Where::Box, Press(PadButton::South), nullptr, false},
            {Where::Box, Press(PadButton::East), nullptr, false},
            {Where::OtherProgram, Stick(PadAxis::LeftX, -32768), nullptr, false},
            {Where::OtherProgram, Stick(PadAxis::LeftX, 0), nullptr, false},
            {Where::OtherProgram, Press(PadButton::South), nullptr, false},
            {Where::OtherProgram, Press(PadButton::North), nullptr, false},
            // On the title window any button brings up the main window, and the game in it stays as it was.
            {Where::Title, Press(PadButton::South), nullptr, true},
            {Where::Title, Stick(PadAxis::LeftX, -32768), nullptr, true},
            {Where::Title, Stick(PadAxis::LeftX, 0), nullptr, false},
            {Where::Title, Press(PadButton::West), nullptr, true},
            {Where::Title, Press(PadButton::DpadUp), nullptr, true},
            {Where::Title, Press(PadButton::East), nullptr, true},
            {Where::Title, Press(PadButton::Start), nullptr, true},
            // Back in front, the main window takes the pad again.
            {Where::MainWindow, Press(PadButton::DpadLeft), &GameRules::MoveLeft, false},
            {Where::MainWindow, Press(PadButton::North), &GameRules::HardDrop, false},
    };
    GameWindows windows;
    GameWindow& game = windows.game;
    // The same game, run by the rule operations themselves.
    GameWindow expected;
    for (GameWindow* run : {&game, &expected}) {
        run->StartWith({5, 2, 6, 3, 7});
        // Gravity is stepped by hand, so that only the steps move the piece.
        run->form.movetimer->stop();
        for (int step = 0; step < 7; ++step) {
            run->form.movetimerTimer();
        }
    }
    QSignalSpy clicks(game.form.Button3, &QPushButton::clicked);
    PadMapper mapper;
    mapper.Feed(PadEvent{Kind::Added, 1}, 0);
    int step = 0;
    for (const auto& s : steps) {
        SCOPED_TRACE("step " + std::to_string(step++) + ", " + NameOf(s.where));
        ASSERT_TRUE(Arrange(windows, s.where));
        const GameState before = StateOf(game);
        const bool mainShown = game.form.isVisible();
        const auto feed = [&] {
            for (const PadCommand command : mapper.Feed(s.event, 0)) {
                windows.Send(command);
            }
        };
        if (s.where == Where::Box) {
            bool boxStayedOpen = false;
            MessageBoxAnswerer answerer([&](QMessageBox& box) {
                feed();
                boxStayedOpen = box.isVisible();
                box.buttons().front()->click();
            });
            ShowMessageBox(&game.form, QStringLiteral("Vextil"), QStringLiteral("A box over the game"));
            EXPECT_TRUE(boxStayedOpen);
        } else {
            feed();
        }
        if (s.operation != nullptr) {
            (expected.form.Rules().*s.operation)();
            // A move that changed nothing would show nothing about where the pad's command went.
            ASSERT_FALSE(StateOf(expected) == before) << "the step's move changes nothing here";
        }
        EXPECT_TRUE(StateOf(game) == StateOf(expected)) << "the game's state as a whole";
        ASSERT_EQ(game.form.Rules().pieceX, expected.form.Rules().pieceX);
        ASSERT_EQ(game.form.Rules().pieceY, expected.form.Rules().pieceY);
        ASSERT_EQ(game.form.Rules().currentPiece, expected.form.Rules().currentPiece);
        ASSERT_EQ(game.form.Rules().well, expected.form.Rules().well);
        if (s.bringsUpMainWindow) {
            EXPECT_TRUE(QTest::qWaitForWindowActive(&game.form));
        } else {
            EXPECT_EQ(game.form.isVisible(), mainShown);
        }
        EXPECT_EQ(clicks.count(), 0);
    }
    EXPECT_EQ(FirstWrongWellCell(game.form, game.sprite, expected.form.Rules().well), "");
}

TEST(PadOnTheGameWindows, StartClicksTheStartButtonOnlyWhereAClickWouldReachIt) {
    GameWindows windows;
    GameWindow& game = windows.game;
    game.ScriptShapes({1, 1, 1, 1});
    QSignalSpy clicks(game.form.Button3, &QPushButton::clicked);

    // On the title window Start is a key like any other: it brings up the main window and presses nothing there.
    ASSERT_TRUE(Arrange(windows, Where::Title));
    windows.Send(PadCommand::Start);
    EXPECT_TRUE(QTest::qWaitForWindowActive(&game.form));
    EXPECT_EQ(clicks.count(), 0);
    EXPECT_FALSE(game.form.Rules().gameActive);

    ASSERT_TRUE(Arrange(windows, Where::OtherProgram));
    windows.Send(PadCommand::Start);
    EXPECT_EQ(clicks.count(), 0);

    ASSERT_TRUE(Arrange(windows, Where::MainWindow));
    windows.Send(PadCommand::Start);
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_TRUE(game.form.Rules().gameActive);
    EXPECT_FALSE(game.form.Button3->isEnabled());
    EXPECT_TRUE(game.form.KeyPreview);

    // During a game Start is disabled: the piece stays where the player moved it.
    game.form.movetimer->stop();
    for (int step = 0; step < 6; ++step) {
        game.form.movetimerTimer();
    }
    windows.Send(PadCommand::Left);
    const int movedX = game.form.Rules().pieceX;
    const int movedY = game.form.Rules().pieceY;
    windows.Send(PadCommand::Start);
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(game.form.Rules().pieceX, movedX);
    EXPECT_EQ(game.form.Rules().pieceY, movedY);

    // Game over enables it again; while the "Game Over" box is open, Start waits as a click on it would.
    game.form.Rules().gameActive = false;
    game.form.SwitchControlsForGameOver();
    int clicksWithTheBoxOpen = -1;
    {
        MessageBoxAnswerer answerer([&](QMessageBox& box) {
            windows.Send(PadCommand::Start);
            clicksWithTheBoxOpen = clicks.count();
            box.buttons().front()->click();
        });
        game.form.ShowGameOverMessage();
    }
    EXPECT_EQ(clicksWithTheBoxOpen, 1);
    EXPECT_FALSE(game.form.Rules().gameActive);
    // The window the box belonged to is active again, and Start starts the next game.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&game.form));
    windows.Send(PadCommand::Start);
    EXPECT_EQ(clicks.count(), 2);
    EXPECT_TRUE(game.form.Rules().gameActive);
}

namespace {

constexpr int kWaitMs = 5000;

// The pads' clock, moved only by the test: a held direction repeats when the test says the time has come, however
// long the machine takes. Counts its reads, so the test knows that a poll ran after it moved the time.
struct TestClock {
    Gamepads::Clock Reader() {
        return [this] {
            ++reads;
            return nowMs;
        };
    }
    // Moves the time to atMs and lets the event loop run until the pads' timer has polled at that time.
    bool PollAt(std::int64_t atMs) {
        nowMs = atMs;
        const int readsBefore = reads;
        return QTest::qWaitFor([&] { return reads > readsBefore; }, kWaitMs);
    }

    std::int64_t nowMs = 0;
    int reads = 0;
};

// A pad plugged in, as SDL's virtual joystick with every button and axis of a game controller. The test sets its
// controls; the pads' own timer reads them.
class VirtualPad {
public:
    VirtualPad()
        : device_(SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                            SDL_CONTROLLER_BUTTON_MAX, 0)),
          id_(device_ >= 0 ? SDL_JoystickGetDeviceInstanceID(device_) : -1) {}
    ~VirtualPad() { Unplug(); }
    VirtualPad(const VirtualPad&) = delete;
    VirtualPad& operator=(const VirtualPad&) = delete;

    bool Plugged() const { return device_ >= 0; }
    void Unplug() {
        if (device_ >= 0) {
            SDL_JoystickDetachVirtual(device_);
            device_ = -1;
        }
    }

    // Sets a button (pressed 1, released 0) or an axis, then lets the event loop run until the pads have read
    // it; false if they never did. Only once the pads have opened the pad.
    bool SetButton(int button, int value) { return Set(button, -1, value); }
    bool SetAxis(int axis, int value) { return Set(-1, axis, value); }

private:
    bool Set(int button, int axis, int value) {
        SDL_GameController* const controller = SDL_GameControllerFromInstanceID(id_);
        if (controller == nullptr) {
            return false;
        }
        SDL_Joystick* const joystick = SDL_GameControllerGetJoystick(controller);
        if (button >= 0) {
            SDL_JoystickSetVirtualButton(joystick, button, static_cast<Uint8>(value));
        } else {
            SDL_JoystickSetVirtualAxis(joystick, axis, static_cast<Sint16>(value));
        }
        // SDL updates what it holds of the pad only as the pads poll it, handing them its events in the same poll.
        return QTest::qWaitFor(
                [&] {
                    return button >= 0 ? SDL_JoystickGetButton(joystick, button) == value
                                       : SDL_JoystickGetAxis(joystick, axis) == value;
                },
                kWaitMs);
    }

    int device_;
    SDL_JoystickID id_;
};

// SDL's joystick subsystem held by the test, as the system holds the pads that are plugged in before the game
// looks for them.
struct JoysticksBeforeThePads {
    JoysticksBeforeThePads() : started(StartJoysticks()) {}
    ~JoysticksBeforeThePads() {
        if (started) {
            SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
        }
    }
    static bool StartJoysticks() {
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // as the game starts SDL
        return SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0;
    }

    bool started;
};

}  // namespace

// A pad plugged in during play: nothing polls until its device node appears in the device folder, then the pads
// open it, read it through their own timer, and forget it when it goes.
TEST(SdlPads, APadPluggedInDuringPlayWakesThePadsThroughTheDeviceFolder) {
    // Whatever an earlier test left set: the pads ask SDL for no signal handlers themselves.
    SDL_ResetHint(SDL_HINT_NO_SIGNAL_HANDLERS);
    QTemporaryDir deviceFolder;
    ASSERT_TRUE(deviceFolder.isValid());
    TestClock clock;
    std::vector<PadCommand> commands;
    std::unique_ptr<Gamepads> pads = Gamepads::Start([&](PadCommand command) { commands.push_back(command); }, nullptr,
                                                     deviceFolder.path(), clock.Reader());
    if (pads == nullptr) {
        GTEST_SKIP() << "SDL's game controllers cannot start here: " << SDL_GetError();
    }
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    struct sigaction interrupt {};
    sigaction(SIGINT, nullptr, &interrupt);
    EXPECT_EQ(interrupt.sa_handler, SIG_DFL);
    ASSERT_TRUE(pads->WatchingDevices());
    EXPECT_EQ(pads->OpenPads(), 0);
    EXPECT_FALSE(pads->Polling());

    {
        VirtualPad pad;
        ASSERT_TRUE(pad.Plugged()) << SDL_GetError();
        EXPECT_FALSE(pads->Polling()) << "SDL holds the news of the pad until someone polls";
        QFile node(deviceFolder.filePath(QStringLiteral("event7")));
        ASSERT_TRUE(node.open(QIODevice::WriteOnly));
        node.close();
        ASSERT_TRUE(QTest::qWaitFor([&] { return pads->OpenPads() == 1; }, kWaitMs));
        EXPECT_TRUE(pads->Polling());

        // Each control is pushed, read, and let go again before the next, so nothing stays held into a later step.
        const struct {
            const char* name;
            int button;  // or -1 for the axis
            int axis;
            int value;
            std::string commands;
        } steps[] = {
                {"A", SDL_CONTROLLER_BUTTON_A, 0, 1, "Turn"},
                {"B", SDL_CONTROLLER_BUTTON_B, 0, 1, "Drop"},
                {"Y", SDL_CONTROLLER_BUTTON_Y, 0, 1, "Drop"},
                {"X", SDL_CONTROLLER_BUTTON_X, 0, 1, "Other"},
                {"d-pad left", SDL_CONTROLLER_BUTTON_DPAD_LEFT, 0, 1, "Left"},
                {"d-pad up", SDL_CONTROLLER_BUTTON_DPAD_UP, 0, 1, "Other"},
                {"stick a little right", -1, SDL_CONTROLLER_AXIS_LEFTX, 8000, ""},
                {"stick right", -1, SDL_CONTROLLER_AXIS_LEFTX, 30000, "Right"},
                {"stick left", -1, SDL_CONTROLLER_AXIS_LEFTX, -30000, "Left"},
                {"stick down", -1, SDL_CONTROLLER_AXIS_LEFTY, 30000, "Down"},
                {"right stick", -1, SDL_CONTROLLER_AXIS_RIGHTX, -30000, ""},
                {"right trigger", -1, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 30000, ""},
                {"Start", SDL_CONTROLLER_BUTTON_START, 0, 1, "Start"},
        };
        for (const auto& step : steps) {
            SCOPED_TRACE(step.name);
            commands.clear();
            ASSERT_TRUE(step.button >= 0 ? pad.SetButton(step.button, step.value) : pad.SetAxis(step.axis, step.value));
            EXPECT_EQ(Names(commands), step.commands);
            ASSERT_TRUE(step.button >= 0 ? pad.SetButton(step.button, 0) : pad.SetAxis(step.axis, 0));
            EXPECT_EQ(Names(commands), step.commands) << "letting go gives nothing";
        }

        // Unplugged with the stick held: closed and forgotten, its node gone.
        ASSERT_TRUE(pad.SetAxis(SDL_CONTROLLER_AXIS_LEFTX, -30000));
        pad.Unplug();
        ASSERT_TRUE(node.remove());
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return pads->OpenPads() == 0; }, kWaitMs));
    commands.clear();
    ASSERT_TRUE(clock.PollAt(clock.nowMs + 1000));
    EXPECT_EQ(Names(commands), "") << "the stick held at the unplugging repeats no more";
    // The timer stops once the device change has settled.
    clock.nowMs += Gamepads::kSettleMs;
    EXPECT_TRUE(QTest::qWaitFor([&] { return !pads->Polling(); }, kWaitMs));

    pads.reset();
    EXPECT_EQ(SDL_WasInit(SDL_INIT_GAMECONTROLLER | SDL_INIT_JOYSTICK), 0u);
}

// A held direction repeats from the pads' poll timer, as the player feels it: 250 ms after the press, then every
// 60 ms, until it is let go.
TEST(SdlPads, AHeldDirectionRepeatsOnThePollTimer) {
    JoysticksBeforeThePads joysticks;
    ASSERT_TRUE(joysticks.started) << SDL_GetError();
    VirtualPad pad;
    ASSERT_TRUE(pad.Plugged()) << SDL_GetError();
    QTemporaryDir deviceFolder;
    TestClock clock;
    std::vector<PadCommand> commands;
    std::unique_ptr<Gamepads> pads = Gamepads::Start([&](PadCommand command) { commands.push_back(command); }, nullptr,
                                                     deviceFolder.path(), clock.Reader());
    if (pads == nullptr) {
        GTEST_SKIP() << "SDL's game controllers cannot start here: " << SDL_GetError();
    }
    ASSERT_EQ(pads->OpenPads(), 1);

    clock.nowMs = 1000;
    ASSERT_TRUE(pad.SetButton(SDL_CONTROLLER_BUTTON_DPAD_LEFT, 1));
    EXPECT_EQ(Names(commands), "Left");
    const struct {
        std::int64_t atMs;
        std::string commands;
    } polls[] = {
            {1249, "Left"},           {1250, "Left Left"},      {1309, "Left Left"},
            {1310, "Left Left Left"}, {1369, "Left Left Left"}, {1370, "Left Left Left Left"},
    };
    for (const auto& poll : polls) {
        SCOPED_TRACE(poll.atMs);
        ASSERT_TRUE(clock.PollAt(poll.atMs));
        EXPECT_EQ(Names(commands), poll.commands);
    }
    ASSERT_TRUE(pad.SetButton(SDL_CONTROLLER_BUTTON_DPAD_LEFT, 0));
    ASSERT_TRUE(clock.PollAt(5000));
    EXPECT_EQ(Names(commands), "Left Left Left Left") << "let go, it stops";
}

// A player holding only a pad, plugged in before the game looked for pads, gets from the title screen into a game
// and plays it.
TEST(SdlPads, APadPluggedInBeforeThePadsStartTakesThePlayerFromTheTitleIntoAGame) {
    JoysticksBeforeThePads joysticks;
    ASSERT_TRUE(joysticks.started) << SDL_GetError();
    VirtualPad pad;
    ASSERT_TRUE(pad.Plugged()) << SDL_GetError();
    GameWindows windows;
    GameWindow& game = windows.game;
    game.ScriptShapes({5, 2});
    ASSERT_TRUE(Arrange(windows, Where::Title));

    QTemporaryDir deviceFolder;
    TestClock clock;
    std::unique_ptr<Gamepads> pads = Gamepads::Start([&](PadCommand command) { windows.Send(command); }, nullptr,
                                                     deviceFolder.path(), clock.Reader());
    if (pads == nullptr) {
        GTEST_SKIP() << "SDL's game controllers cannot start here: " << SDL_GetError();
    }
    EXPECT_EQ(pads->OpenPads(), 1) << "opened as the pads start";
    EXPECT_TRUE(pads->Polling());

    // Any button on the title screen: the main window comes up in front.
    ASSERT_TRUE(pad.SetButton(SDL_CONTROLLER_BUTTON_X, 1));
    ASSERT_TRUE(QTest::qWaitForWindowActive(&game.form));
    EXPECT_FALSE(windows.title.Ani1->isActive()) << "the title's flashing stops as it does for a key";
    ASSERT_TRUE(pad.SetButton(SDL_CONTROLLER_BUTTON_X, 0));
    EXPECT_FALSE(game.form.Rules().gameActive);

    ASSERT_TRUE(pad.SetButton(SDL_CONTROLLER_BUTTON_START, 1));
    ASSERT_TRUE(game.form.Rules().gameActive);
    game.form.movetimer->stop();
    ASSERT_TRUE(pad.SetButton(SDL_CONTROLLER_BUTTON_START, 0));
    for (int step = 0; step < 6; ++step) {
        game.form.movetimerTimer();
    }

    // The piece moves and turns as the rules move and turn it.
    test_support::ScriptedClock referenceClock;
    RuntimeRandom referenceRandom(referenceClock);
    test_support::RecordingPresentation presentation;
    GameRules reference(presentation, referenceRandom);
    static_cast<GameState&>(reference) = game.form.Rules();
    ASSERT_TRUE(pad.SetAxis(SDL_CONTROLLER_AXIS_LEFTX, -30000));
    ASSERT_TRUE(pad.SetAxis(SDL_CONTROLLER_AXIS_LEFTX, 0));
    reference.MoveLeft();
    ASSERT_TRUE(pad.SetButton(SDL_CONTROLLER_BUTTON_A, 1));
    ASSERT_TRUE(pad.SetButton(SDL_CONTROLLER_BUTTON_A, 0));
    const TPieceMatrix unturned = reference.currentPiece;
    reference.RotateCurrent();
    ASSERT_NE(reference.currentPiece, unturned) << "the piece chosen turns";
    EXPECT_TRUE(StateOf(game) == reference);
    EXPECT_EQ(game.form.Rules().pieceX, reference.pieceX);
    EXPECT_EQ(game.form.Rules().currentPiece, reference.currentPiece);
    EXPECT_EQ(game.form.Rules().well, reference.well);
    EXPECT_EQ(FirstWrongWellCell(game.form, game.sprite, reference.well), "");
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

// The pads may start while the sound's warm-up still sets SDL's audio up on its thread: SDL's set-up calls run one
// at a time, so both come up whole, whichever comes first. Under ThreadSanitizer this also shows that nothing the
// two threads share is touched unguarded.
TEST(SdlPads, StartWhileTheSoundWarmsUpAndBothComeUp) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    QTemporaryDir devices;
    ASSERT_TRUE(devices.isValid());
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        std::unique_ptr<Gamepads> pads;
        {
            vextil::audio::SoundWarmUp warmUp(nullptr);
            std::thread warming([&warmUp] { warmUp.Run(); });
            pads = Gamepads::Start([](PadCommand) {}, nullptr, devices.path());
            warming.join();
        }
        ASSERT_NE(pads, nullptr) << "the pads did not start beside the warm-up";
        EXPECT_EQ(SDL_WasInit(SDL_INIT_GAMECONTROLLER) & SDL_INIT_GAMECONTROLLER, SDL_INIT_GAMECONTROLLER);
        ASSERT_NE(BASS_Init(-1, 44100, 0, nullptr), 0) << "the sound did not come up beside the pads";
        // SDL's audio is up on the output thread once the device list names the dummy driver's output.
        EXPECT_TRUE(QTest::qWaitFor(
                [] {
                    BASS_GetDeviceDescription(0);
                    return BASS_GetDeviceDescription(1) != nullptr;
                },
                20000));
        BASS_Free();
        pads.reset();
    }
}

// The pads end without waiting for SDL's set-up while another thread holds it, as the sound output does while a
// sound server that does not answer keeps it in SDL_AudioInit: the program's end would otherwise wait for the server.
TEST(SdlPads, EndWithoutWaitingForASetUpHeldElsewhere) {
    QTemporaryDir devices;
    ASSERT_TRUE(devices.isValid());
    std::unique_ptr<Gamepads> pads = Gamepads::Start([](PadCommand) {}, nullptr, devices.path());
    if (pads == nullptr) {
        GTEST_SKIP() << "SDL's game controllers cannot start here: " << SDL_GetError();
    }
    std::mutex mutex;
    std::condition_variable changed;
    bool holding = false;
    bool padsEnded = false;
    std::atomic<bool> letGoUnasked{false};
    // Holds SDL's set-up until the pads have ended, or gives up after a long while so that a failing run ends.
    std::thread holder([&] {
        vextil::libs::TrySdlSetUp([&] {
            std::unique_lock lock(mutex);
            holding = true;
            changed.notify_all();
            if (!changed.wait_for(lock, std::chrono::seconds(20), [&] { return padsEnded; })) {
                letGoUnasked = true;
            }
        });
    });
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return holding; });
    }
    pads.reset();
    {
        const std::lock_guard lock(mutex);
        padsEnded = true;
        changed.notify_all();
    }
    holder.join();
    EXPECT_FALSE(letGoUnasked) << "the pads' end waited until the other thread let SDL's set-up go";
}
