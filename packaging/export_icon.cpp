// Writes the application's icon into an icon theme folder at every size the theme gets; used by the build.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>

#include <cstdio>

#include "assets/Pictures.h"
#include "packaging/ThemeIcon.h"

// Fetches the application icon once, asked for at 32 x 32, and derives every theme size from it.
// Exits with 2 on wrong arguments and 1 on a missing icon or the first failed write, leaving the
// sizes already written in place.
int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s THEME_FOLDER   (writes THEME_FOLDER/NxN/apps/vextil.png)\n",
                     argc > 0 ? argv[0] : "export_icon");
        return 2;
    }
    // QPixmap needs a QGuiApplication, so this comes before the icon is fetched.
    QGuiApplication qt(argc, argv);
    const QImage icon = ApplicationIcon().pixmap(32, 32).toImage();
    if (icon.isNull()) {
        std::fprintf(stderr, "export_icon: the program carries no application icon\n");
        return 1;
    }
    const QString theme = QString::fromLocal8Bit(argv[1]);
    for (const int sizePx : kThemeIconSizesPx) {
        // One arg fills both %2 places: 48 gives 48x48/apps.
        const QString folder = QStringLiteral("%1/%2x%2/apps").arg(theme).arg(sizePx);
        const QString file = folder + QStringLiteral("/vextil.png");
        if (!QDir().mkpath(folder) || !ThemeIcon(icon, sizePx).save(file, "PNG")) {
            std::fprintf(stderr, "export_icon: cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
