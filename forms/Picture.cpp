// Pictures: reading stored bitmaps and the see-through colour rule.
#include "forms/Picture.h"

#include <QColor>

#include "forms/BmpReader.h"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace {

// The bit count of a Windows bitmap file, or 0 when the header is not one or the pixel rows it announces are
// not all there (Qt would fill the missing rows silently).
int BmpBitCount(const QByteArray& data) {
    const std::optional<BmpHeader> header = ReadBmpHeader(data);
    if (!header || header->width <= 0 || header->height == 0) {
        return 0;
    }
    const bool uncompressed = header->compression == 0 || header->compression == 3;
    if (uncompressed && !header->RowsPresent(data.size())) {
        return 0;
    }
    return header->bits;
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
