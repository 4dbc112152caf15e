// The sprite sheet's window and components, the catalogue's names and the application icon.
#include <gtest/gtest.h>

#include <QIcon>

#include <cstdint>
#include <iterator>

#include "assets/Pictures.h"
#include "assets/sprites.h"

namespace {

// Checks the sprite sheet's components against the pictures that LoadPicture returns for the same
// names. The first two tests each build their own Tsprite and compare by pointer as well as by
// pixels, so a component with the right picture in the wrong place still fails. The other two need
// no sheet: they try the name lookup and sample the application icon.
TEST(SpriteSheetTest, HoldsElevenComponentsInDeclarationOrderWithTheirPictures) {
    const Tsprite sprite;
    EXPECT_EQ(sprite.windowTitle(), "Sprites");
    EXPECT_EQ(sprite.size(), QSize(696, 480));
    EXPECT_FALSE(sprite.isVisible());
    const struct {
        const char* name;
        TImage* component;
        bool transparent;
    } expected[] = {
            {"title1", sprite.title1, false},        {"title2", sprite.title2, false},
            {"redblk", sprite.redblk, true},         {"blueblk", sprite.blueblk, true},
            {"orangeblk", sprite.orangeblk, true},   {"cyanblk", sprite.cyanblk, true},
            {"greenblk", sprite.greenblk, true},     {"pinkblk", sprite.pinkblk, true},
            {"torvaneblk", sprite.torvaneblk, true}, {"blankblk", sprite.blankblk, true},
            {"board", sprite.board, false},
    };
    const QList<TImage*> children = sprite.findChildren<TImage*>(Qt::FindDirectChildrenOnly);
    // Fatal on a mismatch, because the loop below indexes both lists up to 10.
    ASSERT_EQ(children.size(), 11);
    for (int i = 0; i < 11; ++i) {
        const auto& e = expected[i];
        EXPECT_EQ(children[i], e.component) << e.name << " is not in declaration order";
        const Picture picture = LoadPicture(e.name);
        EXPECT_EQ(e.component->picture().image(), picture.image()) << e.name;
        EXPECT_EQ(e.component->picture().format(), picture.format()) << e.name;
        EXPECT_EQ(bool(e.component->Transparent), e.transparent) << e.name;
        EXPECT_EQ(e.component->size(), picture.size()) << e.name;
    }
}

TEST(SpriteSheetTest, EachCellCodeHasItsOwnTile) {
    const Tsprite sprite;
    // The index is the cell code: the single-cell shape, stamped as 7 by GeneratePiece, must come
    // out as torvaneblk.
    const char* const tileOfCode[] = {"blankblk", "redblk",   "blueblk", "orangeblk",
                                      "cyanblk",  "greenblk", "pinkblk", "torvaneblk"};
    for (std::uint8_t code = 0; code < std::size(tileOfCode); ++code) {
        const TImage& tile = sprite.TileOfCode(code);
        EXPECT_EQ(tile.picture().image(), LoadPicture(tileOfCode[code]).image()) << "code " << int(code);
        EXPECT_EQ(tile.parent(), &sprite) << "code " << int(code) << " is drawn from the sheet's own component";
    }
}

TEST(SpriteSheetTest, UnknownNamesGiveNullPictures) {
    // Near misses of real names: a missing digit, the wrong case, a path and a file extension must
    // all fail to match.
    for (const char* name : {"", "title", "vextil", "icon", "REDBLK", "../images/redblk", "redblk.bmp"}) {
        EXPECT_TRUE(LoadPicture(name).isNull()) << '"' << name << '"';
    }
    EXPECT_EQ(PictureNames().size(), 20);
}

TEST(SpriteSheetTest, ApplicationIconIsAnOpaque32PixelPicture) {
    const QIcon icon = ApplicationIcon();
    ASSERT_FALSE(icon.isNull());
    const QImage image = icon.pixmap(QSize(32, 32)).toImage();
    // QIcon may return a pixmap smaller than requested, so the size is settled before pixels as
    // far out as (26, 26) are read.
    ASSERT_EQ(image.size(), QSize(32, 32));
    EXPECT_FALSE(image.hasAlphaChannel());
    // The cells' colours: orange-brown top left, blue in the middle row, red bottom right.
    EXPECT_GT(qRed(image.pixel(5, 5)), qBlue(image.pixel(5, 5)));
    EXPECT_GT(qBlue(image.pixel(16, 16)), qRed(image.pixel(16, 16)));
    // Red must exceed twice the green, a stricter test than the one at the top left, which an
    // orange tone would also pass.
    EXPECT_GT(qRed(image.pixel(26, 26)), 2 * qGreen(image.pixel(26, 26)));
}

}  // namespace
