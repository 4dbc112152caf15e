// Renders a module to a WAV file for listening and prints its duration and levels; a third argument such as
// "13" keeps only those channels (1..4), to listen to one part alone.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "Render.h"

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: musiccheck INPUT.mus OUTPUT.wav [CHANNELS]\n");
        return 2;
    }
    std::ifstream file(argv[1], std::ios::binary);
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (argc == 4) {
        musicgen::KeepChannels(bytes, argv[3]);
    }
    const auto rendering = musicgen::RenderModule(bytes);
    if (!rendering) {
        std::fprintf(stderr, "musiccheck: %s is not a module\n", argv[1]);
        return 1;
    }
    const musicgen::Levels levels = musicgen::Measure(rendering->frames);
    std::printf("duration %.2f s (rendered %.2f s)\n", rendering->durationSeconds, levels.seconds);
    std::printf("peak %.2f dBFS, RMS %.2f dBFS, DC %.6f, clipped samples %zu\n", musicgen::Decibels(levels.peak),
                musicgen::Decibels(levels.rms), levels.dcOffset, levels.clippedSamples);
    std::printf("longest gap below -60 dBFS %.2f s, last 100 ms at %.1f dBFS, side/mid %.2f\n",
                levels.longestGapSeconds, musicgen::Decibels(levels.tailRms), levels.sideToMid);
    if (!musicgen::WriteWav(argv[2], rendering->frames)) {
        std::fprintf(stderr, "musiccheck: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
