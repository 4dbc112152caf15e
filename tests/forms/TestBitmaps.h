// Writes small uncompressed Windows bitmap files for the picture tests.
#pragma once

#include <QByteArray>
#include <QColor>

#include <cstdint>
#include <vector>

namespace test_bitmaps {

inline void PutU16(QByteArray& out, unsigned value) {
    out.append(char(value & 0xFF));
    out.append(char((value >> 8) & 0xFF));
}

inline void PutU32(QByteArray& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) {
        out.append(char((value >> shift) & 0xFF));
    }
}

struct Bitmap {
    int bits = 8;
    int width = 1;
    int height = 1;
    bool topFirst = false;          // stored with a negative height, rows top first
    std::uint32_t coloursUsed = 0;  // the header's count of colours; 0: as many as the depth allows
    std::vector<QRgb> palette;      // entries written: coloursUsed, or all the depth allows
    std::vector<unsigned> pixels;   // palette indices, or 0xRRGGBB above 8 bits; top row first
};

inline QByteArray Write(const Bitmap& b) {
    const int rowBytes = ((b.width * b.bits + 31) / 32) * 4;
    const int entries = b.bits > 8 ? 0 : b.coloursUsed != 0 ? int(b.coloursUsed) : 1 << b.bits;
    QByteArray out("BM");
    PutU32(out, std::uint32_t(54 + 4 * entries + rowBytes * b.height));
    PutU32(out, 0);
    PutU32(out, std::uint32_t(54 + 4 * entries));
    PutU32(out, 40);
    PutU32(out, std::uint32_t(b.width));
    PutU32(out, std::uint32_t(b.topFirst ? -b.height : b.height));
    PutU16(out, 1);
    PutU16(out, unsigned(b.bits));
    PutU32(out, 0);  // uncompressed
    PutU32(out, 0);
    PutU32(out, 0);
    PutU32(out, 0);
    PutU32(out, b.coloursUsed);
    PutU32(out, 0);
    for (int i = 0; i < entries; ++i) {
        const QRgb c = i < int(b.palette.size()) ? b.palette[std::size_t(i)] : 0;
        out.append(char(qBlue(c)));
        out.append(char(qGreen(c)));
        out.append(char(qRed(c)));
        out.append(char(0));
    }
    for (int row = 0; row < b.height; ++row) {
        const int y = b.topFirst ? row : b.height - 1 - row;
        QByteArray line(rowBytes, '\0');
        for (int x = 0; x < b.width; ++x) {
            const unsigned value = b.pixels[std::size_t(y * b.width + x)];
            if (b.bits > 8) {
                const int at = x * b.bits / 8;
                line[at] = char(value & 0xFF);
                line[at + 1] = char((value >> 8) & 0xFF);
                line[at + 2] = char((value >> 16) & 0xFF);
                if (b.bits == 32) {
                    line[at + 3] = char(0x80);  // a stray alpha byte, which a plain bitmap does not have
                }
            } else {
                const int bit = x * b.bits;
                line[bit / 8] = char(line[bit / 8] | char(value << (8 - b.bits - bit % 8)));
            }
        }
        out.append(line);
    }
    return out;
}

// A bottom-up bitmap with a full colour table.
inline QByteArray MakeBmp(int bits, int width, int height, const std::vector<QRgb>& palette,
                          const std::vector<unsigned>& pixels) {
    return Write(Bitmap{bits, width, height, false, 0, palette, pixels});
}

}  // namespace test_bitmaps
