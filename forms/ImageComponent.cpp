// The image component: shows its picture at 0, 0, leaving out the see-through colour when Transparent is set.
#include "forms/ImageComponent.h"

#include <QMouseEvent>
#include <QPainter>
#include <QRegion>

#include <algorithm>
#include <array>
#include <optional>

#include "forms/Canvas.h"

TImage::TImage(QWidget* parent, QRect geometry)
    : QWidget(parent),
      Transparent([this] {
          UpdateOpaque();
          update();
      }),
      AutoSize([this] { ApplyAutoSize(); }) {
    setGeometry(geometry);
}

TImage::~TImage() = default;

void TImage::SetPicture(const Picture& picture) {
    const QRect shownBefore = ShownArea();
    picture_ = picture;
    ApplyAutoSize();
    UpdateOpaque();
    // Only what showed or shows now: the title's flashing word swaps pictures five times a second, and most
    // of its box, and of the background beneath, is the same before and after.
    update(QRegion(shownBefore).united(ShownArea()));
}

QRect TImage::ShownArea() const {
    if (picture_.isNull()) {
        return {};
    }
    if (!Transparent) {
        return rect();
    }
    // Seen through, a picture of one colour shows nothing.
    return picture_.SolidColour() ? QRect() : SeeThroughImage().bounds;
}

void TImage::ApplyAutoSize() {
    if (AutoSize && !picture_.isNull()) {
        resize(picture_.size());
    }
}

void TImage::UpdateOpaque() {
    // A component that covers itself with its own pixels spares Qt painting what lies beneath it, which matters
    // most for the well, redrawn on every move over the border around it.
    const bool covered =
            !Transparent && !picture_.isNull() && picture_.width() >= width() && picture_.height() >= height();
    setAttribute(Qt::WA_OpaquePaintEvent, covered);
}

void TImage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    UpdateOpaque();
}

TCanvas& TImage::Canvas() {
    if (picture_.isNull()) {
        picture_ = Picture::Blank(size());
        UpdateOpaque();
    }
    if (!canvas_) {
        canvas_ = std::make_unique<TCanvas>(*this);
    }
    return *canvas_;
}

void TImage::CopyPictureFrom(const TImage& source) {
    SetPicture(source.picture());
}

namespace {

// A picture's pixels as its see-through copy shows them: each colour, or 0 (nothing) for the see-through colour.
class SeeThroughPixels {
public:
    SeeThroughPixels(const QImage& image, QRgb seeThrough)
        : image_(image), seeThrough_(seeThrough), indexed_(image.format() == QImage::Format_Indexed8) {
        if (indexed_) {
            const QList<QRgb> colours = image.colorTable();
            for (int i = 0; i < 256; ++i) {
                // Indices past the table read as black, as they do when the picture is turned into 32 bits.
                const QRgb colour = (i < colours.size() ? colours[i] : 0u) | 0xFF000000u;
                shown_[i] = colour == seeThrough ? 0u : colour;
            }
        }
    }
    const uchar* Row(int y) const { return image_.constScanLine(y); }
    QRgb At(const uchar* row, int x) const {
        if (indexed_) {
            return shown_[row[x]];
        }
        const QRgb colour = reinterpret_cast<const QRgb*>(row)[x];
        return colour == seeThrough_ ? 0u : colour;
    }

private:
    const QImage& image_;
    const QRgb seeThrough_;
    const bool indexed_;
    std::array<QRgb, 256> shown_{};
};

// The smallest rectangle holding every pixel that shows; empty when there is none.
QRect ShownBounds(const QImage& image, const SeeThroughPixels& pixels) {
    const int width = image.width();
    const int height = image.height();
    int left = width, right = -1, top = -1, bottom = -1;
    for (int y = 0; y < height; ++y) {
        const uchar* row = pixels.Row(y);
        int x = 0;
        while (x < width && pixels.At(row, x) == 0u) {
            ++x;
        }
        if (x == width) {
            continue;
        }
        int last = width - 1;
        while (pixels.At(row, last) == 0u) {
            --last;
        }
        left = std::min(left, x);
        right = std::max(right, last);
        if (top < 0) {
            top = y;
        }
        bottom = y;
    }
    return top < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

}  // namespace

const TImage::SeeThroughCopy& TImage::SeeThroughImage() const {
    const QImage& image = picture_.shownImage();
    const QRgb key = picture_.SeeThroughColour();
    for (const std::size_t i : {newestCopy_, 1 - newestCopy_}) {
        if (seeThroughCopies_[i].key == image.cacheKey() && seeThroughCopies_[i].colour == key) {
            newestCopy_ = i;
            return seeThroughCopies_[i];
        }
    }
    // The older copy makes way; its pixels are rewritten in place when the size allows.
    newestCopy_ = 1 - newestCopy_;
    SeeThroughCopy& copy = seeThroughCopies_[newestCopy_];
    const SeeThroughPixels pixels(image, key);
    // Only the box around the pixels that show is kept: the title's words are mostly see-through.
    const QRect bounds = ShownBounds(image, pixels);
    if (copy.image.size() != bounds.size()) {
        copy.image = bounds.isEmpty() ? QImage() : QImage(bounds.size(), QImage::Format_ARGB32_Premultiplied);
    }
    for (int y = 0; y < bounds.height(); ++y) {
        const uchar* from = pixels.Row(bounds.y() + y);
        auto* to = reinterpret_cast<QRgb*>(copy.image.scanLine(y));
        for (int x = 0; x < bounds.width(); ++x) {
            to[x] = pixels.At(from, bounds.x() + x);
        }
    }
    copy.bounds = bounds;
    copy.key = image.cacheKey();
    copy.colour = key;
    return copy;
}

void TImage::paintEvent(QPaintEvent* event) {
    if (picture_.isNull()) {
        return;
    }
    QPainter painter(this);
    if (const std::optional<QRgb> colour = picture_.SolidColour()) {
        // Seen through, a picture of one colour shows nothing.
        if (!Transparent) {
            const QRect bounds(QPoint(0, 0), picture_.size());
            for (const QRect& dirty : event->region()) {
                painter.fillRect(dirty & bounds, QColor(*colour));
            }
        }
        return;
    }
    // The rectangles themselves, not the box around them: the title screen's tiles are scattered over it.
    if (!Transparent) {
        for (const QRect& dirty : event->region()) {
            painter.drawImage(dirty, picture_.shownImage(), dirty);
        }
        return;
    }
    const SeeThroughCopy& shown = SeeThroughImage();
    for (const QRect& dirty : event->region()) {
        const QRect part = dirty & shown.bounds;
        if (!part.isEmpty()) {
            painter.drawImage(part, shown.image, part.translated(-shown.bounds.topLeft()));
        }
    }
}

void TImage::mousePressEvent(QMouseEvent* event) {
    pressed_ = event->button() == Qt::LeftButton;
    event->accept();
}

void TImage::mouseReleaseEvent(QMouseEvent* event) {
    const bool clicked = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    if (clicked) {
        emit Click();
    }
    event->accept();
}
