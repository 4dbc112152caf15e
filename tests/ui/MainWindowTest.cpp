// What the player sees of the main window: layout, the well, the preview, the counters, the keys, a whole game.
#include "tests/support/WindowFixture.h"

#include "assets/Pictures.h"
#include "forms/MessageBox.h"
#include "forms/VirtualKeys.h"
#include "tests/support/RecordingPresentation.h"
#include "tests/support/SeedFinder.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace {

// Alpha is set because QImage::pixel gives opaque values for 32-bit RGB, so a colour without it
// would match no pixel.
constexpr QRgb kLime = 0xFF00FF00;
const QRect kScoreRect(592, 184, 135, 46);
const QRect kLevelRect(636, 280, 40, 46);
const QRect kLinesRect(620, 376, 80, 46);
const QRect kButton3Rect(80, 512, 75, 25);
// The ten by twenty visible cells of 20 pixels each, from the same corner as WellCellRect(1, 5).
const QRect kWellRect(290, 86, 200, 400);
const QRect kPreviewRect(80, 264, 80, 80);

// A counter as it should look: its text in lime "Comic Sans MS" of 33 pixels over the panel picture.
void PaintCounter(QImage& window, QRect rect, Qt::Alignment horizontal, const QString& text) {
    QPainter painter(&window);
    QFont font(QStringLiteral("Comic Sans MS"));
    font.setPixelSize(33);
    painter.setFont(font);
    painter.setPen(QColor(kLime));
    painter.drawText(rect, int(horizontal | Qt::AlignTop), text);
}

// Copies every pixel but those in the see-through colour, with no clipping: the picture has to fit
// inside window at the given corner.
void PaintSeeThrough(QImage& window, QPoint at, const Picture& picture) {
    const QImage& pixels = picture.image();
    const QRgb seeThrough = picture.SeeThroughColour();
    for (int y = 0; y < pixels.height(); ++y) {
        for (int x = 0; x < pixels.width(); ++x) {
            if (pixels.pixel(x, y) != seeThrough) {
                window.setPixel(at.x() + x, at.y() + y, pixels.pixel(x, y));
            }
        }
    }
}

// The window as designed, built from the catalogue's pictures in paint order, with the given title picture
// and counter texts; the well and the preview images have nothing drawn yet, and the buttons are left out.
QImage DesignedWindow(const QString& titlePicture, const QString& score, const QString& lines) {
    QImage window(792, 566, QImage::Format_RGB32);
    window.fill(Qt::black);
    {
        // The pictures lie beneath the counters and the title, so they go first. The block ends
        // this painter before PaintCounter opens its own on the same image, which takes one
        // painter at a time, and before PaintSeeThrough sets pixels directly.
        QPainter painter(&window);
        painter.drawImage(QPoint(248, 16), LoadPicture(QStringLiteral("border")).image());
        painter.drawImage(QPoint(560, 144), LoadPicture(QStringLiteral("Image1")).image());
        painter.drawImage(QPoint(24, 200), LoadPicture(QStringLiteral("Image2")).image());
    }
    PaintCounter(window, kScoreRect, Qt::AlignRight, score);
    PaintCounter(window, kLevelRect, Qt::AlignHCenter, QStringLiteral("x"));
    PaintCounter(window, kLinesRect, Qt::AlignHCenter, lines);
    PaintSeeThrough(window, QPoint(24, 8), LoadPicture(titlePicture));
    QPainter painter(&window);
    painter.drawImage(QPoint(736, 8), LoadPicture(QStringLiteral("minimizeimage")).image());
    painter.drawImage(QPoint(760, 8), LoadPicture(QStringLiteral("closeimage")).image());
    return window;
}

// The number of pixels that differ between shown and expected, outside the given rectangles.
int DifferingPixels(const QImage& shown, const QImage& expected, const std::vector<QRect>& skipped) {
    // Walks the size of expected, so shown must be at least as large. Counting instead of
    // comparing whole images lets the skipped rectangles hold anything.
    int count = 0;
    for (int y = 0; y < expected.height(); ++y) {
        for (int x = 0; x < expected.width(); ++x) {
            const bool skip = std::any_of(skipped.begin(), skipped.end(), [&](QRect r) { return r.contains(x, y); });
            if (!skip && shown.pixel(x, y) != expected.pixel(x, y)) {
                ++count;
            }
        }
    }
    return count;
}

// The horizontal extent of the fully lime pixels inside rect, or an empty pair when there are none.
std::pair<int, int> LimeColumns(const QImage& shown, QRect rect) {
    // The start values lie crossed outside the rectangle, so the first lime pixel sets both. With
    // none, kLevelRect (x from 636 to 675) gives {676, 635}, left greater than right.
    int left = rect.right() + 1;
    int right = rect.left() - 1;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            // Only full lime counts, smoothed edges do not, so the extent can be a little narrower
            // than the text; the tolerances of the callers allow for that.
            if (shown.pixel(x, y) == kLime) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    return {left, right};
}

// The well right after a start: empty cells, as a new TWell has them, and a floor row of grey.
TWell ResetWell() {
    TWell well;
    for (int column = 1; column <= TWell::kColumns; ++column) {
        well.Cell(column, TWell::kFloorRow) = kGrey;
    }
    return well;
}

// What a preview cell without a block should show: Black is a filled black square, Panel the panel
// picture seen through the preview.
enum class CellLook { Tile, Black, Panel };

// Checks each preview cell against the queued piece: occupied cells show their tile (where the tile is not
// see-through), empty ones black or, once the see-through colour is black, the panel beneath.
void ExpectPreviewShows(GameWindow& game, const TPieceMatrix& queued, CellLook emptyCell) {
    const QImage shown = Snapshot(game.form);
    const QImage panel = LoadPicture(QStringLiteral("Image2")).image();
    // One see-through colour serves the whole preview picture. While it is white, empty cells are
    // drawn as black and white tile pixels let the panel through; once it is black, empty cells
    // and black tile pixels do so instead.
    const QRgb previewSeeThrough = emptyCell == CellLook::Black ? 0xFFFFFFFF : 0xFF000000;
    for (int column = 1; column <= 4; ++column) {
        for (int row = 1; row <= 4; ++row) {
            const QRect cell = PreviewCellRect(column, row);
            const std::uint8_t code = queued.Cell(column, row);
            for (int y = 0; y < 20; ++y) {
                for (int x = 0; x < 20; ++x) {
                    // Image2 sits at (24, 200) in the window, so the pixels under cell (1, 1)
                    // start at (80 - 24, 264 - 200) = (56, 64) of the picture.
                    const QRgb under = panel.pixel(cell.x() - 24 + x, cell.y() - 200 + y);
                    const QRgb actual = shown.pixel(cell.x() + x, cell.y() + y);
                    if (code == 0) {
                        const QRgb expected = emptyCell == CellLook::Black ? 0xFF000000 : under;
                        ASSERT_EQ(actual, expected) << "empty cell " << column << "," << row << " at " << x << "," << y;
                        continue;
                    }
                    const TImage& tile = TileOfCode(game.sprite, code);
                    const QRgb pixel = tile.picture().image().pixel(x, y);
                    if (pixel == tile.picture().SeeThroughColour()) {
                        continue;  // keeps what the surface held there before
                    }
                    ASSERT_EQ(actual, pixel == previewSeeThrough ? under : pixel)
                            << "cell " << column << "," << row << " at " << x << "," << y;
                }
            }
        }
    }
}

// The shown window on screen and active, so that keys take the real way through the focus.
void ShowActive(GameWindow& game) {
    game.form.show();
    game.form.activateWindow();
    // A failed ASSERT returns from this function only, not from the test that called it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&game.form));
}

}  // namespace

TEST(MainWindowLayout, BeforeStartShowsTheDesignTextsTheFrameInsideAndTheBarePanel) {
    GameWindow game;
    // grab() renders the widget without it being shown, so neither an event loop nor a screen
    // position comes into the comparison.
    const QImage shown = Snapshot(game.form);
    ASSERT_EQ(shown.size(), QSize(792, 566));
    EXPECT_TRUE(game.form.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(game.form.windowTitle(), QStringLiteral("Torvane Mardle Vextil"));

    // Everything but the buttons, pixel for pixel: pictures, see-through title, counters, paint order.
    const QImage designed = DesignedWindow(QStringLiteral("title1"), QStringLiteral("1000000"), QStringLiteral("9999"));
    EXPECT_EQ(DifferingPixels(shown, designed, {kButton3Rect}), 0);

    // The well image has no picture yet, so the black window of the frame shows; the preview, the bare panel.
    EXPECT_EQ(shown.copy(kWellRect), LoadPicture(QStringLiteral("border")).image().copy(42, 70, 200, 400));
    // Offsets inside the pictures are the window position less the picture's corner: (290 - 248,
    // 86 - 16) = (42, 70) above for the well in the border, and likewise here in the panel.
    EXPECT_EQ(shown.copy(kPreviewRect), LoadPicture(QStringLiteral("Image2")).image().copy(56, 64, 80, 80));

    EXPECT_TRUE(game.form.Button3->isEnabled());
    EXPECT_EQ(game.form.Button3->text(), QStringLiteral("Start"));
    // isVisibleTo asks whether the button would show if the form did; the form is not shown here,
    // so isVisible would be false for any button.
    EXPECT_FALSE(game.form.Button1->isVisibleTo(&game.form));
    EXPECT_FALSE(game.form.movetimer->isActive());
    EXPECT_TRUE(game.form.titletimer->isActive());
    EXPECT_EQ(game.form.titletimer->interval(), 2000);
}

TEST(MainWindowLayout, CentredOnTheDesktopWhenShown) {
    GameWindow game;
    game.form.show();
    const QRect desktop = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(game.form.geometry().center(), desktop.center()) << "window at " << game.form.x() << "," << game.form.y();
}

TEST(MainWindowLayout, TitleTimerAlternatesTheTwoColourings) {
    GameWindow game;
    // The window starts with title1, so the first tick must change to title2. The third tick shows
    // that the pictures keep alternating and do not stop after one round.
    const struct { const char* shows; } ticks[] = {{"title2"}, {"title1"}, {"title2"}};
    for (const auto& tick : ticks) {
        game.form.titletimerTimer();
        const QImage designed =
                DesignedWindow(QString::fromLatin1(tick.shows), QStringLiteral("1000000"), QStringLiteral("9999"));
        EXPECT_EQ(DifferingPixels(Snapshot(game.form), designed, {kButton3Rect}), 0) << "expected " << tick.shows;
    }
}

TEST(MainWindowDrawing, StartShowsTheBoardWithItsFloorAndZeroCounters) {
    GameWindow game;
    game.StartWith({4, 2});
    EXPECT_EQ(FirstWrongWellCell(game.form, game.sprite, ResetWell()), "");
    const QImage designed = DesignedWindow(QStringLiteral("title1"), QStringLiteral("0"), QStringLiteral("0"));
    // The button has been disabled and the well and preview drawn, so those three rectangles are
    // left out; everything else must still equal the design, with the counters at 0.
    EXPECT_EQ(DifferingPixels(Snapshot(game.form), designed, {kButton3Rect, kWellRect, kPreviewRect}), 0);

    EXPECT_TRUE(game.form.Rules().gameActive);
    EXPECT_TRUE(game.form.KeyPreview);
    EXPECT_FALSE(game.form.Button3->isEnabled());
    EXPECT_FALSE(game.form.Button1->isEnabled());
    EXPECT_TRUE(game.form.movetimer->isActive());
    EXPECT_EQ(game.form.movetimer->interval(), 500);
}

TEST(MainWindowDrawing, TheFirstPieceShowsAfterFiveGravitySteps) {
    GameWindow game;
    game.StartWith({4, 2});
    for (int step = 1; step <= 4; ++step) {
        game.form.movetimerTimer();
        // After step 4 the piece's lower row is in row 4, the last hidden one, so until then the
        // visible well must look empty but for the floor.
        ASSERT_EQ(FirstWrongWellCell(game.form, game.sprite, ResetWell()), "") << "after step " << step;
    }
    game.form.movetimerTimer();
    TWell expected = ResetWell();
    for (const int column : {4, 5, 6}) {
        expected.Cell(column, 5) = 4;  // the bottom row of the piece; its top cell is still in row 4
    }
    EXPECT_EQ(FirstWrongWellCell(game.form, game.sprite, expected), "");
}

TEST(MainWindowDrawing, CountersAreRightAlignedAndCentred) {
    const struct {
        std::int32_t score;
        std::int32_t lines;
    } cases[] = {{0, 0}, {1234, 56}, {1956, 5}, {2147483647, 12345}};
    for (const auto& counters : cases) {
        GameWindow game;
        game.StartWith({4, 2});
        // The counters are written straight into the rules and drawn by DrawWell, which puts up
        // values no short game would reach, such as 2147483647, the largest a 32-bit signed score
        // can hold.
        game.form.Rules().score = counters.score;
        game.form.Rules().lines = counters.lines;
        game.form.DrawWell();
        const QString score = QString::number(counters.score);
        const QString lines = QString::number(counters.lines);
        const QImage shown = Snapshot(game.form);
        const QImage designed = DesignedWindow(QStringLiteral("title1"), score, lines);
        EXPECT_EQ(DifferingPixels(shown, designed, {kButton3Rect, kWellRect, kPreviewRect}), 0) << score.toStdString();

        const auto [scoreLeft, scoreRight] = LimeColumns(shown, kScoreRect);
        // The box ends at x = 592 + 135 - 1 = 726, so the last lime column must be 722 or beyond;
        // the slack leaves room for a blank edge after the final digit.
        EXPECT_GE(scoreRight, kScoreRect.right() - 4) << "score " << score.toStdString() << " not right-aligned";
        const auto [linesLeft, linesRight] = LimeColumns(shown, kLinesRect);
        // left + right is twice the text's centre, which avoids halving an odd sum. A difference
        // of 6 in the sum allows the centre to be 3 pixels off: for this box the sum must lie in
        // 1312..1324.
        EXPECT_NEAR(linesLeft + linesRight, 2 * kLinesRect.center().x(), 6) << "rows " << lines.toStdString();
        const auto [levelLeft, levelRight] = LimeColumns(shown, kLevelRect);
        EXPECT_NEAR(levelLeft + levelRight, 2 * kLevelRect.center().x(), 6) << "level";
        // Text that fills most of the box says nothing about alignment, so only short scores are
        // held to leaving the left part empty.
        if (counters.score < 100000) {
            EXPECT_GT(scoreLeft, kScoreRect.left() + 30) << "short score should leave the left of its box empty";
        }
    }
}

TEST(MainWindowDrawing, PreviewShowsOnlyTheQueuedPiece) {
    // The preview's see-through colour is white until a queued piece leaves its bottom-left cell empty.
    const struct {
        // following is the shape queued when the first piece lands. In the second case 7 would
        // fill the bottom-left cell, as the first case shows, yet Panel is still expected: once
        // the see-through colour has turned black it stays so. The third case has the change
        // happen at the landing itself.
        const char* name;
        int current, queued, following;
        CellLook emptyAtStart, emptyAfterLanding;
    } cases[] = {
            {"bottom-left filled throughout", 4, 3, 7, CellLook::Black, CellLook::Black},
            {"bottom-left empty at start", 4, 6, 7, CellLook::Panel, CellLook::Panel},
            {"bottom-left empty after landing", 4, 1, 6, CellLook::Black, CellLook::Panel},
    };
    for (const auto& scenario : cases) {
        SCOPED_TRACE(scenario.name);
        GameWindow game;
        game.StartWith({scenario.current, scenario.queued, scenario.following});
        ExpectPreviewShows(game, game.form.Rules().nextPiece, scenario.emptyAtStart);
        game.form.FormKeyDown(kVirtualKeyUp);  // lands the piece: the queued one enters, a new one is queued
        ExpectPreviewShows(game, game.form.Rules().nextPiece, scenario.emptyAfterLanding);
    }
}

TEST(MainWindowKeys, EachKeyRunsItsOperationAndRedraws) {
    using Operation = std::function<void(GameRules&)>;
    // operation is what the key should do to the rules, run on a reference copy. An empty one
    // stands for a key that changes nothing but still has the window redraw.
    const struct {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        Operation operation;
    } cases[] = {
            {"Left", Qt::Key_Left, Qt::NoModifier, [](GameRules& r) { r.MoveLeft(); }},
            {"Shift+Left", Qt::Key_Left, Qt::ShiftModifier, [](GameRules& r) { r.MoveLeft(); }},
            {"Right", Qt::Key_Right, Qt::NoModifier, [](GameRules& r) { r.MoveRight(); }},
            {"Down", Qt::Key_Down, Qt::NoModifier, [](GameRules& r) { r.StepDown(); }},
            {"Up", Qt::Key_Up, Qt::NoModifier, [](GameRules& r) { r.HardDrop(); }},
            {"Return", Qt::Key_Return, Qt::NoModifier, [](GameRules& r) { r.FillTestPattern(); }},
            {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, [](GameRules& r) { r.FillTestPattern(); }},
            {"Space", Qt::Key_Space, Qt::NoModifier, [](GameRules& r) { r.RotateCurrent(); }},
            {"Ctrl+Space", Qt::Key_Space, Qt::ControlModifier, [](GameRules& r) { r.RotateCurrent(); }},
            {"letter A", Qt::Key_A, Qt::NoModifier, [](GameRules&) {}},
            {"Shift alone", Qt::Key_Shift, Qt::NoModifier, [](GameRules&) {}},
            {"Tab", Qt::Key_Tab, Qt::NoModifier, [](GameRules&) {}},
    };
    for (const auto& key : cases) {
        SCOPED_TRACE(key.name);
        GameWindow game;
        ShowActive(game);
        game.StartWith({4, 4, 4});
        // Gravity is stepped by hand: a tick of its own between the reference and the key (a slow run takes
        // longer than its half second) would move the piece under the comparison.
        game.form.movetimer->stop();
        // Nine steps bring the piece down into the visible rows, where a move or turn changes
        // pixels that FirstWrongWellCell can see.
        for (int step = 0; step < 9; ++step) {
            game.form.movetimerTimer();
        }
        // A score the window has not shown yet: only a redraw puts it on screen.
        game.form.Rules().score = 4321;
        // A hard drop lands the piece and draws a new shape. The reference has its own clock for
        // that, giving 4, the same as the third shape scripted for the window, so both sides stay
        // equal.
        test_support::ScriptedClock clock({test_support::CounterForShape(4)});
        RuntimeRandom random(clock);
        test_support::RecordingPresentation presentation;
        GameRules reference(presentation, random);
        // The casts assign the GameState part alone, so the reference takes over the position in
        // the game but goes on using its own presentation and generator.
        static_cast<GameState&>(reference) = game.form.Rules();
        key.operation(reference);

        QTest::keyClick(game.form.windowHandle(), key.key, key.modifiers);

        EXPECT_TRUE(static_cast<const GameState&>(game.form.Rules()) == reference) << "the state as a whole";
        // The parts a key moves, on their own for a failure that says where.
        EXPECT_EQ(game.form.Rules().well, reference.well);
        EXPECT_EQ(game.form.Rules().pieceX, reference.pieceX);
        EXPECT_EQ(game.form.Rules().pieceY, reference.pieceY);
        EXPECT_EQ(FirstWrongWellCell(game.form, game.sprite, reference.well), "");
        // The same score is expected for each key, since none of these operations should change
        // it; the box can show 4321 only through a redraw, because the value was set without
        // telling the window.
        EXPECT_EQ(game.form.scorebox->text(), QStringLiteral("4321"));
    }
}

TEST(MainWindowKeys, KeysBeforeStartChangeAndRedrawNothing) {
    GameWindow game;
    game.form.Rules().score = 77;  // would show if anything redrew
    const TWell before = game.form.Rules().well;
    for (const int key : {kVirtualKeyLeft, kVirtualKeyRight, kVirtualKeyDown, kVirtualKeyUp, kVirtualKeyReturn,
                          kVirtualKeySpace, int('A'), kVirtualKeyNone}) {
        game.form.FormKeyDown(key);
        EXPECT_EQ(game.form.Rules().well, before) << "key " << key;
        EXPECT_EQ(game.form.scorebox->text(), QStringLiteral("1000000")) << "key " << key;
    }
    EXPECT_FALSE(game.form.Rules().gameActive);
}

TEST(MainWindowKeys, EnterAndSpaceOnTheFocusedStartButtonStartAGame) {
    const struct {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } cases[] = {
            {"Return", Qt::Key_Return, Qt::NoModifier},
            {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier},
            {"Space", Qt::Key_Space, Qt::NoModifier},
    };
    for (const auto& press : cases) {
        SCOPED_TRACE(press.name);
        GameWindow game;
        // Only the shapes are set; the start itself has to come from the key, so StartWith would
        // defeat the test.
        game.ScriptShapes({4, 2});
        ShowActive(game);
        // The key goes to whichever widget has the focus, so this must be the Start button for the
        // press to mean a click on it.
        ASSERT_EQ(QApplication::focusWidget(), game.form.Button3);

        QTest::keyClick(game.form.windowHandle(), press.key, press.modifiers);

        EXPECT_TRUE(game.form.Rules().gameActive);
        EXPECT_FALSE(game.form.Button3->isEnabled());
        EXPECT_TRUE(game.form.movetimer->isActive());
        EXPECT_EQ(FirstWrongWellCell(game.form, game.sprite, ResetWell()), "");
        // The window itself now takes the keys: Left moves the piece, which starts in column 4.
        QTest::keyClick(game.form.windowHandle(), Qt::Key_Left);
        EXPECT_EQ(game.form.Rules().pieceX, 3);
    }
}

TEST(MainWindowGame, AWholeGameEndsInGreyAndStartsAgain) {
    GameWindow game;
    ShowActive(game);
    int boxes = 0;
    // The box is modal and waits for an answer before the game loop below can go on. The answerer
    // runs this function while the box is up, so the checks see the state behind it, and the click
    // on its one button lets the loop continue.
    MessageBoxAnswerer answerer([&](QMessageBox& box) {
        ++boxes;
        EXPECT_EQ(box.windowTitle(), QStringLiteral("Torvane Mardle Vextil"));
        EXPECT_EQ(box.text(), QStringLiteral("Game Over"));
        EXPECT_EQ(box.buttons().size(), 1);
        EXPECT_TRUE(box.isModal());
        EXPECT_FALSE(game.form.movetimer->isActive());
        EXPECT_TRUE(game.form.titletimer->isActive());
        EXPECT_TRUE(game.form.Button3->isEnabled());
        EXPECT_FALSE(game.form.KeyPreview);
        box.buttons().front()->click();
    });

    game.StartWith({4, 4, 4});
    int moves = 0;
    for (; game.form.Rules().gameActive && moves < 500; ++moves) {
        // Two gravity steps and one hard drop in turn, so that both the timer handler and the key
        // path are used. The limit of 500 turns a game that does not end into a failure instead of
        // a hang.
        if (moves % 3 == 2) {
            QTest::keyClick(game.form.windowHandle(), Qt::Key_Up);
        } else {
            game.form.movetimerTimer();
        }
    }
    ASSERT_FALSE(game.form.Rules().gameActive) << "still running after " << moves << " moves";
    EXPECT_EQ(boxes, 1);
    // The end of a game fills the well, hidden rows included, so no cell may hold 0 afterwards.
    for (const std::uint8_t code : game.form.Rules().well.bytes) {
        ASSERT_NE(code, 0);
    }
    EXPECT_EQ(FirstWrongWellCell(game.form, game.sprite, game.form.Rules().well), "");
    EXPECT_EQ(game.form.scorebox->text(), QString::number(game.form.Rules().score));
    EXPECT_EQ(game.form.linesbox->text(), QString::number(game.form.Rules().lines));
    EXPECT_FALSE(game.form.Button1->isVisibleTo(&game.form));

    // Back in the window, the Start button has the focus again, so Space starts the next game.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == game.form.Button3; }, 2000));
    // The new shapes must be scripted before the key, which starts the game at once. Shape 6 is
    // queued and leaves its bottom-left cell empty, hence Panel in the preview check below.
    game.ScriptShapes({5, 6, 1});
    QTest::keyClick(game.form.windowHandle(), Qt::Key_Space);
    ASSERT_TRUE(game.form.Rules().gameActive);
    EXPECT_EQ(FirstWrongWellCell(game.form, game.sprite, ResetWell()), "");
    EXPECT_EQ(game.form.Rules().well, ResetWell());
    EXPECT_EQ(game.form.scorebox->text(), QStringLiteral("0"));
    EXPECT_EQ(game.form.linesbox->text(), QStringLiteral("0"));
    ExpectPreviewShows(game, game.form.Rules().nextPiece, CellLook::Panel);
    EXPECT_TRUE(game.form.movetimer->isActive());
    EXPECT_EQ(game.form.movetimer->interval(), 500);
    for (int step = 0; step < 5; ++step) {
        game.form.movetimerTimer();
    }
    EXPECT_EQ(game.form.Rules().pieceY, 1);
    EXPECT_EQ(FirstWrongWellCell(game.form, game.sprite, game.form.Rules().well), "");
    EXPECT_NE(FirstWrongWellCell(game.form, game.sprite, ResetWell()), "") << "the new piece should show";
    EXPECT_EQ(boxes, 1);
}

TEST(MainWindowLifeCycle, ClosePictureStopsTheMusicAndClosesBothWindows) {
    GameWindow game;
    game.principal.show();
    game.form.show();
    game.StartWith({4, 2});
    ASSERT_NE(game.form.AudioObject(), nullptr);
    // Clicking the picture releases the music and closes the principal window too, unlike close()
    // on the form in the next test, which leaves the principal window open.
    game.form.closeimageClick();
    EXPECT_EQ(game.form.AudioObject(), nullptr);
    EXPECT_FALSE(game.form.isVisible());
    EXPECT_FALSE(game.principal.isVisible());
}

TEST(MainWindowLifeCycle, WindowSystemCloseHidesAndTheReleasedPlayerIsNeverReached) {
    GameWindow game;
    game.principal.show();
    game.form.show();
    game.form.close();
    EXPECT_FALSE(game.form.isVisible());
    EXPECT_TRUE(game.principal.isVisible());
    EXPECT_EQ(game.form.AudioObject(), nullptr);
    // The title timer goes on, and the window can be shown and closed again.
    game.form.titletimerTimer();
    game.form.show();
    game.form.close();
    // The player was released by the first close, so FormClose, called here directly after a
    // second close, has to cope with there being none.
    game.form.FormClose();
    EXPECT_EQ(game.form.AudioObject(), nullptr);
    EXPECT_TRUE(game.principal.isVisible());
}

TEST(MainWindowLifeCycle, MinimisePictureMinimisesEveryVisibleWindow) {
    GameWindow game;
    game.principal.show();
    game.form.show();
    QTest::mouseClick(game.form.minimizeimage, Qt::LeftButton);
    EXPECT_TRUE(game.form.windowState() & Qt::WindowMinimized);
    EXPECT_TRUE(game.principal.windowState() & Qt::WindowMinimized);
    // form2 was not shown, and minimising must not bring it up.
    EXPECT_FALSE(game.form2.isVisible());
}
