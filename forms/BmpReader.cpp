// Reading plain bitmaps without Qt's image plugins.
#include "forms/BmpReader.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

constexpr std::int64_t kFileHeaderBytes = 14;
constexpr std::uint32_t kInfoHeaderBytes = 40;
constexpr std::uint32_t kUncompressed = 0;
// Larger than any picture of the game by far; a file claiming more is refused before anything is allocated.
constexpr std::int64_t kMaxSide = 32767;

class Bytes {
public:
    explicit Bytes(const QByteArray& data)
        : bytes_(reinterpret_cast<const unsigned char*>(data.constData())), size_(data.size()) {}
    std::int64_t size() const { return size_; }
    const unsigned char* at(std::int64_t offset) const { return bytes_ + offset; }
    std::uint32_t U16(std::int64_t offset) const {
        return std::uint32_t(bytes_[offset]) | std::uint32_t(bytes_[offset + 1]) << 8;
    }
    std::uint32_t U32(std::int64_t offset) const { return U16(offset) | U16(offset + 2) << 16; }

private:
    const unsigned char* bytes_;
    std::int64_t size_;
};

// The colour table that follows the header: a Qt colour (opaque) for each of its entries.
QList<QRgb> ReadColourTable(const Bytes& bytes, std::int64_t entries) {
    QList<QRgb> colours;
    colours.reserve(entries);
    const unsigned char* entry = bytes.at(kFileHeaderBytes + kInfoHeaderBytes);
    for (std::int64_t i = 0; i < entries; ++i, entry += 4) {
        colours.append(qRgb(entry[2], entry[1], entry[0]));
    }
    return colours;
}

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

void ReadColourRow(const unsigned char* from, QRgb* to, int width, int bytesPerPixel) {
    for (int x = 0; x < width; ++x, from += bytesPerPixel) {
        to[x] = qRgb(from[2], from[1], from[0]);
    }
}

}  // namespace

QImage ReadPlainBmp(const QByteArray& data) {
    const Bytes bytes(data);
    if (bytes.size() < kFileHeaderBytes + kInfoHeaderBytes || data[0] != 'B' || data[1] != 'M' ||
        bytes.U32(14) != kInfoHeaderBytes) {
        return {};
    }
    const std::int64_t pixelOffset = bytes.U32(10);
    const std::int64_t width = std::int32_t(bytes.U32(18));
    const std::int64_t storedHeight = std::int32_t(bytes.U32(22));
    const std::uint32_t planes = bytes.U16(26);
    const int bits = int(bytes.U16(28));
    const std::uint32_t compression = bytes.U32(30);
    const std::int64_t coloursUsed = bytes.U32(46);
    const bool indexed = bits == 1 || bits == 4 || bits == 8;
    if (planes != 1 || compression != kUncompressed || !(indexed || bits == 24 || bits == 32)) {
        return {};
    }
    // A negative height stores the rows top first.
    const bool topFirst = storedHeight < 0;
    const std::int64_t height = std::abs(storedHeight);
    if (width <= 0 || height == 0 || width > kMaxSide || height > kMaxSide) {
        return {};
    }

    const std::int64_t colourEntries = indexed ? (coloursUsed != 0 ? coloursUsed : std::int64_t(1) << bits) : 0;
    const std::int64_t rowBytes = (width * bits + 31) / 32 * 4;
    if (colourEntries > 256 || kFileHeaderBytes + kInfoHeaderBytes + 4 * colourEntries > pixelOffset ||
        pixelOffset + rowBytes * height > bytes.size()) {
        return {};
    }

    QImage image(int(width), int(height), indexed ? QImage::Format_Indexed8 : QImage::Format_RGB32);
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
