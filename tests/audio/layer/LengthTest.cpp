// Lengths and second counts of the channels the layer opens, against the files the tests wrote.
#include "tests/audio/layer/LayerFixture.h"

#include <mpg123.h>

#include <algorithm>
#include <cmath>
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
// end early (what follows it is another chunk), an Ogg cut short, and an MPEG file whose Info frame count
// disagrees with its frames, which are all decoded.
std::int64_t FramesToTheEnd(const StreamCase& c, const std::string& file) {
    if (c.header == HeaderLength::Present || c.format == StreamFormat::Flac) {
        return c.frames;
    }
    const auto bytes = ReadBytes(file);
    return c.format == StreamFormat::Mp3 ? FramesDecodedByMpg123(WithoutInfoFrame(bytes))
                                         : FramesDecodedFromPipe(bytes);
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
