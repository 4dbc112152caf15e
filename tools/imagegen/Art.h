// Shared helpers of the picture generator: colour ramps, soft masks and the fonts it draws with.
#pragma once

#include <QImage>
#include <QPainterPath>
#include <QRawFont>
#include <QRgb>
#include <QString>

#include <utility>
#include <vector>

#include "StoredPicture.h"

// Linear blend of two colours, t = 0 gives a, t = 1 gives b.
QRgb Mix(QRgb a, QRgb b, double t);

// A colour ramp through (position, colour) stops, positions rising from 0 to 1.
class Ramp {
public:
    explicit Ramp(std::vector<std::pair<double, QRgb>> stops) : stops_(std::move(stops)) {}
    QRgb At(double t) const;

private:
    std::vector<std::pair<double, QRgb>> stops_;
};

// A single-channel image of doubles, for masks and shading.
struct Field {
    int width = 0;
    int height = 0;
    std::vector<double> values;

    Field(int w, int h, double fill = 0.0) : width(w), height(h), values(std::size_t(w) * std::size_t(h), fill) {}
    double& at(int x, int y) { return values[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
    // Reads with the edge pixels repeated outside the field.
    double get(int x, int y) const;
};

// The coverage of a path, antialiased, 0 outside to 1 inside; a positive embolden also covers an outline of
// that width around the path, which thickens thin strokes.
Field Coverage(const QPainterPath& path, int width, int height, double embolden = 0.0);
// Gaussian blur of a field.
Field Blur(const Field& field, double sigma);

// A font read straight from a file of a Debian font package (no font matching), so the pictures come out the
// same on every machine that has the package.
QRawFont FontFromFile(const QString& path, double pixelSize);

// The outline of text set glyph by glyph with the font's kerning and extra space between glyphs, its baseline
// starting at 0, 0.
QPainterPath TextPath(const QRawFont& font, const QString& text, double extraSpacing = 0.0);

// The pictures, one function each.
StoredPicture ColourTile(const QString& name, QRgb darkest, QRgb brightest, QRgb rim, QRgb corner);
StoredPicture TorvaneTile();
StoredPicture BlankTile();
StoredPicture ButtonPicture(const QString& name, bool close);
StoredPicture ApplicationIconPicture();
StoredPicture BoardPicture();
StoredPicture BorderPicture();
StoredPicture CounterPanels();
StoredPicture PreviewPanel();
StoredPicture TitlePicture(const QString& name, bool yellow);
StoredPicture TitleWord(const QString& name, const QString& word, QRect bounds, bool gold);
