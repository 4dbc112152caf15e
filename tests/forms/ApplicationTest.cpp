// The application object's window rules: the first window added is the principal one and only its accepted
// close ends the program; any other window closes by hiding; minimising and restoring go together.
#include <QAbstractButton>
#include <QCloseEvent>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "forms/Application.h"
#include "forms/MessageBox.h"
#include "tests/support/WindowSystem.h"

namespace {

// A window whose close handler counts its calls and accepts or refuses as told.
class Window : public QWidget {
public:
    // Accepts its close unless told otherwise, so a test names only the window that is to refuse.
    explicit Window(bool acceptClose = true) : acceptClose(acceptClose) { resize(100, 80); }
    int closeHandlerRuns = 0;
    bool acceptClose;

protected:
    // Qt hides a widget after this handler only if the event is left accepted; a refused close
    // leaves the window on screen, which the visibility checks rely on.
    void closeEvent(QCloseEvent* event) override {
        ++closeHandlerRuns;
        event->setAccepted(acceptClose);
    }
};

// Runs each row on a fresh application and two fresh windows, since an application ended in one
// row would spoil the next.
TEST(ApplicationTest, OnlyTheFirstWindowsAcceptedCloseEndsTheProgram) {
    const struct {
        const char* name;
        bool closePrincipal;
        bool principalAccepts;
        bool byWindowSystem;
        bool ends;
    } cases[] = {
            {"secondary closed by the program", false, true, false, false},
            {"secondary closed by the window system", false, true, true, false},
            {"principal closed by the program", true, true, false, true},
            {"principal closed by the window system", true, true, true, true},
            {"principal refuses to close", true, false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TApplication application;
        Window principal(c.principalAccepts);
        Window secondary;
        application.AddForm(principal);
        application.AddForm(secondary);
        // Stops the row here if the first window added is not the principal one, as the expected
        // values below depend on it.
        ASSERT_EQ(application.MainForm(), &principal);
        principal.show();
        secondary.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&secondary));

        Window& target = c.closePrincipal ? principal : secondary;
        if (c.byWindowSystem) {
            CloseByWindowSystem(target);
        } else {
            target.close();
        }

        // Both ways of closing must reach the handler exactly once, also when it refuses.
        EXPECT_EQ(target.closeHandlerRuns, 1);
        EXPECT_EQ(application.Terminated(), c.ends);
        // Only the refusing row expects a visible target: closePrincipal true and principalAccepts
        // false give true, while an accepted principal gives true && false, and a secondary target
        // gives false at once.
        EXPECT_EQ(target.isVisible(), c.closePrincipal && !c.principalAccepts) << "a closed window is hidden";
        EXPECT_TRUE((c.closePrincipal ? secondary : principal).isVisible()) << "the other window stays";
    }
}

TEST(ApplicationTest, RunShowsOnlyThePrincipalWindowAndReturnsOnTerminate) {
    TApplication application;
    Window principal;
    Window secondary;
    application.AddForm(principal);
    application.AddForm(secondary);
    // Both flags start at the opposite of what is expected, so a callback that never ran fails the
    // test.
    bool principalShown = false;
    bool secondaryShown = true;
    // A zero timer fires only from a running event loop, so the callback sees the windows as Run
    // has left them, and its Terminate is what lets Run return.
    QTimer::singleShot(0, &application, [&] {
        principalShown = principal.isVisible();
        secondaryShown = secondary.isVisible();
        application.Terminate();
    });
    EXPECT_EQ(application.Run(), 0);
    EXPECT_TRUE(principalShown);
    EXPECT_FALSE(secondaryShown);

    // Ended before its loop runs, a program does not start one.
    TApplication ended;
    Window alone;
    ended.AddForm(alone);
    // Nothing is queued here to end a loop, so Run can return only by not starting one.
    ended.Terminate();
    EXPECT_EQ(ended.Run(), 0);
    alone.hide();
}

TEST(ApplicationTest, EndedOutsideItsLoopAProgramStillLetsALaterMessageBoxWaitForItsAnswer) {
    TApplication application;
    Window principal;
    application.AddForm(principal);
    principal.show();
    // Closed with no loop running, so the program is marked as ended before the box below needs a
    // loop of its own.
    principal.close();
    ASSERT_TRUE(application.Terminated());

    int answers = 0;
    MessageBoxAnswerer answerer([&](QMessageBox& box) {
        ++answers;
        box.buttons().front()->click();
    });
    // Blocks until the answerer has clicked. A box loop that gave up at once because the program
    // had ended would leave answers at 0.
    ShowMessageBox(nullptr, QStringLiteral("caption"), QStringLiteral("text"));
    EXPECT_EQ(answers, 1) << "the box's loop ran until it was answered";
}

TEST(ApplicationTest, MinimisingTakesEveryVisibleWindowAndRestoringOneBringsAllBack) {
    TApplication application;
    Window principal;
    Window secondary;
    Window hidden;
    application.AddForm(principal);
    application.AddForm(secondary);
    // Added but never shown, to tell windows the application knows from windows that are on
    // screen.
    application.AddForm(hidden);
    principal.show();
    secondary.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&secondary));

    application.Minimize();
    // Checked without running the event loop in between, so both windows must have changed state
    // by the time Minimize returns.
    EXPECT_TRUE(principal.isMinimized() && secondary.isMinimized());
    EXPECT_FALSE(hidden.isVisible()) << "a hidden window stays hidden";

    // Restores through the secondary window, so the principal one can come back only because the
    // application brings it.
    secondary.showNormal();
    EXPECT_FALSE(principal.isMinimized()) << "restored together";
    EXPECT_FALSE(hidden.isVisible());
    EXPECT_FALSE(application.Terminated());
}

TEST(ApplicationTest, WhicheverWindowIsMinimisedTheOthersAndTheOpenBoxGoWithIt) {
    // As the window manager's own minimise arrives: on one window only, the title window or the main window.
    for (const bool principalFirst : {true, false}) {
        SCOPED_TRACE(principalFirst ? "the principal window minimised" : "the other window minimised");
        TApplication application;
        Window principal;
        Window secondary;
        application.AddForm(principal);
        application.AddForm(secondary);
        principal.show();
        secondary.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&secondary));

        (principalFirst ? principal : secondary).showMinimized();
        EXPECT_TRUE(principal.isMinimized() && secondary.isMinimized()) << "minimised together";
        // With principalFirst false this restores a window other than the one minimised, so either
        // may start the return.
        principal.showNormal();
        EXPECT_FALSE(secondary.isMinimized()) << "restored together";
    }
    TApplication application;
    Window principal;
    application.AddForm(principal);
    principal.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&principal));
    bool boxMinimised = false;
    bool boxBack = false;
    // Runs while ShowMessageBox is still waiting below; the results go into flags that start
    // false, so a handler that never ran fails both checks.
    MessageBoxAnswerer answerer([&](QMessageBox& box) {
        application.Minimize();
        boxMinimised = box.isMinimized() && principal.isMinimized();
        principal.showNormal();
        // Visibility is checked too, because a box that had closed would also count as not
        // minimised.
        boxBack = !box.isMinimized() && box.isVisible();
        // Comes last: the click closes the box, after which its state would say nothing about
        // restoring, and without it ShowMessageBox would keep waiting.
        box.button(QMessageBox::Ok)->click();
    });
    ShowMessageBox(&principal, QStringLiteral("caption"), QStringLiteral("text"));
    EXPECT_TRUE(boxMinimised) << "the open box goes with the program";
    EXPECT_TRUE(boxBack) << "and comes back with it";
}

}  // namespace
