// The sprite sheet: eleven image components holding the tiles, the well's background and the title colourings.
#include "assets/sprites.h"

#include "assets/Pictures.h"

namespace {

// An image component showing a catalogue picture, sized to it.
TImage* MakeImage(QWidget* parent, const QString& name, QPoint at, bool transparent) {
    // The 20 x 20 size is only a starting value: callers choose the position, and the picture
    // decides the final size through AutoSize, which is therefore switched on before the picture
    // is set.
    auto* image = new TImage(parent, QRect(at, QSize(20, 20)));
    image->AutoSize = true;
    image->Transparent = transparent;
    image->SetPicture(LoadPicture(name));
    return image;
}

}  // namespace

// The image components are children of this widget, so they are destroyed with it. The tiles sit
// in one row at 24-pixel steps, from x = 8 to 8 + 7 * 24 = 176.
Tsprite::Tsprite(QWidget* parent)
    : QWidget(parent),
      title1(MakeImage(this, "title1", QPoint(8, 8), false)),
      title2(MakeImage(this, "title2", QPoint(248, 8), false)),
      redblk(MakeImage(this, "redblk", QPoint(8, 240), true)),
      blueblk(MakeImage(this, "blueblk", QPoint(32, 240), true)),
      orangeblk(MakeImage(this, "orangeblk", QPoint(56, 240), true)),
      cyanblk(MakeImage(this, "cyanblk", QPoint(80, 240), true)),
      greenblk(MakeImage(this, "greenblk", QPoint(104, 240), true)),
      pinkblk(MakeImage(this, "pinkblk", QPoint(128, 240), true)),
      torvaneblk(MakeImage(this, "torvaneblk", QPoint(152, 240), true)),
      blankblk(MakeImage(this, "blankblk", QPoint(176, 240), true)),
      board(MakeImage(this, "board", QPoint(488, 8), false)) {
    setWindowTitle("Sprites");
    resize(696, 480);
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, colours.color(QPalette::Button));
    setPalette(colours);
}

// The table's order is the mapping: code is used directly as an index, so 3 gives orangeblk, and a
// value above 7 must not be passed.
const TImage& Tsprite::TileOfCode(const std::uint8_t code) const {
    const TImage* const tiles[] = {blankblk, redblk, blueblk, orangeblk, cyanblk, greenblk, pinkblk, torvaneblk};
    return *tiles[code];
}
