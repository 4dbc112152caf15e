// Reading stored bitmaps into pictures, their colour formats, and the see-through colour rule.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QImage>

#include <cstdint>
#include <vector>

#include "forms/Picture.h"
#include "tests/forms/TestBitmaps.h"

namespace {

using test_bitmaps::MakeBmp;

struct FormatCase {
    const char* label;
    int bits;
    ColourFormat format;
};

class StoredFormatTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(StoredFormatTest, KeepsFormatPixelsAndBottomLeftSeeThrough) {
    const FormatCase& c = GetParam();
    // 3 x 2 pixels; the bottom-left one (index 1 / colour 0x123456) decides the see-through colour.
    const std::vector<QRgb> palette = {qRgb(0, 0, 0), qRgb(0x12, 0x34, 0x56)};
    const std::vector<unsigned> pixels =
            c.bits == 24 ? std::vector<unsigned>{0xFF0000, 0x00FF00, 0x0000FF, 0x123456, 0, 0x00FF00}
                         : std::vector<unsigned>{0, 1, 0, 1, 0, 0};
    const Picture picture = Picture::FromBmp(MakeBmp(c.bits, 3, 2, palette, pixels));
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.format(), c.format);
    EXPECT_EQ(picture.image().format(), QImage::Format_RGB32);
    EXPECT_EQ(picture.size(), QSize(3, 2));
    const QRgb expectedBottomLeft = qRgb(0x12, 0x34, 0x56);
    EXPECT_EQ(picture.image().pixel(0, 1), expectedBottomLeft);
    // A two-colour picture is see-through in white whatever its palette holds; the rest by their bottom-left pixel.
    EXPECT_EQ(picture.SeeThroughColour(),
              c.format == ColourFormat::TwoColour ? qRgb(255, 255, 255) : expectedBottomLeft);
}

INSTANTIATE_TEST_SUITE_P(EveryDepth, StoredFormatTest,
                         ::testing::Values(FormatCase{"two", 1, ColourFormat::TwoColour},
                                           FormatCase{"sixteen", 4, ColourFormat::SixteenColour},
                                           FormatCase{"twofiftysix", 8, ColourFormat::TwoFiftySixColour},
                                           FormatCase{"truecolour", 24, ColourFormat::TrueColour}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(PictureTest, SeeThroughColourFollowsTheBottomLeftPixelAsItIsNow) {
    Picture picture = Picture::Blank(QSize(4, 3));
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.SeeThroughColour(), qRgb(255, 255, 255));
    picture.editableImage().setPixel(0, 2, qRgb(1, 2, 3));
    EXPECT_EQ(picture.SeeThroughColour(), qRgb(1, 2, 3));
    picture.editableImage().setPixel(0, 0, qRgb(9, 9, 9));  // not the bottom row: no effect
    EXPECT_EQ(picture.SeeThroughColour(), qRgb(1, 2, 3));
}

TEST(PictureTest, TwoColourPictureWithoutWhiteStaysSeeThroughInWhite) {
    // Palette black and dark grey, no white anywhere: nothing of it is ever left out.
    const Picture picture = Picture::FromBmp(MakeBmp(1, 2, 2, {qRgb(0, 0, 0), qRgb(40, 40, 40)}, {0, 1, 1, 0}));
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.SeeThroughColour(), qRgb(255, 255, 255));
    EXPECT_EQ(picture.image().pixel(0, 1), qRgb(40, 40, 40));
}

TEST(PictureTest, BadDataGivesANullPicture) {
    const QByteArray good = MakeBmp(8, 4, 4, {qRgb(0, 0, 0)}, std::vector<unsigned>(16, 0));
    QByteArray hugeClaim = good;
    hugeClaim[18] = char(0x7F);  // width and height near two billion: no allocation may follow
    hugeClaim[21] = char(0x7F);
    hugeClaim[22] = char(0x7F);
    hugeClaim[25] = char(0x7F);
    QByteArray oddDepth = good;
    oddDepth[28] = 7;
    const struct {
        const char* label;
        QByteArray data;
    } cases[] = {
            {"empty", QByteArray()},        {"text", QByteArray("not a bitmap at all, just some words")},
            {"header only", good.left(20)}, {"truncated pixels", good.left(good.size() - 10)},
            {"huge dimensions", hugeClaim}, {"unknown depth", oddDepth},
    };
    for (const auto& c : cases) {
        const Picture picture = Picture::FromBmp(c.data);
        EXPECT_TRUE(picture.isNull()) << c.label;
        EXPECT_EQ(picture.SeeThroughColour(), qRgb(255, 255, 255)) << c.label;
    }
    EXPECT_TRUE(Picture::Blank(QSize(0, 5)).isNull());
}

}  // namespace
