// The well's background with its column grid, and the glowing tube around the well.
#include "Art.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Signed distance from a point to a rounded rectangle (negative inside).
double RoundedBoxDistance(double x, double y, const QRectF& box, double radius) {
    const double cx = box.center().x();
    const double cy = box.center().y();
    const double qx = std::abs(x - cx) - (box.width() / 2 - radius);
    const double qy = std::abs(y - cy) - (box.height() / 2 - radius);
    const double outside = std::hypot(std::max(qx, 0.0), std::max(qy, 0.0));
    return outside + std::min(std::max(qx, qy), 0.0) - radius;
}

}  // namespace

StoredPicture BoardPicture() {
    constexpr int kWidth = 200;
    constexpr int kHeight = 400;
    constexpr int kLines[] = {0, 19, 40, 60, 80, 100, 120, 140, 160, 180, 198};
    QImage canvas(kWidth, kHeight, QImage::Format_RGB32);
    for (int y = 0; y < kHeight; ++y) {
        // Dark red at the top, fading to pure black from row 380 on.
        const int red = int(std::lround(128.0 * std::max(0.0, (380.0 - y) / 380.0)));
        const QRgb background = qRgb(red, 0, 0);
        const QRgb beside = qRgb(int(std::lround(red * 0.5 + 0x14 * (1.0 - red / 256.0))), 0, 0);
        // The grey lines are a little pinker in the top rows.
        const int pink = int(std::lround(0x11 * std::max(0.0, 1.0 - y / 160.0)));
        const QRgb line = qRgb(0x73 + pink, 0x73, 0x73);
        for (int x = 0; x < kWidth; ++x) {
            canvas.setPixel(x, y, background);
        }
        for (const int x : kLines) {
            if (x > 0) {
                canvas.setPixel(x - 1, y, beside);
            }
            if (x + 1 < kWidth) {
                canvas.setPixel(x + 1, y, beside);
            }
        }
        for (const int x : kLines) {
            canvas.setPixel(x, y, line);
        }
    }
    return {"board", 8, Quantize(canvas, 256, {})};
}

StoredPicture BorderPicture() {
    constexpr int kWidth = 286;
    constexpr int kHeight = 541;
    const QRect window(42, 70, 200, 400);
    const QRectF frameOuter(window.adjusted(-6, -6, 6, 6));
    const QRectF tubeOuter(2, 2, kWidth - 4, kHeight - 4);
    const Ramp tube({{0.0, qRgb(0x10, 0x10, 0x29)},
                     {0.3, qRgb(0x21, 0x21, 0x4A)},
                     {0.6, qRgb(0x39, 0x42, 0x8C)},
                     {0.85, qRgb(0x73, 0x7B, 0xFF)},
                     {0.93, qRgb(0x84, 0x8C, 0xFF)},
                     {1.0, qRgb(0xC6, 0xCB, 0xFF)}});
    QImage canvas(kWidth, kHeight, QImage::Format_RGB32);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const double px = x + 0.5;
            const double py = y + 0.5;
            QRgb colour = qRgb(0x04, 0x04, 0x0C);
            if (window.contains(x, y)) {
                colour = qRgb(0, 0, 0);
            } else if (frameOuter.contains(px, py)) {
                // The bevelled grey inner frame: light on its upper left, dark on its lower right, with an
                // olive hairline along its inner edge.
                const int ring = std::min({x - (window.left() - 6), y - (window.top() - 6), (window.right() + 6) - x,
                                           (window.bottom() + 6) - y});
                const bool upperLeft = (x < window.left() && x - (window.left() - 6) <= (window.bottom() + 6) - y) ||
                                       (y < window.top() && y - (window.top() - 6) <= (window.right() + 6) - x);
                if (ring == 5) {
                    colour = qRgb(0x52, 0x42, 0x08);
                } else if (ring == 0) {
                    colour = qRgb(0x31, 0x31, 0x31);
                } else {
                    const QRgb light = qRgb(0x7B, 0x73, 0x6B);
                    const QRgb dark = qRgb(0x31, 0x31, 0x31);
                    colour = upperLeft ? Mix(light, dark, (ring - 1) / 6.0) : Mix(dark, light, (ring - 1) / 8.0);
                }
            } else {
                const double outer = -RoundedBoxDistance(px, py, tubeOuter, 30.0);  // inside the tube's outer edge
                const double inner = RoundedBoxDistance(px, py, frameOuter, 5.0);   // outside the inner frame
                if (outer > 0 && inner > 0) {
                    const double t = outer / (outer + inner);  // 0 at the outer edge, 1 at the inner edge
                    // Which run of the tube: lit along the top and the left.
                    const double toTop = py / kHeight;
                    const double toLeft = px / kWidth;
                    const double lit = std::clamp(
                            1.15 - 0.55 * std::min(toTop * 2.2, 1.0) * std::min(toLeft * 2.2, 1.0) -
                                    0.25 * std::max(toLeft * 2 - 1, 0.0) - 0.25 * std::max(toTop * 2 - 1, 0.0),
                            0.45, 1.0);
                    const double profile = std::pow(std::sin(M_PI * t), 3.0);
                    // A narrow highlight a third of the way across, where the glass catches the light.
                    const double glint = std::exp(-std::pow((t - 0.34) / 0.05, 2.0)) * std::pow(lit, 3.0);
                    colour = tube.At(std::min(1.0, profile * lit * 0.93 + glint * 0.2));
                } else if (outer > -1.5 && inner > 0) {
                    colour = qRgb(0x08, 0x08, 0x18);  // antialiased rim outside the tube
                }
            }
            canvas.setPixel(x, y, colour);
        }
    }
    return {"border", 8, Quantize(canvas, 256, {qRgb(0, 0, 0), qRgb(0x52, 0x42, 0x08)})};
}
