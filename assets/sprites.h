// The sprite sheet: a window that is never shown and only owns the tiles and shared pictures by name.
#pragma once

#include <QWidget>

#include <cstdint>

#include "forms/ImageComponent.h"

class Tsprite : public QWidget {
    Q_OBJECT
public:
    explicit Tsprite(QWidget* parent = nullptr);

    // The tile that shows cell code code, 0 to 7: blankblk for an empty cell, then red, blue, orange, cyan,
    // green and pink for the shapes 1 to 6, and torvaneblk for grey.
    const TImage& TileOfCode(std::uint8_t code) const;

    // Owned by this window (Qt parent). The tiles are Transparent; title1, title2 and board are not.
    TImage* title1;
    TImage* title2;
    TImage* redblk;
    TImage* blueblk;
    TImage* orangeblk;
    TImage* cyanblk;
    TImage* greenblk;
    TImage* pinkblk;
    TImage* torvaneblk;
    TImage* blankblk;
    TImage* board;
};
