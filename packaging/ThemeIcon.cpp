// The application's icon for the desktop's icon theme.
#include "packaging/ThemeIcon.h"

#include "forms/Picture.h"

// Clears the see-through colour at the icon's own size and only then scales, so each output pixel
// copies one already decided source pixel; a non-square icon is stretched.
QImage ThemeIcon(const QImage& icon, int sizePx) {
    if (icon.isNull() || sizePx < 1) {
        return {};
    }
    const Picture picture(icon, ColourFormat::TrueColour);
    const QRgb seeThrough = picture.SeeThroughColour();
    QImage withAlpha = picture.image().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < withAlpha.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(withAlpha.scanLine(y));
        for (int x = 0; x < withAlpha.width(); ++x) {
            // Alpha is forced to 255 first, so 0x00FF00FF also matches a see-through 0xFFFF00FF.
            if ((row[x] | 0xFF000000u) == seeThrough) {
                row[x] = qRgba(0, 0, 0, 0);
            }
        }
    }
    return withAlpha.scaled(sizePx, sizePx, Qt::IgnoreAspectRatio, Qt::FastTransformation)
            .convertToFormat(QImage::Format_ARGB32);
}
