// Every binding property of the catalogue's pictures: size, stored colour format, see-through pixels.
#include <gtest/gtest.h>

#include <QApplication>
#include <QIcon>

#include <vector>

#include "assets/Pictures.h"

namespace {

struct Entry {
    const char* name;
    int width;
    int height;
    ColourFormat format;
    // The see-through colour expected at the bottom-left pixel; 0 when the picture is not drawn see-through.
    QRgb seeThrough;
    // Where the see-through colour must sit, and nowhere else: the tiles' cut corners.
    std::vector<QPoint> corners;
};

const std::vector<QPoint> kColourCorners = {{0, 0}, {1, 0}, {2, 0}, {18, 0}, {19, 0}, {0, 1},
                                            {1, 1}, {0, 18}, {0, 19}, {19, 19}};
const std::vector<QPoint> kGreyCorners = {{0, 0}, {1, 0}, {18, 0}, {19, 0}, {0, 1}, {0, 18}, {0, 19}, {19, 19}};

const std::vector<Entry>& Catalogue()
{
    static const std::vector<Entry> entries = {
        {"title1", 235, 214, ColourFormat::SixteenColour, 0, {}},
        {"title2", 235, 214, ColourFormat::SixteenColour, 0, {}},
        {"redblk", 20, 20, ColourFormat::SixteenColour, qRgb(0xF1, 0xC1, 0xC1), kColourCorners},
        {"blueblk", 20, 20, ColourFormat::SixteenColour, qRgb(0xC1, 0xCC, 0xF1), kColourCorners},
        {"orangeblk", 20, 20, ColourFormat::SixteenColour, qRgb(0xEB, 0xD1, 0xC7), kColourCorners},
        {"cyanblk", 20, 20, ColourFormat::SixteenColour, qRgb(0xC1, 0xF0, 0xF1), kColourCorners},
        {"greenblk", 20, 20, ColourFormat::SixteenColour, qRgb(0xC7, 0xEB, 0xD0), kColourCorners},
        {"pinkblk", 20, 20, ColourFormat::SixteenColour, qRgb(0xF1, 0xC1, 0xE4), kColourCorners},
        {"torvaneblk", 20, 20, ColourFormat::TrueColour, qRgb(0xC5, 0xC5, 0xC5), kGreyCorners},
        {"blankblk", 20, 20, ColourFormat::TwoColour, qRgb(0xFF, 0xFF, 0xFF), {}},
        {"board", 200, 400, ColourFormat::TwoFiftySixColour, 0, {}},
        {"border", 286, 541, ColourFormat::TwoFiftySixColour, 0, {}},
        {"Image1", 200, 300, ColourFormat::TwoFiftySixColour, 0, {}},
        {"Image2", 200, 200, ColourFormat::TwoFiftySixColour, 0, {}},
        {"minimizeimage", 20, 20, ColourFormat::SixteenColour, 0, {}},
        {"closeimage", 20, 20, ColourFormat::SixteenColour, 0, {}},
        {"torvane", 800, 150, ColourFormat::TwoFiftySixColour, qRgb(0x08, 0x08, 0x00), {}},
        {"mardle", 800, 150, ColourFormat::TwoFiftySixColour, qRgb(0x08, 0x08, 0x00), {}},
        {"vextil1", 800, 150, ColourFormat::TwoFiftySixColour, qRgb(0x08, 0x08, 0x00), {}},
        {"vextil2", 800, 150, ColourFormat::TwoFiftySixColour, qRgb(0x08, 0x08, 0x00), {}},
    };
    return entries;
}

class CatalogueTest : public ::testing::TestWithParam<Entry> {};

TEST_P(CatalogueTest, SizeFormatAndSeeThroughPixels)
{
    const Entry& entry = GetParam();
    const Picture picture = LoadPicture(entry.name);
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.width(), entry.width);
    EXPECT_EQ(picture.height(), entry.height);
    EXPECT_EQ(picture.format(), entry.format);
    EXPECT_EQ(picture.image().format(), QImage::Format_RGB32);
    if (entry.seeThrough != 0) {
        EXPECT_EQ(picture.SeeThroughColour(), entry.seeThrough);
    }
    if (entry.corners.empty()) {
        return;
    }
    // The see-through colour sits exactly at the listed corners, so a drawn tile has cut corners and no holes.
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const bool corner = std::find(entry.corners.begin(), entry.corners.end(), QPoint(x, y)) != entry.corners.end();
            EXPECT_EQ(picture.image().pixel(x, y) == entry.seeThrough, corner) << "pixel " << x << ", " << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryPicture, CatalogueTest, ::testing::ValuesIn(Catalogue()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
