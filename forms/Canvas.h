// The drawing surface of an image component: see-through drawing of pictures, a brush and a border flood fill.
#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>

#include <vector>

class Picture;
class TImage;

// Draws picture onto destination with its top-left corner at `at`, clipped to the destination. With
// seeThrough set, pixels exactly equal to the picture's see-through colour leave the destination as it was.
// The destination must be Format_RGB32; anything else is left untouched.
void DrawPicture(QImage& destination, QPoint at, const Picture& picture, bool seeThrough);

class TCanvas {
public:
    explicit TCanvas(TImage& owner);
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    // Draws source's picture whole at x, y honouring source's Transparent; nothing when it has no picture.
    void Draw(int x, int y, const TImage& source);
    // The same with a picture and see-through flag given directly.
    void Draw(int x, int y, const Picture& picture, bool transparent);

    void SetBrushColour(QColor colour);
    // Fills with the brush from x, y outwards over every 4-connected pixel that is not exactly borderColour.
    // Nothing happens when x, y lies outside the bitmap or on a pixel of the border colour.
    void FloodFillBorder(int x, int y, QColor borderColour);

private:
    // The squares drawn since the owner was last told, told at once when the program is next idle: the title
    // screen draws two hundred scattered tiles a tick, and adding them to the owner's dirty region one by one
    // costs time that grows with the square of their number.
    void MarkDrawn(QRect square);
    void TellOwner();

    TImage& owner_;
    QColor brush_ = Qt::white;
    std::vector<QRect> drawn_;
};
