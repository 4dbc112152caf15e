// Pictures: reading stored bitmaps and the see-through colour rule.
#include "forms/Picture.h"

#include <QColor>

#include "forms/BmpReader.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

// The bit count of a Windows bitmap file, or 0 when the header is not one or the pixel rows it announces are
// not all there (Qt would fill the missing rows silently).
int BmpBitCount(const QByteArray& data) {
    const auto byteAt = [&data](int i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(data[i])); };
    const auto u16At = [&byteAt](int i) { return byteAt(i) | byteAt(i + 1) << 8; };
    const auto u32At = [&byteAt](int i) {
        return byteAt(i) | byteAt(i + 1) << 8 | byteAt(i + 2) << 16 | byteAt(i + 3) << 24;
    };
    if (data.size() < 26 || data[0] != 'B' || data[1] != 'M') {
        return 0;
    }
    const std::uint32_t pixelOffset = u32At(10);
    const std::uint32_t headerSize = u32At(14);
    std::int64_t width = 0, height = 0;
    std::uint32_t bits = 0, compression = 0;
    if (headerSize == 12) {  // the old core header
        width = u16At(18);
        height = u16At(20);
        bits = u16At(24);
    } else if (headerSize >= 40 && data.size() >= 34) {
        width = static_cast<std::int32_t>(u32At(18));
        height = static_cast<std::int32_t>(u32At(22));
        bits = u16At(28);
        compression = u32At(30);
    } else {
        return 0;
    }
    if (width <= 0 || height == 0) {
        return 0;
    }
    const bool uncompressed = compression == 0 || compression == 3;
    const std::int64_t rowBytes = (width * bits + 31) / 32 * 4;
    if (uncompressed && std::int64_t(pixelOffset) + rowBytes * std::abs(height) > data.size()) {
        return 0;
    }
    return static_cast<int>(bits);
}

// An 8-bit picture whose colours are all opaque, which can be shown as it is.
bool KeptIndexed(const QImage& image) {
    if (image.format() != QImage::Format_Indexed8) {
        return false;
    }
    const QList<QRgb> colours = image.colorTable();
    return !colours.isEmpty() && std::all_of(colours.begin(), colours.end(), [](QRgb c) { return qAlpha(c) == 255; });
}

}  // namespace

Picture::Picture(const QImage& image, ColourFormat format)
    : image_(KeptIndexed(image) ? image : image.convertToFormat(QImage::Format_RGB32)), format_(format) {}

const QImage& Picture::shownImage() const {
    if (solid_) {
        image_ = QImage(solidSize_, QImage::Format_RGB32);
        image_.fill(solidColour_);
        solid_ = false;
    }
    return image_;
}

const QImage& Picture::image() const {
    shownImage();
    if (image_.format() == QImage::Format_Indexed8) {
        image_ = image_.convertToFormat(QImage::Format_RGB32);
    }
    return image_;
}

QImage& Picture::editableImage() {
    image();
    return image_;
}

Picture Picture::FromBmp(const QByteArray& data) {
    ColourFormat format;
    switch (BmpBitCount(data)) {
        case 1:
            format = ColourFormat::TwoColour;
            break;
        case 4:
            format = ColourFormat::SixteenColour;
            break;
        case 8:
            format = ColourFormat::TwoFiftySixColour;
            break;
        case 16:
        case 24:
        case 32:
            format = ColourFormat::TrueColour;
            break;
        default:
            return {};
    }
    // The game's own pictures are all plain bitmaps; Qt reads whatever else there may be.
    QImage image = ReadPlainBmp(data);
    if (image.isNull()) {
        image = QImage::fromData(data, "BMP");
    }
    if (image.isNull()) {
        return {};
    }
    return Picture(image, format);
}

Picture Picture::Blank(QSize size) {
    if (size.isEmpty()) {
        return {};
    }
    Picture blank;
    blank.solid_ = true;
    blank.solidSize_ = size;
    blank.solidColour_ = qRgb(255, 255, 255);
    return blank;
}

std::optional<QRgb> Picture::SolidColour() const {
    return solid_ ? std::optional<QRgb>(solidColour_) : std::nullopt;
}

void Picture::FillWhole(QRgb colour) {
    if (isNull()) {
        return;
    }
    solidSize_ = size();
    solidColour_ = colour | 0xFF000000u;
    solid_ = true;
    image_ = QImage();
}

QRgb Picture::SeeThroughColour() const {
    if (format_ == ColourFormat::TwoColour || isNull()) {
        return qRgb(255, 255, 255);
    }
    if (solid_) {
        return solidColour_;
    }
    return image_.pixel(0, image_.height() - 1) | 0xFF000000u;
}
