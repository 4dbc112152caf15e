// The lettered pictures: the main window's title picture in two colourings and the title screen's three words.
#include "Art.h"

#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace {

// Both fonts are opened by exact path; if one is absent, FontFromFile throws and no other font is
// tried.
const QString kHandFont = "/usr/share/fonts/opentype/comic-neue/ComicNeue-Bold.otf";
const QString kScriptFont = "/usr/share/fonts/opentype/urw-base35/Z003-MediumItalic.otf";
const QStringList kTitleWords = {"Torvane", "Mardle", "Vextil"};

}  // namespace

// Sets the three words as one path, fits it to the target box, then shades two masks of it, the
// letters and the letters with their rim, pixel by pixel. The result is mapped to a fixed palette.
StoredPicture TitlePicture(const QString& name, bool yellow) {
    constexpr int kWidth = 235;
    constexpr int kHeight = 214;
    const QRawFont font = FontFromFile(kHandFont, 100);
    // Three lines stacked, each rising to the right by ten degrees.
    QPainterPath lines;
    const double pitch = 118;
    const double indent[] = {0, 12, 24};
    // A transform's last step is applied to points first, so each line turns about the start of
    // its own baseline and is then moved. The third starts at 24, 236 in the font's 100-pixel
    // scale.
    for (int i = 0; i < 3; ++i) {
        QTransform transform;
        transform.translate(indent[i], i * pitch);
        transform.rotate(-10);
        lines.addPath(transform.map(TextPath(font, kTitleWords[i], 2)));
    }
    const QRectF target(QPointF(10.5, 10.5), QPointF(207.5, 202.5));
    const QRectF bounds = lines.boundingRect();
    // The smaller ratio keeps the letters' proportions. One dimension fills the target, and any
    // slack in the other stays at the right or the bottom.
    const double scale = std::min(target.width() / bounds.width(), target.height() / bounds.height());
    QTransform fit;
    fit.translate(target.left(), target.top());
    fit.scale(scale, scale);
    fit.translate(-bounds.left(), -bounds.top());
    const QPainterPath path = fit.map(lines);

    // Letters with a thin rim; each stroke lighter along its upper edge and a little darker along its lower one.
    constexpr double kInkWidth = 2.4;
    constexpr double kRimWidth = 3.2;
    // The path is already in canvas pixels, so these widths are too. The ink reaches 1.2 pixels
    // past the outline and the rim 2.8, leaving a visible rim of 1.6; the target box stands far
    // enough from the canvas edges to hold it.
    const Field ink = Coverage(path, kWidth, kHeight, kInkWidth);
    const Field withRim = Coverage(path, kWidth, kHeight, kInkWidth + kRimWidth);
    const Field soft = Blur(ink, 1.6);
    const QRgb rim = yellow ? qRgb(0x30, 0x33, 0x66) : qRgb(0xD4, 0xCE, 0xAB);
    const QRgb rimOuter = yellow ? qRgb(0x0A, 0x11, 0x4E) : qRgb(0xB0, 0xAC, 0xB0);
    const QRgb upper = yellow ? qRgb(0xE4, 0xE4, 0x70) : qRgb(0x2B, 0x28, 0x7F);
    const QRgb body = yellow ? qRgb(0xBE, 0xC0, 0x62) : qRgb(0x0E, 0x0D, 0x76);
    const QRgb lower = yellow ? qRgb(0xB5, 0xB6, 0x47) : qRgb(0x22, 0x22, 0x6C);
    QImage canvas(kWidth, kHeight, QImage::Format_RGB32);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            // Coverage that grows downwards means an upper edge, so the slope is positive there
            // and negative at a lower edge. The limits differ: 0.18 already takes the upper
            // colour, while -0.18 still takes the body colour.
            const double slope = soft.get(x, y + 1) - soft.get(x, y - 1);
            const QRgb letter = slope > 0.16 ? upper : slope < -0.2 ? lower : body;
            // The rim's outer half a shade different from its inner half.
            const QRgb edge = Mix(rimOuter, rim, std::clamp((withRim.get(x, y) + ink.get(x, y)) - 0.6, 0.0, 1.0));
            // Layers go from the back: black, rim, letter. With the rim mask full and no ink, the
            // edge colour is 0.4 of the way from rimOuter to rim; with the mask at half it is
            // rimOuter alone.
            const QRgb ringed = Mix(qRgb(0, 0, 0), edge, withRim.get(x, y));
            canvas.setPixel(x, y, Mix(ringed, letter, ink.get(x, y)));
        }
    }
    // Each table holds sixteen colours, among them the exact rim, upper, body and lower shades
    // chosen above. A shade changed there needs its entry changed here as well, or it has no exact
    // match.
    QVector<QRgb> palette;
    if (yellow) {
        palette = {qRgb(0, 0, 0),          qRgb(0x04, 0x04, 0x00), qRgb(0x08, 0x08, 0x00), qRgb(0x0A, 0x11, 0x4E),
                   qRgb(0x30, 0x33, 0x66), qRgb(0x1A, 0x1C, 0x38), qRgb(0x10, 0x12, 0x24), qRgb(0x5C, 0x5E, 0x5E),
                   qRgb(0x86, 0x88, 0x56), qRgb(0xB5, 0xB6, 0x47), qRgb(0xBE, 0xC0, 0x62), qRgb(0xCF, 0xD0, 0x69),
                   qRgb(0xE4, 0xE4, 0x70), qRgb(0x9E, 0xA0, 0x5A), qRgb(0x44, 0x47, 0x62), qRgb(0x6E, 0x70, 0x60)};
    } else {
        palette = {qRgb(0, 0, 0),          qRgb(0x04, 0x04, 0x00), qRgb(0x08, 0x08, 0x00), qRgb(0x0E, 0x0D, 0x76),
                   qRgb(0x22, 0x22, 0x6C), qRgb(0x2B, 0x28, 0x7F), qRgb(0xB0, 0xAC, 0xB0), qRgb(0xD4, 0xCE, 0xAB),
                   qRgb(0xE0, 0xDD, 0xD6), qRgb(0x2C, 0x2B, 0x28), qRgb(0x5A, 0x58, 0x50), qRgb(0x86, 0x83, 0x74),
                   qRgb(0x6F, 0x6C, 0x93), qRgb(0x9C, 0x98, 0xA4), qRgb(0x46, 0x44, 0x8C), qRgb(0x16, 0x15, 0x3A)};
    }
    return {name, 4, MapToPalette(canvas, palette)};
}

// Measures the word unspaced, works out scale and spacing, then sets it again with that spacing
// and shades it from three masks: the sharp one for blending, a wide blur for the relief and a
// narrow one for the rim. The word must have visible outlines, since its height and width are
// divisors.
StoredPicture TitleWord(const QString& name, const QString& word, QRect bounds, bool gold) {
    constexpr int kWidth = 800;
    constexpr int kHeight = 150;
    const QRgb background = qRgb(0x08, 0x08, 0x00);
    const QRawFont font = FontFromFile(kScriptFont, 160);
    constexpr double kEmbolden = 3.0;
    // Fit the letters' height to the bounds, then open the letter spacing until the word spans their width;
    // a word too wide for its bounds is narrowed instead.
    const QRectF inner = QRectF(bounds).adjusted(kEmbolden / 2, kEmbolden / 2, -kEmbolden / 2, -kEmbolden / 2);
    const QRectF plain = TextPath(font, word).boundingRect();
    const double scale = inner.height() / plain.height();
    const double natural = plain.width() * scale;
    const int gaps = std::max(1, int(word.size()) - 1);
    const double minimumGap = 0.04 * inner.height();
    double gap = (inner.width() - natural) / gaps;
    double narrow = 1.0;
    // With bounds of 400 by 100 the inner box is 397 by 97 and the least gap 3.88. Six letters 300
    // wide once scaled get gaps of 19.4; at 390 wide the gap would be 1.4, so it becomes 3.88 and
    // the letters shrink to about 0.97 of their width.
    if (gap < minimumGap) {
        gap = minimumGap;
        narrow = (inner.width() - gaps * minimumGap) / natural;
    }
    // The gap is in canvas pixels but TextPath works before scaling, so it is divided by the
    // horizontal scale that the fit applies afterwards.
    const QPainterPath spaced = TextPath(font, word, gap / (scale * narrow));
    QTransform fit;
    fit.translate(inner.left(), inner.top());
    fit.scale(scale * narrow, scale);
    fit.translate(-spaced.boundingRect().left(), -spaced.boundingRect().top());
    const QPainterPath path = fit.map(spaced);

    const Field cover = Coverage(path, kWidth, kHeight, kEmbolden);
    const Field soft = Blur(cover, 2.2);
    const Field halo = Blur(cover, 1.2);
    // The gel shading: dark body, a bright band under the upper edge of each stroke, a lighter lower lip.
    const Ramp body =
            gold ? Ramp({{0.0, qRgb(0x4A, 0x4A, 0x2A)}, {0.5, qRgb(0x5E, 0x5E, 0x3A)}, {1.0, qRgb(0x6B, 0x6B, 0x42)}})
                 : Ramp({{0.0, qRgb(0x00, 0x00, 0x52)}, {0.5, qRgb(0x00, 0x00, 0x6B)}, {1.0, qRgb(0x00, 0x00, 0x73)}});
    const QRgb shine = gold ? qRgb(0xCE, 0xCE, 0x73) : qRgb(0xD6, 0xD6, 0xE7);
    const QRgb shineEdge = gold ? qRgb(0xAE, 0xAE, 0x62) : qRgb(0xAD, 0xAD, 0xCE);
    const QRgb lip = gold ? qRgb(0x8E, 0x8E, 0x52) : qRgb(0x29, 0x29, 0x9C);
    const QRgb rim = gold ? qRgb(0x3A, 0x3A, 0x1E) : qRgb(0x2A, 0x2A, 0x5A);

    QImage canvas(kWidth, kHeight, QImage::Format_RGB32);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const double m = cover.get(x, y);
            // Slope of the softened shape: positive where the stroke's upper edge lies just above.
            const double slope = (soft.get(x, y + 2) - soft.get(x, y - 2)) * 1.0;
            const double depth = soft.get(x, y);
            // The position runs from 0.2 at the top of the bounds to 0.7 at the bottom, so neither
            // end of the ramp is reached inside them.
            QRgb colour = body.At(0.5 + 0.5 * (y - bounds.top()) / double(bounds.height()) - 0.3);
            if (slope > 0) {
                // The first factor rises from 0 at slope 0.12 to 1 at about 0.43. The second fades
                // the band out where the softened shape is thin, reaching 0 at a depth of about
                // 0.09.
                const double band =
                        std::clamp((slope - 0.12) * 3.2, 0.0, 1.0) * std::clamp(depth * 2.2 - 0.2, 0.0, 1.0);
                // The band sets both the tint and its strength: 0.5 mixes the two shine colours
                // equally and covers 65 percent of the body.
                colour = Mix(colour, Mix(shineEdge, shine, band), std::min(1.0, band * 1.3));
            } else {
                // The lip starts at a slope of -0.18 and is full at -0.68, where a fifth of the
                // body colour still shows through.
                const double under = std::clamp((-slope - 0.18) * 2.0, 0.0, 1.0);
                colour = Mix(colour, lip, under * 0.8);
            }
            QRgb out = Mix(background, colour, m);
            // The faint lighter rim just outside the strokes.
            const double ring = std::clamp(halo.get(x, y) - m, 0.0, 1.0);
            // Inside a stroke the sharp mask outweighs its blur, so the ring is 0. The 0.04 floor
            // leaves pixels further out at the plain background.
            if (m < 0.5 && ring > 0.04) {
                out = Mix(out, rim, std::min(1.0, ring * 1.6));
            }
            canvas.setPixel(x, y, out);
        }
    }
    return {name, 8, Quantize(canvas, 256, {}, background)};
}
