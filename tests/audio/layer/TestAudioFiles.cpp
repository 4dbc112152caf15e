// Writers of the test files: libsndfile for streams, the module format's byte layout for the module.
#include "tests/audio/layer/TestAudioFiles.h"

#include <pthread.h>
#include <sndfile.h>
#include <unistd.h>
#include <csignal>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <fstream>
#include <numbers>
#include <stdexcept>
#include <string>
#include <thread>

namespace vextil::audio::testing {

// Makes test audio and then falsifies what its headers say. WriteTone encodes a sine through
// libsndfile; RewriteHeaderLength reads such a file back whole, lets one helper per format edit
// the length in memory, and writes the file again only if the edit took. MakeModule lays out its
// song byte by byte and returns it, leaving the writing to WriteBytes. FramesDecodedFromPipe gives
// a count of frames to compare with, using a second thread to feed the decoder. The one piece of
// shared state is the counter from which ScratchDir names its folders.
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

// The same value goes to each channel. libsndfile takes floats in -1..1 as full scale, so offset
// and amplitude together should stay within 1: an offset of 0.4 with an amplitude of 0.3 runs from
// 0.1 to 0.7 and never touches zero.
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
    // A libsndfile without an encoder for the format refuses here, before any sample is computed.
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr) {
        return false;
    }
    // The whole tone is held in memory, interleaved: 44100 stereo frames take 88200 floats.
    std::vector<float> samples(static_cast<std::size_t>(tone.frames * tone.channels));
    for (std::int64_t f = 0; f < tone.frames; ++f) {
        const double value =
                tone.offset + tone.amplitude * std::sin(2.0 * std::numbers::pi * tone.frequencyHz * f / tone.rate);
        for (int c = 0; c < tone.channels; ++c) {
            samples[static_cast<std::size_t>(f * tone.channels + c)] = static_cast<float>(value);
        }
    }
    const sf_count_t written = sf_writef_float(file, samples.data(), tone.frames);
    // Closing writes out what the encoder still holds and completes the header, so it has to come
    // before anyone reads the file back.
    sf_close(file);
    return written == tone.frames;
}

const char* Name(HeaderLength length) {
    switch (length) {
        case HeaderLength::Present:
            return "present";
        case HeaderLength::Missing:
            return "missing";
        case HeaderLength::TooLong:
            return "too long";
        case HeaderLength::TooShort:
            return "too short";
    }
    return "";
}

namespace {

// Overwrites four bytes in place, lowest first, and does not grow the vector: 88200 (0x15888)
// becomes 88 58 01 00.
void PutLittleEndian32(std::vector<unsigned char>& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[at + static_cast<std::size_t>(i)] = static_cast<unsigned char>(value >> (8 * i));
    }
}

std::uint32_t BigEndian32At(const std::vector<unsigned char>& bytes, std::size_t at) {
    // The bytes are widened to unsigned before the shift, since a top byte of 0x80 or more would
    // overflow a plain int. The caller makes sure that four bytes are there.
    return (std::uint32_t{bytes[at]} << 24) | (std::uint32_t{bytes[at + 1]} << 16) |
           (std::uint32_t{bytes[at + 2]} << 8) | bytes[at + 3];
}

// Where the Xing or Info tag of the file's first frame is (libsndfile's MPEG files start with that frame).
std::size_t InfoTagAt(const std::vector<unsigned char>& bytes) {
    // The search begins behind the four-byte frame header, which leaves 0 free to mean that there
    // is no tag. The bound of 12 more bytes keeps the tag, its flags and its frame count readable
    // for the callers.
    for (std::size_t at = 4; at + 12 < std::min<std::size_t>(bytes.size(), 64); ++at) {
        if (std::memcmp(&bytes[at], "Xing", 4) == 0 || std::memcmp(&bytes[at], "Info", 4) == 0) {
            return at;
        }
    }
    return 0;
}

// The end of the Info frame: the next header of the same version, layer and rate after its tag.
std::size_t InfoFrameEnd(const std::vector<unsigned char>& bytes, std::size_t tagAt) {
    for (std::size_t at = tagAt + 8; at + 2 < bytes.size(); ++at) {
        // Only the sample rate bits of the third byte are compared, because bit rate and padding
        // share that byte and may change from frame to frame: 0x90 and 0x52 match, 0x94 does not.
        if (bytes[at] == bytes[0] && bytes[at + 1] == bytes[1] && (bytes[at + 2] & 0x0C) == (bytes[2] & 0x0C)) {
            return at;
        }
    }
    return 0;
}

bool RewriteWav(std::vector<unsigned char>& bytes, HeaderLength length) {
    // The end is moved back by one to leave out the literal's terminating zero, which the file
    // does not have there.
    const auto data = std::search(bytes.begin(), bytes.end(), std::begin("data"), std::end("data") - 1);
    if (data == bytes.end()) {
        return false;
    }
    const auto at = static_cast<std::size_t>(data - bytes.begin()) + 4;
    const std::uint32_t dataBytes = bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) | (bytes[at + 3] << 24);
    // Present never gets here, as RewriteHeaderLength returns first; it would be taken for
    // TooShort. For 88200 bytes of sound the header then says 180400 when too long and 44100 when
    // too short, while the sound itself stays as it is.
    const std::uint32_t said = length == HeaderLength::Missing   ? 0xFFFFFFFFu
                               : length == HeaderLength::TooLong ? dataBytes * 2 + 4000
                                                                 : dataBytes / 2;
    PutLittleEndian32(bytes, at, said);
    // The RIFF size at byte 4 covers the data chunk, so it has to be unknown as well; the other
    // two cases leave it alone.
    if (length == HeaderLength::Missing) {
        PutLittleEndian32(bytes, 4, 0xFFFFFFFFu);
    }
    return true;
}

bool RewriteFlac(std::vector<unsigned char>& bytes, HeaderLength length) {
    // STREAMINFO follows "fLaC" and its block header; its total of samples is 36 bits from byte 13.
    constexpr std::size_t kTotalAt = 8 + 13;
    if (bytes.size() < kTotalAt + 5 || std::memcmp(bytes.data(), "fLaC", 4) != 0) {
        return false;
    }
    // The total's top four bits are the low half of byte 21, and the remaining 32 follow
    // big-endian. A total of 44100 becomes 74100 when too long and 22050 when too short.
    const std::uint64_t total = (std::uint64_t{bytes[kTotalAt] & 0x0Fu} << 32) | BigEndian32At(bytes, kTotalAt + 1);
    const std::uint64_t said = length == HeaderLength::Missing   ? 0
                               : length == HeaderLength::TooLong ? total + 30000
                                                                 : total / 2;
    // The upper half of this byte belongs to the sample size and must be kept, or the file would
    // claim another bit depth.
    bytes[kTotalAt] = static_cast<unsigned char>((bytes[kTotalAt] & 0xF0) | ((said >> 32) & 0x0F));
    for (int i = 0; i < 4; ++i) {
        bytes[kTotalAt + 1 + static_cast<std::size_t>(i)] = static_cast<unsigned char>(said >> (24 - 8 * i));
    }
    return true;
}

bool RewriteMpeg(std::vector<unsigned char>& bytes, HeaderLength length) {
    const std::size_t tagAt = InfoTagAt(bytes);
    // The lowest flag bit says that a frame count follows the flags. Without it the bytes at tagAt
    // + 8 are some other field and must not be overwritten.
    if (tagAt == 0 || (BigEndian32At(bytes, tagAt + 4) & 1) == 0) {
        return false;
    }
    if (length == HeaderLength::Missing) {
        bytes = WithoutInfoFrame(bytes);
        return true;
    }
    const std::uint32_t frames = BigEndian32At(bytes, tagAt + 8);
    // The count is in MPEG frames, not samples: at 44100 Hz a frame holds 1152 samples, so 40 more
    // claim 46080 samples, a little over a second.
    const std::uint32_t said = length == HeaderLength::TooLong ? frames + 40 : frames / 2;
    for (int i = 0; i < 4; ++i) {
        bytes[tagAt + 8 + static_cast<std::size_t>(i)] = static_cast<unsigned char>(said >> (24 - 8 * i));
    }
    return true;
}

}  // namespace

// Gives back an unchanged copy when there is no tag or no further frame header after it.
std::vector<unsigned char> WithoutInfoFrame(const std::vector<unsigned char>& bytes) {
    const std::size_t tagAt = InfoTagAt(bytes);
    const std::size_t end = tagAt != 0 ? InfoFrameEnd(bytes, tagAt) : 0;
    return end != 0 ? std::vector<unsigned char>(bytes.begin() + static_cast<std::ptrdiff_t>(end), bytes.end()) : bytes;
}

// Present counts as done without touching the file. When the result is false the file is still as
// it was, because nothing is written back.
bool RewriteHeaderLength(const std::filesystem::path& path, StreamFormat format, HeaderLength length) {
    if (length == HeaderLength::Present) {
        return true;
    }
    std::vector<unsigned char> bytes = ReadBytes(path);
    bool rewritten = false;
    switch (format) {
        case StreamFormat::Wav:
            rewritten = RewriteWav(bytes, length);
            break;
        case StreamFormat::Flac:
            rewritten = RewriteFlac(bytes, length);
            break;
        case StreamFormat::Mp3:
            rewritten = RewriteMpeg(bytes, length);
            break;
        case StreamFormat::Ogg:
            // Without its last pages, which give the last sample's position.
            if (length == HeaderLength::Missing && bytes.size() > 4096) {
                // Four fifths are kept, so 10000 bytes become 8000. Files of up to 4096 bytes are
                // not cut and give false, as do the too long and too short cases.
                bytes.resize(bytes.size() * 4 / 5);
                rewritten = true;
            }
            break;
    }
    if (rewritten) {
        WriteBytes(path, bytes);
    }
    return rewritten;
}

// Gives -1 when there is no pipe or libsndfile cannot open the data, and 0 when it opens but holds
// no frames.
std::int64_t FramesDecodedFromPipe(const std::vector<unsigned char>& bytes) {
    int ends[2];
    if (::pipe(ends) != 0) {
        return -1;
    }
    // A pipe holds only a limited amount, so writing everything before reading would block for
    // good on larger input. The writer closes its end when done, which is what gives the reader
    // its end of file.
    std::thread writer([&bytes, in = ends[1]] {
        // A reader that stops early leaves this thread a signal it ignores: the write then fails and it ends.
        sigset_t pipeSignal;
        sigemptyset(&pipeSignal);
        sigaddset(&pipeSignal, SIGPIPE);
        // The mask belongs to this thread alone; the rest of the process keeps its own handling of
        // the signal.
        pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
        std::size_t done = 0;
        while (done < bytes.size()) {
            // A write may take only part of what is offered, so the loop goes on from what was
            // accepted.
            const ssize_t wrote = ::write(in, bytes.data() + done, bytes.size() - done);
            if (wrote <= 0) {
                break;
            }
            done += static_cast<std::size_t>(wrote);
        }
        ::close(in);
    });
    SF_INFO info{};
    // SF_FALSE leaves the descriptor with this function, which closes it itself whether or not the
    // open succeeded.
    SNDFILE* file = sf_open_fd(ends[0], SFM_READ, &info, SF_FALSE);
    std::int64_t frames = -1;
    if (file != nullptr) {
        frames = 0;
        std::vector<float> piece(4096 * static_cast<std::size_t>(info.channels));
        sf_count_t got = 0;
        while ((got = sf_readf_float(file, piece.data(), 4096)) > 0) {
            frames += got;
        }
        sf_close(file);
    }
    ::close(ends[0]);
    // The read end must be closed before this join: a writer waiting on a full pipe is woken by
    // that with an error, whereas joining first would wait for it forever.
    writer.join();
    return frames;
}

namespace {

constexpr int kSampleBytes = 64;              // one cycle of a sine, looped
constexpr std::uint16_t kMiddlePeriod = 214;  // the middle note of the module format

void PutBigEndian16(std::vector<unsigned char>& bytes, std::size_t at, std::uint16_t value) {
    bytes[at] = static_cast<unsigned char>(value >> 8);
    bytes[at + 1] = static_cast<unsigned char>(value & 0xFF);
}

// Packs a note into four bytes, with the sample number split around the 12-bit period. Sample 1 at
// period 214 (0x0D6) without effect gives 00 D6 10 00. The effect has to fit in four bits.
void PutCell(std::vector<unsigned char>& bytes, std::size_t patternStart, int row, int channel, int sample,
             std::uint16_t period, int effect, int parameter) {
    const std::size_t at = patternStart + static_cast<std::size_t>((row * 4 + channel) * 4);
    bytes[at] = static_cast<unsigned char>((sample & 0xF0) | (period >> 8));
    bytes[at + 1] = static_cast<unsigned char>(period & 0xFF);
    bytes[at + 2] = static_cast<unsigned char>(((sample & 0x0F) << 4) | effect);
    bytes[at + 3] = static_cast<unsigned char>(parameter);
}

}  // namespace

// The size is 1084 + 1024 + 64 = 2172 bytes whatever rows is; songs of different rows differ only
// in where the pattern break stands. The buffer starts zeroed, so cells that are not set are
// empty.
std::vector<unsigned char> MakeModule(int rows) {
    // One pattern of 64 rows: a longer song would be written past the pattern, over the sample and beyond.
    if (rows < 1 || rows > 64) {
        throw std::invalid_argument("MakeModule: a song of 1 to 64 rows, not " + std::to_string(rows));
    }
    // 20 bytes of title, 31 sample headers of 30, two bytes for length and restart, 128 orders and
    // the four-byte mark.
    constexpr std::size_t kHeaderBytes = 1084;
    constexpr std::size_t kPatternBytes = 64 * 4 * 4;
    std::vector<unsigned char> bytes(kHeaderBytes + kPatternBytes + kSampleBytes, 0);
    const std::string title = "layer test";
    std::copy(title.begin(), title.end(), bytes.begin());
    // Sample 1: full volume, looping over its whole length; the other 30 are empty with the non-looping length 1.
    for (int sample = 0; sample < 31; ++sample) {
        const std::size_t header = 20 + static_cast<std::size_t>(sample) * 30;
        if (sample == 0) {
            // Lengths and loop points count 16-bit words, so 64 bytes are written as 32.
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
    // Notes stand in the first row only: the looped sample sounds on until the song ends.
    PutCell(bytes, kHeaderBytes, 0, 0, 1, kMiddlePeriod, 0, 0);
    PutCell(bytes, kHeaderBytes, 0, 1, 1, kMiddlePeriod, 0, 0);
    // It sits in channel 2 so that a song of one row does not overwrite its own notes.
    PutCell(bytes, kHeaderBytes, rows - 1, 2, 0, 0, 0xD, 0);  // pattern break: the song ends after this row
    for (int i = 0; i < kSampleBytes; ++i) {
        // A peak of 100 fits the format's signed 8-bit samples; going through signed char stores
        // -100 as 156.
        const double value = 100.0 * std::sin(2.0 * std::numbers::pi * i / kSampleBytes);
        bytes[kHeaderBytes + kPatternBytes + static_cast<std::size_t>(i)] =
                static_cast<unsigned char>(static_cast<signed char>(std::lround(value)));
    }
    return bytes;
}

// A tick lasts 2.5 / 125 = 0.02 seconds and a row six ticks, so 16 rows take 1.92 seconds. It
// holds because MakeModule sets neither speed nor tempo and the format's defaults apply.
double ModuleSeconds(int rows) {
    return rows * 6 * 2.5 / 125.0;
}

// Old content is dropped, so a shorter rewrite leaves no tail behind. The file is closed on return
// and can be read at once.
void WriteBytes(const std::filesystem::path& path, const std::vector<unsigned char>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A file that is missing or cannot be read gives an empty vector, not an exception.
std::vector<unsigned char> ReadBytes(const std::filesystem::path& path) {
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    std::vector<unsigned char> bytes(error ? 0 : size);
    std::ifstream in(path, std::ios::binary);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Cut to what was really read, so no zeros pad the end after a short read.
    bytes.resize(static_cast<std::size_t>(std::max<std::streamsize>(0, in.gcount())));
    return bytes;
}

ScratchDir::ScratchDir() {
    // The process id keeps test programs running side by side apart, the counter the folders
    // within one of them.
    static std::atomic<int> counter{0};
    path_ = std::filesystem::current_path() /
            ("scratch-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    // An earlier process with the same id may have left a folder of this name.
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
}

ScratchDir::~ScratchDir() {
    std::error_code ignored;
    // The form with an error code is used because an exception leaving a destructor would end the
    // program.
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace vextil::audio::testing
