// The picture catalogue, read from the program's compiled-in resources.
#include "assets/Pictures.h"

#include <QFile>
#include <QHash>
#include <QPixmap>
#include <QThread>

#include <mutex>
#include <thread>
#include <utility>

// Registers the compiled-in pictures; the resource object lives in a static library, so nothing would pull it in.
static void InitPictureResources() {
    static const bool done = [] {
        Q_INIT_RESOURCE(pictures);
        return true;
    }();
    (void)done;
}

namespace {

Picture ReadResource(const QString& name) {
    InitPictureResources();
    QFile file(":/images/" + name + ".bmp");
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return Picture::FromBmp(file.readAll());
}

// The catalogue as a thread of its own read it while the program started, until LoadPicture takes it over.
struct ReadAhead {
    std::mutex mutex;
    std::thread reader;
    QHash<QString, Picture> pictures;  // the reader's until it is joined
};

// Never destroyed: a reader nobody waited for must not end the program as it exits.
ReadAhead& Ahead() {
    static ReadAhead* const ahead = new ReadAhead;
    return *ahead;
}

// The pictures read ahead, once the reader has finished; empty when none was started or they were taken.
QHash<QString, Picture> TakeReadAhead() {
    ReadAhead& ahead = Ahead();
    const std::lock_guard lock(ahead.mutex);
    if (ahead.reader.joinable()) {
        ahead.reader.join();
    }
    return std::exchange(ahead.pictures, {});
}

}  // namespace

void ReadPicturesAhead() {
    // Qt takes the first thread that asks after its own thread (as making any object does) for the program's
    // main thread; the caller claims that before the reader, which makes file objects, can.
    QThread::currentThread();
    ReadAhead& ahead = Ahead();
    const std::lock_guard lock(ahead.mutex);
    if (ahead.reader.joinable()) {
        return;
    }
    ahead.reader = std::thread([&ahead] {
        for (const QString& name : PictureNames()) {
            ahead.pictures.insert(name, ReadResource(name));
        }
    });
}

QStringList PictureNames() {
    return {"title1",        "title2",     "redblk",   "blueblk", "orangeblk", "cyanblk", "greenblk",
            "pinkblk",       "torvaneblk", "blankblk", "board",   "border",    "Image1",  "Image2",
            "minimizeimage", "closeimage", "torvane",  "mardle",  "vextil1",   "vextil2"};
}

Picture LoadPicture(const QString& name) {
    if (!PictureNames().contains(name)) {
        return {};
    }
    // Components showing the same picture share one copy of its pixels until one of them draws on it.
    static QHash<QString, Picture> loaded;
    const QHash<QString, Picture> readAhead = TakeReadAhead();
    for (auto read = readAhead.begin(); read != readAhead.end(); ++read) {
        if (!loaded.contains(read.key())) {
            loaded.insert(read.key(), read.value());
        }
    }
    const auto found = loaded.constFind(name);
    if (found != loaded.constEnd()) {
        return *found;
    }
    const Picture picture = ReadResource(name);
    loaded.insert(name, picture);
    return picture;
}

QIcon ApplicationIcon() {
    const Picture icon = ReadResource("icon");
    if (icon.isNull()) {
        return {};
    }
    return QIcon(QPixmap::fromImage(icon.image()));
}
