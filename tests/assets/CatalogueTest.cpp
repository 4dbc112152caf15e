// Every binding property of the catalogue's pictures: size, stored colour format, see-through pixels.
#include <gtest/gtest.h>

#include <QFile>
#include <QIcon>
#include <QImage>

#include <vector>

#include "assets/Pictures.h"
#include "tests/support/TestEntry.h"

namespace {

// As the program does: the catalogue is read ahead before the application is made, so every test of the
// catalogue checks the pictures read ahead.
void ReadPicturesAhead() {
    PictureReadAhead readAhead;
    readAhead.Run();
}
const test_support::TestEntry entry({.beforeApplication = ReadPicturesAhead});

struct Entry {
    const char* name;
    int width;
    int height;
    ColourFormat format;
    // The see-through colour expected at the bottom-left pixel; 0 when the picture is not drawn see-through.
    QRgb seeThrough;
    // Where the see-through colour must sit, and nowhere else: the tiles' cut corners.
    std::vector<QPoint> corners;
    // An area that must be exactly black: the well's window in the border, the whole blank tile.
    QRect black = QRect();
    // The well's background: grey one-pixel lines on the column boundaries and no grey anywhere else.
    bool columnGrid = false;
};

constexpr int kGridLines[] = {0, 19, 40, 60, 80, 100, 120, 140, 160, 180, 198};

const std::vector<QPoint> kColourCorners = {{0, 0}, {1, 0}, {2, 0},  {18, 0}, {19, 0},
                                            {0, 1}, {1, 1}, {0, 18}, {0, 19}, {19, 19}};
const std::vector<QPoint> kGreyCorners = {{0, 0}, {1, 0}, {18, 0}, {19, 0}, {0, 1}, {0, 18}, {0, 19}, {19, 19}};

const std::vector<Entry>& Catalogue() {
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
            {"blankblk", 20, 20, ColourFormat::TwoColour, qRgb(0xFF, 0xFF, 0xFF), {}, QRect(0, 0, 20, 20)},
            {"board", 200, 400, ColourFormat::TwoFiftySixColour, 0, {}, QRect(), true},
            {"border", 286, 541, ColourFormat::TwoFiftySixColour, 0, {}, QRect(42, 70, 200, 400)},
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

TEST_P(CatalogueTest, SizeFormatAndSeeThroughPixels) {
    const Entry& entry = GetParam();
    const Picture picture = LoadPicture(entry.name);
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.width(), entry.width);
    EXPECT_EQ(picture.height(), entry.height);
    EXPECT_EQ(picture.format(), entry.format);
    EXPECT_EQ(picture.image().format(), QImage::Format_RGB32);
    // The game reads its own pictures itself; Qt's reader must see the same pixels in the file.
    QFile file(QStringLiteral(":/images/%1.bmp").arg(QLatin1String(entry.name)));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(picture.image(), QImage::fromData(file.readAll(), "BMP").convertToFormat(QImage::Format_RGB32));
    if (entry.seeThrough != 0) {
        EXPECT_EQ(picture.SeeThroughColour(), entry.seeThrough);
    }
    if (!entry.black.isNull()) {
        for (int y = entry.black.top(); y <= entry.black.bottom(); ++y) {
            for (int x = entry.black.left(); x <= entry.black.right(); ++x) {
                ASSERT_EQ(picture.image().pixel(x, y), qRgb(0, 0, 0)) << "pixel " << x << ", " << y;
            }
        }
        // Right around the window the frame is not black.
        if (entry.black != picture.image().rect()) {
            for (const QPoint outside :
                 {entry.black.topLeft() - QPoint(1, 1), entry.black.bottomRight() + QPoint(1, 1)}) {
                EXPECT_NE(picture.image().pixel(outside), qRgb(0, 0, 0));
            }
        }
    }
    if (entry.columnGrid) {
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                const QRgb pixel = picture.image().pixel(x, y);
                const bool grey =
                        qGreen(pixel) >= 0x60 && qGreen(pixel) == qBlue(pixel) && qRed(pixel) >= qGreen(pixel);
                const bool line = std::find(std::begin(kGridLines), std::end(kGridLines), x) != std::end(kGridLines);
                ASSERT_EQ(grey, line) << "pixel " << x << ", " << y;
            }
        }
    }
    if (entry.corners.empty()) {
        return;
    }
    // The see-through colour sits exactly at the listed corners, so a drawn tile has cut corners and no holes.
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const bool corner =
                    std::find(entry.corners.begin(), entry.corners.end(), QPoint(x, y)) != entry.corners.end();
            EXPECT_EQ(picture.image().pixel(x, y) == entry.seeThrough, corner) << "pixel " << x << ", " << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryPicture, CatalogueTest, ::testing::ValuesIn(Catalogue()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
