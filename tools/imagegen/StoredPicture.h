// A picture as the generator stores it: indexed pixels with a palette (1, 4 or 8 bits) or 24-bit colour.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QVector>

#include <optional>

struct StoredPicture {
    QString name;
    int bitCount = 24;  // 1, 4, 8 or 24
    QImage pixels;      // Format_Indexed8 with at most 2^bitCount colours, or Format_RGB32 for 24 bits

    QImage ToRgb() const { return pixels.convertToFormat(QImage::Format_RGB32); }
};

// The bytes of a Windows bitmap file (bottom-up rows, no compression) for the picture.
QByteArray EncodeBmp(const StoredPicture& picture);

// Maps a true-colour image onto at most maxColours colours by median cut. The fixed colours are always in the
// palette. A reserved colour (a see-through colour) is given only to pixels that have exactly that colour;
// every other pixel maps to its nearest other palette colour.
QImage Quantize(const QImage& image, int maxColours, const QVector<QRgb>& fixedColours,
                std::optional<QRgb> reserved = std::nullopt);

// Maps every pixel to the nearest colour of the given palette.
QImage MapToPalette(const QImage& image, const QVector<QRgb>& palette, std::optional<QRgb> reserved = std::nullopt);
