// The picture catalogue, read from the program's compiled-in resources.
#include "assets/Pictures.h"

#include <QFile>
#include <QHash>
#include <QPixmap>
#include <QThread>

#include <condition_variable>
#include <mutex>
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

// The hand-over of the catalogue read ahead: the reader fills it, the first LoadPicture takes it.
struct ReadAheadHandOver {
    std::mutex mutex;
    std::condition_variable done;
    bool pending = false;
    QHash<QString, Picture> pictures;
};

ReadAheadHandOver& HandOver() {
    static ReadAheadHandOver handOver;
    return handOver;
}

// The pictures read ahead, once a pending reader has run; empty when none was made or they were taken.
QHash<QString, Picture> TakeReadAhead() {
    ReadAheadHandOver& handOver = HandOver();
    std::unique_lock lock(handOver.mutex);
    handOver.done.wait(lock, [&handOver] { return !handOver.pending; });
    return std::exchange(handOver.pictures, {});
}

void EndPending(QHash<QString, Picture> pictures) {
    ReadAheadHandOver& handOver = HandOver();
    const std::lock_guard lock(handOver.mutex);
    handOver.pictures = std::move(pictures);
    handOver.pending = false;
    handOver.done.notify_all();
}

}  // namespace

PictureReadAhead::PictureReadAhead() {
    // Qt takes the first thread that asks after its own thread (as making any object does) for the program's
    // main thread; the maker claims that before the reader, which makes file objects, can.
    QThread::currentThread();
    ReadAheadHandOver& handOver = HandOver();
    const std::lock_guard lock(handOver.mutex);
    owner_ = !handOver.pending;
    handOver.pending = true;
}

PictureReadAhead::~PictureReadAhead() {
    if (owner_ && !ran_) {
        EndPending({});
    }
}

void PictureReadAhead::Run() {
    if (!owner_ || ran_) {
        return;
    }
    ran_ = true;
    QHash<QString, Picture> pictures;
    for (const QString& name : PictureNames()) {
        pictures.insert(name, ReadResource(name));
    }
    EndPending(std::move(pictures));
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
