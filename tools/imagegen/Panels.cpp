// The grey captioned panels behind the counters and behind the preview.
#include "Art.h"

#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace {

const QString kCaptionFont = "/usr/share/fonts/opentype/comic-neue/ComicNeue-Bold.otf";

double RoundedBoxDistance(double x, double y, const QRectF& box, double radius) {
    const double qx = std::abs(x - box.center().x()) - (box.width() / 2 - radius);
    const double qy = std::abs(y - box.center().y()) - (box.height() / 2 - radius);
    return std::hypot(std::max(qx, 0.0), std::max(qy, 0.0)) + std::min(std::max(qx, qy), 0.0) - radius;
}

// One grey panel with curved corners, a soft dark rim, a light band along its top edge and a body that
// shades from dark at the top to lighter at the bottom. bandRows is the height of the light band.
void PaintPanel(QImage& canvas, QRect box, int bandRows, QRgb bodyBottom) {
    const QRectF area(box.left(), box.top(), box.width(), box.height());
    const double radius = 9.0;
    const QRgb bandTop = qRgb(0xDE, 0xDE, 0xDE);
    const QRgb bandBottom = qRgb(0x80, 0x80, 0x80);
    const QRgb bodyTop = qRgb(0x29, 0x29, 0x29);
    for (int y = std::max(0, box.top() - 4); y <= std::min(canvas.height() - 1, box.bottom() + 4); ++y) {
        for (int x = std::max(0, box.left() - 4); x <= std::min(canvas.width() - 1, box.right() + 4); ++x) {
            const double d = RoundedBoxDistance(x + 0.5, y + 0.5, area, radius);
            const QRgb under = canvas.pixel(x, y);
            if (d > 0) {
                // The soft dark rim fading into the black around the panel.
                if (d < 3.5) {
                    canvas.setPixel(x, y, Mix(qRgb(0x1C, 0x1C, 0x1C), under, d / 3.5));
                }
                continue;
            }
            const int row = y - box.top();
            QRgb colour;
            if (row < bandRows) {
                colour = Mix(bandTop, bandBottom, double(row) / std::max(1, bandRows - 1));
            } else {
                colour = Mix(bodyTop, bodyBottom, double(row - bandRows) / std::max(1, box.height() - bandRows - 1));
            }
            // Shade the edge for the rim: darker towards the bottom and right, a cover fraction at the curve.
            const double inside = -d;
            if (inside < 2.0) {
                colour = Mix(qRgb(0x14, 0x14, 0x14), colour, inside / 2.0 * 0.7 + 0.15);
            }
            canvas.setPixel(x, y, Mix(under, colour, std::min(1.0, inside + 0.5)));
        }
    }
}

// Hand lettering in dark blue with a pale outline, its baseline starting at origin, tilted by degrees.
void PaintCaption(QImage& canvas, const QString& text, QPointF origin, double pixelSize, double degrees) {
    const QRawFont font = FontFromFile(kCaptionFont, pixelSize);
    QTransform transform;
    transform.translate(origin.x(), origin.y());
    transform.rotate(degrees);
    const QPainterPath path = transform.map(TextPath(font, text));
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.strokePath(path, QPen(QColor(0xEC, 0xEA, 0xF4), 3.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QLinearGradient ink(0, path.boundingRect().top(), 0, path.boundingRect().bottom());
    ink.setColorAt(0.0, QColor(0x2E, 0x2C, 0x9A));
    ink.setColorAt(1.0, QColor(0x10, 0x0E, 0x62));
    painter.fillPath(path, ink);
}

}  // namespace

StoredPicture CounterPanels() {
    QImage canvas(200, 300, QImage::Format_RGB32);
    canvas.fill(qRgb(0, 0, 0));
    PaintPanel(canvas, QRect(QPoint(12, 23), QPoint(176, 97)), 6, qRgb(0x80, 0x80, 0x80));
    PaintPanel(canvas, QRect(QPoint(20, 123), QPoint(168, 194)), 6, qRgb(0x80, 0x80, 0x80));
    PaintPanel(canvas, QRect(QPoint(16, 226), QPoint(172, 277)), 6, qRgb(0x80, 0x80, 0x80));
    PaintCaption(canvas, "Score", QPointF(6, 33), 25, -4);
    PaintCaption(canvas, "Level", QPointF(12, 133), 25, -4);
    PaintCaption(canvas, "Lines", QPointF(8, 236), 25, -4);
    return {"Image1", 8, Quantize(canvas, 256, {qRgb(0, 0, 0)})};
}

StoredPicture PreviewPanel() {
    QImage canvas(200, 200, QImage::Format_RGB32);
    canvas.fill(qRgb(0, 0, 0));
    PaintPanel(canvas, QRect(QPoint(12, 22), QPoint(176, 170)), 29, qRgb(0x84, 0x84, 0x84));
    PaintCaption(canvas, "Next Piece", QPointF(26, 45), 22, -2);
    return {"Image2", 8, Quantize(canvas, 256, {qRgb(0, 0, 0)})};
}
