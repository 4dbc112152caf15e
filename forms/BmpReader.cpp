// Reading plain bitmaps without Qt's image plugins.
#include "forms/BmpReader.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// Together with the 40-byte info header this puts the colour table at byte 54, the smallest pixel
// offset ReadPlainBmp accepts.
constexpr std::int64_t kFileHeaderBytes = 14;
constexpr std::uint32_t kCoreHeaderBytes = 12;
constexpr std::uint32_t kInfoHeaderBytes = 40;
constexpr std::uint32_t kUncompressed = 0;
// Larger than any picture of the game by far; a file claiming more is refused before anything is allocated.
constexpr std::int64_t kMaxSide = 32767;

// A little-endian view over the caller's array. It owns nothing, so the array must outlive it, and
// it checks no offsets: each caller compares size() with what it is about to read first.
class Bytes {
public:
    explicit Bytes(const QByteArray& data)
        : bytes_(reinterpret_cast<const unsigned char*>(data.constData())), size_(data.size()) {}
    std::int64_t size() const { return size_; }
    const unsigned char* at(std::int64_t offset) const { return bytes_ + offset; }
    std::uint32_t U16(std::int64_t offset) const {
        return std::uint32_t(bytes_[offset]) | std::uint32_t(bytes_[offset + 1]) << 8;
    }
    // The low half comes first, so the bytes 36 04 00 00 (hex) read as 0x0436, which is 1078. The
    // arithmetic is unsigned, so a high top byte does not turn the value negative.
    std::uint32_t U32(std::int64_t offset) const { return U16(offset) | U16(offset + 2) << 16; }

private:
    const unsigned char* bytes_;
    std::int64_t size_;
};

// The colour table that follows the header: a Qt colour (opaque) for each of its entries.
QList<QRgb> ReadColourTable(const Bytes& bytes, std::int64_t entries) {
    QList<QRgb> colours;
    colours.reserve(entries);
    // Entries are four bytes each, stored blue, green, red and one byte that is ignored, hence the
    // reversed indices below.
    const unsigned char* entry = bytes.at(kFileHeaderBytes + kInfoHeaderBytes);
    for (std::int64_t i = 0; i < entries; ++i, entry += 4) {
        colours.append(qRgb(entry[2], entry[1], entry[0]));
    }
    return colours;
}

// Unpacks one stored row into one index byte per pixel, leftmost pixel in the highest bits. At 4
// bits the byte 0x3A gives 3 then 10; at 1 bit 0xA0 starts 1, 0, 1. An odd width leaves the rest
// of the last byte unread.
void ReadIndexedRow(const unsigned char* from, uchar* to, int width, int bits) {
    switch (bits) {
        case 8:
            std::memcpy(to, from, std::size_t(width));
            break;
        case 4:
            for (int x = 0; x < width; ++x) {
                to[x] = x % 2 == 0 ? from[x / 2] >> 4 : from[x / 2] & 0x0F;
            }
            break;
        default:  // 1
            for (int x = 0; x < width; ++x) {
                to[x] = (from[x / 8] >> (7 - x % 8)) & 1;
            }
            break;
    }
}

// Stored pixels are blue, green, red. At 32 bits the fourth byte is stepped over, and qRgb makes
// each pixel opaque whatever that byte held.
void ReadColourRow(const unsigned char* from, QRgb* to, int width, int bytesPerPixel) {
    for (int x = 0; x < width; ++x, from += bytesPerPixel) {
        to[x] = qRgb(from[2], from[1], from[0]);
    }
}

}  // namespace

std::optional<BmpHeader> ReadBmpHeader(const QByteArray& data) {
    const Bytes bytes(data);
    // 26 is the 14-byte file header plus the 12-byte core header, so the reads up to byte 25 are
    // in range. The size test must stay first, as it guards data[0] and data[1].
    if (bytes.size() < 26 || data[0] != 'B' || data[1] != 'M') {
        return std::nullopt;
    }
    BmpHeader header;
    header.pixelOffset = bytes.U32(10);
    header.headerBytes = bytes.U32(14);
    // The core header holds unsigned 16-bit sizes and has no compression or colour count, so those
    // two keep their zero defaults.
    if (header.headerBytes == kCoreHeaderBytes) {
        header.width = bytes.U16(18);
        header.height = bytes.U16(20);
        header.planes = bytes.U16(22);
        header.bits = int(bytes.U16(24));
        return header;
    }
    if (header.headerBytes < kInfoHeaderBytes || bytes.size() < kFileHeaderBytes + kInfoHeaderBytes) {
        return std::nullopt;
    }
    // The cast to a signed 32-bit value is what lets a top-first height come out negative:
    // 0xFFFFFFFE becomes -2 before it widens to 64 bits.
    header.width = std::int32_t(bytes.U32(18));
    header.height = std::int32_t(bytes.U32(22));
    header.planes = bytes.U16(26);
    header.bits = int(bytes.U16(28));
    header.compression = bytes.U32(30);
    header.coloursUsed = bytes.U32(46);
    return header;
}

bool BmpHeader::RowsPresent(std::int64_t dataBytes) const {
    // Three pixels at 24 bits take 12 padded bytes a row, so two rows starting at byte 54 need 78
    // bytes of data. ReadPlainBmp limits both sides before calling this, which keeps the product
    // small.
    return pixelOffset + RowBytes() * std::abs(height) <= dataBytes;
}

QImage ReadPlainBmp(const QByteArray& data) {
    const Bytes bytes(data);
    const std::optional<BmpHeader> header = ReadBmpHeader(data);
    if (!header || header->headerBytes != kInfoHeaderBytes) {
        return {};
    }
    const std::int64_t pixelOffset = header->pixelOffset;
    const std::int64_t width = header->width;
    const int bits = header->bits;
    const bool indexed = bits == 1 || bits == 4 || bits == 8;
    if (header->planes != 1 || header->compression != kUncompressed || !(indexed || bits == 24 || bits == 32)) {
        return {};
    }
    // A negative height stores the rows top first.
    const bool topFirst = header->height < 0;
    const std::int64_t height = std::abs(header->height);
    if (width <= 0 || height == 0 || width > kMaxSide || height > kMaxSide) {
        return {};
    }

    const std::int64_t coloursUsed = header->coloursUsed;
    // A count of zero stands for the full table: 2, 16 or 256 entries for 1, 4 or 8 bits.
    const std::int64_t colourEntries = indexed ? (coloursUsed != 0 ? coloursUsed : std::int64_t(1) << bits) : 0;
    const std::int64_t rowBytes = header->RowBytes();
    // The table must end before the pixels begin: 256 entries need an offset of at least 54 + 1024
    // = 1078. RowsPresent then proves the pixels lie within the data, and so the table before them
    // does too.
    if (colourEntries > 256 || kFileHeaderBytes + kInfoHeaderBytes + 4 * colourEntries > pixelOffset ||
        !header->RowsPresent(bytes.size())) {
        return {};
    }

    QImage image(int(width), int(height), indexed ? QImage::Format_Indexed8 : QImage::Format_RGB32);
    // Qt returns a null image when it cannot allocate the pixels.
    if (image.isNull()) {
        return {};
    }
    if (indexed) {
        image.setColorTable(ReadColourTable(bytes, colourEntries));
    }
    for (std::int64_t row = 0; row < height; ++row) {
        const unsigned char* from = bytes.at(pixelOffset + row * rowBytes);
        uchar* to = image.scanLine(int(topFirst ? row : height - 1 - row));
        if (indexed) {
            ReadIndexedRow(from, to, int(width), bits);
        } else {
            ReadColourRow(from, reinterpret_cast<QRgb*>(to), int(width), bits / 8);
        }
    }
    return image;
}
