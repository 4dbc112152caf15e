// A reader for the plain Windows bitmaps the game ships: uncompressed, with the 40-byte header, at 1, 4, 8, 24 or
// 32 bits a pixel. Qt reads any bitmap, but its first read of a picture looks through every image-format plugin
// installed, which cost the title window more than all of its pictures together.
#pragma once

#include <QByteArray>
#include <QImage>

#include <cstdint>
#include <optional>

// What a bitmap file's header says, from either the old 12-byte core header or the 40-byte (or longer) one.
struct BmpHeader {
    std::int64_t pixelOffset = 0;
    std::uint32_t headerBytes = 0;
    std::int64_t width = 0;
    std::int64_t height = 0;  // negative: the rows are stored top first
    std::uint32_t planes = 1;
    int bits = 0;
    std::uint32_t compression = 0;
    std::int64_t coloursUsed = 0;

    // The bytes of one stored row of pixels, padded to four.
    std::int64_t RowBytes() const { return (width * bits + 31) / 32 * 4; }
    // True when every row of pixels the header announces is in data (uncompressed pictures only).
    bool RowsPresent(std::int64_t dataBytes) const;
};

// Nothing when data does not start with a bitmap header of either kind.
std::optional<BmpHeader> ReadBmpHeader(const QByteArray& data);

// The pixels as Qt's own reader gives them (an 8-bit indexed image with the file's colour table for 1, 4 and 8
// bits, Format_RGB32 for 24 and 32), or a null image when the data is not a whole plain bitmap of those kinds.
QImage ReadPlainBmp(const QByteArray& data);
