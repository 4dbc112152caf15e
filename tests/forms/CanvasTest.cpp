// Drawing pictures on a surface: the exact see-through rule, clipping at every edge, and the border flood fill.
#include <gtest/gtest.h>

#include <QImage>
#include <QRandomGenerator>

#include "forms/Canvas.h"
#include "forms/ImageComponent.h"
#include "forms/Picture.h"

namespace {

// Random pixels, with about a third of them the see-through colour of the bottom-left pixel.
Picture NoisyPicture(QSize size, quint32 seed) {
    // The fixed seed repeats the same picture on each run, so a failing pixel can be found again.
    QRandomGenerator random(seed);
    QImage image(size, QImage::Format_RGB32);
    const QRgb key = qRgb(0x08, 0x08, 0x00);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            // The top byte is forced to 0xFF because pixel() reports RGB32 pixels as opaque, and
            // the comparisons take in all 32 bits.
            image.setPixel(x, y, random.bounded(3) == 0 ? key : (random.generate() | 0xFF000000u));
        }
    }
    // Set last, since the random loop may have put another colour in the corner that names the
    // see-through colour.
    image.setPixel(0, size.height() - 1, key);
    return Picture(image, ColourFormat::TwoFiftySixColour);
}

QImage Surface(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            // On the 60 x 40 surface neither product wraps into a repeat, so each position has its
            // own colour and a pixel changed or moved by mistake cannot go unnoticed.
            image.setPixel(x, y, qRgb(x * 7 % 256, y * 5 % 256, 200));
        }
    }
    return image;
}

struct Placement {
    const char* label;
    QPoint at;
};

class ClippingTest : public ::testing::TestWithParam<Placement> {};

// The drawn result, pixel by pixel, against the rule written out plainly.
TEST_P(ClippingTest, MatchesThePixelRuleInsideAndLeavesTheRestAlone) {
    const Picture picture = NoisyPicture(QSize(23, 17), 7);
    const QRgb key = picture.SeeThroughColour();
    for (const bool seeThrough : {true, false}) {
        const QImage before = Surface(QSize(60, 40));
        // The two images share pixels until the draw writes to one, which then gets its own;
        // before keeps the old surface.
        QImage after = before;
        DrawPicture(after, GetParam().at, picture, seeThrough);
        for (int y = 0; y < after.height(); ++y) {
            for (int x = 0; x < after.width(); ++x) {
                // Maps a surface position back into the picture: with the picture at -5, -4,
                // surface pixel 0, 0 shows picture pixel 5, 4. Even the placement at two billion
                // stays within int here, as 59 + 2000000000 is below 2147483647.
                const QPoint source = QPoint(x, y) - GetParam().at;
                QRgb expected = before.pixel(x, y);
                if (picture.image().rect().contains(source)) {
                    const QRgb pixel = picture.image().pixel(source);
                    if (!seeThrough || pixel != key) {
                        expected = pixel;
                    }
                }
                ASSERT_EQ(after.pixel(x, y), expected)
                        << GetParam().label << " at " << x << ", " << y << (seeThrough ? " see-through" : " opaque");
            }
        }
    }
}

// The picture is 23 x 17 on a 60 x 40 surface. At x = 50 it would end at 73, so 10 columns remain;
// at 60 or at y = 40 it starts just past the last pixel; at -200 it ends well left of the surface.
// The last placement would expose sums that overflow.
INSTANTIATE_TEST_SUITE_P(Edges, ClippingTest,
                         ::testing::Values(Placement{"inside", {10, 9}}, Placement{"topleft", {-5, -4}},
                                           Placement{"right", {50, 3}}, Placement{"bottom", {2, 33}},
                                           Placement{"bottomright", {45, 30}}, Placement{"overhangs", {-200, 5}},
                                           Placement{"pastright", {60, 0}}, Placement{"pastbottom", {0, 40}},
                                           Placement{"farout", {-2000000000, 2000000000}}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(SeeThroughRuleTest, OnlyTheExactColourIsLeftOut) {
    const QRgb key = qRgb(0x80, 0x40, 0x20);
    // Each colour differs from the key by one step in a single channel, so a match with any
    // tolerance would leave out at least one of them.
    const QRgb near[] = {qRgb(0x81, 0x40, 0x20), qRgb(0x80, 0x41, 0x20), qRgb(0x80, 0x40, 0x21),
                         qRgb(0x7F, 0x40, 0x20)};
    QImage image(5, 2, QImage::Format_RGB32);
    for (int x = 0; x < 4; ++x) {
        image.setPixel(x, 0, near[x]);
    }
    image.setPixel(4, 0, key);
    // Fills the bottom row with the key, so the bottom-left pixel names it as the see-through
    // colour.
    for (int x = 0; x < 5; ++x) {
        image.setPixel(x, 1, key);
    }
    const Picture picture(image, ColourFormat::SixteenColour);
    QImage surface(5, 2, QImage::Format_RGB32);
    // Blue is neither the key nor one of the near colours, so a pixel that is still blue was not
    // drawn.
    surface.fill(qRgb(0, 0, 255));
    DrawPicture(surface, QPoint(0, 0), picture, true);
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(surface.pixel(x, 0), near[x]) << "near colour " << x << " must be drawn";
    }
    EXPECT_EQ(surface.pixel(4, 0), qRgb(0, 0, 255));
    EXPECT_EQ(surface.pixel(2, 1), qRgb(0, 0, 255));
}

TEST(SeeThroughRuleTest, TwoColourPictureLeavesOutWhiteOnly) {
    QImage image(2, 2, QImage::Format_RGB32);
    image.setPixel(0, 0, qRgb(255, 255, 255));
    image.setPixel(1, 0, qRgb(0, 0, 0));
    image.setPixel(0, 1, qRgb(0, 0, 0));  // bottom-left black, yet white is the see-through colour
    image.setPixel(1, 1, qRgb(0, 0, 0));
    const Picture picture(image, ColourFormat::TwoColour);
    QImage surface(2, 2, QImage::Format_RGB32);
    surface.fill(qRgb(10, 200, 10));
    DrawPicture(surface, QPoint(0, 0), picture, true);
    EXPECT_EQ(surface.pixel(0, 0), qRgb(10, 200, 10));
    EXPECT_EQ(surface.pixel(1, 0), qRgb(0, 0, 0));
    // The bottom-left pixel is drawn, so its black was not taken as the see-through colour.
    EXPECT_EQ(surface.pixel(0, 1), qRgb(0, 0, 0));
}

TEST(SeeThroughRuleTest, AnIndexedSourceIsConvertedOnceNotAtEveryDraw) {
    // The title draws a two-colour tile a hundred times a tick: its 32-bit pixels are made on the first draw
    // and kept by the picture, not remade on every draw's handle of it.
    QImage indexed(2, 2, QImage::Format_Indexed8);
    indexed.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    // Index 1 is black, which a two-colour picture does not leave out, so each draw writes the
    // whole tile.
    indexed.fill(1);
    TImage tile(nullptr, QRect(0, 0, 2, 2));
    tile.SetPicture(Picture(indexed, ColourFormat::TwoColour));
    // Setting the picture converts nothing: it is still indexed until the first draw.
    ASSERT_EQ(tile.picture().shownImage().format(), QImage::Format_Indexed8);
    TImage surface(nullptr, QRect(0, 0, 4, 4));
    surface.Canvas().Draw(0, 0, tile);
    const QImage& kept = tile.picture().shownImage();
    EXPECT_EQ(kept.format(), QImage::Format_RGB32);
    // The cache key changes when an image is replaced or modified, so an equal key after the
    // second draw shows that the same 32-bit pixels were used again.
    const qint64 keptKey = kept.cacheKey();
    surface.Canvas().Draw(2, 2, tile);
    EXPECT_EQ(tile.picture().shownImage().cacheKey(), keptKey);
    // The second draw put the tile at 2, 2, so this is its pixel 1, 1; it shows that the kept
    // pixels really were drawn.
    EXPECT_EQ(surface.picture().image().pixel(3, 3), qRgb(0, 0, 0));
}

TEST(SeeThroughRuleTest, UnsuitableSurfacesAreLeftUntouched) {
    const Picture picture = NoisyPicture(QSize(4, 4), 3);
    QImage indexed(8, 8, QImage::Format_Indexed8);
    indexed.setColorCount(2);
    indexed.fill(1);
    // A shared copy is enough: a write to the indexed image would detach it and leave this one as
    // it was.
    const QImage before = indexed;
    DrawPicture(indexed, QPoint(0, 0), picture, true);
    EXPECT_EQ(indexed, before);
    QImage null;
    DrawPicture(null, QPoint(0, 0), picture, true);
    EXPECT_TRUE(null.isNull());
    QImage surface = Surface(QSize(8, 8));
    const QImage untouched = surface;
    // The third case turns it round: a good surface, but a null picture.
    DrawPicture(surface, QPoint(0, 0), Picture(), true);
    EXPECT_EQ(surface, untouched);
}

struct FillCase {
    const char* label;
    QPoint start;
    QColor brush;
    QRgb inside;   // expected colour of the 8 x 8 pixels walled in
    QRgb outside;  // expected colour of everything outside the walls
};

class FloodFillTest : public ::testing::TestWithParam<FillCase> {};

// A 30 x 20 white surface with a closed black box: walls at 5..14 x 5..14 around 8 x 8 white pixels.
TEST_P(FloodFillTest, SpreadsUpToTheBorderColourOnly) {
    const FillCase& c = GetParam();
    const QRgb white = qRgb(255, 255, 255);
    const QRgb black = qRgb(0, 0, 0);
    // The box is built apart as a black 10 x 10 picture with a white middle, then drawn at 5, 5,
    // so its inside covers 6 to 13 both ways.
    QImage walls(10, 10, QImage::Format_RGB32);
    walls.fill(black);
    for (int y = 1; y < 9; ++y) {
        for (int x = 1; x < 9; ++x) {
            walls.setPixel(x, y, white);
        }
    }
    TImage image(nullptr, QRect(0, 0, 30, 20));
    TCanvas& canvas = image.Canvas();
    // Drawn opaque, so that neither the black nor the white of the box can be left out; the first
    // Canvas() call has already made the surface white.
    canvas.Draw(5, 5, Picture(walls, ColourFormat::TrueColour), false);
    canvas.SetBrushColour(c.brush);
    canvas.FloodFillBorder(c.start.x(), c.start.y(), QColor(black));
    const QImage& result = image.picture().image();
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 30; ++x) {
            // The wall is what lies in the outer square but not in the inner one: 5, 5 is wall, 6,
            // 6 is inside and 15, 15 is outside.
            const bool wall = QRect(5, 5, 10, 10).contains(x, y) && !QRect(6, 6, 8, 8).contains(x, y);
            const QRgb expected = wall ? black : QRect(6, 6, 8, 8).contains(x, y) ? c.inside : c.outside;
            ASSERT_EQ(result.pixel(x, y), expected) << c.label << " at " << x << ", " << y;
        }
    }
}

// A fill from 0, 0 must flow round the box, and one from 9, 9 must stay in it. A start on the wall
// or off the surface changes nothing; x = 30 is the first column past the edge. With a black brush
// the filled pixels themselves turn into border colour, yet the whole outside must still be
// reached.
INSTANTIATE_TEST_SUITE_P(
        Starts, FloodFillTest,
        ::testing::Values(FillCase{"outside", {0, 0}, QColor(255, 0, 0), qRgb(255, 255, 255), qRgb(255, 0, 0)},
                          FillCase{"inside", {9, 9}, QColor(255, 0, 0), qRgb(255, 0, 0), qRgb(255, 255, 255)},
                          FillCase{"onwall", {5, 5}, QColor(255, 0, 0), qRgb(255, 255, 255), qRgb(255, 255, 255)},
                          FillCase{"offleft", {-1, 3}, QColor(255, 0, 0), qRgb(255, 255, 255), qRgb(255, 255, 255)},
                          FillCase{"offright", {30, 0}, QColor(255, 0, 0), qRgb(255, 255, 255), qRgb(255, 255, 255)},
                          FillCase{"brushisborder", {20, 15}, QColor(0, 0, 0), qRgb(255, 255, 255), qRgb(0, 0, 0)}),
        [](const auto& info) { return std::string(info.param.label); });

TEST(FloodFillTest, BlackensAFreshWindowSizedSurface) {
    // The fill has to cover 792 x 566 = 448272 pixels, far too many for a fill that recursed once
    // per pixel.
    TImage image(nullptr, QRect(0, 0, 792, 566));
    TCanvas& canvas = image.Canvas();
    canvas.SetBrushColour(Qt::black);
    canvas.FloodFillBorder(0, 0, Qt::black);
    const QImage& result = image.picture().image();
    ASSERT_EQ(result.size(), QSize(792, 566));
    for (int y = 0; y < result.height(); ++y) {
        // Reading the row directly avoids a pixel() call for each position. It also compares the
        // unused top byte, so the fill must store 0xFF there.
        const auto* row = reinterpret_cast<const QRgb*>(result.constScanLine(y));
        for (int x = 0; x < result.width(); ++x) {
            ASSERT_EQ(row[x], qRgb(0, 0, 0)) << x << ", " << y;
        }
    }
}

}  // namespace
