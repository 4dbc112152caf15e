// Starts a program and reports how long it takes until its first frame is on the screen, judged by the first
// bright green pixel inside a given screen rectangle; the program is left running, and its process id printed.
// Usage: first_frame_probe X Y WIDTH HEIGHT TIMEOUT_MS PROGRAM [ARGUMENTS...]
// Prints "<milliseconds> <pid> <cpu milliseconds>" on success, the last being the CPU time the program, its ended
// threads included, had used by then (which a busy machine disturbs less than the wall time); exits 1 when nothing
// green showed before the timeout.
// The screen is read with one request a millisecond straight from the X server: reading it through Qt's screen
// grab took several round trips a look and kept the probe and the server busy for about half of one of the two
// cores the measured program starts on, which weighed on a program of several threads more than on one.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QThread>

#include <xcb/xcb.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// The screen's rectangle x, y, width x height; whether any of its pixels is bright green, or nothing when the
// server does not answer with 32-bit pixels.
struct ScreenArea {
    xcb_connection_t* connection;
    xcb_window_t root;
    int x, y, width, height;

    int HasBrightGreen() const {
        const xcb_get_image_cookie_t cookie =
                xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, root, std::int16_t(x), std::int16_t(y),
                              std::uint16_t(width), std::uint16_t(height), ~0u);
        const std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> reply(
                xcb_get_image_reply(connection, cookie, nullptr), &std::free);
        if (!reply || xcb_get_image_data_length(reply.get()) != width * height * 4) {
            return -1;
        }
        const std::uint8_t* data = xcb_get_image_data(reply.get());
        for (int i = 0; i < width * height; ++i) {
            std::uint32_t pixel;
            std::memcpy(&pixel, data + 4 * i, 4);  // 0xXXRRGGBB in the server's (little-endian) order
            const int red = (pixel >> 16) & 0xFF, green = (pixel >> 8) & 0xFF, blue = pixel & 0xFF;
            if (green >= 128 && red < 64 && blue < 64) {
                return 1;
            }
        }
        return 0;
    }
};

// The clock ticks of user and system time in a /proc stat file: fields 14 and 15, counted after the command
// name's closing parenthesis (the name itself may hold spaces).
long long StatTicks(const QString& path) {
    QFile stat(path);
    if (!stat.open(QIODevice::ReadOnly)) {
        return 0;
    }
    const QString text = QString::fromLatin1(stat.readAll());
    const QStringList fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 12 ? fields[11].toLongLong() + fields[12].toLongLong() : 0;
}

// CPU time used so far by process pid: its threads' own counts, in nanoseconds, and the threads that have
// already ended (the game's start-up helpers end before its first frame), which only the process's clock-tick
// total still holds.
double CpuMs(qint64 pid) {
    double liveNs = 0.0;
    long long liveTicks = 0;
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    for (const QString& task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile schedstat(tasks + '/' + task + QStringLiteral("/schedstat"));
        if (schedstat.open(QIODevice::ReadOnly)) {
            liveNs += QString::fromLatin1(schedstat.readAll()).section(' ', 0, 0).toDouble();
            liveTicks += StatTicks(tasks + '/' + task + QStringLiteral("/stat"));
        }
    }
    const long long endedTicks = std::max(0LL, StatTicks(QStringLiteral("/proc/%1/stat").arg(pid)) - liveTicks);
    return liveNs / 1e6 + 1000.0 * static_cast<double>(endedTicks) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc < 7) {
        std::fprintf(stderr, "usage: %s X Y WIDTH HEIGHT TIMEOUT_MS PROGRAM [ARGUMENTS...]\n", argv[0]);
        return 2;
    }
    QCoreApplication qt(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const qint64 timeoutMs = args[5].toLongLong();
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "first_frame_probe: cannot connect to the X server (is DISPLAY set?)\n");
        return 2;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i) {
        xcb_screen_next(&screens);
    }
    const ScreenArea area{connection,      screens.data->root, args[1].toInt(),
                          args[2].toInt(), args[3].toInt(),    args[4].toInt()};
    if (area.width <= 0 || area.height <= 0 || timeoutMs <= 0) {
        std::fprintf(stderr, "first_frame_probe: a bad rectangle or timeout\n");
        return 2;
    }
    const int before = area.HasBrightGreen();
    if (before != 0) {
        std::fprintf(stderr, before > 0 ? "first_frame_probe: the rectangle is green before the program starts\n"
                                        : "first_frame_probe: the screen cannot be read as 32-bit pixels\n");
        return 2;
    }

    qint64 pid = 0;
    QElapsedTimer clock;
    clock.start();
    if (!QProcess::startDetached(args[6], args.mid(7), QString(), &pid)) {
        std::fprintf(stderr, "first_frame_probe: cannot start %s\n", qPrintable(args[6]));
        return 2;
    }
    // The connection is closed before the end, so that a sanitizer build of the probe reports no leak (and still
    // exits with the status and line given here).
    int status = 1;
    while (clock.elapsed() < timeoutMs) {
        if (area.HasBrightGreen() > 0) {
            const double wallMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
            std::printf("%.1f %lld %.1f\n", wallMs, pid, CpuMs(pid));
            status = 0;
            break;
        }
        QThread::usleep(1000);
    }
    if (status != 0) {
        std::printf("timeout %lld\n", pid);
    }
    std::fflush(stdout);
    xcb_disconnect(connection);
    return status;
}
