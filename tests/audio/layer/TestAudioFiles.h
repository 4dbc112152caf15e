// Audio files the layer's tests write for themselves: tones in the stream formats and a small tracker module.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace vextil::audio::testing {

enum class StreamFormat { Wav, Ogg, Mp3, Flac };

struct Tone {
    int rate = 44100;
    int channels = 2;
    std::int64_t frames = 44100;
    double frequencyHz = 440.0;
    double amplitude = 0.5;
    double offset = 0.0;  // a constant added, so that every sample is audible
};

const char* Extension(StreamFormat format);
// Writes the tone with libsndfile; false when libsndfile cannot write that format.
bool WriteTone(const std::filesystem::path& path, StreamFormat format, const Tone& tone);

// What a file's header says of its length, as the tests rewrite it.
enum class HeaderLength { Present, Missing, TooLong, TooShort };
const char* Name(HeaderLength length);
// Rewrites the length in the header of a file WriteTone wrote: WAV's data size (missing: 0xFFFFFFFF, as a writer
// to a pipe leaves it), FLAC's total of samples (missing: 0, likewise), the frame count of an MPEG file's Info
// frame (missing: the frame left out, as encoders writing to a pipe do); an Ogg file has no length in a header,
// and goes missing cut short, as a stream caught part way is. False for what the format has no place for.
bool RewriteHeaderLength(const std::filesystem::path& path, StreamFormat format, HeaderLength length);
// An MPEG file's bytes with its leading Info frame left out.
std::vector<unsigned char> WithoutInfoFrame(const std::vector<unsigned char>& bytes);
// The frames libsndfile decodes from bytes fed to it through a pipe: with nothing to seek, it reads them to their
// end and neither looks for nor stops at a length. For WAV and Ogg: libsndfile reads no FLAC from a pipe, and
// overruns a buffer reading MPEG from one.
std::int64_t FramesDecodedFromPipe(const std::vector<unsigned char>& bytes);

// A 4-channel "M.K." module: one looping sample playing on two channels for rows rows at speed 6 and tempo 125,
// after which a pattern break ends the song; rows is 1 to 64, one pattern (std::invalid_argument otherwise).
std::vector<unsigned char> MakeModule(int rows);
double ModuleSeconds(int rows);

void WriteBytes(const std::filesystem::path& path, const std::vector<unsigned char>& bytes);
std::vector<unsigned char> ReadBytes(const std::filesystem::path& path);

// A fresh empty folder for one test under the working folder, removed by the destructor.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

}  // namespace vextil::audio::testing
