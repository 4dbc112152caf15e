// The plain-bitmap reader against Qt's own: the same pixels for every depth and layout it takes, nothing for the
// rest.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QImage>

#include <cstdint>
#include <string>
#include <vector>

#include "forms/BmpReader.h"
#include "tests/forms/TestBitmaps.h"

namespace {

using test_bitmaps::Bitmap;

// Pixels from a fixed sequence, each below limit.
std::vector<unsigned> Pixels(int count, unsigned limit) {
    std::vector<unsigned> pixels;
    std::uint32_t state = 12345;
    for (int i = 0; i < count; ++i) {
        state = state * 134775813u + 1u;
        // The 64-bit product keeps what would overflow 32 bits, so the shift scales the state to 0
        // up to limit - 1. The first state is 1655067934, which gives pixel 98 for a limit of 256.
        pixels.push_back(unsigned((std::uint64_t(state) * limit) >> 32));
    }
    return pixels;
}

std::vector<QRgb> Palette(int entries) {
    std::vector<QRgb> palette;
    for (int i = 0; i < entries; ++i) {
        // The odd factor 37 gives each of up to 256 entries its own red, so a wrong index shows as
        // a wrong colour. The mask also wraps negatives: entry 20 has blue 255 - 260 = -5, which
        // becomes 251.
        palette.push_back(qRgb((i * 37) & 0xFF, (i * 91 + 17) & 0xFF, (255 - i * 13) & 0xFF));
    }
    return palette;
}

Bitmap Make(int bits, int width, int height, bool topFirst = false, std::uint32_t coloursUsed = 0,
            unsigned indexLimit = 0) {
    // Above 8 bits a pixel is a 24-bit colour and indexLimit is ignored; otherwise it is an index
    // below indexLimit, or below 1 << bits when that is 0.
    const unsigned limit = bits > 8 ? 0x1000000u : indexLimit != 0 ? indexLimit : 1u << bits;
    // Zero coloursUsed gives a full table up to 8 bits and none above. Make(4, 7, 3, false, 3, 16)
    // gets 3 entries but indices up to 15.
    const int entries = coloursUsed != 0 ? int(coloursUsed) : bits > 8 ? 0 : 1 << bits;
    return Bitmap{bits, width, height, topFirst, coloursUsed, Palette(entries), Pixels(width * height, limit)};
}

struct ReadCase {
    const char* label;
    Bitmap bitmap;
};

class PlainBmpTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(PlainBmpTest, ReadsThePixelsQtReads) {
    const QByteArray file = test_bitmaps::Write(GetParam().bitmap);
    const QImage ours = ReadPlainBmp(file);
    const QImage qts = QImage::fromData(file, "BMP");
    ASSERT_FALSE(qts.isNull());
    ASSERT_FALSE(ours.isNull());
    // The format is checked before the conversion hides it; the pixels are then compared in one
    // common format, since Qt may pick another.
    EXPECT_EQ(ours.format(), GetParam().bitmap.bits > 8 ? QImage::Format_RGB32 : QImage::Format_Indexed8);
    EXPECT_EQ(ours.convertToFormat(QImage::Format_RGB32), qts.convertToFormat(QImage::Format_RGB32));
}

// Odd widths pad their rows; short colour tables leave indices past their end.
INSTANTIATE_TEST_SUITE_P(DepthsAndLayouts, PlainBmpTest,
                         ::testing::Values(ReadCase{"two_colour", Make(1, 13, 3)},
                                           ReadCase{"two_colour_wide", Make(1, 41, 2)},
                                           ReadCase{"sixteen_colour", Make(4, 5, 4)},
                                           ReadCase{"sixteen_colour_short_table", Make(4, 7, 3, false, 3, 16)},
                                           ReadCase{"two_fifty_six_colour", Make(8, 7, 5)},
                                           ReadCase{"two_fifty_six_colour_short_table", Make(8, 6, 6, false, 4, 256)},
                                           ReadCase{"two_fifty_six_colour_top_first", Make(8, 9, 4, true)},
                                           ReadCase{"true_colour", Make(24, 5, 3)},
                                           ReadCase{"true_colour_top_first", Make(24, 3, 4, true)},
                                           ReadCase{"thirty_two_bit", Make(32, 4, 3)}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(PlainBmpTest, LeavesOtherAndBrokenFilesToNobody) {
    const QByteArray good = test_bitmaps::Write(Make(8, 4, 4));
    // Works on a copy of the good file and overwrites one little-endian 32-bit field, so a refusal
    // comes from that field alone.
    const auto patched = [&good](int offset, std::uint32_t value) {
        QByteArray file = good;
        for (int i = 0; i < 4; ++i) {
            file[offset + i] = char((value >> (8 * i)) & 0xFF);
        }
        return file;
    };
    // Planes at 26 and depth at 28 are neighbouring 16-bit fields: a four-byte patch of the planes
    // would zero the depth too.
    const auto patched16 = [&good](int offset, unsigned value) {
        QByteArray file = good;
        file[offset] = char(value & 0xFF);
        file[offset + 1] = char((value >> 8) & 0xFF);
        return file;
    };
    // The headers take 14 + 40 bytes, so the 256-entry table runs from 54 to 1078, and pixel
    // offsets 54 and 454 fall inside it. The height is signed: 0x80000001 means 2147483647 rows,
    // top first.
    const struct {
        const char* label;
        QByteArray data;
    } cases[] = {
            {"empty", QByteArray()},
            {"header cut short", good.left(40)},
            {"last row cut short", good.left(good.size() - 1)},
            {"run-length compressed", patched(30, 1)},
            {"sixteen bits", patched16(28, 16)},
            {"core header", patched(14, 12)},
            {"larger header", patched(14, 108)},
            {"two planes", patched16(26, 2)},
            {"colour table over the pixels", patched(10, 54 + 4 * 100)},
            {"pixels before the colour table ends", patched(10, 54)},
            {"more than 256 colours", patched(46, 257)},
            {"no width", patched(18, 0)},
            {"negative width", patched(18, 0xFFFFFFFFu)},
            {"no height", patched(22, 0)},
            {"two billion rows", patched(22, 0x7FFFFFFFu)},
            {"two billion rows top first", patched(22, 0x80000001u)},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(ReadPlainBmp(c.data).isNull()) << c.label;
    }
    // Without this check a reader that refused everything would pass the cases above.
    EXPECT_FALSE(ReadPlainBmp(good).isNull());
}

}  // namespace
