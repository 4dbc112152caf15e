// A bitmap as the windows hold it: its pixels, as 32-bit RGB for drawing, and the colour format it was stored in.
// A 256-colour picture keeps its one byte a pixel until something reads or draws on it as 32-bit RGB: most of
// the game's pictures are only ever shown, and a quarter of the memory is also a quarter of the pages to map
// while the game starts.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <optional>

enum class ColourFormat { TwoColour, SixteenColour, TwoFiftySixColour, TrueColour };

class Picture {
public:
    Picture() = default;
    // Keeps the pixels as Format_RGB32 (fully opaque), or an 8-bit indexed image of opaque colours as it is
    // until image() or editableImage() is first called.
    Picture(const QImage& image, ColourFormat format);

    // Reads a Windows bitmap file held in memory; a null picture when the data is not a bitmap Qt can read.
    static Picture FromBmp(const QByteArray& data);
    // A new bitmap of the given size filled with white, as a drawing surface gets on first use.
    static Picture Blank(QSize size);

    // A blank picture, or one filled whole since, is one colour without pixels until something reads or draws
    // on them: the title's background is filled as its window shows and drawn on only after the first frame.
    std::optional<QRgb> SolidColour() const;
    // Every pixel becomes colour (opaque).
    void FillWhole(QRgb colour);

    bool isNull() const { return image_.isNull() && !solid_; }
    int width() const { return size().width(); }
    int height() const { return size().height(); }
    QSize size() const { return solid_ ? solidSize_ : image_.size(); }
    ColourFormat format() const { return format_; }
    // The pixels as Format_RGB32.
    const QImage& image() const;
    // The pixels for drawing on, as Format_RGB32; a shared copy detaches first, so pictures copied from this
    // one stay unchanged.
    QImage& editableImage();
    // The pixels for showing: Format_RGB32 or Format_Indexed8 with an opaque colour table, whichever is held.
    const QImage& shownImage() const;

    // The colour left out when the picture is drawn see-through: white for a two-colour picture, else the
    // colour of its bottom-left pixel as it is now (opaque, 0xFFRRGGBB). White for a null picture.
    QRgb SeeThroughColour() const;

private:
    // Format_RGB32, or Format_Indexed8 until image() or editableImage() converts it; null while solid.
    mutable QImage image_;
    mutable bool solid_ = false;
    QSize solidSize_;
    QRgb solidColour_ = 0;
    ColourFormat format_ = ColourFormat::TrueColour;
};
