// The picture catalogue, read from the program's compiled-in resources.
#include "assets/Pictures.h"

#include <QFile>
#include <QHash>
#include <QPixmap>

// Registers the compiled-in pictures; the resource object lives in a static library, so nothing would pull it in.
static void InitPictureResources()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(pictures);
        return true;
    }();
    (void)done;
}

namespace {

Picture ReadResource(const QString& name)
{
    InitPictureResources();
    QFile file(":/images/" + name + ".bmp");
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return Picture::FromBmp(file.readAll());
}

}  // namespace

QStringList PictureNames()
{
    return {"title1", "title2", "redblk", "blueblk", "orangeblk", "cyanblk", "greenblk", "pinkblk", "torvaneblk",
            "blankblk", "board", "border", "Image1", "Image2", "minimizeimage", "closeimage", "torvane", "mardle",
            "vextil1", "vextil2"};
}

Picture LoadPicture(const QString& name)
{
    if (!PictureNames().contains(name)) {
        return {};
    }
    // Components showing the same picture share one copy of its pixels until one of them draws on it.
    static QHash<QString, Picture> loaded;
    const auto found = loaded.constFind(name);
    if (found != loaded.constEnd()) {
        return *found;
    }
    const Picture picture = ReadResource(name);
    loaded.insert(name, picture);
    return picture;
}

QIcon ApplicationIcon()
{
    const Picture icon = ReadResource("icon");
    if (icon.isNull()) {
        return {};
    }
    return QIcon(QPixmap::fromImage(icon.image()));
}
