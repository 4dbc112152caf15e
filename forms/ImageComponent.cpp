// The image component: shows its picture at 0, 0, leaving out the see-through colour when Transparent is set.
#include "forms/ImageComponent.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <vector>

#include "forms/Canvas.h"

TImage::TImage(QWidget* parent, QRect geometry)
    : QWidget(parent),
      Transparent([this] {
          UpdateOpaque();
          update();
      }),
      AutoSize([this] { ApplyAutoSize(); })
{
    setGeometry(geometry);
}

TImage::~TImage() = default;

void TImage::SetPicture(const Picture& picture)
{
    picture_ = picture;
    ApplyAutoSize();
    UpdateOpaque();
    update();
}

void TImage::ApplyAutoSize()
{
    if (AutoSize && !picture_.isNull()) {
        resize(picture_.size());
    }
}

void TImage::UpdateOpaque()
{
    // A component that covers itself with its own pixels spares Qt painting what lies beneath it, which matters
    // most for the well, redrawn on every move over the border around it.
    const bool covered = !Transparent && !picture_.isNull() && picture_.width() >= width() &&
                         picture_.height() >= height();
    setAttribute(Qt::WA_OpaquePaintEvent, covered);
}

void TImage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    UpdateOpaque();
}

TCanvas& TImage::Canvas()
{
    if (picture_.isNull()) {
        picture_ = Picture::Blank(size());
        UpdateOpaque();
    }
    if (!canvas_) {
        canvas_ = std::make_unique<TCanvas>(*this);
    }
    return *canvas_;
}

void TImage::CopyPictureFrom(const TImage& source)
{
    SetPicture(source.picture());
}

namespace {

// One row of a picture's shown pixels as 32-bit colours: the row itself, or its indices looked up.
class RowReader {
public:
    explicit RowReader(const QImage& image)
        : image_(image), colours_(image.format() == QImage::Format_Indexed8 ? image.colorTable() : QList<QRgb>())
    {
        if (!colours_.isEmpty()) {
            colours_.resize(256, 0xFF000000u);  // as the conversion to 32 bits reads indices past the table
            row_.resize(image.width());
        }
    }
    const QRgb* Row(int y)
    {
        if (colours_.isEmpty()) {
            return reinterpret_cast<const QRgb*>(image_.constScanLine(y));
        }
        const uchar* indices = image_.constScanLine(y);
        for (int x = 0; x < image_.width(); ++x) {
            row_[x] = colours_[indices[x]] | 0xFF000000u;
        }
        return row_.data();
    }

private:
    const QImage& image_;
    QList<QRgb> colours_;
    std::vector<QRgb> row_;
};

// The smallest rectangle holding every pixel that is not the see-through colour; empty when there is none.
QRect ShownBounds(const QImage& image, QRgb seeThrough)
{
    RowReader rows(image);
    int left = image.width(), right = -1, top = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* row = rows.Row(y);
        int x = 0;
        while (x < image.width() && row[x] == seeThrough)
            ++x;
        if (x == image.width())
            continue;
        int last = image.width() - 1;
        while (row[last] == seeThrough)
            --last;
        left = std::min(left, x);
        right = std::max(right, last);
        if (top < 0)
            top = y;
        bottom = y;
    }
    return top < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

}  // namespace

const QImage& TImage::SeeThroughImage() const
{
    const QImage& image = picture_.shownImage();
    const QRgb key = picture_.SeeThroughColour();
    if (seeThroughKey_ != image.cacheKey() || seeThroughColour_ != key) {
        // Only the box around the pixels that show is kept: the title's words are mostly see-through.
        const QRect bounds = ShownBounds(image, key);
        // The title's flashing word changes picture five times a second: its copy is rewritten in place rather
        // than allocated afresh each time.
        if (seeThroughCache_.size() != bounds.size())
            seeThroughCache_ = bounds.isEmpty() ? QImage() : QImage(bounds.size(), QImage::Format_ARGB32_Premultiplied);
        RowReader rows(image);
        for (int y = 0; y < bounds.height(); ++y) {
            const QRgb* from = rows.Row(bounds.y() + y) + bounds.x();
            auto* to = reinterpret_cast<QRgb*>(seeThroughCache_.scanLine(y));
            for (int x = 0; x < bounds.width(); ++x) {
                to[x] = from[x] == key ? 0u : from[x];
            }
        }
        seeThroughBounds_ = bounds;
        seeThroughKey_ = image.cacheKey();
        seeThroughColour_ = key;
    }
    return seeThroughCache_;
}

void TImage::paintEvent(QPaintEvent* event)
{
    if (picture_.isNull()) {
        return;
    }
    QPainter painter(this);
    // The rectangles themselves, not the box around them: the title screen's tiles are scattered over it.
    if (!Transparent) {
        for (const QRect& dirty : event->region()) {
            painter.drawImage(dirty, picture_.shownImage(), dirty);
        }
        return;
    }
    const QImage& shown = SeeThroughImage();
    for (const QRect& dirty : event->region()) {
        const QRect part = dirty & seeThroughBounds_;
        if (!part.isEmpty()) {
            painter.drawImage(part, shown, part.translated(-seeThroughBounds_.topLeft()));
        }
    }
}

void TImage::mousePressEvent(QMouseEvent* event)
{
    pressed_ = event->button() == Qt::LeftButton;
    event->accept();
}

void TImage::mouseReleaseEvent(QMouseEvent* event)
{
    const bool clicked = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    if (clicked) {
        emit Click();
    }
    event->accept();
}
