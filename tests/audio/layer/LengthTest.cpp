// Lengths and second counts of the channels the layer opens, against the files the tests wrote.
#include "tests/audio/layer/LayerFixture.h"

#include <mpg123.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

namespace vextil::audio::testing {
namespace {

struct StreamCase {
    StreamFormat format;
    int rate;
    int channels;
    std::int64_t frames;
    BassDword flags;
    int expectedChannels;  // what the channel counts as
    int expectedRate;
    HeaderLength header = HeaderLength::Present;
};

// The frames libmpg123 decodes from an MPEG file's bytes fed to it whole: all of its frames, with nothing to stop
// it early (libsndfile's own reading of MPEG from a pipe overruns a buffer).
std::int64_t FramesDecodedByMpg123(const std::vector<unsigned char>& bytes) {
    int error = 0;
    mpg123_handle* decoder = mpg123_new(nullptr, &error);
    if (decoder == nullptr) {
        return -1;
    }
    mpg123_param(decoder, MPG123_ADD_FLAGS, MPG123_FORCE_FLOAT | MPG123_QUIET, 0.0);
    mpg123_open_feed(decoder);
    mpg123_feed(decoder, bytes.data(), bytes.size());
    int channels = 1;
    std::int64_t bytesDecoded = 0;
    std::vector<unsigned char> piece(1 << 16);
    for (;;) {
        std::size_t done = 0;
        const int result = mpg123_read(decoder, piece.data(), piece.size(), &done);
        bytesDecoded += static_cast<std::int64_t>(done);
        if (result == MPG123_NEW_FORMAT) {
            long rate = 0;
            int encoding = 0;
            mpg123_getformat(decoder, &rate, &channels, &encoding);
        } else if (result != MPG123_OK) {
            break;
        }
    }
    mpg123_delete(decoder);
    return bytesDecoded / static_cast<std::int64_t>(sizeof(float) * static_cast<std::size_t>(channels));
}

// The frames decoding the file to its end gives: all that were written, but for a WAV whose data chunk is said to
// end early (what follows it is another chunk), an Ogg cut short, and an MPEG file without its Info frame or
// with a count too long, whose frames are all decoded untrimmed.
std::int64_t FramesToTheEnd(const StreamCase& c, const std::string& file) {
    // A frame count too short still comes with the encoder's delay and padding, which trim the frames exactly.
    if (c.header == HeaderLength::Present || c.format == StreamFormat::Flac ||
        (c.format == StreamFormat::Mp3 && c.header == HeaderLength::TooShort)) {
        return c.frames;
    }
    const auto bytes = ReadBytes(file);
    return c.format == StreamFormat::Mp3 ? FramesDecodedByMpg123(WithoutInfoFrame(bytes))
                                         : FramesDecodedFromPipe(bytes);
}

// The disk driver writes each block after the mixer has rendered it, and goes on writing silence once the stream
// has ended: when its file has grown well past a block beyond its size at the stream's end, the stream's last
// frames are in it.
void LetTheLastFramesReachTheFile(const std::filesystem::path& output) {
    const auto size = std::filesystem::file_size(output);
    EXPECT_TRUE(WaitUntil([&] { return std::filesystem::file_size(output) >= size + (256u << 10); }));
}

class StreamLengthTest : public LayerTest, public ::testing::WithParamInterface<StreamCase> {};

// Whatever the header says of the length, or leaves out, the stream answers the frames it decodes, and its
// position reaches them as it plays to its end, twice: once ended, it starts over from its first frame.
TEST_P(StreamLengthTest, LengthIsTheFilesFramesAsPcm16AtTheChannelsOwnRate) {
    InitDisk();
    const StreamCase& c = GetParam();
    const std::string file = Write(std::string("tone.") + Extension(c.format), c.format,
                                   Tone{c.rate, c.channels, c.frames, 440.0, 0.3, 0.4});
    ASSERT_TRUE(RewriteHeaderLength(file, c.format, c.header));
    const std::int64_t frames = FramesToTheEnd(c, file);
    ASSERT_GT(frames, 0);
    const BassHandle stream = BASS_StreamCreateFile(0, file.c_str(), 0, 0, kBassSampleFx | c.flags);
    ASSERT_NE(stream, 0u);

    const std::int64_t channelFrames = c.expectedRate == c.rate ? frames : frames * c.expectedRate / c.rate;
    const auto expectedBytes = static_cast<double>(channelFrames * c.expectedChannels * 2);
    // Lossy encoders may shift a frame or two at the edges after rate conversion; whole files keep every frame.
    const double tolerance = c.flags & kBassHalfRate ? 8.0 * c.expectedChannels : 0.0;
    const BassDword length = BASS_StreamGetLength(stream);
    EXPECT_NEAR(length, expectedBytes, tolerance);
    EXPECT_EQ(length % static_cast<BassDword>(2 * c.expectedChannels), 0u);
    EXPECT_NEAR(BASS_ChannelBytes2Seconds(stream, length), static_cast<double>(frames) / c.rate, 1e-3);
    EXPECT_EQ(BASS_ChannelGetPosition(stream), 0u);
    EXPECT_EQ(BASS_MusicGetLength(stream, -1), 0u) << "a stream is no module";

    for (int play = 0; play < 2; ++play) {
        ASSERT_NE(BASS_StreamPlay(stream, 0, 0), 0) << play;
        ASSERT_TRUE(WaitForEnd(stream, length, kGenerousWait)) << play;
        EXPECT_EQ(BASS_ChannelGetPosition(stream), length) << play;
    }
    EXPECT_NE(BASS_StreamFree(stream), 0);
    EXPECT_EQ(BASS_StreamGetLength(stream), 0u) << "a freed handle has no length";
    LetTheLastFramesReachTheFile(dir_ / "output.raw");
    // Every sample of the tone is audible (an offset keeps it off zero), so the audible frames are all that was
    // played, counted one by one as the disk driver may outrun the decoder and leave gaps. MPEG's encoders add
    // near silence at both ends, and converting rates may shift an edge by a few frames.
    const Capture capture = FinishDisk();
    std::size_t audible = 0;
    for (std::size_t f = 0; f < capture.frames(); ++f) {
        audible += std::abs(capture.samples[2 * f]) > 0.05f ? 1 : 0;
    }
    const double outputFrames = 2.0 * static_cast<double>(frames) * 44100 / c.rate;
    EXPECT_NEAR(static_cast<double>(audible), outputFrames, c.format == StreamFormat::Mp3 ? 5800.0 : 16.0);
}

INSTANTIATE_TEST_SUITE_P(
        Formats, StreamLengthTest,
        ::testing::Values(StreamCase{StreamFormat::Wav, 44100, 2, 22050, 0, 2, 44100},
                          StreamCase{StreamFormat::Wav, 22050, 1, 11025, 0, 1, 22050},
                          StreamCase{StreamFormat::Ogg, 44100, 2, 30000, 0, 2, 44100},
                          StreamCase{StreamFormat::Mp3, 22050, 2, 22050, 0, 2, 22050},
                          StreamCase{StreamFormat::Mp3, 44100, 1, 44100, 0, 1, 44100},
                          StreamCase{StreamFormat::Flac, 48000, 2, 24000, 0, 2, 48000},
                          StreamCase{StreamFormat::Wav, 44100, 2, 22050, kBassSampleMono, 1, 44100},
                          StreamCase{StreamFormat::Flac, 44100, 2, 22050, kBassHalfRate, 2, 22050},
                          StreamCase{StreamFormat::Ogg, 32000, 2, 16000, kBassHalfRate | kBassSampleMono, 1, 16000},
                          StreamCase{StreamFormat::Wav, 44100, 2, 22050, 0, 2, 44100, HeaderLength::Missing},
                          StreamCase{StreamFormat::Wav, 44100, 2, 22050, 0, 2, 44100, HeaderLength::TooLong},
                          StreamCase{StreamFormat::Wav, 44100, 2, 22050, 0, 2, 44100, HeaderLength::TooShort},
                          StreamCase{StreamFormat::Ogg, 44100, 2, 176400, 0, 2, 44100, HeaderLength::Missing},
                          StreamCase{StreamFormat::Flac, 44100, 2, 66150, 0, 2, 44100, HeaderLength::Missing},
                          StreamCase{StreamFormat::Flac, 44100, 2, 66150, 0, 2, 44100, HeaderLength::TooLong},
                          StreamCase{StreamFormat::Flac, 44100, 2, 66150, 0, 2, 44100, HeaderLength::TooShort},
                          StreamCase{StreamFormat::Flac, 48000, 2, 72000, kBassHalfRate | kBassSampleMono, 1, 24000,
                                     HeaderLength::Missing},
                          StreamCase{StreamFormat::Mp3, 44100, 2, 88200, 0, 2, 44100, HeaderLength::Missing},
                          StreamCase{StreamFormat::Mp3, 44100, 2, 88200, 0, 2, 44100, HeaderLength::TooLong},
                          StreamCase{StreamFormat::Mp3, 44100, 2, 88200, 0, 2, 44100, HeaderLength::TooShort},
                          StreamCase{StreamFormat::Mp3, 22050, 1, 44100, 0, 1, 22050, HeaderLength::Missing}),
        [](const auto& info) {
            std::string name = std::string(Extension(info.param.format)) + "_" + std::to_string(info.index) + "_" +
                               Name(info.param.header);
            std::replace(name.begin(), name.end(), ' ', '_');
            return name;
        });

// What is done to an encoder's file before it is played: as a player's own files come.
enum class Damage { None, Cut, JunkAtStart, JunkInMiddle, Chained };

// A file made by a real encoder from a tone sox makes, and the format's own decoder's reading of the same file.
// In the commands {src} is the tone (a WAV), {out} the file, {ref} the decoder's WAV; a chained file is two
// links, each encoded from its own tone ({src} and {src2}) and decoded by itself ({out2}, {ref2}).
struct EncodedCase {
    const char* name;
    const char* tools;  // the commands the row needs, each checked for before it runs
    const char* tone;   // sox's format of the tone: rate, channels, sample size
    double seconds;
    const char* encode;  // makes {out} from {src}
    const char* decode;  // makes {ref} from {out}
    Damage damage = Damage::None;
    // Frames by which the decoders may disagree: 0 but where two decoders take a damaged file differently.
    std::int64_t tolerance = 0;
    // A tone that swings through zero (the sweep as a player makes it), counted as heard above a lower threshold.
    bool throughZero = false;
};

// The command with its names as files of dir, those of the first link of a chain or of its second.
std::string Expand(std::string text, const std::filesystem::path& dir, int link = 1) {
    const std::string suffix = link == 1 ? "" : "2";
    const std::pair<const char*, std::string> names[] = {{"{src}", (dir / ("src" + suffix + ".wav")).string()},
                                                         {"{out}", (dir / ("out" + suffix)).string()},
                                                         {"{ref}", (dir / ("ref" + suffix + ".wav")).string()}};
    for (const auto& [name, value] : names) {
        for (std::size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + value.size())) {
            text.replace(at, std::strlen(name), value);
        }
    }
    return text;
}

bool RunQuietly(const std::string& command) {
    return std::system(("(" + command + ") >/dev/null 2>&1").c_str()) == 0;
}

std::string MissingTool(const char* tools) {
    std::istringstream names(tools);
    std::string name;
    while (names >> name) {
        if (!RunQuietly("command -v " + name)) {
            return name;
        }
    }
    return {};
}

struct WavFacts {
    std::int64_t frames = -1;
    int rate = 0;
    int channels = 0;
};

WavFacts ReadWavFacts(const std::filesystem::path& path) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) {
        return {};
    }
    sf_close(file);
    return {info.frames, info.samplerate, info.channels};
}

// The damage done to the encoder's file at path (a chained file's second link is at path2).
void DoDamage(Damage damage, const std::filesystem::path& path, const std::filesystem::path& path2) {
    auto bytes = ReadBytes(path);
    switch (damage) {
        case Damage::None:
            return;
        case Damage::Cut:
            bytes.resize(bytes.size() * 6 / 10);  // a download broken off
            break;
        case Damage::JunkAtStart: {
            // What a server's error text or a tool's own header leaves before the first frame.
            const std::string junk = std::string(300, ' ') + "<html>not found</html>\r\n";
            bytes.insert(bytes.begin(), junk.begin(), junk.end());
            break;
        }
        case Damage::JunkInMiddle:
            // A gap a copy filled with zeros.
            bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(bytes.size() / 2), 2048, 0);
            break;
        case Damage::Chained: {
            const auto second = ReadBytes(path2);
            bytes.insert(bytes.end(), second.begin(), second.end());
            break;
        }
    }
    WriteBytes(path, bytes);
}

class EncodedLengthTest : public LayerTest, public ::testing::WithParamInterface<EncodedCase> {};

// Each file a player may bring, made by the encoders players use: the stream's length is what the format's own
// decoder makes of the same file, to the frame, and the stream plays to it twice, every frame heard.
TEST_P(EncodedLengthTest, LengthIsWhatTheFormatsOwnDecoderGivesAndAllOfItPlaysTwice) {
    const EncodedCase& c = GetParam();
    if (const std::string missing = MissingTool(c.tools); !missing.empty()) {
        GTEST_SKIP() << missing << " is not installed (scripts/setup.sh test installs it)";
    }
    const auto dir = dir_.path();
    const bool chained = c.damage == Damage::Chained;
    // The tone is offset from zero, so that every one of its frames is audible; a chain's second link is higher.
    // Each link is decoded by itself: the reference decoders read only the first link of a chain.
    std::int64_t referenceFrames = 0;
    WavFacts reference;
    for (int link = 1; link <= (chained ? 2 : 1); ++link) {
        const std::string tone = "sox -n " + std::string(c.tone) + " {src} synth " + std::to_string(c.seconds) +
                                 (link == 1 ? " sine 440" : " sine 660") + " vol 0.25 dcshift 0.4";
        ASSERT_TRUE(RunQuietly(Expand(tone, dir, link))) << Expand(tone, dir, link);
        ASSERT_TRUE(RunQuietly(Expand(c.encode, dir, link))) << Expand(c.encode, dir, link);
        ASSERT_TRUE(RunQuietly(Expand(c.decode, dir, link))) << Expand(c.decode, dir, link);
        reference = ReadWavFacts(Expand("{ref}", dir, link));
        ASSERT_GT(reference.frames, 0) << Expand(c.decode, dir, link);
        referenceFrames += reference.frames;
    }
    if (c.damage != Damage::None) {
        DoDamage(c.damage, dir / "out", dir / "out2");
    }
    // Cut short, the file holds less, and the decoder says how much; junk takes nothing away, and the reference
    // decoders stop at it, so the file as the encoder made it says what the stream holds.
    if (c.damage == Damage::Cut) {
        ASSERT_TRUE(RunQuietly(Expand(c.decode, dir))) << "the damaged file: " << Expand(c.decode, dir);
        referenceFrames = ReadWavFacts(dir / "ref.wav").frames;
        ASSERT_GT(referenceFrames, 0);
    }

    InitDisk();
    const BassHandle stream = BASS_StreamCreateFile(0, (dir / "out").c_str(), 0, 0, kBassSampleFx);
    ASSERT_NE(stream, 0u) << c.name;
    const double seconds = static_cast<double>(referenceFrames) / reference.rate;
    const BassDword length = BASS_StreamGetLength(stream);
    const double frameBytes = 2.0 * reference.channels;
    // The channel counts at the rate the stream says it was made at; opusdec decodes at 48 kHz, as libopusfile.
    const std::int64_t channelRate =
            std::lround(1000.0 / BASS_ChannelBytes2Seconds(stream, static_cast<BassDword>(1000 * frameBytes)));
    EXPECT_NEAR(length / frameBytes, static_cast<double>(referenceFrames * channelRate / reference.rate),
                static_cast<double>(c.tolerance))
            << c.name << ": the decoder gives " << referenceFrames << " frames at " << reference.rate << " Hz";
    EXPECT_NEAR(BASS_ChannelBytes2Seconds(stream, length), seconds,
                (static_cast<double>(c.tolerance) + 1.0) / reference.rate);
    for (int play = 0; play < 2; ++play) {
        ASSERT_NE(BASS_StreamPlay(stream, 0, 0), 0) << play;
        ASSERT_TRUE(WaitForEnd(stream, length, kGenerousWait)) << play;
        EXPECT_EQ(BASS_ChannelGetPosition(stream), length) << play;
    }
    EXPECT_NE(BASS_StreamFree(stream), 0);
    LetTheLastFramesReachTheFile(dir / "output.raw");
    // Every frame of the tone in both plays is heard, counted one by one: the disk driver may outrun the decoder
    // and leave gaps. Lossy formats blur the tone's edges by a few milliseconds; an MPEG file without its Info
    // frame keeps the encoder's silent edges. A tone that swings through zero is counted above a lower threshold.
    const Capture capture = FinishDisk();
    const float threshold = c.throughZero ? 1e-4f : 0.05f;
    std::size_t audible = 0;
    for (std::size_t f = 0; f < capture.frames(); ++f) {
        audible += std::abs(capture.samples[2 * f]) > threshold ? 1 : 0;
    }
    const double toneSeconds = std::min(seconds, c.seconds * (chained ? 2 : 1));
    const double lossyEdge =
            std::string(c.tools).find("flac") != std::string::npos || std::string(c.encode).rfind("sox", 0) == 0
                    ? 16.0
                    : 0.02 * 44100;
    const double played = 2.0 * toneSeconds * 44100;
    EXPECT_NEAR(static_cast<double>(audible), played,
                2 * lossyEdge + 2.0 * static_cast<double>(c.tolerance) * 44100 / reference.rate +
                        (c.throughZero ? 0.001 * played : 0.0))
            << c.name;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
        Encoders, EncodedLengthTest,
        ::testing::Values(
                // FLAC: each sample size, rates from 8 to 96 kHz, mono and stereo; the total written, or left 0 by
                // an encoder writing to a pipe; cut short; zeros in the middle.
                EncodedCase{"flac_16bit_44k_stereo", "flac", "-r 44100 -c 2 -b 16", 2, "flac -s -f {src} -o {out}", "flac -s -f -d {out} -o {ref}"},
                EncodedCase{"flac_24bit_96k_stereo", "flac", "-r 96000 -c 2 -b 24", 1, "flac -s -f {src} -o {out}", "flac -s -f -d {out} -o {ref}"},
                EncodedCase{"flac_8bit_8k_mono", "flac", "-r 8000 -c 1 -b 8", 2, "flac -s -f {src} -o {out}", "flac -s -f -d {out} -o {ref}"},
                EncodedCase{"flac_32bit_48k_stereo", "flac", "-r 48000 -c 2 -b 32", 1, "flac -s -f {src} -o {out}", "flac -s -f -d {out} -o {ref}"},
                EncodedCase{"flac_16bit_22k_mono_blocksize_192", "flac", "-r 22050 -c 1 -b 16", 1, "flac -s -f -b 192 {src} -o {out}", "flac -s -f -d {out} -o {ref}"},
                EncodedCase{"flac_16bit_32k_stereo_blocksize_16384_no_total", "flac", "-r 32000 -c 2 -b 16", 2, "cat {src} | flac -s --lax -b 16384 -c - | cat > {out}", "flac -s -f -d {out} -o {ref}"},
                EncodedCase{"flac_24bit_44k_stereo_sox_sweep_30s_as_typed", "flac", "-r 44100 -c 2 -b 24", 30, "sox -n -r 44100 -c 2 -t flac {out} synth 30 sine 220-880", "flac -s -f -d {out} -o {ref}", Damage::None, 0, true},
                EncodedCase{"flac_16bit_44k_stereo_cut", "flac", "-r 44100 -c 2 -b 16", 2, "flac -s -f {src} -o {out}", "flac -s -f -F -d {out} -o {ref}", Damage::Cut},
                EncodedCase{"flac_16bit_44k_stereo_zeros_in_middle", "flac", "-r 44100 -c 2 -b 16", 2, "flac -s -f {src} -o {out}", "flac -s -f -F -d {out} -o {ref}", Damage::JunkInMiddle, 8192},
                // MPEG audio: CBR and VBR, MPEG 1, 2 and 2.5 rates, mono and stereo, with CRC, without the Info
                // frame; cut short, junk before the first frame and zeros in the middle.
                EncodedCase{"mp3_cbr128_44k_stereo", "lame", "-r 44100 -c 2 -b 16", 2, "lame --quiet -b 128 {src} {out}", "lame --quiet --decode {out} {ref}"},
                EncodedCase{"mp3_vbr_48k_stereo", "lame", "-r 48000 -c 2 -b 16", 2, "lame --quiet -V 2 {src} {out}", "lame --quiet --decode {out} {ref}"},
                EncodedCase{"mp3_cbr64_22k_mono", "lame", "-r 22050 -c 1 -b 16", 2, "lame --quiet -b 64 {src} {out}", "lame --quiet --decode {out} {ref}"},
                EncodedCase{"mp3_vbr_8k_mono", "lame", "-r 8000 -c 1 -b 16", 2, "lame --quiet -V 5 {src} {out}", "lame --quiet --decode {out} {ref}"},
                EncodedCase{"mp3_cbr_32k_stereo_crc", "lame", "-r 32000 -c 2 -b 16", 2, "lame --quiet -p -b 96 {src} {out}", "lame --quiet --decode {out} {ref}"},
                EncodedCase{"mp3_cbr128_44k_stereo_crc", "lame", "-r 44100 -c 2 -b 16", 3, "lame --quiet -p -b 128 {src} {out}", "lame --quiet --decode {out} {ref}"},
                EncodedCase{"mp3_cbr128_44k_stereo_no_info_frame", "lame", "-r 44100 -c 2 -b 16", 2, "lame --quiet -t -b 128 {src} {out}", "lame --quiet --decode {out} {ref}"},
                EncodedCase{"mp3_vbr_44k_stereo_cut", "lame", "-r 44100 -c 2 -b 16", 3, "lame --quiet -V 4 {src} {out}", "lame --quiet --decode {out} {ref}", Damage::Cut, 2304},
                EncodedCase{"mp3_cbr128_44k_stereo_junk_at_start", "lame", "-r 44100 -c 2 -b 16", 2, "lame --quiet -b 128 {src} {out}", "lame --quiet --decode {out} {ref}", Damage::JunkAtStart},
                EncodedCase{"mp3_cbr128_44k_stereo_zeros_in_middle", "lame", "-r 44100 -c 2 -b 16", 3, "lame --quiet -b 128 {src} {out}", "lame --quiet --decode {out} {ref}", Damage::JunkInMiddle, 2304},
                // Ogg Vorbis: quality (VBR) and managed bit rate, 8 to 96 kHz, mono and stereo; cut short; two
                // links one after the other.
                EncodedCase{"vorbis_q5_44k_stereo", "oggenc oggdec", "-r 44100 -c 2 -b 16", 2, "oggenc -Q -q 5 {src} -o {out}", "oggdec -Q {out} -o {ref}"},
                EncodedCase{"vorbis_q0_8k_mono", "oggenc oggdec", "-r 8000 -c 1 -b 16", 2, "oggenc -Q -q 0 {src} -o {out}", "oggdec -Q {out} -o {ref}"},
                EncodedCase{"vorbis_q3_96k_stereo", "oggenc oggdec", "-r 96000 -c 2 -b 16", 1, "oggenc -Q -q 3 {src} -o {out}", "oggdec -Q {out} -o {ref}"},
                EncodedCase{"vorbis_managed128_48k_stereo", "oggenc oggdec", "-r 48000 -c 2 -b 16", 2, "oggenc -Q --managed -b 128 {src} -o {out}", "oggdec -Q {out} -o {ref}"},
                EncodedCase{"vorbis_q6_44k_stereo_cut", "oggenc oggdec", "-r 44100 -c 2 -b 16", 6, "oggenc -Q -q 4 {src} -o {out}", "oggdec -Q {out} -o {ref}", Damage::Cut},
                EncodedCase{"vorbis_q2_22k_mono_chained", "oggenc oggdec", "-r 22050 -c 1 -b 16", 3, "oggenc -Q -q 2 {src} -o {out}", "oggdec -Q {out} -o {ref}", Damage::Chained},
                // Opus: VBR and hard CBR, made from 48, 44.1 and 16 kHz, mono and stereo; cut short.
                EncodedCase{"opus_vbr_48k_stereo", "opusenc opusdec", "-r 48000 -c 2 -b 16", 2, "opusenc --quiet {src} {out}", "opusdec --quiet --rate 48000 {out} {ref}", Damage::None, 0, true},
                EncodedCase{"opus_vbr_44k_stereo", "opusenc opusdec", "-r 44100 -c 2 -b 16", 2, "opusenc --quiet {src} {out}", "opusdec --quiet --rate 48000 {out} {ref}", Damage::None, 0, true},
                EncodedCase{"opus_vbr_22k_mono", "opusenc opusdec", "-r 22050 -c 1 -b 16", 2, "opusenc --quiet {src} {out}", "opusdec --quiet --rate 48000 {out} {ref}", Damage::None, 0, true},
                EncodedCase{"opus_cbr_16k_mono", "opusenc opusdec", "-r 16000 -c 1 -b 16", 2, "opusenc --quiet --hard-cbr --bitrate 24 {src} {out}", "opusdec --quiet --rate 48000 {out} {ref}", Damage::None, 0, true},
                EncodedCase{"opus_vbr_48k_stereo_cut", "opusenc opusdec", "-r 48000 -c 2 -b 16", 3, "opusenc --quiet {src} {out}", "opusdec --quiet --rate 48000 {out} {ref}", Damage::Cut, 0, true},
                // The plain containers: sample sizes, rates, mono and stereo; a WAV written to a pipe (no length).
                EncodedCase{"wav_16bit_44k_stereo", "sox", "-r 44100 -c 2 -b 16", 2, "sox {src} -t wav {out}", "sox -t wav {out} {ref}"},
                EncodedCase{"wav_24bit_96k_stereo", "sox", "-r 96000 -c 2 -b 24", 1, "sox {src} -t wav {out}", "sox -t wav {out} {ref}"},
                EncodedCase{"wav_8bit_8k_mono", "sox", "-r 8000 -c 1 -b 8", 2, "sox {src} -t wav {out}", "sox -t wav {out} {ref}"},
                EncodedCase{"wav_float_48k_stereo", "sox", "-r 48000 -c 2 -b 32 -e floating-point", 2, "sox {src} -t wav {out}", "sox -t wav {out} {ref}"},
                EncodedCase{"wav_16bit_22k_mono_no_length", "sox", "-r 22050 -c 1 -b 16", 2, "sox {src} -t wav - | cat > {out}", "sox -t wav {out} {ref}"},
                EncodedCase{"aiff_16bit_44k_stereo", "sox", "-r 44100 -c 2 -b 16", 2, "sox {src} -t aiff {out}", "sox -t aiff {out} {ref}"}),
        [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST_F(LayerTest, ModuleLengthIsItsPlayingTimeAt44100HzStereo) {
    InitDummy();
    for (const int rows : {8, 20}) {
        const std::string file = WriteModule("song" + std::to_string(rows) + ".mod", rows);
        const BassHandle module = BASS_MusicLoad(0, file.c_str(), 0, 0, kBassMusicRamp);
        ASSERT_NE(module, 0u) << rows;
        const BassDword length = BASS_MusicGetLength(module, -1);
        EXPECT_NEAR(length, ModuleSeconds(rows) * 44100 * 4, 4.0) << rows;
        EXPECT_EQ(length % 4, 0u);
        EXPECT_NEAR(BASS_ChannelBytes2Seconds(module, length), ModuleSeconds(rows), 1e-4) << rows;
        EXPECT_EQ(BASS_MusicGetLength(module, 0), 1u) << "without the play length: the count of orders";
        EXPECT_EQ(BASS_StreamGetLength(module), 0u) << "a module is no stream";
        EXPECT_EQ(BASS_StreamFree(module), 0) << "a module is not freed as a stream";
        EXPECT_NE(BASS_MusicFree(module), 0);
    }
}

TEST_F(LayerTest, BackslashesInANameAreSeparators) {
    InitDummy();
    std::filesystem::create_directory(dir_ / "sub");
    Write("sub/tone.wav", StreamFormat::Wav, Tone{44100, 2, 4410});
    WriteBytes(dir_ / "sub" / "song.mod", MakeModule(8));
    const std::string folder = (dir_ / "sub").string();
    const BassHandle stream = BASS_StreamCreateFile(0, (folder + "\\tone.wav").c_str(), 0, 0, kBassSampleFx);
    const BassHandle module = BASS_MusicLoad(0, (folder + "\\song.mod").c_str(), 0, 0, kBassMusicRamp);
    EXPECT_EQ(BASS_StreamGetLength(stream), 4410u * 4);
    EXPECT_NE(module, 0u);
}

TEST_F(LayerTest, HandleZeroAndUnknownHandlesReportNothing) {
    InitDummy();
    for (const BassHandle handle : {0u, 12345u}) {
        EXPECT_EQ(BASS_ChannelGetPosition(handle), 0u);
        EXPECT_EQ(BASS_StreamGetLength(handle), 0u);
        EXPECT_EQ(BASS_MusicGetLength(handle, -1), 0u);
        EXPECT_LT(BASS_ChannelBytes2Seconds(handle, 0), 0.0f);
        EXPECT_EQ(BASS_StreamPlay(handle, 0, 0), 0);
        EXPECT_EQ(BASS_MusicPlay(handle), 0);
        EXPECT_EQ(BASS_ChannelStop(handle), 0);
        EXPECT_EQ(BASS_StreamFree(handle), 0);
        EXPECT_EQ(BASS_MusicFree(handle), 0);
        EXPECT_EQ(BASS_ChannelSetFX(handle, kBassFxParamEq), 0u);
    }
}

TEST_F(LayerTest, BufferLengthIsKeptWithinItsRangeAndReported) {
    InitDummy();
    struct Case {
        float asked;
        float inForce;
    };
    for (const Case c : {Case{0.5f, 0.5f}, Case{0.01f, 0.1f}, Case{60.0f, 5.0f}, Case{-1.0f, 5.0f},
                         Case{std::nanf(""), 5.0f}, Case{2.0f, 2.0f}}) {
        EXPECT_EQ(BASS_SetBufferLength(c.asked), c.inForce) << c.asked;
    }
}

}  // namespace
}  // namespace vextil::audio::testing
