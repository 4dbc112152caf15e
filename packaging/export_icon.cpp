// Writes the application's icon to a 32 x 32 PNG file for the desktop's icon theme; used by the build.
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>

#include <cstdio>

#include "assets/Pictures.h"

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.png\n", argc > 0 ? argv[0] : "export_icon");
        return 2;
    }
    QGuiApplication qt(argc, argv);
    const QImage icon = ApplicationIcon().pixmap(32, 32).toImage();
    if (icon.isNull() || icon.size() != QSize(32, 32)) {
        std::fprintf(stderr, "export_icon: the application icon has no 32 x 32 picture\n");
        return 1;
    }
    if (!icon.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "export_icon: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
