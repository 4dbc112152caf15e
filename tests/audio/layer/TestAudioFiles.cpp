// Writers of the test files: libsndfile for streams, the module format's byte layout for the module.
#include "tests/audio/layer/TestAudioFiles.h"

#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <fstream>
#include <numbers>

namespace vextil::audio::testing {

const char* Extension(StreamFormat format) {
    switch (format) {
        case StreamFormat::Wav:
            return "wav";
        case StreamFormat::Ogg:
            return "ogg";
        case StreamFormat::Mp3:
            return "mp3";
        case StreamFormat::Flac:
            return "flac";
    }
    return "";
}

bool WriteTone(const std::filesystem::path& path, StreamFormat format, const Tone& tone) {
    SF_INFO info{};
    info.samplerate = tone.rate;
    info.channels = tone.channels;
    switch (format) {
        case StreamFormat::Wav:
            info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
            break;
        case StreamFormat::Ogg:
            info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
            break;
        case StreamFormat::Mp3:
            info.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
            break;
        case StreamFormat::Flac:
            info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
            break;
    }
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr) {
        return false;
    }
    std::vector<float> samples(static_cast<std::size_t>(tone.frames * tone.channels));
    for (std::int64_t f = 0; f < tone.frames; ++f) {
        const double value =
                tone.offset + tone.amplitude * std::sin(2.0 * std::numbers::pi * tone.frequencyHz * f / tone.rate);
        for (int c = 0; c < tone.channels; ++c) {
            samples[static_cast<std::size_t>(f * tone.channels + c)] = static_cast<float>(value);
        }
    }
    const sf_count_t written = sf_writef_float(file, samples.data(), tone.frames);
    sf_close(file);
    return written == tone.frames;
}

namespace {

constexpr int kSampleBytes = 64;              // one cycle of a sine, looped
constexpr std::uint16_t kMiddlePeriod = 214;  // the middle note of the module format

void PutBigEndian16(std::vector<unsigned char>& bytes, std::size_t at, std::uint16_t value) {
    bytes[at] = static_cast<unsigned char>(value >> 8);
    bytes[at + 1] = static_cast<unsigned char>(value & 0xFF);
}

void PutCell(std::vector<unsigned char>& bytes, std::size_t patternStart, int row, int channel, int sample,
             std::uint16_t period, int effect, int parameter) {
    const std::size_t at = patternStart + static_cast<std::size_t>((row * 4 + channel) * 4);
    bytes[at] = static_cast<unsigned char>((sample & 0xF0) | (period >> 8));
    bytes[at + 1] = static_cast<unsigned char>(period & 0xFF);
    bytes[at + 2] = static_cast<unsigned char>(((sample & 0x0F) << 4) | effect);
    bytes[at + 3] = static_cast<unsigned char>(parameter);
}

}  // namespace

std::vector<unsigned char> MakeModule(int rows) {
    constexpr std::size_t kHeaderBytes = 1084;
    constexpr std::size_t kPatternBytes = 64 * 4 * 4;
    std::vector<unsigned char> bytes(kHeaderBytes + kPatternBytes + kSampleBytes, 0);
    const std::string title = "layer test";
    std::copy(title.begin(), title.end(), bytes.begin());
    // Sample 1: full volume, looping over its whole length; the other 30 are empty with the non-looping length 1.
    for (int sample = 0; sample < 31; ++sample) {
        const std::size_t header = 20 + static_cast<std::size_t>(sample) * 30;
        if (sample == 0) {
            PutBigEndian16(bytes, header + 22, kSampleBytes / 2);
            bytes[header + 25] = 64;
            PutBigEndian16(bytes, header + 26, 0);
            PutBigEndian16(bytes, header + 28, kSampleBytes / 2);
        } else {
            PutBigEndian16(bytes, header + 28, 1);
        }
    }
    bytes[950] = 1;    // one order
    bytes[951] = 127;  // no restart
    bytes[952] = 0;    // order 0 plays pattern 0; the unused orders stay 0
    bytes[1080] = 'M';
    bytes[1081] = '.';
    bytes[1082] = 'K';
    bytes[1083] = '.';
    PutCell(bytes, kHeaderBytes, 0, 0, 1, kMiddlePeriod, 0, 0);
    PutCell(bytes, kHeaderBytes, 0, 1, 1, kMiddlePeriod, 0, 0);
    PutCell(bytes, kHeaderBytes, rows - 1, 2, 0, 0, 0xD, 0);  // pattern break: the song ends after this row
    for (int i = 0; i < kSampleBytes; ++i) {
        const double value = 100.0 * std::sin(2.0 * std::numbers::pi * i / kSampleBytes);
        bytes[kHeaderBytes + kPatternBytes + static_cast<std::size_t>(i)] =
                static_cast<unsigned char>(static_cast<signed char>(std::lround(value)));
    }
    return bytes;
}

double ModuleSeconds(int rows) {
    return rows * 6 * 2.5 / 125.0;
}

void WriteBytes(const std::filesystem::path& path, const std::vector<unsigned char>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<unsigned char> ReadBytes(const std::filesystem::path& path) {
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    std::vector<unsigned char> bytes(error ? 0 : size);
    std::ifstream in(path, std::ios::binary);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(std::max<std::streamsize>(0, in.gcount())));
    return bytes;
}

ScratchDir::ScratchDir() {
    static std::atomic<int> counter{0};
    path_ = std::filesystem::current_path() /
            ("scratch-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
}

ScratchDir::~ScratchDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace vextil::audio::testing
