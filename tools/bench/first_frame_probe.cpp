// Starts a program and reports how long it takes until its first frame is on the screen, judged by the first
// bright green pixel inside a given screen rectangle; the program is left running, and its process id printed.
// Usage: first_frame_probe X Y WIDTH HEIGHT TIMEOUT_MS PROGRAM [ARGUMENTS...]
// Prints "<milliseconds> <pid> <cpu milliseconds>" on success, the last being the CPU time the program's threads
// had used by then (which a busy machine disturbs less than the wall time); exits 1 when nothing green showed
// before the timeout.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QStringList>
#include <QThread>

#include <cstdio>

namespace {

bool HasBrightGreen(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (qGreen(pixel) >= 128 && qRed(pixel) < 64 && qBlue(pixel) < 64)
                return true;
        }
    }
    return false;
}

// CPU time used so far by every thread of process pid, from the scheduler's own count in nanoseconds.
double CpuMs(qint64 pid)
{
    double ns = 0.0;
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    for (const QString& task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile schedstat(tasks + '/' + task + QStringLiteral("/schedstat"));
        if (schedstat.open(QIODevice::ReadOnly))
            ns += QString::fromLatin1(schedstat.readAll()).section(' ', 0, 0).toDouble();
    }
    return ns / 1e6;
}

}  // namespace

int main(int argc, char* argv[])
{
    if (argc < 7) {
        std::fprintf(stderr, "usage: %s X Y WIDTH HEIGHT TIMEOUT_MS PROGRAM [ARGUMENTS...]\n", argv[0]);
        return 2;
    }
    QGuiApplication qt(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const int x = args[1].toInt();
    const int y = args[2].toInt();
    const int width = args[3].toInt();
    const int height = args[4].toInt();
    const qint64 timeoutMs = args[5].toLongLong();
    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr || width <= 0 || height <= 0 || timeoutMs <= 0) {
        std::fprintf(stderr, "first_frame_probe: no screen, or a bad rectangle or timeout\n");
        return 2;
    }
    if (HasBrightGreen(screen->grabWindow(0, x, y, width, height).toImage())) {
        std::fprintf(stderr, "first_frame_probe: the rectangle is green before the program starts\n");
        return 2;
    }

    qint64 pid = 0;
    QElapsedTimer clock;
    clock.start();
    if (!QProcess::startDetached(args[6], args.mid(7), QString(), &pid)) {
        std::fprintf(stderr, "first_frame_probe: cannot start %s\n", qPrintable(args[6]));
        return 2;
    }
    while (clock.elapsed() < timeoutMs) {
        if (HasBrightGreen(screen->grabWindow(0, x, y, width, height).toImage())) {
            const double wallMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
            std::printf("%.1f %lld %.1f\n", wallMs, pid, CpuMs(pid));
            return 0;
        }
        QThread::usleep(500);
    }
    std::printf("timeout %lld\n", pid);
    return 1;
}
