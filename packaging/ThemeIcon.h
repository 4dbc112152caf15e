// The application's icon at the sizes of the desktop's icon theme: pixel art scaled by nearest neighbour, with its
// background see-through.
#pragma once

#include <QImage>

// The sizes in pixels installed into the hicolor theme.
inline constexpr int kThemeIconSizesPx[] = {16, 32, 48, 64, 128, 256};

// The icon scaled to sizePx x sizePx by nearest neighbour (no new colours), as ARGB32 whose pixels of the icon's
// see-through colour (the game's rule: that of its bottom-left pixel) are fully transparent and all others opaque.
// A null image for a null icon or a size below 1.
QImage ThemeIcon(const QImage& icon, int sizePx);
