// The image component: blank surface on first use, AutoSize, Copy, painting with and without see-through, clicks.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPaintEvent>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <memory>

#include "forms/Canvas.h"
#include "forms/ImageComponent.h"
#include "forms/Picture.h"

namespace {

// Key, ink and ground all differ, so a pixel in a shot tells whether it came from the picture's
// see-through colour, its ink or the window behind.
const QRgb kKey = qRgb(0x08, 0x08, 0x00);
const QRgb kInk = qRgb(0x00, 0x00, 0x73);
const QRgb kGround = qRgb(0xFF, 0x00, 0x00);

// 6 x 4: ink in the top row and the right column, the see-through colour (bottom-left) everywhere else.
Picture WordPicture() {
    QImage image(6, 4, QImage::Format_RGB32);
    image.fill(kKey);
    for (int x = 0; x < 6; ++x) {
        image.setPixel(x, 0, kInk);
    }
    for (int y = 0; y < 4; ++y) {
        image.setPixel(5, y, kInk);
    }
    return Picture(image, ColourFormat::TwoFiftySixColour);
}

// A red window holding one image component at 0, 0; grabbing it shows what the component paints.
struct Scene {
    // The window owns the component through Qt's parent link, so image is a plain pointer that is
    // valid as long as the window is and must not be deleted separately.
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    TImage* image;
    Scene() {
        window->resize(10, 10);
        window->setAutoFillBackground(true);
        QPalette colours = window->palette();
        colours.setColor(QPalette::Window, QColor(kGround));
        window->setPalette(colours);
        // The component covers 6 x 4 of the 10 x 10 window, which leaves a margin where tests can
        // check that nothing is painted outside it.
        image = new TImage(window.get(), QRect(0, 0, 6, 4));
    }
    // grab() renders the window and its visible children afresh, even if the window was never
    // shown. The fixed format makes the pixels comparable with the constants above.
    QImage Shot() const { return window->grab().toImage().convertToFormat(QImage::Format_RGB32); }
};

TEST(ImageComponentTest, FirstCanvasUseGivesAWhiteBitmapOfTheComponentsSize) {
    TImage preview(nullptr, QRect(80, 264, 80, 80));
    preview.Transparent = true;
    preview.AutoSize = true;
    // Creating the component and setting its flags makes no picture; the Canvas() call below does.
    EXPECT_TRUE(preview.picture().isNull());
    preview.Canvas();
    const Picture& picture = preview.picture();
    ASSERT_EQ(picture.size(), QSize(80, 80));
    EXPECT_EQ(preview.size(), QSize(80, 80));
    // The fresh surface has a white bottom-left pixel, so white is its see-through colour.
    EXPECT_EQ(picture.SeeThroughColour(), qRgb(255, 255, 255));
    for (const QPoint p : {QPoint(0, 0), QPoint(79, 79), QPoint(0, 79), QPoint(40, 13)}) {
        EXPECT_EQ(picture.image().pixel(p), qRgb(255, 255, 255));
    }
    // A later use keeps what was drawn.
    preview.Canvas().Draw(0, 0, WordPicture(), false);
    preview.Canvas();
    EXPECT_EQ(preview.picture().image().pixel(0, 0), kInk);
}

TEST(ImageComponentTest, CanvasOfAComponentWithAPictureDrawsIntoThatPicture) {
    // The component is larger than the picture, so a blank surface made by mistake would show as
    // 50 x 50 instead of 6 x 4.
    TImage image(nullptr, QRect(0, 0, 50, 50));
    image.SetPicture(WordPicture());
    image.Canvas();
    EXPECT_EQ(image.picture().size(), QSize(6, 4));
    EXPECT_EQ(image.picture().image().pixel(0, 0), kInk);
}

TEST(ImageComponentTest, AutoSizeTakesThePicturesSize) {
    const struct {
        const char* label;
        bool autoSizeBefore;
        bool autoSizeAfter;
        QSize expected;
    } cases[] = {
            {"set before the picture", true, true, QSize(6, 4)},
            {"never set", false, false, QSize(40, 30)},
            {"set after the picture", false, true, QSize(6, 4)},
    };
    for (const auto& c : cases) {
        TImage image(nullptr, QRect(5, 5, 40, 30));
        // Assigns the field directly, so in the first case the resize has to come from SetPicture.
        // In the last case SetPicture runs with the flag off, and SetAutoSize itself must do it.
        image.AutoSize = c.autoSizeBefore;
        image.SetPicture(WordPicture());
        image.SetAutoSize(c.autoSizeAfter);
        EXPECT_EQ(image.size(), c.expected) << c.label;
        // Only the size may follow the picture; the position stays where the component was put.
        EXPECT_EQ(image.pos(), QPoint(5, 5)) << c.label;
    }
}

TEST(ImageComponentTest, PaintLeavesOutTheSeeThroughColourOnlyWhenTransparent) {
    Scene scene;
    scene.image->SetPicture(WordPicture());
    // Goes back to false at the end, so that a result kept from the transparent paint would be
    // noticed.
    for (const bool transparent : {false, true, false}) {
        scene.image->Transparent = transparent;
        const QImage shot = scene.Shot();
        EXPECT_EQ(shot.pixel(0, 0), kInk);
        // The bottom-right pixel is ink and lies in the same row as the corner that names the key,
        // so leaving out more than the exact colour would show here.
        EXPECT_EQ(shot.pixel(5, 3), kInk);
        EXPECT_EQ(shot.pixel(0, 3), transparent ? kGround : kKey) << (transparent ? "transparent" : "opaque");
        EXPECT_EQ(shot.pixel(2, 2), transparent ? kGround : kKey);
        EXPECT_EQ(shot.pixel(8, 8), kGround);
    }
}

// A 6 x 4 picture of the see-through colour with ink at the given points, as 32-bit pixels or as the 8-bit
// indices a 256-colour bitmap keeps.
Picture InkAt(std::initializer_list<QPoint> points, bool indexed) {
    QImage image(6, 4, QImage::Format_RGB32);
    image.fill(kKey);
    for (const QPoint p : points) {
        image.setPixel(p, kInk);
    }
    image.setPixel(0, 3, kKey);  // the bottom-left pixel names the see-through colour
    if (indexed) {
        // The table puts the key at index 1 and ink at index 2, while index 0 is the ground colour
        // and is used by no pixel. Code that took index 0 for the see-through one would fail.
        image = image.convertToFormat(QImage::Format_Indexed8, {kGround, kKey, kInk});
    }
    return Picture(image, ColourFormat::TwoFiftySixColour);
}

TEST(ImageComponentTest, TransparentPaintShowsExactlyTheInkWhereverItLies) {
    // One component takes each picture in turn, so a picture whose ink lies elsewhere in a box of the same
    // size, or that has no ink at all, follows one that had; and takes turns between two, as the flashing
    // word does.
    for (const bool indexed : {false, true}) {
        const struct {
            const char* label;
            Picture picture;
        } cases[] = {
                {"ink in the middle", InkAt({{2, 1}, {3, 2}}, indexed)},
                {"the same box moved", InkAt({{3, 0}, {4, 1}}, indexed)},
                {"ink at the far corners", InkAt({{0, 0}, {5, 3}}, indexed)},
                {"no ink", InkAt({}, indexed)},
                {"one pixel", InkAt({{5, 0}}, indexed)},
        };
        Scene scene;
        scene.image->Transparent = true;
        // The order matters: 0 and 1 have ink in 2 x 2 boxes at different places, so their turns
        // catch a position kept from the picture before. 2 to 3 goes from ink at the corners to
        // none, 3 to 2 brings it back, and 4 follows both an empty picture and one with ink.
        for (const int i : {0, 1, 0, 1, 2, 3, 2, 3, 4, 0, 4}) {
            const auto& c = cases[i];
            scene.image->SetPicture(c.picture);
            const QImage shot = scene.Shot();
            for (int y = 0; y < 10; ++y) {
                for (int x = 0; x < 10; ++x) {
                    // The bounds are tested first because pixel() may only be asked for positions
                    // inside the 6 x 4 picture. It looks up the colour table, so the same test
                    // serves 8-bit and 32-bit pictures.
                    const bool inked = x < 6 && y < 4 && c.picture.image().pixel(x, y) == kInk;
                    ASSERT_EQ(shot.pixel(x, y), inked ? kInk : kGround)
                            << c.label << (indexed ? " (8-bit)" : " (32-bit)") << " at " << x << ", " << y;
                }
            }
        }
    }
}

TEST(ImageComponentTest, WhatThePictureDoesNotCoverShowsWhatLiesBeneath) {
    // On screen, so that what the window showed before could linger: a covering picture, then a smaller one.
    QImage full(8, 7, QImage::Format_RGB32);
    full.fill(kInk);
    for (const bool transparent : {false, true}) {
        Scene scene;
        // Makes the component larger than the 6 x 4 picture that comes second, leaving two columns
        // and three rows that this picture does not cover.
        scene.image->resize(8, 7);
        scene.image->SetPicture(Picture(full, ColourFormat::TrueColour));
        scene.window->show();
        // The covering picture must have reached the screen before it is replaced, or there would
        // be nothing that could linger.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(scene.window.get()));
        scene.image->Transparent = transparent;
        scene.image->SetPicture(InkAt({{1, 1}}, true));
        // repaint() paints at once, whereas update() would wait for the event loop and the grab
        // below could still see the old picture.
        scene.window->repaint();
        // Reads the screen itself. Shot() would render the window anew and so could not show
        // pixels left over from the earlier picture.
        const QImage shot = scene.window->screen()
                                    ->grabWindow(scene.window->winId())
                                    .toImage()
                                    .convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(shot.isNull());
        EXPECT_EQ(shot.pixel(1, 1), kInk);
        // The first three points lie in the component but past the picture's right or bottom edge;
        // 9, 9 lies outside the component.
        for (const QPoint beyond : {QPoint(6, 0), QPoint(7, 6), QPoint(0, 4), QPoint(9, 9)}) {
            EXPECT_EQ(shot.pixel(beyond), kGround)
                    << (transparent ? "see-through " : "opaque ") << beyond.x() << ", " << beyond.y();
        }
    }
}

TEST(ImageComponentTest, SwappingPicturesRepaintsWhatShowedAndWhatShowsNow) {
    // A see-through component asks for its old ink and its new ink only; an opaque one for all of itself.
    struct PaintSpy : QObject {
        QRegion painted;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint) {
                // Regions are added up, as the old and the new ink may arrive in one paint event
                // or in several.
                painted += static_cast<QPaintEvent*>(event)->region();
            }
            // Returning false passes the event on, so the component still paints and the shot
            // below shows the result.
            return false;
        }
    };
    for (const bool transparent : {true, false}) {
        Scene scene;
        scene.image->Transparent = transparent;
        scene.image->SetPicture(InkAt({{1, 1}}, true));
        scene.window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(scene.window.get()));
        // Lets the paints caused by showing the window finish before the spy is installed;
        // otherwise they would count as part of the swap.
        QApplication::processEvents();
        // Declared after the scene, so it is destroyed first, and Qt then drops it from the
        // component's event filters.
        PaintSpy spy;
        scene.image->installEventFilter(&spy);
        scene.image->SetPicture(InkAt({{4, 2}, {5, 2}}, true));
        // The swap only asks for a repaint; the paint event arrives when the event loop runs.
        QApplication::processEvents();
        // The old ink is one pixel at 1, 1 and the new ink a 2 x 1 strip at 4, 2. The gap between
        // them must not be painted, so a single box around both would fail; the opaque component
        // expects its full 6 x 4.
        const QRegion expected = transparent ? QRegion(1, 1, 1, 1) + QRegion(4, 2, 2, 1) : QRegion(0, 0, 6, 4);
        EXPECT_EQ(spy.painted, expected) << (transparent ? "see-through" : "opaque");
        const QImage shot = scene.window->screen()
                                    ->grabWindow(scene.window->winId())
                                    .toImage()
                                    .convertToFormat(QImage::Format_RGB32);
        // The old ink must be gone: the window shows there when see-through, the new picture's key
        // colour when opaque.
        EXPECT_EQ(shot.pixel(1, 1), transparent ? kGround : kKey);
        EXPECT_EQ(shot.pixel(4, 2), kInk);
        EXPECT_EQ(shot.pixel(5, 2), kInk);
    }
}

TEST(ImageComponentTest, AnEightBitPictureShowsAndTakesDrawingAsItsColoursSay) {
    Scene scene;
    scene.image->SetPicture(InkAt({{2, 1}}, true));
    QImage shot = scene.Shot();
    EXPECT_EQ(shot.pixel(2, 1), kInk);
    EXPECT_EQ(shot.pixel(3, 1), kKey) << "opaque: the see-through colour shows";
    EXPECT_EQ(scene.image->picture().SeeThroughColour(), kKey);
    QImage dot(1, 1, QImage::Format_RGB32);
    dot.fill(kGround);
    // Draws on a picture that so far holds 8-bit indices. The ink beside the dot has to survive,
    // and the image is in 32-bit form afterwards.
    scene.image->Canvas().Draw(3, 1, Picture(dot, ColourFormat::TrueColour), false);
    shot = scene.Shot();
    EXPECT_EQ(shot.pixel(2, 1), kInk);
    EXPECT_EQ(shot.pixel(3, 1), kGround);
    EXPECT_EQ(scene.image->picture().image().format(), QImage::Format_RGB32);
}

TEST(ImageComponentTest, PaintFollowsDrawingOnTheCanvasAndTheNewSeeThroughColour) {
    Scene scene;
    scene.image->Transparent = true;
    // The reference is kept over several draws and shots, so each shot must pick up what was drawn
    // through it since the last one.
    TCanvas& canvas = scene.image->Canvas();
    EXPECT_EQ(scene.Shot().pixel(3, 2), kGround) << "a fresh white surface is see-through in white";
    QImage blackDot(1, 1, QImage::Format_RGB32);
    blackDot.fill(qRgb(0, 0, 0));
    // The black dot is its own bottom-left pixel, so it is drawn opaque to be sure it lands on the
    // surface.
    canvas.Draw(3, 1, Picture(blackDot, ColourFormat::TrueColour), false);
    QImage shot = scene.Shot();
    EXPECT_EQ(shot.pixel(3, 1), qRgb(0, 0, 0));
    EXPECT_EQ(shot.pixel(3, 2), kGround);
    // Blackening the bottom-left pixel makes black the see-through colour, and white shows from then on.
    canvas.Draw(0, 3, Picture(blackDot, ColourFormat::TrueColour), false);
    shot = scene.Shot();
    EXPECT_EQ(shot.pixel(3, 1), kGround);
    EXPECT_EQ(shot.pixel(0, 3), kGround);
    EXPECT_EQ(shot.pixel(3, 2), qRgb(255, 255, 255));
}

TEST(ImageComponentTest, AFilledSurfaceShowsItsColourBeforeAndAfterItIsDrawnOn) {
    // A surface of one colour paints without pixels of its own until something reads or draws on them: it is
    // looked at on screen only until the draw at the end, which needs the pixels.
    const QRgb blue = qRgb(0, 0, 0xC0);
    Scene scene;
    TCanvas& canvas = scene.image->Canvas();
    canvas.SetBrushColour(QColor(blue));
    const auto expectShown = [&scene](QRgb colour, const char* step) {
        const QImage shot = scene.Shot();
        // The corners, the bottom-left among them, and one point further in; 3, 1 is also where
        // the dot is drawn later.
        for (const QPoint p : {QPoint(0, 0), QPoint(5, 3), QPoint(0, 3), QPoint(3, 1)}) {
            EXPECT_EQ(shot.pixel(p), colour) << step << " at " << p.x() << ", " << p.y();
        }
        EXPECT_EQ(shot.pixel(8, 8), kGround) << step;
    };
    expectShown(qRgb(255, 255, 255), "fresh");
    // Neither call may fill: 2, 2 is white, which is the border colour here, and x = 6 is one past
    // the last column.
    canvas.FloodFillBorder(2, 2, Qt::white);
    canvas.FloodFillBorder(6, 0, Qt::black);
    expectShown(qRgb(255, 255, 255), "a start on the border colour or outside");
    // There is no black on the surface to stop the fill, so it turns all 6 x 4 pixels blue. It
    // starts from 5, 3, the last valid pixel.
    canvas.FloodFillBorder(5, 3, Qt::black);
    expectShown(blue, "filled");
    scene.image->Transparent = true;
    // The bottom-left pixel is blue like the rest, so the whole surface is left out and the window
    // shows through.
    EXPECT_EQ(scene.Shot().pixel(3, 1), kGround) << "see-through in its own colour";
    scene.image->Transparent = false;
    QImage dot(1, 1, QImage::Format_RGB32);
    dot.fill(kInk);
    // The dot needs real pixels, and those around it must come out in the filled blue, not in the
    // white the surface started with.
    canvas.Draw(3, 1, Picture(dot, ColourFormat::TrueColour), false);
    const QImage shot = scene.Shot();
    const QImage& pixels = scene.image->picture().image();
    // Checks the painted result and the stored pixels side by side, since a surface of one colour
    // could be right in one and wrong in the other.
    for (const QPoint p : {QPoint(2, 1), QPoint(0, 0), QPoint(5, 3)}) {
        EXPECT_EQ(shot.pixel(p), blue);
        EXPECT_EQ(pixels.pixel(p), blue);
    }
    EXPECT_EQ(shot.pixel(3, 1), kInk);
    EXPECT_EQ(pixels.pixel(3, 1), kInk);
}

TEST(ImageComponentTest, HiddenComponentPaintsNothingButCanStillBeDrawn) {
    Scene scene;
    scene.image->SetPicture(WordPicture());
    scene.image->setVisible(false);
    // The top-left pixel would be ink if the component painted, so ground shows that it did not.
    EXPECT_EQ(scene.Shot().pixel(0, 0), kGround);
    TImage target(nullptr, QRect(0, 0, 6, 4));
    // Drawing from the component uses its picture and pays no heed to whether it is visible.
    target.Canvas().Draw(0, 0, *scene.image);
    EXPECT_EQ(target.picture().image().pixel(0, 0), kInk);
}

TEST(ImageComponentTest, CopyTakesThePictureAndKeepsTheTargetsOwnTransparent) {
    Scene scene;
    // The store is a local object with the window as parent. It is declared after the scene and so
    // destroyed first, which takes it off the window's list of children; in the other order the
    // window would try to delete it.
    TImage store(scene.window.get(), QRect(0, 0, 6, 4));
    // Both components lie at 0, 0, so the store is hidden to keep it out of the shots.
    store.setVisible(false);
    store.SetPicture(WordPicture());
    store.Transparent = false;
    scene.image->Transparent = true;
    scene.image->CopyPictureFrom(store);
    EXPECT_TRUE(scene.image->Transparent);
    EXPECT_FALSE(store.Transparent);
    EXPECT_EQ(scene.image->picture().image(), store.picture().image());
    EXPECT_EQ(scene.image->picture().format(), ColourFormat::TwoFiftySixColour);
    // Pixel 2, 2 holds the key, so ground here shows that the copied picture is painted with the
    // target's own flag.
    EXPECT_EQ(scene.Shot().pixel(2, 2), kGround);
    // Drawing on the copy leaves the source's picture as it was.
    QImage white(6, 4, QImage::Format_RGB32);
    white.fill(qRgb(255, 255, 255));
    // Overwrites the whole copy. If the two components still shared pixels, the ink and key
    // checked next in the store would be white.
    scene.image->Canvas().Draw(0, 0, Picture(white, ColourFormat::TrueColour), false);
    EXPECT_EQ(store.picture().image().pixel(0, 0), kInk);
    EXPECT_EQ(store.picture().image().pixel(2, 2), kKey);
    // Drawing the source through a canvas honours the source's own flag: opaque.
    TImage target(nullptr, QRect(0, 0, 6, 4));
    // The target starts out white, so pixel 2, 2 would stay white if the key were left out; the
    // key colour there means an opaque draw.
    target.Canvas().Draw(0, 0, store);
    EXPECT_EQ(target.picture().image().pixel(2, 2), kKey);
}

TEST(ImageComponentTest, DrawingAComponentOntoItselfUsesThePictureAsItWasBefore) {
    TImage image(nullptr, QRect(0, 0, 6, 4));
    image.SetPicture(WordPicture());
    const QImage before = image.picture().image().copy();  // a deep copy, so the picture stays unshared
    // Moves the picture by one pixel both ways. A draw that read its own output would smear: 1, 1
    // becomes ink from 0, 0, and 2, 2 would then take that ink instead of the key that was at 1,
    // 1.
    image.Canvas().Draw(1, 1, image);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 6; ++x) {
            const QPoint source(x - 1, y - 1);
            // The first row and column have no source pixel and keep what they had. Elsewhere the
            // old pixel is expected whatever its colour, as the component's Transparent was not
            // set.
            const QRgb expected = before.rect().contains(source) ? before.pixel(source) : before.pixel(x, y);
            EXPECT_EQ(image.picture().image().pixel(x, y), expected) << x << ", " << y;
        }
    }
}

TEST(ImageComponentTest, DrawingFromAComponentWithoutPictureChangesNothing) {
    TImage empty(nullptr, QRect(0, 0, 10, 10));
    TImage target(nullptr, QRect(0, 0, 10, 10));
    // Asking the target for its canvas still gives it a white surface, though there is nothing to
    // draw on it.
    target.Canvas().Draw(0, 0, empty);
    EXPECT_EQ(target.picture().image().pixel(5, 5), qRgb(255, 255, 255));
    // Being drawn from must not give the source a surface of its own.
    EXPECT_TRUE(empty.picture().isNull());
}

TEST(ImageComponentTest, ClickNeedsPressAndReleaseOfTheLeftButtonOverTheComponent) {
    const struct {
        const char* label;
        Qt::MouseButton button;
        QPoint releaseAt;
        int clicks;
    } cases[] = {
            {"left click", Qt::LeftButton, QPoint(3, 2), 1},
            {"right click", Qt::RightButton, QPoint(3, 2), 0},
            {"released outside", Qt::LeftButton, QPoint(30, 30), 0},
    };
    for (const auto& c : cases) {
        // A new scene for each case, so that no press or click carries over from the one before.
        Scene scene;
        scene.image->SetPicture(WordPicture());
        QSignalSpy clicks(scene.image, &TImage::Click);
        QTest::mousePress(scene.image, c.button, Qt::NoModifier, QPoint(3, 2));
        // The release goes to the same component even when its position is outside, as Qt does
        // while a button is held. At 30, 30 it is beyond the 6 x 4 component, so no click may
        // follow.
        QTest::mouseRelease(scene.image, c.button, Qt::NoModifier, c.releaseAt);
        EXPECT_EQ(clicks.count(), c.clicks) << c.label;
    }
}

}  // namespace
