// Writes the fuzzer's seed files (a short tone in each stream format and a small module) into a folder.
#include "tests/audio/layer/TestAudioFiles.h"

#include <cstdio>
#include <filesystem>

int main(int argc, char** argv) {
    using namespace vextil::audio::testing;
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    bool ok = true;
    for (const StreamFormat format : {StreamFormat::Wav, StreamFormat::Ogg, StreamFormat::Mp3, StreamFormat::Flac}) {
        const Tone tone{8000, format == StreamFormat::Mp3 ? 2 : 1, 400, 440.0, 0.5, 0.0};
        ok = WriteTone(folder / (std::string("tone.") + Extension(format)), format, tone) && ok;
    }
    WriteBytes(folder / "song.mod", MakeModule(4));
    return ok ? 0 : 1;
}
