// Start-up and shutdown of the whole program, with the audio layer replaced by its recording fake: which
// windows show, the title screen's seeding, and every way the program ends or loses its main window.
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Program.h"
#include "assets/sprites.h"
#include "audio/engine/AudioObject.h"
#include "audio/fake/BassFake.h"
#include "forms/ImageComponent.h"
#include "tests/program/ProgramRun.h"
#include "tests/support/ScriptedClock.h"
#include "tests/support/WindowSystem.h"
#include "title/titleunt.h"
#include "ui/Unit2.h"
#include "ui/game.h"

namespace {

// Drives a whole Program against the recording audio fake and a scripted clock. Some tests examine
// the program without entering its Run loop; the others hand RunProgramWith a script that presses
// keys, clicks pictures or closes windows inside the loop, and then check the exit status. A
// script has to bring the loop to an end itself, or the guard adds a failure. The fake's answers
// and call list are shared state, so the fixture resets them before each test builds its program.
constexpr BassHandle kMusic = 7;

// Searching backwards from position 0 can match only at the start, so this is a prefix test:
// "BASS_Free()" is not found in the middle of another call's text.
bool Contains(const std::vector<std::string>& calls, const std::string& prefix) {
    return std::any_of(calls.begin(), calls.end(), [&](const std::string& call) { return call.rfind(prefix, 0) == 0; });
}

class StartupTest : public testing::Test {
protected:
    StartupTest() {
        bassfake::Reset();
        // ".\game.mus" opens as a module of one minute, not as a stream.
        bassfake::Answers().streamCreateFile.fallback = 0;
        // The handle comes back in the recorded texts, where the tests spell it out as "(7)"; a
        // change to kMusic has to be made in those strings too.
        bassfake::Answers().musicLoad.fallback = kMusic;
        // 10,584,000 in all, which for one minute is 176,400 a second: 44,100 frames of 4 bytes.
        bassfake::Answers().musicGetLength.fallback = 44100 * 4 * 60;
    }

    // A widget has no window handle until its native window exists, so this belongs inside a
    // script, when the title window is already shown.
    void PressKeyInTitle(Program& program) const { QTest::keyClick(program.titlefrm->windowHandle(), Qt::Key_Space); }

    test_support::ScriptedClock clock{{0x2468ACE1}};
};

TEST_F(StartupTest, CreatesTheWindowsInOrderAndStartsTheMusicBeforeAnyIsShown) {
    Program program(clock);
    EXPECT_EQ(program.application.MainForm(), program.titlefrm.get()) << "the title window is the principal one";
    EXPECT_EQ(program.application.Title(), "Torvane Mardle Vextil");
    EXPECT_EQ(program.titlefrm->windowTitle(), "Torvane Mardle Vextil") << "the taskbar names the game";
    for (QWidget* window : std::initializer_list<QWidget*>{program.titlefrm.get(), program.Form1.get(),
                                                           program.sprite.get(), program.Form2.get()}) {
        EXPECT_FALSE(window->isVisible());
    }
    const std::vector<std::string> calls = bassfake::CallTexts();
    // The raw string ends at the first bracket followed by a quote, so the prefix stops after the
    // file name and leaves the call's later arguments open.
    EXPECT_TRUE(Contains(calls, R"(BASS_MusicLoad(0, ".\game.mus")")) << "music opened from the current folder";
    EXPECT_TRUE(Contains(calls, "BASS_MusicPlay(7)"));
    EXPECT_FALSE(program.Form1->Rules().gameActive);

    const TitleState& state = program.titleState;
    EXPECT_EQ(state.torvaneTop, -150);
    EXPECT_EQ(state.mardleTop, 750);
    EXPECT_EQ(state.vextilLeft, -800);
    EXPECT_FALSE(state.vextilToggle);
}

TEST_F(StartupTest, PadsAreLookedForOnlyOnceTheMessageLoopRuns) {
    Program program(clock);
    EXPECT_EQ(program.gamepads, nullptr) << "no controller start-up before the first frame";
    // Waiting processes events without Run being called. It returns as soon as the pads exist;
    // twenty times the delay is only the upper limit for a slow machine.
    EXPECT_TRUE(QTest::qWaitFor([&] { return program.gamepads != nullptr; }, 20 * Program::kPadStartDelayMs));
}

TEST_F(StartupTest, FallingTilesLieWithinTheTitleWindowForAnyClock) {
    // The edges of the counter's range: zero, one, the last value that is positive as a signed
    // 32-bit number, the first that is negative, and all bits set. The last entry is an ordinary
    // value.
    const std::uint32_t counters[] = {0u, 1u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu, 0x2468ACE1u};
    std::vector<std::array<FallingTile, TitleState::kFallingTileCount>> seen;
    for (const std::uint32_t counter : counters) {
        SCOPED_TRACE(counter);
        test_support::ScriptedClock fixed({counter});
        Program program(fixed);
        for (const FallingTile& tile : program.titleState.fallingTiles) {
            EXPECT_GE(tile.x, 0);
            EXPECT_LE(tile.x, 791);
            EXPECT_GE(tile.y, 0);
            EXPECT_LE(tile.y, 565);
        }
        // Stored as a copy, because the program and its title state end with this round.
        seen.push_back(program.titleState.fallingTiles);
    }
    // The clock seeds them: different counters scatter the tiles differently, the same counter alike.
    const auto sameTiles = [](const auto& a, const auto& b) {
        // The three-iterator form needs a second range at least as long as the first; both are
        // arrays of kFallingTileCount tiles.
        return std::equal(a.begin(), a.end(), b.begin(),
                          [](const FallingTile& p, const FallingTile& q) { return p.x == q.x && p.y == q.y; });
    };
    EXPECT_FALSE(sameTiles(seen[0], seen[1]));
    // The lambda is called on the spot: it builds a second program from the counter of seen[5] and
    // returns its tiles by value before that program is destroyed.
    EXPECT_TRUE(sameTiles(seen[5], [&] {
        test_support::ScriptedClock again({counters[5]});
        Program program(again);
        return program.titleState.fallingTiles;
    }()));
}

TEST_F(StartupTest, OnlyTheTitleWindowShowsAtFirstAndAKeyBringsTheMainWindow) {
    Program program(clock);
    const int status = RunProgramWith(program, [&] {
        EXPECT_TRUE(program.titlefrm->isVisible());
        EXPECT_FALSE(program.Form1->isVisible());
        EXPECT_FALSE(program.sprite->isVisible());
        EXPECT_FALSE(program.Form2->isVisible());
        PressKeyInTitle(program);
        EXPECT_TRUE(program.Form1->isVisible());
        EXPECT_TRUE(program.titlefrm->isVisible());
        EXPECT_EQ(program.Form1->frameGeometry(), program.titlefrm->frameGeometry()) << "it covers the title window";
        program.application.Terminate();
    });
    EXPECT_EQ(status, 0);
}

TEST_F(StartupTest, ClosePictureDuringAGameStopsTheMusicAndEndsTheProgram) {
    Program program(clock);
    std::vector<std::string> callsAtEnd;
    // Starts as true, so the check after the run also fails if the terminating signal never came.
    bool mainWindowVisibleAtEnd = true;
    QObject::connect(&program.application, &TApplication::terminating, [&] {
        // Copied at the moment of the signal, so calls made later in the shutdown cannot count as
        // made before the end.
        callsAtEnd = bassfake::CallTexts();
        mainWindowVisibleAtEnd = program.Form1->isVisible();
    });
    const int status = RunProgramWith(program, [&] {
        PressKeyInTitle(program);
        program.Form1->Button3Click();
        // A failed ASSERT leaves only the script, not the test; the loop then runs on until the
        // guard ends it.
        ASSERT_TRUE(program.Form1->Rules().gameActive);
        // Drops the calls of start-up and of starting the game, so that the first one recorded
        // afterwards comes from the click on the close picture.
        bassfake::ClearCalls();
        QTest::mouseClick(program.Form1->closeimage, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    });
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(program.application.Terminated());
    ASSERT_FALSE(callsAtEnd.empty()) << "the program ended";
    EXPECT_EQ(callsAtEnd.front(), "BASS_ChannelStop(7)") << "the music stops first";
    EXPECT_TRUE(Contains(callsAtEnd, "BASS_Free()")) << "and the audio object is released before the end";
    EXPECT_FALSE(mainWindowVisibleAtEnd);
    EXPECT_EQ(program.Form1->AudioObject(), nullptr);
}

TEST_F(StartupTest, WindowSystemCloseOfTheTitleWindowEndsTheProgramWithoutTheCloseHandler) {
    Program program(clock);
    const int status = RunProgramWith(program, [&] {
        PressKeyInTitle(program);
        CloseByWindowSystem(*program.titlefrm);
    });
    EXPECT_EQ(status, 0);
    // That handler is what releases the audio object, as the next test shows, so an object still
    // there means it was skipped.
    EXPECT_NE(program.Form1->AudioObject(), nullptr) << "the main window's close handler did not run";
}

TEST_F(StartupTest, WindowSystemCloseOfTheMainWindowLeavesTheProgramRunningSilently) {
    Program program(clock);
    const int status = RunProgramWith(program, [&] {
        PressKeyInTitle(program);
        ASSERT_TRUE(program.Form1->isVisible());
        bassfake::ClearCalls();
        // The title window is the application's main form, so closing this one hides it and
        // releases the audio but does not end the loop.
        CloseByWindowSystem(*program.Form1);
        EXPECT_FALSE(program.Form1->isVisible());
        EXPECT_TRUE(program.titlefrm->isVisible());
        EXPECT_FALSE(program.application.Terminated());
        EXPECT_TRUE(Contains(bassfake::CallTexts(), "BASS_ChannelStop(7)"));
        EXPECT_EQ(program.Form1->AudioObject(), nullptr);

        // Nothing reaches the released audio object: not the title-picture timer, not a second close.
        bassfake::ClearCalls();
        for (int tick = 0; tick < 3; ++tick) {
            program.Form1->titletimerTimer();
        }
        // Also lets the program's real timers fire, besides the three ticks called by hand.
        QTest::qWait(30);
        PressKeyInTitle(program);
        EXPECT_TRUE(program.Form1->isVisible()) << "a key in the title window shows it again";
        CloseByWindowSystem(*program.Form1);
        // Covers everything since the list was last cleared: the ticks, the wait, the window's
        // return and its second close.
        EXPECT_TRUE(bassfake::CallTexts().empty());
        EXPECT_FALSE(program.application.Terminated());

        // Ends the loop, as the script must; closing the principal window is enough.
        CloseByWindowSystem(*program.titlefrm);
    });
    EXPECT_EQ(status, 0);
}

TEST_F(StartupTest, MinimisePictureTakesBothWindowsAwayAndTheyComeBackTogether) {
    Program program(clock);
    const int status = RunProgramWith(program, [&] {
        PressKeyInTitle(program);
        QTest::mouseClick(program.Form1->minimizeimage, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
        // Qt still counts a minimised window as visible, so isVisible could not show that the two
        // have gone.
        EXPECT_TRUE(program.titlefrm->isMinimized());
        EXPECT_TRUE(program.Form1->isMinimized());
        EXPECT_FALSE(program.Form2->isVisible() || program.sprite->isVisible());

        // Only the title window is restored here; the main window has to follow by itself.
        program.titlefrm->showNormal();
        EXPECT_FALSE(program.titlefrm->isMinimized());
        EXPECT_FALSE(program.Form1->isMinimized()) << "restored together";
        EXPECT_TRUE(program.Form1->isVisible());
        program.application.Terminate();
    });
    EXPECT_EQ(status, 0);
}

}  // namespace
