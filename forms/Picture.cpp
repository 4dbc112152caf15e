// Pictures: reading stored bitmaps and the see-through colour rule.
#include "forms/Picture.h"

#include <QColor>

namespace {

// The bit count of a Windows bitmap file, or 0 when the header is not one.
int BmpBitCount(const QByteArray& data)
{
    const auto byteAt = [&data](int i) { return static_cast<unsigned>(static_cast<unsigned char>(data[i])); };
    if (data.size() < 30 || data[0] != 'B' || data[1] != 'M') {
        return 0;
    }
    const unsigned headerSize = byteAt(14) | byteAt(15) << 8 | byteAt(16) << 16 | byteAt(17) << 24;
    if (headerSize == 12) {
        return static_cast<int>(byteAt(24) | byteAt(25) << 8);   // the old core header
    }
    if (headerSize < 40) {
        return 0;
    }
    return static_cast<int>(byteAt(28) | byteAt(29) << 8);
}

}  // namespace

Picture::Picture(const QImage& image, ColourFormat format)
    : image_(image.convertToFormat(QImage::Format_RGB32)), format_(format)
{
}

Picture Picture::FromBmp(const QByteArray& data)
{
    ColourFormat format;
    switch (BmpBitCount(data)) {
    case 1: format = ColourFormat::TwoColour; break;
    case 4: format = ColourFormat::SixteenColour; break;
    case 8: format = ColourFormat::TwoFiftySixColour; break;
    case 16:
    case 24:
    case 32: format = ColourFormat::TrueColour; break;
    default: return {};
    }
    const QImage image = QImage::fromData(data, "BMP");
    if (image.isNull()) {
        return {};
    }
    return Picture(image, format);
}

Picture Picture::Blank(QSize size)
{
    if (size.isEmpty()) {
        return {};
    }
    QImage image(size, QImage::Format_RGB32);
    if (image.isNull()) {
        return {};
    }
    image.fill(Qt::white);
    return Picture(image, ColourFormat::TrueColour);
}

QRgb Picture::SeeThroughColour() const
{
    if (format_ == ColourFormat::TwoColour || image_.isNull()) {
        return qRgb(255, 255, 255);
    }
    const auto* bottomRow = reinterpret_cast<const QRgb*>(image_.constScanLine(image_.height() - 1));
    return bottomRow[0] | 0xFF000000u;
}
