// Compares a recording of the game's sound output with a rendering of the same music, or finds where a recording's
// sound starts; both files 44.1 kHz interleaved stereo float32.
// Usage: sound_compare RENDERING RECORDING [MINIMUM_CORRELATION]   prints the comparison; exits 0 when the
//                                                                  recording matches (no gap, no jump), 1 if not
//        sound_compare --first-sound RECORDING [LEVEL]            prints the first sounding millisecond; exits 1
//                                                                  when nothing sounds
// Exits 2 on a file that cannot be read.
#include "tests/e2e/recording/RecordingComparison.h"

#include <cstdio>
#include <cstdlib>
#include <string>

using namespace vextil::e2e;

namespace {

std::vector<float> ReadMono(const char* path) {
    const auto stereo = ReadStereoFloat(path);
    if (!stereo) {
        std::fprintf(stderr, "sound_compare: cannot read %s\n", path);
        std::exit(2);
    }
    return MonoOf(*stereo);
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc >= 3 && std::string(argv[1]) == "--first-sound") {
        const double level = argc > 3 ? std::atof(argv[3]) : 1e-3;
        const auto at = FirstSoundMs(ReadMono(argv[2]), level);
        if (!at) {
            return 1;
        }
        std::printf("%.1f\n", *at);
        return 0;
    }
    if (argc < 3) {
        std::fprintf(stderr,
                     "usage: %s RENDERING RECORDING [MINIMUM_CORRELATION]\n"
                     "       %s --first-sound RECORDING [LEVEL]\n",
                     argv[0], argv[0]);
        return 2;
    }
    const double minimum = argc > 3 ? std::atof(argv[3]) : 0.99;
    const Comparison comparison = Compare(ReadMono(argv[1]), ReadMono(argv[2]));
    const bool matches = comparison.Matches(minimum);
    std::printf("%sverdict %s\n", Describe(comparison).c_str(), matches ? "matches" : "differs");
    return matches ? 0 : 1;
}
