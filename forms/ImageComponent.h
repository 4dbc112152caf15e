// The image component of the windows: a picture shown at its place, optionally see-through, with a drawing surface.
#pragma once

#include <QImage>
#include <QRect>
#include <QWidget>

#include <array>
#include <cstddef>
#include <functional>
#include <memory>

#include "forms/Picture.h"

class TCanvas;

// A Boolean setting of a component: reads like a field (`if (image->Transparent)`, `image->Transparent()`)
// and assigns like one (`image->Transparent = true`), telling its owner when the value changes.
class TBoolProperty {
public:
    explicit TBoolProperty(std::function<void()> onChange) : onChange_(std::move(onChange)) {}
    TBoolProperty(const TBoolProperty&) = delete;
    TBoolProperty& operator=(bool value) {
        if (value != value_) {
            value_ = value;
            onChange_();
        }
        return *this;
    }
    TBoolProperty& operator=(const TBoolProperty& other) { return *this = other.value_; }
    operator bool() const { return value_; }
    bool operator()() const { return value_; }

private:
    bool value_ = false;
    std::function<void()> onChange_;
};

class TImage : public QWidget {
    Q_OBJECT
public:
    TImage(QWidget* parent, QRect geometry);
    ~TImage() override;

    // Replaces the picture; with AutoSize set the component takes the picture's size.
    void SetPicture(const Picture& picture);
    const Picture& picture() const { return picture_; }
    void SetAutoSize(bool autoSize) { AutoSize = autoSize; }

    TBoolProperty Transparent;  // drawn with the picture's see-through colour left out
    TBoolProperty AutoSize;     // the component takes the size of its picture

    // The drawing surface. Its first use on a component without a picture gives it a white bitmap of the
    // component's size.
    TCanvas& Canvas();

    // "Copy": takes source's picture (the source keeps its own); shown under this component's Transparent.
    void CopyPictureFrom(const TImage& source);

signals:
    // A mouse click (press and release of the left button over the component).
    void Click();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    friend class TCanvas;
    void ApplyAutoSize();
    void UpdateOpaque();
    // The part of a picture that shows, with its see-through pixels made fully transparent: image covers
    // bounds of the picture whose pixels had key and see-through colour colour.
    struct SeeThroughCopy {
        QImage image;
        QRect bounds;
        qint64 key = 0;
        QRgb colour = 0;
    };
    // The copy for the picture as it is now, made only when its pixels have changed. The last two are kept:
    // the title's flashing word takes turns between two pictures five times a second.
    const SeeThroughCopy& SeeThroughImage() const;
    // The box of the component's pixels that show: all of it when opaque, the see-through copy's bounds if not.
    QRect ShownArea() const;

    Picture picture_;
    std::unique_ptr<TCanvas> canvas_;
    bool pressed_ = false;
    mutable std::array<SeeThroughCopy, 2> seeThroughCopies_;
    mutable std::size_t newestCopy_ = 0;
};
