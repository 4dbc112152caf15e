// Writes the fuzzers' seed files into a folder: a short tone in each stream format, a small module and a float wav
// of one not-a-number sample. With a second folder, also the internet-stream target's seeds there: each of those
// files but the module behind the byte that says how it is served.
#include "tests/audio/layer/TestAudioFiles.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    using namespace vextil::audio::testing;
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: %s FOLDER [URL_FOLDER]\n", argv[0]);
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
    // A float wav of one sample that is not a number: 44100 Hz, mono, 32-bit IEEE float.
    const std::vector<unsigned char> nan{'R',  'I',  'F', 'F', 40,   0,    0, 0, 'W', 'A', 'V',  'E',
                                         'f',  'm',  't', ' ', 16,   0,    0, 0, 3,   0,   1,    0,
                                         0x44, 0xAC, 0,   0,   0x10, 0xB1, 2, 0, 4,   0,   32,   0,
                                         'd',  'a',  't', 'a', 4,    0,    0, 0, 0,   0,   0xC0, 0x7F};
    WriteBytes(folder / "nan.wav", nan);
    if (argc == 3 && ok) {
        const std::filesystem::path urlFolder = argv[2];
        std::filesystem::create_directories(urlFolder);
        // 0x01: with its length, whole; 0x00: without, whole; 0x85: with its length, cut at half; 0x19: with its
        // length, in pieces, restrained. See fuzz_url_stream.cpp.
        const struct {
            StreamFormat format;
            std::uint8_t how;
        } served[] = {{StreamFormat::Wav, 0x01}, {StreamFormat::Wav, 0x00}, {StreamFormat::Wav, 0x85},
                      {StreamFormat::Wav, 0x19}, {StreamFormat::Ogg, 0x01}, {StreamFormat::Mp3, 0x01},
                      {StreamFormat::Flac, 0x19}};
        std::vector<unsigned char> servedNan{0x01};
        servedNan.insert(servedNan.end(), nan.begin(), nan.end());
        WriteBytes(urlFolder / "01-nan.wav", servedNan);
        for (const auto& [format, how] : served) {
            const std::string name = std::string("tone.") + Extension(format);
            std::vector<unsigned char> bytes{how};
            const std::vector<unsigned char> file = ReadBytes(folder / name);
            bytes.insert(bytes.end(), file.begin(), file.end());
            char prefix[8];
            std::snprintf(prefix, sizeof prefix, "%02x-", how);
            WriteBytes(urlFolder / (prefix + name), bytes);
        }
    }
    return ok ? 0 : 1;
}
