// A bitmap as the windows hold it: its pixels, kept as 32-bit RGB for drawing, and the colour format it was stored in.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

enum class ColourFormat { TwoColour, SixteenColour, TwoFiftySixColour, TrueColour };

class Picture {
public:
    Picture() = default;
    // Keeps the pixels as Format_RGB32 (fully opaque) whatever format the image arrives in.
    Picture(const QImage& image, ColourFormat format);

    // Reads a Windows bitmap file held in memory; a null picture when the data is not a bitmap Qt can read.
    static Picture FromBmp(const QByteArray& data);
    // A new bitmap of the given size filled with white, as a drawing surface gets on first use.
    static Picture Blank(QSize size);

    bool isNull() const { return image_.isNull(); }
    int width() const { return image_.width(); }
    int height() const { return image_.height(); }
    QSize size() const { return image_.size(); }
    ColourFormat format() const { return format_; }
    const QImage& image() const { return image_; }
    // The pixels for drawing on; a shared copy detaches first, so pictures copied from this one stay unchanged.
    QImage& editableImage() { return image_; }

    // The colour left out when the picture is drawn see-through: white for a two-colour picture, else the
    // colour of its bottom-left pixel as it is now (opaque, 0xFFRRGGBB). White for a null picture.
    QRgb SeeThroughColour() const;

private:
    QImage image_;
    ColourFormat format_ = ColourFormat::TrueColour;
};
