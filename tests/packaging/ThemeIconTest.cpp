// The icon theme's pictures made from the program's icon: sizes, pixel-art scaling and the see-through background.
#include <gtest/gtest.h>

#include <QIcon>
#include <QSet>

#include "assets/Pictures.h"
#include "packaging/ThemeIcon.h"

namespace {

QImage ProgramIcon() {
    return ApplicationIcon().pixmap(32, 32).toImage().convertToFormat(QImage::Format_RGB32);
}

TEST(ThemeIconTest, EverySizeIsTheIconScaledByNearestNeighbourWithItsBlackBackgroundSeeThrough) {
    const QImage icon = ProgramIcon();
    ASSERT_EQ(icon.size(), QSize(32, 32));
    const QRgb background = icon.pixel(0, 31);
    ASSERT_EQ(background, qRgb(0, 0, 0)) << "the icon is drawn on black";
    QSet<QRgb> iconColours;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            iconColours.insert(icon.pixel(x, y));
        }
    }

    for (const int sizePx : kThemeIconSizesPx) {
        SCOPED_TRACE(sizePx);
        const QImage theme = ThemeIcon(icon, sizePx);
        ASSERT_EQ(theme.size(), QSize(sizePx, sizePx));
        ASSERT_TRUE(theme.hasAlphaChannel());
        int transparent = 0;
        for (int y = 0; y < sizePx; ++y) {
            for (int x = 0; x < sizePx; ++x) {
                const QRgb pixel = theme.pixel(x, y);
                if (qAlpha(pixel) == 0) {
                    ++transparent;
                    continue;
                }
                // Opaque, and a colour of the icon other than its background: nothing blended in by smoothing.
                ASSERT_EQ(qAlpha(pixel), 255) << x << ',' << y;
                ASSERT_TRUE(iconColours.contains(pixel)) << x << ',' << y << " #" << std::hex << pixel;
                ASSERT_NE(pixel | 0xFF000000u, background) << x << ',' << y;
            }
        }
        EXPECT_GT(transparent, 0);
        // The one-pixel frame is background: see-through at every corner, where halving keeps only its top
        // and left sides. The well's dark corner at the top right and the cells are opaque.
        const int last = sizePx - 1;
        for (const QPoint corner : {QPoint(0, 0), QPoint(last, 0), QPoint(0, last), QPoint(last, last)}) {
            if (sizePx >= 32 || corner == QPoint(0, 0)) {
                EXPECT_EQ(qAlpha(theme.pixel(corner)), 0) << corner.x() << ',' << corner.y();
            }
        }
        // Where the icon's pictures lie, in its 32-pixel grid: the well's dark corner is one colour throughout.
        const auto at = [&theme, sizePx](int x32, int y32) {
            return theme.pixel(x32 * sizePx / 32, y32 * sizePx / 32);
        };
        EXPECT_EQ(at(24, 6), icon.pixel(24, 6)) << "the well's corner";
        EXPECT_GT(qRed(at(5, 5)), qBlue(at(5, 5))) << "orange-brown top left";
        EXPECT_GT(qBlue(at(16, 16)), qRed(at(16, 16))) << "blue in the middle row";
        EXPECT_GT(qRed(at(26, 26)), 2 * qGreen(at(26, 26))) << "red bottom right";
    }
}

TEST(ThemeIconTest, WholeEnlargementsRepeatEachPixelInASquare) {
    const QImage icon = ProgramIcon();
    for (const int sizePx : kThemeIconSizesPx) {
        if (sizePx % 32 != 0) {
            continue;
        }
        SCOPED_TRACE(sizePx);
        const int factor = sizePx / 32;
        const QImage theme = ThemeIcon(icon, sizePx);
        const QImage again = ThemeIcon(icon, 32);
        for (int y = 0; y < sizePx; ++y) {
            for (int x = 0; x < sizePx; ++x) {
                ASSERT_EQ(theme.pixel(x, y), again.pixel(x / factor, y / factor)) << x << ',' << y;
            }
        }
    }
}

TEST(ThemeIconTest, NoIconOrNoSizeGivesNoPicture) {
    EXPECT_TRUE(ThemeIcon(QImage(), 32).isNull());
    EXPECT_TRUE(ThemeIcon(ProgramIcon(), 0).isNull());
}

}  // namespace
