// The 20 x 20 pictures: the six colour tiles, the grey tile, the blank tile and the two window buttons.
#include "Art.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kTile = 20;

// The cut corners of the colour tiles: where the see-through colour sits.
bool ColourTileCorner(int x, int y) {
    return (y == 0 && (x <= 2 || x >= 18)) || (y == 1 && x <= 1) || (x == 0 && y >= 18) || (x == 19 && y == 19);
}

// The cut corners of the grey tile.
bool GreyTileCorner(int x, int y) {
    return (y == 0 && (x <= 1 || x >= 18)) || (x == 0 && (y == 1 || y >= 18)) || (x == 19 && y == 19);
}

}  // namespace

StoredPicture ColourTile(const QString& name, QRgb darkest, QRgb brightest, QRgb rim, QRgb corner) {
    // Sixteen shades of one hue: a seam shade, nine body shades from darkest to brightest, the rim shades
    // and the corner (the see-through colour, used nowhere but the ten corners).
    enum Shade {
        kSeam = 0,
        kBody0 = 1,
        kBodyLast = 9,
        kMid = 10,
        kFleck = 11,
        kRim = 12,
        kRimLight = 13,
        kInnerDark = 14,
        kCorner = 15
    };
    QVector<QRgb> palette(16);
    palette[kSeam] = Mix(qRgb(0, 0, 0), darkest, 0.62);
    for (int i = kBody0; i <= kBodyLast; ++i) {
        palette[i] = Mix(darkest, brightest, double(i - kBody0) / (kBodyLast - kBody0));
    }
    palette[kMid] = Mix(brightest, darkest, 0.18);
    palette[kFleck] = Mix(brightest, rim, 0.45);
    palette[kRim] = rim;
    palette[kRimLight] = Mix(rim, corner, 0.45);
    palette[kInnerDark] = Mix(darkest, brightest, 0.3);
    palette[kCorner] = corner;

    QImage pixels(kTile, kTile, QImage::Format_Indexed8);
    pixels.setColorTable(palette);
    for (int y = 0; y < kTile; ++y) {
        for (int x = 0; x < kTile; ++x) {
            int shade;
            if (ColourTileCorner(x, y)) {
                shade = kCorner;
            } else if (x == 19 || y == 19) {
                shade = kMid;
            } else if (y <= 1 || x <= 1) {
                // The light rim, brightest on its outer line, flecked with a mid shade on its inner one.
                const bool outer = y == 0 || x == 0;
                const bool fleck = !outer && (x * 7 + y * 3) % 5 == 0;
                shade = fleck ? kFleck : outer ? kRimLight : kRim;
            } else if (x == 18 || y == 18) {
                shade = kInnerDark;
            } else {
                // Embossed squares repeating every 10 pixels, seams at column and row 9 of the pattern; each
                // square shades from dark at its top left to bright at its bottom right, with a checker texture.
                const int u = x % 10;
                const int v = y % 10;
                if (u == 9 || v == 9) {
                    shade = kSeam;
                } else {
                    const auto along = [](int p) { return p < 9 ? (p - 2) / 6.0 : (p - 10) / 7.0; };
                    const double t = (along(x) + along(y)) / 2.0;
                    const double texture = (x + y) % 2 == 0 ? 0.35 : -0.15;
                    shade = std::clamp(kBody0 + int(std::floor(t * (kBodyLast - kBody0) + 0.5 + texture)), int(kBody0),
                                       int(kBodyLast));
                }
            }
            pixels.setPixel(x, y, uint(shade));
        }
    }
    return {name, 4, pixels};
}

StoredPicture TorvaneTile() {
    const QRgb corner = qRgb(0xC5, 0xC5, 0xC5);
    const Ramp violet({{0.0, qRgb(0x45, 0x27, 0x67)},
                       {0.55, qRgb(0x8A, 0x5A, 0xC8)},
                       {0.85, qRgb(0xC0, 0x89, 0xFE)},
                       {1.0, qRgb(0xFE, 0xFC, 0xFE)}});
    struct Sphere {
        double x, y, radius, brightness;
    };
    // A dim sphere upper left, two small bright ones across the upper half, a large one low in the centre.
    const Sphere spheres[] = {
            {6.0, 6.0, 2.6, 0.55}, {11.5, 4.8, 1.9, 0.9}, {15.0, 8.0, 1.8, 0.88}, {9.6, 12.6, 4.2, 1.0}};
    QImage pixels(kTile, kTile, QImage::Format_RGB32);
    for (int y = 0; y < kTile; ++y) {
        for (int x = 0; x < kTile; ++x) {
            QRgb colour;
            if (GreyTileCorner(x, y)) {
                colour = corner;
            } else if (x == 19 || y == 19) {
                colour = qRgb(0x87, 0x87, 0x87);
            } else if (x == 18) {
                colour = qRgb(0x5B, 0x5B, 0x5B);
            } else if (y == 0 || x == 0) {
                colour = qRgb(0xAE, 0xAE, 0xAE);
            } else if (y == 1 || x == 1) {
                colour = qRgb(0x9A, 0x9A, 0x9B);
            } else if (y == 18) {
                colour = qRgb(0x62, 0x62, 0x63);
            } else {
                // Dark grey field, a little lighter towards the top left, with the glowing spheres over it.
                const double g = 0x40 + (0x82 - 0x40) * std::pow(std::max(0.0, 1.0 - (x + y - 4) / 26.0), 2.0) * 0.6;
                colour = qRgb(int(g), int(g), int(g) + 1);
                for (const Sphere& s : spheres) {
                    // Supersample each pixel for a round edge.
                    double cover = 0, light = 0;
                    for (int sy = 0; sy < 4; ++sy) {
                        for (int sx = 0; sx < 4; ++sx) {
                            const double px = x + (sx + 0.5) / 4.0;
                            const double py = y + (sy + 0.5) / 4.0;
                            const double d = std::hypot(px - s.x, py - s.y) / s.radius;
                            if (d < 1.0) {
                                cover += 1.0 / 16;
                                // Lit from the upper left: the core sits above and left of the centre.
                                const double hx = px - (s.x - 0.35 * s.radius);
                                const double hy = py - (s.y - 0.35 * s.radius);
                                const double h = 1.0 - std::min(1.0, std::hypot(hx, hy) / (1.3 * s.radius));
                                light += (0.25 + 0.75 * h) / 16;
                            }
                        }
                    }
                    if (cover > 0) {
                        const double tone = std::min(1.0, light / cover * s.brightness);
                        colour = Mix(colour, violet.At(tone), cover);
                    }
                }
                // A soft violet halo around the large sphere.
                const double halo = std::hypot(x + 0.5 - 9.6, y + 0.5 - 12.6);
                if (halo > 4.2 && halo < 7.0) {
                    colour = Mix(colour, qRgb(0x45, 0x27, 0x67), 0.35 * (7.0 - halo) / 2.8);
                }
            }
            pixels.setPixel(x, y, colour);
        }
    }
    return {"torvaneblk", 24, pixels};
}

StoredPicture BlankTile() {
    QImage pixels(kTile, kTile, QImage::Format_Indexed8);
    pixels.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    pixels.fill(0);
    return {"blankblk", 1, pixels};
}

StoredPicture ButtonPicture(const QString& name, bool close) {
    const QRgb grey = qRgb(0x7B, 0x73, 0x73);
    QVector<QRgb> palette(16, qRgb(0, 0, 0));
    palette[1] = grey;
    QImage pixels(kTile, kTile, QImage::Format_Indexed8);
    pixels.setColorTable(palette);
    pixels.fill(0);
    for (int y = 0; y < kTile; ++y) {
        for (int x = 0; x < kTile; ++x) {
            const int edge = std::min(std::min(x, 19 - x), std::min(y, 19 - y));
            const int cornerX = std::min(x, 19 - x);
            const int cornerY = std::min(y, 19 - y);
            // A three-pixel outline whose corners are cut on the diagonal.
            const bool frame = edge <= 2 && cornerX + cornerY >= 2;
            bool mark = false;
            if (close) {
                // Two diagonals two pixels thick from about 4, 5 to 15, 14 and from 4, 14 to 15, 5.
                // Two diagonals two pixels thick, from about 4, 5 to 15, 14 and from 4, 14 to 15, 5.
                if (x >= 4 && x <= 15 && y >= 5 && y <= 14) {
                    mark = x - y == 0 || x - y == 1 || x + y == 18 || x + y == 19;
                }
            } else {
                mark = x >= 5 && x <= 14 && (y == 12 || y == 13);
            }
            if (frame || mark) {
                pixels.setPixel(x, y, 1);
            }
        }
    }
    return {name, 4, pixels};
}

StoredPicture ApplicationIconPicture() {
    QImage canvas(32, 32, QImage::Format_RGB32);
    canvas.fill(qRgb(0, 0, 0));
    // One bevelled cell of about ten pixels in the style of the tiles.
    const auto cell = [&canvas](int column, int row, QRgb base, bool glow) {
        const int left = 1 + column * 10;
        const int top = 1 + row * 10;
        for (int y = 0; y < 10; ++y) {
            for (int x = 0; x < 10; ++x) {
                QRgb colour = base;
                if (x == 0 || y == 0) {
                    colour = Mix(base, qRgb(255, 255, 255), 0.45);
                } else if (x == 9 || y == 9) {
                    colour = Mix(base, qRgb(0, 0, 0), 0.45);
                } else {
                    colour = Mix(Mix(base, qRgb(0, 0, 0), 0.25), Mix(base, qRgb(255, 255, 255), 0.15), (x + y) / 16.0);
                }
                if (glow) {
                    const double d = std::hypot(x - 5.0, y - 5.5);
                    if (d < 3.6 && x > 0 && y > 0 && x < 9 && y < 9) {
                        colour = Mix(qRgb(0xAD, 0x84, 0xD6), qRgb(0xF4, 0xEC, 0xFF), std::max(0.0, 1.0 - d / 1.8));
                    }
                }
                canvas.setPixel(left + x, top + y, colour);
            }
        }
    };
    const QRgb orange = qRgb(0x84, 0x4A, 0x31);
    const QRgb blue = qRgb(0x21, 0x39, 0x8C);
    const QRgb red = qRgb(0xB5, 0x29, 0x29);
    const QRgb grey = qRgb(0x6A, 0x6A, 0x6C);
    cell(0, 0, orange, false);
    cell(0, 1, orange, false);
    for (int y = 1; y < 11; ++y) {
        for (int x = 11; x < 31; ++x) {
            canvas.setPixel(x, y, qRgb(0x08, 0x00, 0x00));
        }
    }
    cell(1, 1, blue, false);
    cell(2, 1, blue, false);
    cell(0, 2, grey, true);
    cell(1, 2, red, false);
    cell(2, 2, red, false);
    return {"icon", 8, Quantize(canvas, 256, {qRgb(0, 0, 0)})};
}
