// Writes the game's music module to the file named on the command line.
#include <cstdio>
#include <exception>
#include <fstream>

#include "ModuleFormat.h"
#include "Tune.h"

// Composes the tune and serialises it in memory before opening the output, so an exception from
// either step leaves an existing file untouched. Wrong usage exits with 2, a failure with 1.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: musicgen OUTPUT.mus\n");
        return 2;
    }
    try {
        const std::vector<std::uint8_t> bytes = musicgen::Serialise(musicgen::ComposeGameMusic());
        std::ofstream file(argv[1], std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Catches a failed open as well, since writing to an unopened stream also marks it failed.
        if (!file) {
            std::fprintf(stderr, "musicgen: cannot write %s\n", argv[1]);
            return 1;
        }
        std::printf("musicgen: wrote %s (%zu bytes)\n", argv[1], bytes.size());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "musicgen: %s\n", error.what());
        return 1;
    }
    return 0;
}
