// The drawing surface: pictures copied row by row, see-through pixels skipped by exact colour.
#include "forms/Canvas.h"

#include <QMetaObject>
#include <QRegion>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "forms/ImageComponent.h"
#include "forms/Picture.h"

namespace {

// Four pixels at a time with the compiler's generic vectors, so the see-through select runs without branches
// on any target the compiler supports.
using Pixels4 = std::uint32_t __attribute__((vector_size(16)));

void DrawRowSeeThrough(const QRgb* from, QRgb* to, int width, QRgb key) {
    int i = 0;
    const Pixels4 keys = {key, key, key, key};
    for (; i + 4 <= width; i += 4) {
        Pixels4 source;
        Pixels4 target;
        std::memcpy(&source, from + i, sizeof source);
        std::memcpy(&target, to + i, sizeof target);
        const Pixels4 keep = reinterpret_cast<Pixels4>(source == keys);  // all ones where see-through
        const Pixels4 result = (source & ~keep) | (target & keep);
        std::memcpy(to + i, &result, sizeof result);
    }
    for (; i < width; ++i) {
        const QRgb pixel = from[i];
        to[i] = pixel == key ? to[i] : pixel;
    }
}

}  // namespace

void DrawPicture(QImage& destination, QPoint at, const Picture& picture, bool seeThrough) {
    const QImage& source = picture.image();
    if (source.isNull() || destination.isNull() || destination.format() != QImage::Format_RGB32) {
        return;
    }
    // Each size read once: the tiles are small, so calls per draw weigh as much as the pixels.
    const std::int64_t sourceWidth = source.width();
    const std::int64_t sourceHeight = source.height();
    // In 64 bits, so that far-off positions cannot overflow.
    const std::int64_t left = std::max<std::int64_t>(at.x(), 0);
    const std::int64_t top = std::max<std::int64_t>(at.y(), 0);
    const std::int64_t right = std::min<std::int64_t>(at.x() + sourceWidth, destination.width());
    const std::int64_t bottom = std::min<std::int64_t>(at.y() + sourceHeight, destination.height());
    if (left >= right || top >= bottom) {
        return;
    }
    const int width = int(right - left);
    const int height = int(bottom - top);
    const qsizetype sourceStride = source.bytesPerLine();
    const qsizetype targetStride = destination.bytesPerLine();
    const uchar* sourceBits = source.constBits();
    const QRgb key = picture.SeeThroughColour();  // read from the bottom-left pixel as it is now
    const uchar* sourceRow = sourceBits + (top - at.y()) * sourceStride + (left - at.x()) * qsizetype(sizeof(QRgb));
    uchar* targetRow = destination.bits() + top * targetStride + left * qsizetype(sizeof(QRgb));
    for (int row = 0; row < height; ++row, sourceRow += sourceStride, targetRow += targetStride) {
        const auto* from = reinterpret_cast<const QRgb*>(sourceRow);
        auto* to = reinterpret_cast<QRgb*>(targetRow);
        if (seeThrough) {
            DrawRowSeeThrough(from, to, width, key);
        } else {
            std::memcpy(to, from, std::size_t(width) * sizeof(QRgb));
        }
    }
}

TCanvas::TCanvas(TImage& owner) : owner_(owner) {}

namespace {

// Drawn squares are told to the owner as the cells of this grid they touch: a few dozen plain rectangles a
// tick instead of the hundreds of slivers that scattered squares cut a region into, each of which costs a
// paint and a copy to the screen.
constexpr int kDirtyCellPx = 32;

// The cells touched by squares, as runs along each row of cells: a region in the banded form Qt keeps.
QRegion CellsTouched(const std::vector<QRect>& squares, const QRect& bounds) {
    const int columns = (bounds.width() + kDirtyCellPx - 1) / kDirtyCellPx;
    const int rows = (bounds.height() + kDirtyCellPx - 1) / kDirtyCellPx;
    std::vector<char> touched(std::size_t(columns) * std::size_t(rows), 0);
    for (const QRect& square : squares) {
        const QRect inside = square.intersected(bounds);
        if (inside.isEmpty()) {
            continue;
        }
        for (int row = inside.top() / kDirtyCellPx; row <= inside.bottom() / kDirtyCellPx; ++row) {
            for (int column = inside.left() / kDirtyCellPx; column <= inside.right() / kDirtyCellPx; ++column) {
                touched[std::size_t(row) * std::size_t(columns) + std::size_t(column)] = 1;
            }
        }
    }
    std::vector<QRect> runs;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns;) {
            if (!touched[std::size_t(row) * std::size_t(columns) + std::size_t(column)]) {
                ++column;
                continue;
            }
            const int first = column;
            while (column < columns && touched[std::size_t(row) * std::size_t(columns) + std::size_t(column)]) {
                ++column;
            }
            runs.push_back(
                    QRect(first * kDirtyCellPx, row * kDirtyCellPx, (column - first) * kDirtyCellPx, kDirtyCellPx)
                            .intersected(bounds));
        }
    }
    QRegion region;
    region.setRects(runs.data(), int(runs.size()));
    return region;
}

}  // namespace

void TCanvas::MarkDrawn(QRect square) {
    if (drawn_.empty()) {
        QMetaObject::invokeMethod(
                &owner_, [this] { TellOwner(); }, Qt::QueuedConnection);
    }
    drawn_.push_back(square);
}

void TCanvas::TellOwner() {
    if (!drawn_.empty()) {
        owner_.update(CellsTouched(drawn_, owner_.rect()));
    }
    drawn_.clear();
}

void TCanvas::Draw(int x, int y, const TImage& source) {
    Draw(x, y, source.picture(), source.Transparent);
}

void TCanvas::Draw(int x, int y, const Picture& picture, bool transparent) {
    if (picture.isNull() || owner_.picture_.isNull()) {
        return;
    }
    // The source's 32-bit pixels are made once, on the picture itself, not on every draw's handle of it (the
    // title's blank tile, stored with two colours, was converted a hundred times a tick).
    picture.image();
    // A shared handle on the source, so a picture drawn onto itself is read from its state before the draw.
    const Picture source = picture;
    DrawPicture(owner_.picture_.editableImage(), QPoint(x, y), source, transparent);
    // Only the drawn square needs painting again (the title screen draws two hundred tiles a tick), unless the
    // owner is see-through: a new bottom-left pixel changes which of all its pixels show.
    if (owner_.Transparent) {
        owner_.update();
    } else {
        MarkDrawn(QRect(x, y, source.width(), source.height()));
    }
}

void TCanvas::SetBrushColour(QColor colour) {
    brush_ = colour;
}

void TCanvas::FloodFillBorder(int x, int y, QColor borderColour) {
    Picture& picture = owner_.picture_;
    if (const std::optional<QRgb> colour = picture.SolidColour()) {
        // Every pixel is of one colour: all are reached, unless that is the border's.
        if (QRect(QPoint(0, 0), picture.size()).contains(x, y) && *colour != borderColour.rgb()) {
            picture.FillWhole(brush_.rgb());
            owner_.update();
        }
        return;
    }
    QImage& image = picture.editableImage();
    if (image.isNull() || !image.rect().contains(x, y)) {
        return;
    }
    const QRgb border = borderColour.rgb();
    const QRgb fill = brush_.rgb();
    const int width = image.width();
    const int height = image.height();
    // The pixels' address taken once: asking the image for a row detaches it and counts a change each time.
    uchar* const bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    const auto pixelAt = [bits, stride](int px, int py) -> QRgb& {
        return reinterpret_cast<QRgb*>(bits + py * stride)[px];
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
            visited[static_cast<std::size_t>(py) * static_cast<std::size_t>(width) + static_cast<std::size_t>(px)] =
                    true;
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
