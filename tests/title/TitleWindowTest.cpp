// The title window as the player meets it: the slides and where they stop, the flashing word, the falling
// tiles, the black background, and the key that brings up the main window.
#include <QFontMetrics>
#include <QLabel>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

#include "assets/sprites.h"
#include "forms/Canvas.h"
#include "forms/ImageComponent.h"
#include "tests/support/ScriptedClock.h"
#include "tests/support/SeedFinder.h"
#include "title/TitleState.h"
#include "title/titleunt.h"

namespace {

constexpr int kMaxTicks = 1000;  // far more than any slide needs; a slide that never stops fails the test

class TitleWindowTest : public testing::Test {
public:
    // form is declared last, after everything its initialiser uses. The main window is handed over
    // as a function, evaluated only when called. The words are put off screen here because the
    // slides take their positions from state, and the tick counts below depend on where they
    // start.
    TitleWindowTest() : random(clock), form(state, random, sprite, [this]() -> QWidget& { return mainWindow; }) {
        mainWindow.resize(200, 100);
        state.PlaceWordsOffScreen();
    }

    // Runs one slide's handler for as long as its timer stays enabled; the number of ticks it took.
    static int RunUntilStopped(QTimer& timer, const std::function<void()>& tick) {
        // The handler is called directly, with no event loop, so the timer's interval plays no
        // part; what ends the loop is the handler stopping its own timer. A timer that is already
        // stopped gives 0, and one that never stops gives kMaxTicks, which matches none of the
        // expected counts.
        int ticks = 0;
        while (timer.isActive() && ticks < kMaxTicks) {
            tick();
            ++ticks;
        }
        return ticks;
    }

    int RunTorvane() {
        return RunUntilStopped(*form.torvanetimer, [this] { form.torvanetimerTimer(); });
    }
    int RunMardle() {
        return RunUntilStopped(*form.mardletimer, [this] { form.mardletimerTimer(); });
    }
    int RunVextil() {
        return RunUntilStopped(*form.vextiltimer1, [this] { form.vextiltimer1Timer(); });
    }

    QImage Background() const { return form.bgimage->picture().image(); }
    QRgb TilePixel(int x, int y) const { return sprite.torvaneblk->picture().image().pixel(x, y); }

    test_support::ScriptedClock clock{{12345}};
    RuntimeRandom random;
    TitleState state;
    Tsprite sprite;
    QWidget mainWindow;
    Ttitlefrm form;
};

TEST_F(TitleWindowTest, WindowIsBorderlessBlackAndCarriesTheAlphaLabel) {
    EXPECT_EQ(form.size(), QSize(792, 566));
    EXPECT_TRUE(form.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(form.palette().color(QPalette::Window), QColor(Qt::black));
    EXPECT_EQ(form.Label1->text(), "Alpha Version");
    EXPECT_EQ(form.Label1->geometry(), QRect(720, 544, 65, 13));
    EXPECT_LE(QFontMetrics(form.Label1->font()).horizontalAdvance(form.Label1->text()), 65) << "not cut off";
    // Narrowed no more than it must be: the next wider step (2 %) would not fit.
    const int stretch = form.Label1->font().stretch();
    // A stretch of 100 means unstretched and 0 means no stretch was set; in both cases the label
    // was not narrowed, and there is no next wider step to try.
    if (stretch != 100 && stretch != 0) {
        QFont wider = form.Label1->font();
        wider.setStretch(stretch + 2);
        EXPECT_GE(QFontMetrics(wider).horizontalAdvance(form.Label1->text()), 65) << "stretch " << stretch;
    }
    EXPECT_FALSE(form.vextil1->isVisible() || form.vextil2->isVisible());
    for (QTimer* timer : {form.Ani1, form.torvanetimer, form.mardletimer, form.vextiltimer1, form.Ani2}) {
        EXPECT_TRUE(timer->isActive()) << "every timer runs from creation";
    }
    EXPECT_EQ(form.Ani1->interval(), 200);
    EXPECT_EQ(form.Ani2->interval(), 50);
    for (QTimer* slide : {form.torvanetimer, form.mardletimer, form.vextiltimer1}) {
        EXPECT_EQ(slide->interval(), 10);
    }
}

// One row of the slide table. next reads the position held in state for the following tick, which
// is one step away from rest.
struct SlideCase {
    const char* word;
    std::function<int(TitleWindowTest&)> run;
    std::function<QPoint(const Ttitlefrm&)> position;
    std::function<int(const TitleState&)> next;
    int ticks;
    QPoint rest;
    int nextValue;
};

// With an even step the numbers fit together: the first word goes from -150 by 4 to -2 in 38
// ticks, leaving 2 in state, the second from 750 by -4 to 418 in 84 ticks, leaving 414, and the
// third from -800 by 10 to -10 in 80 ticks, leaving 0.
TEST_F(TitleWindowTest, EachWordStopsOneStepShortOfItsTest) {
    // Each word's position is set before the step, and the stop test looks at the stepped value.
    const SlideCase cases[] = {
            {"torvane", [](TitleWindowTest& t) { return t.RunTorvane(); },
             [](const Ttitlefrm& f) { return f.torvane->pos(); }, [](const TitleState& s) { return s.torvaneTop; }, 38,
             QPoint(0, -2), 2},
            {"mardle", [](TitleWindowTest& t) { return t.RunMardle(); },
             [](const Ttitlefrm& f) { return f.mardle->pos(); }, [](const TitleState& s) { return s.mardleTop; }, 84,
             QPoint(0, 418), 414},
            {"vextil", [](TitleWindowTest& t) { return t.RunVextil(); },
             [](const Ttitlefrm& f) { return f.vextil->pos(); }, [](const TitleState& s) { return s.vextilLeft; }, 80,
             QPoint(-10, 200), 0},
    };
    for (const SlideCase& slide : cases) {
        SCOPED_TRACE(slide.word);
        EXPECT_EQ(slide.run(*this), slide.ticks);
        EXPECT_EQ(slide.position(form), slide.rest);
        EXPECT_EQ(slide.next(state), slide.nextValue);
    }
    EXPECT_EQ(form.torvane->size(), QSize(800, 150));
}

TEST_F(TitleWindowTest, EndOfSecondSlideRestartsTheThirdOnceMore) {
    // The third word comes to rest first, at -10 with 0 in state. The end of the second slide then
    // starts its timer again, and a single tick places the word at the stored 0, steps state to 10
    // and stops the timer once more.
    ASSERT_EQ(RunVextil(), 80);
    ASSERT_EQ(RunMardle(), 84);
    EXPECT_TRUE(form.vextiltimer1->isActive());
    EXPECT_EQ(RunVextil(), 1);
    EXPECT_EQ(form.vextil->pos(), QPoint(0, 200));
    EXPECT_EQ(state.vextilLeft, 10);
}

TEST_F(TitleWindowTest, EarlyKeyFreezesThirdWordUntilSecondSlideRestartsIt) {
    for (int tick = 0; tick < 20; ++tick) {
        form.vextiltimer1Timer();
    }
    // After 20 ticks the word has been placed at -800, -790 and so on up to -610, and state holds
    // -600. The key stops the timer without touching that value, which is why 60 more ticks, from
    // -600 to -10, finish the slide below.
    form.FormKeyDown('A');
    EXPECT_FALSE(form.vextiltimer1->isActive());
    EXPECT_EQ(form.vextil->pos(), QPoint(-610, 200));
    EXPECT_TRUE(form.torvanetimer->isActive() && form.mardletimer->isActive()) << "the first two slides go on";

    ASSERT_EQ(RunMardle(), 84);
    EXPECT_EQ(RunVextil(), 60);
    EXPECT_EQ(form.vextil->pos(), QPoint(-10, 200));
    EXPECT_EQ(state.vextilLeft, 0);
}

TEST_F(TitleWindowTest, ThirdWordFlashesGoldFirstThenBlueAndStaysSeeThrough) {
    const QImage blue = form.vextil1->picture().image();
    const QImage gold = form.vextil2->picture().image();
    ASSERT_NE(blue, gold);
    ASSERT_EQ(form.vextil->picture().image(), blue);
    // The word starts blue, so the first tick must give gold. Four ticks are an even number of
    // swaps, which is why the toggle is back to false afterwards and one more tick shows gold
    // again.
    const QImage expected[] = {gold, blue, gold, blue};
    for (const QImage& colouring : expected) {
        form.Ani1Timer();
        EXPECT_EQ(form.vextil->picture().image(), colouring);
    }
    EXPECT_FALSE(state.vextilToggle);
    EXPECT_TRUE(form.vextil->Transparent);

    // Shown gold over the black field, the word's #080800 background is left out.
    form.Ani1Timer();
    form.FormShow();
    const QImage shown = form.grab().toImage();
    const QPoint corner = form.vextil->geometry().topLeft() + QPoint(2, 2);
    ASSERT_EQ(gold.pixel(2, 2), qRgb(0x08, 0x08, 0x00));
    EXPECT_EQ(shown.pixel(corner), qRgb(0, 0, 0));
}

TEST_F(TitleWindowTest, FormShowBlackensTheBackgroundAndEnablesTheAnimations) {
    // Timers run from creation, so they are stopped first; one that is active after FormShow must
    // have been started by it. The second slide's timer is the one FormShow leaves alone.
    for (QTimer* timer : {form.Ani1, form.torvanetimer, form.mardletimer, form.vextiltimer1, form.Ani2}) {
        timer->stop();
    }
    form.FormShow();
    const QImage background = Background();
    ASSERT_EQ(background.size(), QSize(792, 566));
    int notBlack = 0;
    for (int y = 0; y < background.height(); ++y) {
        for (int x = 0; x < background.width(); ++x) {
            notBlack += background.pixel(x, y) != qRgb(0, 0, 0);
        }
    }
    EXPECT_EQ(notBlack, 0);
    for (QTimer* timer : {form.Ani1, form.torvanetimer, form.vextiltimer1, form.Ani2}) {
        EXPECT_TRUE(timer->isActive());
    }
    EXPECT_FALSE(form.mardletimer->isActive());
}

TEST_F(TitleWindowTest, TilesFallByTheirStepWrapPastTheBottomAndLeaveNoTrail) {
    // Steps of the first four tiles: A stays (0), B wraps (9), C lands exactly on 566 (1), D is cut off (5).
    random.seed = test_support::SeedGiving({0, 9, 1, 5}, 10);
    // The four seeded draws must still be unspent when Ani2Timer runs, so nothing between the
    // seeding and that call may draw from random.
    form.FormShow();
    auto& tiles = state.fallingTiles;
    tiles[0] = {100, 548};
    tiles[1] = {110, 558};
    tiles[2] = {300, 565};
    tiles[3] = {785, 300};
    for (std::size_t i = 4; i < tiles.size(); ++i) {
        tiles[i] = {500, 200};
    }
    // A was drawn last tick; B's erase square overlaps A's lower right corner.
    form.bgimage->Canvas().Draw(100, 548, *sprite.torvaneblk);
    form.bgimage->Canvas().Draw(110, 558, *sprite.torvaneblk);

    form.Ani2Timer();

    // 558 + 9 = 567 is past 566 and wraps to 0, while 565 + 1 = 566 is not past it and stays; 300
    // + 5 = 305 moves normally.
    const FallingTile expected[] = {{100, 548}, {110, 0}, {300, 566}, {785, 305}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(tiles[i].x, expected[i].x) << "tile " << i << ": x never changes";
        EXPECT_EQ(tiles[i].y, expected[i].y) << "tile " << i;
    }
    const QImage background = Background();
    // If the tile were black or see-through at these offsets, the pixel checks below could not
    // tell a drawn tile from a missing one.
    for (const QPoint inside : {QPoint(15, 15), QPoint(10, 10), QPoint(5, 5)}) {
        ASSERT_NE(TilePixel(inside.x(), inside.y()), qRgb(0, 0, 0));
        ASSERT_NE(TilePixel(inside.x(), inside.y()), sprite.torvaneblk->picture().SeeThroughColour());
    }
    // (115, 563) lies in A at offset (15, 15) and also in B's old square at (5, 5). Erasing and
    // drawing tile by tile would leave it black, since B's erase would come after A's drawing.
    EXPECT_EQ(background.pixel(115, 563), TilePixel(15, 15)) << "A is drawn whole, after every erase";
    EXPECT_EQ(background.pixel(120, 10), TilePixel(10, 10)) << "B reappears whole at the top";
    EXPECT_EQ(background.pixel(125, 562), qRgb(0, 0, 0)) << "B's old place is wiped";
    EXPECT_EQ(background.pixel(310, 565), qRgb(0, 0, 0)) << "C at 566 is below the bitmap";
    EXPECT_EQ(background.pixel(790, 310), TilePixel(5, 5)) << "D is cut at the right edge";
    EXPECT_EQ(background.pixel(0, 0), qRgb(0, 0, 0));
}

TEST_F(TitleWindowTest, WordsShowTilesThroughTheirBackgroundButTheLabelHidesThem) {
    form.FormShow();
    RunTorvane();
    // A tile under the first word's see-through background, and one under the label.
    form.bgimage->Canvas().Draw(20, 20, *sprite.torvaneblk);
    form.bgimage->Canvas().Draw(730, 540, *sprite.torvaneblk);
    const QImage shown = form.grab().toImage();
    // The first word rests at y = -2, so window pixel (30, 30) is pixel (30, 32) of its picture
    // and, with the tile drawn at (20, 20), pixel (10, 10) of the tile. The word's pixel has to be
    // background for the tile to show there.
    ASSERT_EQ(form.torvane->picture().image().pixel(30, 32), qRgb(0x08, 0x08, 0x00));
    EXPECT_EQ(shown.pixel(30, 30), TilePixel(10, 10));

    int lime = 0;
    int foreign = 0;
    for (int y = 544; y < 557; ++y) {
        for (int x = 720; x < 785; ++x) {
            const QColor pixel = shown.pixelColor(x, y);
            // Lime text on black has green only, smoothed edges included, so red or blue in the
            // label's box would come from what lies beneath.
            lime += pixel.green() > 200 && pixel.red() < 50 && pixel.blue() < 50;
            foreign += pixel.red() > 0 || pixel.blue() > 0;
        }
    }
    EXPECT_GT(lime, 20) << "the label's text shows";
    EXPECT_EQ(foreign, 0) << "the label's black box hides the tile";
}

TEST_F(TitleWindowTest, AnyKeyShowsTheMainWindowOverTheTitleAndStopsThreeTimers) {
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } keys[] = {{Qt::Key_A, Qt::NoModifier},
                {Qt::Key_Escape, Qt::NoModifier},
                {Qt::Key_Left, Qt::ControlModifier},
                {Qt::Key_Shift, Qt::ShiftModifier}};
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    for (const auto& press : keys) {
        SCOPED_TRACE(press.key);
        // Each press leaves the main window in front and three timers stopped, so both are reset;
        // otherwise the next key would pass on what the last one did.
        mainWindow.hide();
        form.activateWindow();
        for (QTimer* timer : {form.Ani1, form.Ani2, form.vextiltimer1}) {
            timer->start();
        }
        QTest::keyClick(form.windowHandle(), press.key, press.modifiers);
        EXPECT_TRUE(mainWindow.isVisible());
        EXPECT_TRUE(form.isVisible()) << "the title window stays open beneath";
        EXPECT_TRUE(QTest::qWaitForWindowActive(&mainWindow, 1000));
        EXPECT_FALSE(form.Ani1->isActive() || form.Ani2->isActive() || form.vextiltimer1->isActive());
        EXPECT_TRUE(form.torvanetimer->isActive() && form.mardletimer->isActive());
    }
    form.hide();
    mainWindow.hide();
}

TEST_F(TitleWindowTest, ClicksDoNothing) {
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // Both buttons are tried at each point; a click treated like a key would show the main window
    // and stop three of the timers, so the checks after the loop catch it.
    for (const QPoint at : {QPoint(5, 5), QPoint(400, 60), QPoint(750, 550), QPoint(400, 280)}) {
        QTest::mouseClick(form.windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseClick(form.windowHandle(), Qt::RightButton, Qt::NoModifier, at);
    }
    EXPECT_FALSE(mainWindow.isVisible());
    for (QTimer* timer : {form.Ani1, form.torvanetimer, form.mardletimer, form.vextiltimer1, form.Ani2}) {
        EXPECT_TRUE(timer->isActive());
    }
    form.hide();
}

}  // namespace
