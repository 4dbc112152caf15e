// The image component: shows its picture at 0, 0, leaving out the see-through colour when Transparent is set.
#include "forms/ImageComponent.h"

#include <QMouseEvent>
#include <QPainter>

#include "forms/Canvas.h"

TImage::TImage(QWidget* parent, QRect geometry)
    : QWidget(parent),
      Transparent([this] { update(); }),
      AutoSize([this] { ApplyAutoSize(); })
{
    setGeometry(geometry);
}

TImage::~TImage() = default;

void TImage::SetPicture(const Picture& picture)
{
    picture_ = picture;
    ApplyAutoSize();
    update();
}

void TImage::ApplyAutoSize()
{
    if (AutoSize && !picture_.isNull()) {
        resize(picture_.size());
    }
}

TCanvas& TImage::Canvas()
{
    if (picture_.isNull()) {
        picture_ = Picture::Blank(size());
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

const QImage& TImage::SeeThroughImage() const
{
    const QImage& image = picture_.image();
    const QRgb key = picture_.SeeThroughColour();
    if (seeThroughCache_.isNull() || seeThroughKey_ != image.cacheKey() || seeThroughColour_ != key) {
        // The title's flashing word changes picture five times a second: its copy is rewritten in place rather
        // than allocated afresh each time.
        if (seeThroughCache_.size() != image.size())
            seeThroughCache_ = QImage(image.size(), QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < image.height(); ++y) {
            const auto* from = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            auto* to = reinterpret_cast<QRgb*>(seeThroughCache_.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                to[x] = from[x] == key ? 0u : from[x];
            }
        }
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
    const QImage& image = Transparent ? SeeThroughImage() : picture_.image();
    // The rectangles themselves, not the box around them: the title screen's tiles are scattered over it.
    for (const QRect& dirty : event->region()) {
        painter.drawImage(dirty, image, dirty);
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
