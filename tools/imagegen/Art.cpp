// Colour ramps, masks and fonts for the picture generator.
#include "Art.h"

#include <QPainter>
#include <QRawFont>

#include <algorithm>
#include <cmath>
#include <stdexcept>

// Turns text and colour stops into what the pictures are shaded from. A font file gives a
// QRawFont, text set in it gives a path, the path gives a mask of coverage from 0 to 1, and
// blurring that mask gives the soft slopes that callers shade by. Colours are blended channel by
// channel, the amount held to 0 to 1. No state is kept between calls.
QRgb Mix(QRgb a, QRgb b, double t) {
    t = std::clamp(t, 0.0, 1.0);
    const auto channel = [t](int x, int y) { return int(std::lround(x + (y - x) * t)); };
    return qRgb(channel(qRed(a), qRed(b)), channel(qGreen(a), qGreen(b)), channel(qBlue(a), qBlue(b)));
}

QRgb Ramp::At(double t) const {
    if (t <= stops_.front().first) {
        return stops_.front().second;
    }
    // Needs at least one stop. The first stop at or beyond t ends the segment, so t lies above the
    // segment's start and the span is never zero, even where two stops share a position.
    for (std::size_t i = 1; i < stops_.size(); ++i) {
        if (t <= stops_[i].first) {
            const double span = stops_[i].first - stops_[i - 1].first;
            return Mix(stops_[i - 1].second, stops_[i].second, (t - stops_[i - 1].first) / span);
        }
    }
    return stops_.back().second;
}

double Field::get(int x, int y) const {
    x = std::clamp(x, 0, width - 1);
    y = std::clamp(y, 0, height - 1);
    return values[std::size_t(y) * std::size_t(width) + std::size_t(x)];
}

Field Coverage(const QPainterPath& path, int width, int height, double embolden) {
    QImage mask(width, height, QImage::Format_Grayscale8);
    mask.fill(0);
    {
        QPainter painter(&mask);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(path, QColor(255, 255, 255));
        // The stroke is centred on the outline, so the shape grows by half of embolden on each
        // side: 3 adds 1.5 pixels all round.
        if (embolden > 0) {
            painter.strokePath(path, QPen(QColor(255, 255, 255), embolden, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        }
    }
    Field field(width, height);
    for (int y = 0; y < height; ++y) {
        const uchar* row = mask.constScanLine(y);
        for (int x = 0; x < width; ++x) {
            field.at(x, y) = row[x] / 255.0;
        }
    }
    return field;
}

// Sigma must be above zero, as the kernel divides by it. The blur runs along rows, then columns,
// which equals one square kernel at far less cost: sigma 1.6 gives radius 5, so 22 reads a pixel
// instead of 121.
Field Blur(const Field& field, double sigma) {
    const int radius = int(std::ceil(sigma * 3));
    std::vector<double> kernel(std::size_t(2 * radius + 1));
    double total = 0;
    for (int i = -radius; i <= radius; ++i) {
        kernel[std::size_t(i + radius)] = std::exp(-(i * i) / (2 * sigma * sigma));
        total += kernel[std::size_t(i + radius)];
    }
    // Weights that add up to 1 leave flat areas unchanged and keep a blurred mask within 0 to 1.
    for (double& k : kernel) {
        k /= total;
    }
    Field across(field.width, field.height);
    for (int y = 0; y < field.height; ++y) {
        for (int x = 0; x < field.width; ++x) {
            double sum = 0;
            for (int i = -radius; i <= radius; ++i) {
                sum += kernel[std::size_t(i + radius)] * field.get(x + i, y);
            }
            across.at(x, y) = sum;
        }
    }
    Field out(field.width, field.height);
    for (int y = 0; y < field.height; ++y) {
        for (int x = 0; x < field.width; ++x) {
            double sum = 0;
            for (int i = -radius; i <= radius; ++i) {
                sum += kernel[std::size_t(i + radius)] * across.get(x, y + i);
            }
            out.at(x, y) = sum;
        }
    }
    return out;
}

QRawFont FontFromFile(const QString& path, double pixelSize) {
    QRawFont font(path, pixelSize, QFont::PreferNoHinting);
    if (!font.isValid()) {
        throw std::runtime_error("cannot load the font file " + path.toStdString() +
                                 " (install the Debian font packages of scripts/setup.sh)");
    }
    return font;
}

QPainterPath TextPath(const QRawFont& font, const QString& text, double extraSpacing) {
    const QList<quint32> glyphs = font.glyphIndexesForString(text);
    const QList<QPointF> advances = font.advancesForGlyphIndexes(glyphs, QRawFont::KernedAdvances);
    QPainterPath path;
    double x = 0;
    for (qsizetype i = 0; i < glyphs.size(); ++i) {
        path.addPath(font.pathForGlyph(glyphs[i]).translated(x, 0));
        // The extra space is in the font's own pixels, so any later scaling of the path scales it
        // too.
        x += advances[i].x() + extraSpacing;
    }
    return path;
}
