// Plays a music file through the audio engine and its real layer as fast as SDL's disk driver takes it, to
// check a long stream end to end: the length it reads, that its position reaches the end, that the engine
// ends it there and that playing it again starts it over, as the main window does to loop the music; and the
// memory it held while it played.
// Usage: SDL_AUDIODRIVER=disk SDL_DISKAUDIODELAY=0 SDL_DISKAUDIOFILE=/dev/null stream_probe FILE
// Prints "length_ms N", "ended_at_ms N", "restarted_at_ms N", "rss_growth_mib X" and exits 0 when all went
// as it should.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>
#include <fstream>
#include <string>

#include "audio/engine/AudioObject.h"

namespace {

double ResidentMiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::stod(line.substr(6)) / 1024.0;
        }
    }
    return 0.0;
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication qt(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return 2;
    }
    TAudioObject music(nullptr);
    music.Play(argv[1]);
    if (music.channel == 0) {
        std::fprintf(stderr, "stream_probe: %s does not open\n", argv[1]);
        return 1;
    }
    const std::int32_t lengthMs = music.GetLength();
    std::printf("length_ms %d\n", lengthMs);
    const double startRss = ResidentMiB();
    double peakRss = startRss;
    QElapsedTimer clock;
    clock.start();
    int status = 1;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        peakRss = std::max(peakRss, ResidentMiB());
        if (music.playState == TAudioEngine::stateEnded) {
            std::printf("ended_at_ms %d (after %.1f s)\n", music.GetPosition(), clock.elapsed() / 1000.0);
            // What the main window's title timer does once the music has run out.
            if (music.GetPosition() >= music.GetLength() - TAudioEngine::kEndMarginMs) {
                music.Play(argv[1]);
            }
            const std::int32_t restartedAt = music.GetPosition();
            std::printf("restarted_at_ms %d\n", restartedAt);
            status = music.playState == TAudioEngine::statePlaying && restartedAt < lengthMs / 2 ? 0 : 1;
            QCoreApplication::quit();
        }
    });
    watch.start(100);
    QCoreApplication::exec();
    std::printf("rss_growth_mib %.1f\n", peakRss - startRss);
    return status;
}
