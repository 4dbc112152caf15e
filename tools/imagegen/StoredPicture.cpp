// Writing Windows bitmaps and reducing true-colour art to a palette.
#include "StoredPicture.h"

#include <QtEndian>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <unordered_map>

namespace {

// Two jobs share these helpers. The bitmap side builds a whole file in memory: headers through the
// low-byte-first writers, then the palette, then the pixel rows. The palette side counts the
// colours of an image, splits them into boxes until the free palette slots are used, and gives
// each box's mean a slot. Quantize ends in MapToPalette on both of its paths, which turns pixels
// into palette indices, and EncodeBmp later packs such indices at the picture's bit count. Pixel
// colours are given opaque alpha before they are looked up or counted.
void PutU16(QByteArray& out, std::uint16_t value) {
    out.append(static_cast<char>(value & 0xFF));
    out.append(static_cast<char>(value >> 8));
}

void PutU32(QByteArray& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) {
        out.append(static_cast<char>((value >> shift) & 0xFF));
    }
}

// Returns a squared distance, which is enough for ranking and needs no root. The largest value,
// black against white, is 9 * 255 * 255 = 585225, so int has ample room.
int ColourDistance(QRgb a, QRgb b) {
    const int dr = qRed(a) - qRed(b);
    const int dg = qGreen(a) - qGreen(b);
    const int db = qBlue(a) - qBlue(b);
    // Weighted towards green, as the eye is.
    return 3 * dr * dr + 4 * dg * dg + 2 * db * db;
}

// A group of distinct colours that will share one palette entry. Range and Weight decide which box
// is split next; Mean needs at least one colour, since it divides by the pixel count.
struct Box {
    std::vector<std::pair<QRgb, int>> colours;  // colour and pixel count
    int Range(int channel) const {
        int low = 255, high = 0;
        for (const auto& [colour, count] : colours) {
            const int v = channel == 0 ? qRed(colour) : channel == 1 ? qGreen(colour) : qBlue(colour);
            low = std::min(low, v);
            high = std::max(high, v);
        }
        return high - low;
    }
    long long Weight() const {
        long long total = 0;
        for (const auto& entry : colours) {
            total += entry.second;
        }
        return total;
    }
    QRgb Mean() const {
        double r = 0, g = 0, b = 0, total = 0;
        for (const auto& [colour, count] : colours) {
            r += qRed(colour) * double(count);
            g += qGreen(colour) * double(count);
            b += qBlue(colour) * double(count);
            total += count;
        }
        // Adding 0.5 before the cut to int rounds to nearest. Two pixels of red 10 and one of red
        // 20 average 13.33 and give 13.
        return qRgb(int(r / total + 0.5), int(g / total + 0.5), int(b / total + 0.5));
    }
};

}  // namespace

QByteArray EncodeBmp(const StoredPicture& picture) {
    const int bits = picture.bitCount;
    const QImage& image = picture.pixels;
    const bool indexed = bits != 24;
    // Indices must fit in the bits set aside for them, because the packing below ors them in
    // without masking. The exception reaches main, which prints it and exits with 1.
    if (indexed && (image.format() != QImage::Format_Indexed8 || image.colorCount() > (1 << bits))) {
        throw std::runtime_error("picture " + picture.name.toStdString() + " does not fit its colour format");
    }
    const int width = image.width();
    const int height = image.height();
    // Rows are padded to a multiple of four bytes, as the format demands. For 20 pixels that gives
    // 4 bytes at 1 bit, 12 at 4 bits and 60 at 24 bits.
    const int rowBytes = ((width * bits + 31) / 32) * 4;
    const int paletteEntries = indexed ? (1 << bits) : 0;
    // File header, info header and palette come before the pixels. A 20 x 20 picture at 4 bits
    // starts its pixels at 54 + 64 = 118 and is 118 + 12 * 20 = 358 bytes long.
    const std::uint32_t pixelOffset = 14 + 40 + 4 * paletteEntries;
    const std::uint32_t fileSize = pixelOffset + std::uint32_t(rowBytes) * std::uint32_t(height);

    QByteArray out;
    out.reserve(int(fileSize));
    out.append("BM");
    PutU32(out, fileSize);
    PutU32(out, 0);
    PutU32(out, pixelOffset);
    PutU32(out, 40);
    PutU32(out, std::uint32_t(width));
    PutU32(out, std::uint32_t(height));  // positive: rows stored bottom-up
    PutU16(out, 1);
    PutU16(out, std::uint16_t(bits));
    PutU32(out, 0);  // no compression
    PutU32(out, std::uint32_t(rowBytes) * std::uint32_t(height));
    PutU32(out, 2835);  // 72 dots per inch
    PutU32(out, 2835);
    PutU32(out, std::uint32_t(paletteEntries));
    PutU32(out, 0);
    for (int i = 0; i < paletteEntries; ++i) {
        // The table is written at its full size, with black for unused slots, because pixelOffset
        // has already counted every entry.
        const QRgb colour = i < image.colorCount() ? image.color(i) : qRgb(0, 0, 0);
        out.append(char(qBlue(colour)));
        out.append(char(qGreen(colour)));
        out.append(char(qRed(colour)));
        out.append(char(0));
    }
    const QImage rgb = indexed ? QImage() : image.convertToFormat(QImage::Format_RGB32);
    for (int y = height - 1; y >= 0; --y) {
        // The zero fill supplies the row padding and is also needed by the |= below, which only
        // sets bits.
        QByteArray row(rowBytes, '\0');
        auto* bytes = reinterpret_cast<unsigned char*>(row.data());
        for (int x = 0; x < width; ++x) {
            if (!indexed) {
                const QRgb colour = rgb.pixel(x, y);
                bytes[3 * x] = static_cast<unsigned char>(qBlue(colour));
                bytes[3 * x + 1] = static_cast<unsigned char>(qGreen(colour));
                bytes[3 * x + 2] = static_cast<unsigned char>(qRed(colour));
                continue;
            }
            const int index = image.pixelIndex(x, y);
            const int bitPos = x * bits;
            // The leftmost pixel takes the highest bits of its byte. At 4 bits, x = 0 shifts by 4
            // and x = 1 by 0, both in byte 0; at 1 bit, x = 10 lands in byte 1 shifted by 5.
            bytes[bitPos / 8] |= static_cast<unsigned char>(index << (8 - bits - bitPos % 8));
        }
        out.append(row);
    }
    return out;
}

QImage MapToPalette(const QImage& image, const QVector<QRgb>& palette, std::optional<QRgb> reserved) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    QImage out(rgb.size(), QImage::Format_Indexed8);
    out.setColorTable(palette);
    // Remembers the answer for each distinct colour, so the palette is searched once per colour
    // and not once per pixel.
    std::unordered_map<QRgb, int> nearest;
    for (int y = 0; y < rgb.height(); ++y) {
        for (int x = 0; x < rgb.width(); ++x) {
            const QRgb colour = rgb.pixel(x, y) | 0xFF000000u;
            auto found = nearest.find(colour);
            if (found == nearest.end()) {
                // Stays -1 if no entry is eligible, so the palette must hold at least one colour
                // besides the reserved one.
                int best = -1;
                int bestDistance = 0;
                for (int i = 0; i < palette.size(); ++i) {
                    const QRgb entry = palette[i] | 0xFF000000u;
                    // Keeps near matches off the see-through colour, which would punch holes in
                    // the picture. A pixel of exactly that colour passes this test and wins with
                    // distance 0.
                    if (reserved && entry == (*reserved | 0xFF000000u) && colour != entry) {
                        continue;
                    }
                    const int distance = ColourDistance(colour, entry);
                    // The strict comparison leaves ties with the lowest index.
                    if (best < 0 || distance < bestDistance) {
                        best = i;
                        bestDistance = distance;
                    }
                }
                found = nearest.emplace(colour, best).first;
            }
            out.setPixel(x, y, uint(found->second));
        }
    }
    return out;
}

QImage Quantize(const QImage& image, int maxColours, const QVector<QRgb>& fixedColours, std::optional<QRgb> reserved) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    // An ordered map, so the palette comes out in the same order on every run.
    std::map<QRgb, int> histogram;
    for (int y = 0; y < rgb.height(); ++y) {
        for (int x = 0; x < rgb.width(); ++x) {
            const QRgb colour = rgb.pixel(x, y) | 0xFF000000u;
            // Colours that already have a slot are left out, so they neither use up free slots nor
            // pull a box's mean towards them.
            if (std::find(fixedColours.begin(), fixedColours.end(), colour) == fixedColours.end() &&
                !(reserved && colour == (*reserved | 0xFF000000u))) {
                ++histogram[colour];
            }
        }
    }
    QVector<QRgb> palette;
    for (const QRgb colour : fixedColours) {
        palette.append(colour | 0xFF000000u);
    }
    if (reserved && !palette.contains(*reserved | 0xFF000000u)) {
        palette.append(*reserved | 0xFF000000u);
    }
    const int free = maxColours - int(palette.size());
    // Few enough colours: each gets its own entry and nothing is lost.
    if (int(histogram.size()) <= free) {
        for (const auto& entry : histogram) {
            palette.append(entry.first);
        }
        return MapToPalette(rgb, palette, reserved);
    }
    std::vector<Box> boxes(1);
    for (const auto& entry : histogram) {
        boxes[0].colours.emplace_back(entry.first, entry.second);
    }
    while (int(boxes.size()) < free) {
        // Split the box whose widest channel, weighted by its pixels, is the largest.
        int chosen = -1;
        double chosenScore = 0;
        int chosenChannel = 0;
        for (int i = 0; i < int(boxes.size()); ++i) {
            if (boxes[i].colours.size() < 2) {
                continue;
            }
            for (int channel = 0; channel < 3; ++channel) {
                // The square root softens the pull of large areas. A range of 100 over 400 pixels
                // scores 2000 and beats a range of 200 over 64 pixels, which scores 1600.
                const double score = boxes[i].Range(channel) * std::sqrt(double(boxes[i].Weight()));
                if (score > chosenScore) {
                    chosen = i;
                    chosenScore = score;
                    chosenChannel = channel;
                }
            }
        }
        // Nothing scored above zero, so no box has two colours left to separate.
        if (chosen < 0) {
            break;
        }
        auto& colours = boxes[chosen].colours;
        const auto channelOf = [chosenChannel](QRgb c) {
            return chosenChannel == 0 ? qRed(c) : chosenChannel == 1 ? qGreen(c) : qBlue(c);
        };
        // Ties on the channel fall back to the whole colour value, since std::sort does not keep
        // equal elements in order.
        std::sort(colours.begin(), colours.end(), [&](const auto& a, const auto& b) {
            return channelOf(a.first) != channelOf(b.first) ? channelOf(a.first) < channelOf(b.first)
                                                            : a.first < b.first;
        });
        const long long half = boxes[chosen].Weight() / 2;
        long long running = 0;
        std::size_t split = 1;
        // Cuts near the median by pixels, not by colours. Sorted counts 5, 1, 1, 1 have half = 4,
        // so the first colour stands alone; with 1, 1, 1, 5 the loop bound stops at 3. Both sides
        // thus keep at least one colour.
        for (; split < colours.size() - 1; ++split) {
            running += colours[split - 1].second;
            if (running >= half) {
                break;
            }
        }
        Box upper;
        upper.colours.assign(colours.begin() + long(split), colours.end());
        // Trim only after the upper part has been copied, and before push_back, which may move the
        // boxes and leave this reference dangling.
        colours.resize(split);
        boxes.push_back(std::move(upper));
    }
    for (const Box& box : boxes) {
        const QRgb mean = box.Mean();
        // Rounded means can coincide with each other or with a fixed colour, and a second copy
        // would waste a slot.
        if (!palette.contains(mean)) {
            palette.append(mean);
        }
    }
    // Pixels go to the nearest entry, not to the mean of their own box, so a fixed colour or a
    // neighbouring box may take them.
    return MapToPalette(rgb, palette, reserved);
}
