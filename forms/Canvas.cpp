// The drawing surface: pictures copied row by row, see-through pixels skipped by exact colour.
#include "forms/Canvas.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "forms/ImageComponent.h"
#include "forms/Picture.h"

void DrawPicture(QImage& destination, QPoint at, const Picture& picture, bool seeThrough)
{
    if (picture.isNull() || destination.isNull() || destination.format() != QImage::Format_RGB32) {
        return;
    }
    const QImage& source = picture.image();
    const QRect clipped = QRect(at, source.size()).intersected(destination.rect());
    if (clipped.isEmpty()) {
        return;
    }
    const int width = clipped.width();
    const int sourceLeft = clipped.left() - at.x();
    const int sourceTop = clipped.top() - at.y();
    const QRgb key = picture.SeeThroughColour();
    for (int row = 0; row < clipped.height(); ++row) {
        const auto* from = reinterpret_cast<const QRgb*>(source.constScanLine(sourceTop + row)) + sourceLeft;
        auto* to = reinterpret_cast<QRgb*>(destination.scanLine(clipped.top() + row)) + clipped.left();
        if (!seeThrough) {
            std::memcpy(to, from, static_cast<std::size_t>(width) * sizeof(QRgb));
            continue;
        }
        // Branch-free select so the compiler can vectorise the row.
        for (int i = 0; i < width; ++i) {
            const QRgb pixel = from[i];
            to[i] = pixel == key ? to[i] : pixel;
        }
    }
}

TCanvas::TCanvas(TImage& owner) : owner_(owner) {}

void TCanvas::Draw(int x, int y, const TImage& source)
{
    Draw(x, y, source.picture(), source.Transparent);
}

void TCanvas::Draw(int x, int y, const Picture& picture, bool transparent)
{
    if (picture.isNull() || owner_.picture_.isNull()) {
        return;
    }
    DrawPicture(owner_.picture_.editableImage(), QPoint(x, y), picture, transparent);
    owner_.update();
}

void TCanvas::SetBrushColour(QColor colour)
{
    brush_ = colour;
}

void TCanvas::FloodFillBorder(int x, int y, QColor borderColour)
{
    QImage& image = owner_.picture_.editableImage();
    if (image.isNull() || !image.rect().contains(x, y)) {
        return;
    }
    const QRgb border = borderColour.rgb();
    const QRgb fill = brush_.rgb();
    const int width = image.width();
    const int height = image.height();
    const auto pixelAt = [&image](int px, int py) -> QRgb& {
        return reinterpret_cast<QRgb*>(image.scanLine(py))[px];
    };
    if (pixelAt(x, y) == border) {
        return;
    }
    // Scanline fill with a visited map, so a brush of any colour (even the border's) ends.
    std::vector<bool> visited(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), false);
    const auto seen = [&visited, width](int px, int py) {
        return visited[static_cast<std::size_t>(py) * static_cast<std::size_t>(width) + static_cast<std::size_t>(px)];
    };
    std::vector<QPoint> pending{QPoint(x, y)};
    while (!pending.empty()) {
        const QPoint seed = pending.back();
        pending.pop_back();
        const int py = seed.y();
        if (seen(seed.x(), py) || pixelAt(seed.x(), py) == border) {
            continue;
        }
        int left = seed.x();
        while (left > 0 && !seen(left - 1, py) && pixelAt(left - 1, py) != border) {
            --left;
        }
        int right = seed.x();
        while (right + 1 < width && !seen(right + 1, py) && pixelAt(right + 1, py) != border) {
            ++right;
        }
        for (int px = left; px <= right; ++px) {
            visited[static_cast<std::size_t>(py) * static_cast<std::size_t>(width) + static_cast<std::size_t>(px)] = true;
            pixelAt(px, py) = fill;
            for (const int ny : {py - 1, py + 1}) {
                if (ny >= 0 && ny < height && !seen(px, ny) && pixelAt(px, ny) != border) {
                    // Queue only the first pixel of each run to keep the stack small.
                    if (px == left || seen(px - 1, ny) || pixelAt(px - 1, ny) == border) {
                        pending.emplace_back(px, ny);
                    }
                }
            }
        }
    }
    owner_.update();
}
