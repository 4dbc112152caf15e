// The see-through rule on the game's own pictures: tiles in the well, the blank tile, the title words, the preview.
#include <gtest/gtest.h>

#include <QWidget>

#include <algorithm>
#include <memory>
#include <vector>

#include "assets/Pictures.h"
#include "assets/sprites.h"
#include "forms/Canvas.h"
#include "forms/ImageComponent.h"

namespace {

const QRgb kBlack = qRgb(0, 0, 0);
const QRgb kWhite = qRgb(255, 255, 255);

// Checks every pixel of `after` against the rule: inside the picture at `at`, the picture's pixel unless it is
// exactly `key`, in which case `before`'s; outside it, `before`'s. Returns how many pixels were left out.
int ExpectDrawnByRule(const QImage& before, const QImage& after, const QImage& picture, QPoint at, QRgb key) {
    int leftOut = 0;
    for (int y = 0; y < after.height(); ++y) {
        for (int x = 0; x < after.width(); ++x) {
            const QPoint source = QPoint(x, y) - at;
            QRgb expected = before.pixel(x, y);
            if (picture.rect().contains(source)) {
                if (picture.pixel(source) == key) {
                    ++leftOut;
                } else {
                    expected = picture.pixel(source);
                }
            }
            if (after.pixel(x, y) != expected) {
                ADD_FAILURE() << "pixel " << x << ", " << y;
                return leftOut;
            }
        }
    }
    return leftOut;
}

// How many pixels are close to `key` (each channel within 16) without being it: the fringe that must be drawn.
int NearMisses(const QImage& picture, QRgb key) {
    int count = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb p = picture.pixel(x, y);
            count += p != key && std::abs(qRed(p) - qRed(key)) <= 16 && std::abs(qGreen(p) - qGreen(key)) <= 16 &&
                     std::abs(qBlue(p) - qBlue(key)) <= 16;
        }
    }
    return count;
}

class SeeThroughTest : public ::testing::Test {
protected:
    Tsprite sprite;
};

struct TileCase {
    const char* name;
    TImage* Tsprite::*tile;
    int corners;
};

class TileOverBoardTest : public SeeThroughTest, public ::testing::WithParamInterface<TileCase> {};

TEST_P(TileOverBoardTest, LeavesTheBoardVisibleAtTheCornersOnly) {
    const TileCase& c = GetParam();
    TImage well(nullptr, QRect(290, 86, 200, 400));
    TCanvas& canvas = well.Canvas();
    canvas.Draw(0, 0, *sprite.board);
    const QImage board = well.picture().image();
    // A few cells of the well, among them the corners of the surface.
    for (const QPoint at : {QPoint(0, 0), QPoint(60, 100), QPoint(180, 380)}) {
        const QImage before = well.picture().image();
        canvas.Draw(at.x(), at.y(), *(sprite.*c.tile));
        const QImage& tile = (sprite.*c.tile)->picture().image();
        const int leftOut = ExpectDrawnByRule(before, well.picture().image(), tile, at, tile.pixel(0, 19));
        EXPECT_EQ(leftOut, c.corners) << c.name << " at " << at.x() << ", " << at.y();
        // The board and the corner colour differ, so the corners really show the board.
        EXPECT_NE(well.picture().image().pixel(at + QPoint(0, 19)), tile.pixel(0, 19));
        EXPECT_EQ(well.picture().image().pixel(at + QPoint(0, 19)), board.pixel(at + QPoint(0, 19)));
    }
}

INSTANTIATE_TEST_SUITE_P(
        EveryTile, TileOverBoardTest,
        ::testing::Values(TileCase{"redblk", &Tsprite::redblk, 10}, TileCase{"blueblk", &Tsprite::blueblk, 10},
                          TileCase{"orangeblk", &Tsprite::orangeblk, 10}, TileCase{"cyanblk", &Tsprite::cyanblk, 10},
                          TileCase{"greenblk", &Tsprite::greenblk, 10}, TileCase{"pinkblk", &Tsprite::pinkblk, 10},
                          TileCase{"torvaneblk", &Tsprite::torvaneblk, 8}),
        [](const auto& info) { return std::string(info.param.name); });

TEST_F(SeeThroughTest, BlankTilePaintsAnOpaqueBlackSquareOverAnything) {
    ASSERT_TRUE(sprite.blankblk->Transparent);
    TImage surface(nullptr, QRect(0, 0, 200, 400));
    TCanvas& canvas = surface.Canvas();
    canvas.Draw(0, 0, *sprite.board);
    canvas.Draw(100, 100, *sprite.redblk);
    // Over the board, over a tile, over the white of a fresh surface, half off the edge.
    for (const QPoint at : {QPoint(20, 20), QPoint(100, 100), QPoint(190, 390)}) {
        const QImage before = surface.picture().image();
        canvas.Draw(at.x(), at.y(), *sprite.blankblk);
        EXPECT_EQ(ExpectDrawnByRule(before, surface.picture().image(), sprite.blankblk->picture().image(), at, kWhite),
                  0);
        for (int y = 0; y < 20; ++y) {
            for (int x = 0; x < 20; ++x) {
                if (surface.picture().image().rect().contains(at + QPoint(x, y))) {
                    ASSERT_EQ(surface.picture().image().pixel(at + QPoint(x, y)), kBlack);
                }
            }
        }
    }
}

TEST_F(SeeThroughTest, TitleWordsLeaveOutExactlyTheirBackgroundColour) {
    const QRgb key = qRgb(0x08, 0x08, 0x00);
    for (const char* name : {"torvane", "mardle", "vextil1", "vextil2"}) {
        TImage word(nullptr, QRect(0, 0, 800, 150));
        word.Transparent = true;
        word.SetPicture(LoadPicture(name));
        ASSERT_EQ(word.picture().SeeThroughColour(), key) << name;
        EXPECT_GT(NearMisses(word.picture().image(), key), 0) << name << " has no near-black fringe to test with";
        // The falling tiles' field behind the words: black with grey tiles.
        TImage field(nullptr, QRect(0, 0, 800, 150));
        TCanvas& canvas = field.Canvas();
        canvas.SetBrushColour(Qt::black);
        canvas.FloodFillBorder(0, 0, Qt::black);
        for (int x = 0; x < 800; x += 37) {
            canvas.Draw(x, (x * 13) % 140, *sprite.torvaneblk);
        }
        const QImage before = field.picture().image();
        canvas.Draw(0, 0, word);
        const int leftOut =
                ExpectDrawnByRule(before, field.picture().image(), word.picture().image(), QPoint(0, 0), key);
        EXPECT_GT(leftOut, 800 * 150 / 2) << name;
    }
}

TEST_F(SeeThroughTest, TitlePictureLeavesOutExactBlackOnly) {
    for (TImage* colouring : {sprite.title1, sprite.title2}) {
        TImage title(nullptr, QRect(24, 8, 235, 214));
        title.Transparent = true;
        title.CopyPictureFrom(*colouring);
        ASSERT_EQ(title.picture().SeeThroughColour(), kBlack);
        EXPECT_GT(NearMisses(title.picture().image(), kBlack), 0) << "no near-black fringe to test with";
        TImage below(nullptr, QRect(0, 0, 235, 214));
        below.Canvas().Draw(0, 0, *sprite.board);
        const QImage before = below.picture().image();
        below.Canvas().Draw(0, 0, title);
        EXPECT_GT(ExpectDrawnByRule(before, below.picture().image(), title.picture().image(), QPoint(0, 0), kBlack), 0);
    }
}

// The title window's third word: a hidden opaque store copied into a visible see-through component.
TEST_F(SeeThroughTest, GoldWordCopiedIntoASeeThroughComponentLosesItsBackground) {
    QWidget window;
    window.resize(800, 150);
    window.setAutoFillBackground(true);
    QPalette colours = window.palette();
    colours.setColor(QPalette::Window, QColor(0x20, 0x90, 0x30));
    window.setPalette(colours);
    auto* vextil = new TImage(&window, QRect(0, 0, 800, 150));
    vextil->AutoSize = true;
    vextil->Transparent = true;
    auto* vextil2 = new TImage(&window, QRect(88, 408, 105, 105));
    vextil2->AutoSize = true;
    vextil2->SetPicture(LoadPicture("vextil2"));
    vextil2->setVisible(false);
    ASSERT_FALSE(vextil2->Transparent);
    vextil->CopyPictureFrom(*vextil2);

    const QImage shot = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QImage ground(800, 150, QImage::Format_RGB32);
    ground.fill(qRgb(0x20, 0x90, 0x30));
    EXPECT_GT(ExpectDrawnByRule(ground, shot, vextil2->picture().image(), QPoint(0, 0), qRgb(0x08, 0x08, 0x00)), 0);
    // The store itself, drawn by its own flag, keeps its background.
    TImage target(nullptr, QRect(0, 0, 800, 150));
    target.Canvas().Draw(0, 0, *vextil2);
    EXPECT_EQ(target.picture().image(), vextil2->picture().image());
}

// What the preview shows after each new piece: the bottom-left cell decides the see-through colour for good.
TEST_F(SeeThroughTest, PreviewSeeThroughTurnsBlackWithTheFirstBlankBottomLeftCellAndStays) {
    QWidget window;
    window.resize(792, 566);
    window.setAutoFillBackground(true);
    QPalette colours = window.palette();
    colours.setColor(QPalette::Window, Qt::black);
    window.setPalette(colours);
    auto* panel = new TImage(&window, QRect(24, 200, 200, 200));
    panel->AutoSize = true;
    panel->SetPicture(LoadPicture("Image2"));
    auto* preview = new TImage(&window, QRect(80, 264, 80, 80));
    preview->Transparent = true;
    preview->AutoSize = true;
    TCanvas& canvas = preview->Canvas();
    ASSERT_EQ(preview->picture().SeeThroughColour(), kWhite);

    const struct {
        const char* label;
        TImage* Tsprite::*bottomLeft;  // the tile of matrix cell (1, 4); nullptr when empty
        QRgb seeThrough;
    } steps[] = {
            {"piece on the bottom-left cell", &Tsprite::redblk, kWhite},
            {"another piece there", &Tsprite::torvaneblk, kWhite},
            {"bottom-left cell empty", nullptr, kBlack},
            {"piece there again", &Tsprite::greenblk, kBlack},
            {"grey piece there", &Tsprite::torvaneblk, kBlack},
    };
    for (const auto& step : steps) {
        // Every cell is drawn: the bottom-left by the step, the top-right cell a red tile, the rest blank.
        for (int c = 0; c < 4; ++c) {
            for (int r = 0; r < 4; ++r) {
                const bool bottomLeft = c == 0 && r == 3;
                const TImage* tile = bottomLeft ? (step.bottomLeft ? sprite.*step.bottomLeft : sprite.blankblk)
                                                : (c == 3 && r == 0 ? sprite.redblk : sprite.blankblk);
                canvas.Draw(20 * c, 20 * r, *tile);
            }
        }
        EXPECT_EQ(preview->picture().SeeThroughColour(), step.seeThrough) << step.label;
        const QImage shot = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QImage& panelPixels = panel->picture().image();
        // A blank cell (column 2, row 2) shows black while white is see-through, the panel once black is.
        const QPoint blank(80 + 30, 264 + 30);
        EXPECT_EQ(shot.pixel(blank), step.seeThrough == kBlack ? panelPixels.pixel(blank - QPoint(24, 200)) : kBlack)
                << step.label;
        // The red tile's body is drawn either way.
        const QPoint body(80 + 60 + 10, 264 + 5);
        EXPECT_EQ(shot.pixel(body), sprite.redblk->picture().image().pixel(10, 5)) << step.label;
        EXPECT_NE(shot.pixel(body), panelPixels.pixel(body - QPoint(24, 200)));
    }
}

TEST_F(SeeThroughTest, FallingTilesAreClippedAtTheFieldsEdges) {
    TImage field(nullptr, QRect(0, 0, 792, 566));
    TCanvas& canvas = field.Canvas();
    canvas.SetBrushColour(Qt::black);
    canvas.FloodFillBorder(0, 0, Qt::black);
    for (const QPoint at : {QPoint(785, 100), QPoint(300, 560), QPoint(791, 565), QPoint(300, 566), QPoint(-15, -12)}) {
        const QImage before = field.picture().image();
        canvas.Draw(at.x(), at.y(), *sprite.torvaneblk);
        ExpectDrawnByRule(before, field.picture().image(), sprite.torvaneblk->picture().image(), at,
                          qRgb(0xC5, 0xC5, 0xC5));
        canvas.Draw(at.x(), at.y(), *sprite.blankblk);
        EXPECT_EQ(field.picture().image(), before) << "the blank tile erases the tile without a trace";
    }
}

}  // namespace
