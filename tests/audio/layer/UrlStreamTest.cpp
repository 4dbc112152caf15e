// Internet streams from a loopback server the tests start: played while downloading, bounded, and refused cleanly.
#include "audio/LayerControl.h"
#include "tests/audio/layer/LayerFixture.h"
#include "tests/audio/layer/LoopbackServer.h"

#include <sys/stat.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <thread>

namespace vextil::audio::testing {
namespace {

using namespace std::chrono_literals;

// Opens streams over HTTP from a scripted loopback server and checks the handle, length, position
// and saved copy they give. The url limits outlast a single test, so SetUp puts in short ones and
// TearDown the defaults again; a test needing others sets them before it creates its stream. Where
// the order of events matters, the server holds bytes back until Release, which lets a test look
// at a half-finished download. Two parameterised suites build on the same fixture, one for urls
// that must give no stream and one for samples that are not ordinary numbers.
class UrlStreamTest : public LayerTest {
protected:
    void SetUp() override {
        InitDummy();
        UrlLimits limits;
        // One MiB lies well above the 88244 bytes of Wav and far below the 64 MiB that one of the
        // refused responses claims.
        limits.maxBytes = 1u << 20;
        limits.connectTimeout = 2000ms;
        limits.openTimeout = 1500ms;
        // Short, so that the cases that stall on purpose are over quickly.
        limits.stallTimeout = 400ms;
        SetUrlLimits(limits);
    }
    void TearDown() override {
        LayerTest::TearDown();
        // Without this the short limits would still hold for later tests in the same process.
        SetUrlLimits(UrlLimits{});
    }

    // A half-second 44100 Hz stereo wav: 88200 bytes of sound after its 44-byte header.
    std::vector<unsigned char> Wav() {
        Write("served.wav", StreamFormat::Wav, Tone{44100, 2, 22050, 440.0, 0.3, 0.0});
        return ReadBytes(dir_ / "served.wav");
    }
};

TEST_F(UrlStreamTest, PlaysWhileItDownloadsAndSavesACopy) {
    const auto wav = Wav();
    // A fresh set replaces the one from SetUp entirely, so the other fields are back at their
    // defaults. With the 400 ms of SetUp the held-back server could count as stalled before
    // Release is called.
    UrlLimits limits;
    limits.stallTimeout = 5000ms;  // the server holds back the rest for a while
    SetUrlLimits(limits);
    // The header and 40000 bytes of sound go out first: 10000 frames, not quite a quarter of a
    // second.
    LoopbackServer server(ScriptedResponse{.body = wav, .holdAfterBytes = 44 + 40000});
    const std::string copy = (dir_ / "copy.wav").string();
    const BassHandle stream = BASS_StreamCreateURL(server.url().c_str(), 0, kBassStreamRestrate, copy.c_str());
    ASSERT_NE(stream, 0u) << "opened with most of the file still held back";
    const BassDword length = BASS_StreamGetLength(stream);
    EXPECT_EQ(length, 88200u) << "the length the header gives";
    // 88200 bytes at 44100 frames of four bytes each are half a second.
    EXPECT_NEAR(BASS_ChannelBytes2Seconds(stream, length), 0.5, 1e-6);
    ASSERT_NE(BASS_StreamPlay(stream, 0, 0), 0);
    EXPECT_TRUE(WaitForPositionPast(stream, 0)) << "playing before the download is done";
    // The position cannot lie beyond the sound that has arrived.
    EXPECT_LT(BASS_ChannelGetPosition(stream), 40000u);

    // Only now may the rest come; released any earlier, the checks above would no longer show
    // playing during the download.
    server.Release();
    ASSERT_TRUE(WaitForEnd(stream, length, 5s));
    EXPECT_EQ(BASS_ChannelGetPosition(stream), length);
    EXPECT_EQ(BASS_StreamGetLength(stream), length);
    EXPECT_EQ(BASS_StreamPlay(stream, 0, 0), 0) << "an ended internet stream cannot start over";
    EXPECT_NE(BASS_StreamFree(stream), 0);
    // The comparison takes in the header, so the copy has to start at the first byte of the
    // response and not where the sound starts.
    EXPECT_EQ(ReadBytes(copy), wav) << "the copy is the download";
    // Playing and saving share a single download.
    EXPECT_EQ(server.requests(), 1);
}

TEST_F(UrlStreamTest, SaveNameThatIsNoPlainFileIsLeftAlone) {
    const auto wav = Wav();
    LoopbackServer server(ScriptedResponse{.body = wav});
    // Opening a pipe for writing normally waits for a reader, and there is none here, so a layer
    // that tried it could hang.
    ASSERT_EQ(::mkfifo((dir_ / "pipe").c_str(), 0600), 0);
    std::filesystem::create_directory(dir_ / "folder");
    // The save name must not decide whether the stream opens: each of the three, the empty one
    // included, still has to give a full stream.
    for (const std::string& save : {(dir_ / "pipe").string(), (dir_ / "folder").string(), std::string()}) {
        const BassHandle stream = BASS_StreamCreateURL(server.url().c_str(), 0, 0, save.c_str());
        ASSERT_NE(stream, 0u) << save;
        EXPECT_EQ(BASS_StreamGetLength(stream), 88200u);
        EXPECT_NE(BASS_StreamFree(stream), 0);
    }
    // Both are still what they were, not replaced by a regular file.
    EXPECT_TRUE(std::filesystem::is_fifo(dir_ / "pipe"));
    EXPECT_TRUE(std::filesystem::is_directory(dir_ / "folder"));
    EXPECT_NE(BASS_StreamCreateURL(server.url().c_str(), 0, 0, nullptr), 0u) << "no save name at all";
}

// The length the stream reports is the bound whatever was downloaded, so the bytes downloaded are read from the copy
// the download saves, once the client has hung up on the endless server.
TEST_F(UrlStreamTest, DownloadWithoutALengthStopsAtTheSizeBound) {
    auto wav = Wav();
    // A header claiming far more sound than the bound lets through, then sound for as long as the client reads.
    wav[40] = wav[41] = wav[42] = 0xFF;
    // With the three bytes before it this makes the data size 0x7FFFFFFF, close to 2 GiB.
    wav[43] = 0x7F;
    // With no length sent there is nothing to refuse in advance, unlike in the longerThanTheBound
    // case, so the bound has to take effect while bytes are coming in.
    LoopbackServer server(ScriptedResponse{.body = wav, .sendLength = false, .endless = true});
    UrlLimits limits;
    // 131072 bytes, more than the 88244 of the scripted body, so the bound is reached in the
    // endless part.
    limits.maxBytes = 128u << 10;
    limits.openTimeout = 1500ms;
    SetUrlLimits(limits);
    const std::filesystem::path copy = dir_ / "copy.wav";
    const BassHandle stream = BASS_StreamCreateURL(server.url().c_str(), 0, 0, copy.c_str());
    ASSERT_NE(stream, 0u);
    const auto downloaded = [&] { return std::filesystem::file_size(copy); };
    // The second condition ends the wait as soon as the bound is broken, and the checks below tell
    // which of the two happened.
    EXPECT_TRUE(WaitUntil([&] { return server.clientLeftEarly() || downloaded() > limits.maxBytes; }));
    EXPECT_TRUE(server.clientLeftEarly()) << "the download went on past the bound";
    EXPECT_LE(downloaded(), limits.maxBytes) << "bytes downloaded";
    // Keeps an empty or barely started copy from passing the upper bound.
    EXPECT_GT(downloaded(), limits.maxBytes / 2);

    ASSERT_NE(BASS_StreamPlay(stream, 0, 0), 0);
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    // The length is asked for on each pass, so the loop follows it should it change. The deadline
    // turns a stream that gets stuck into a failed check instead of a hang.
    while (BASS_ChannelGetPosition(stream) < BASS_StreamGetLength(stream) &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_LE(BASS_StreamGetLength(stream), limits.maxBytes) << "no more is kept than the bound";
    EXPECT_GT(BASS_StreamGetLength(stream), limits.maxBytes / 2);
    EXPECT_EQ(BASS_ChannelGetPosition(stream), BASS_StreamGetLength(stream)) << "played to the bound's end";
}

// One row of the table of refusals. The url is a function because the server's address exists only
// once the test runs, and a plain function pointer, so the lambdas in the table cannot capture
// anything.
struct RefusedUrl {
    const char* name;
    ScriptedResponse response;
    std::string (*url)(const LoopbackServer&);
};

class RefusedUrlTest : public UrlStreamTest, public ::testing::WithParamInterface<RefusedUrl> {};

TEST_P(RefusedUrlTest, GivesHandleZero) {
    LoopbackServer server(GetParam().response);
    // Only an empty 200 response is released beforehand. The stalling cases have a body and stay
    // held, since releasing them would send the rest of a valid file.
    if (GetParam().response.body.empty() && GetParam().response.status == "200 OK") {
        server.Release();
    }
    EXPECT_EQ(BASS_StreamCreateURL(GetParam().url(server).c_str(), 0, kBassStreamRestrate, ""), 0u);
}

// It is sent complete and stays under the size bound, so only its content can be the ground for
// refusing it.
std::vector<unsigned char> Junk() {
    return std::vector<unsigned char>(50000, 0x5A);
}
// A valid file of 1000 silent stereo frames: the header says 4000 bytes of data (0x0FA0) and a
// RIFF size of 4036 (0x0FC4). Cases that use it are therefore refused for something other than
// their sound.
std::vector<unsigned char> SomeWav() {
    std::vector<unsigned char> wav(44 + 4000, 0);
    const unsigned char header[] = {'R', 'I', 'F', 'F', 0xC4, 0x0F, 0,   0,   'W', 'A',  'V',  'E',  'f', 'm',  't',
                                    ' ', 16,  0,   0,   0,    1,    0,   2,   0,   0x44, 0xAC, 0,    0,   0x10, 0xB1,
                                    2,   0,   4,   0,   16,   0,    'd', 'a', 't', 'a',  0xA0, 0x0F, 0,   0};
    std::copy(std::begin(header), std::end(header), wav.begin());
    return wav;
}

std::string Served(const LoopbackServer& server) {
    return server.url();
}

// The name of each row becomes part of the test's name, so it must be unique and hold only
// letters, digits and underscores. Of the two stalls, one comes before the first byte and the
// other after 20 of the header's 44.
INSTANTIATE_TEST_SUITE_P(
        Downloads, RefusedUrlTest,
        ::testing::Values(
                RefusedUrl{"refusedConnection", ScriptedResponse{},
                           [](const LoopbackServer&) {
                               // The port is asked for when the case runs, not when the table is
                               // built, and the server started by the test is passed by.
                               return "http://127.0.0.1:" + std::to_string(LoopbackServer::ClosedPort()) + "/music.wav";
                           }},
                RefusedUrl{"longerThanTheBound", ScriptedResponse{.body = SomeWav(), .claimedLength = 64 << 20},
                           Served},
                RefusedUrl{"stallsBeforeAnyByte", ScriptedResponse{.body = SomeWav(), .holdAfterBytes = 0}, Served},
                RefusedUrl{"stallsInTheHeader", ScriptedResponse{.body = SomeWav(), .holdAfterBytes = 20}, Served},
                RefusedUrl{"notFound", ScriptedResponse{.status = "404 Not Found", .body = SomeWav()}, Served},
                RefusedUrl{"notAudio", ScriptedResponse{.body = Junk()}, Served},
                RefusedUrl{"emptyBody", ScriptedResponse{}, Served},
                RefusedUrl{"secureScheme", ScriptedResponse{.body = SomeWav()},
                           [](const LoopbackServer& server) { return "https" + server.url().substr(4); }},
                RefusedUrl{"fileScheme", ScriptedResponse{},
                           [](const LoopbackServer&) { return std::string("file:///dev/zero"); }},
                RefusedUrl{"noScheme", ScriptedResponse{},
                           [](const LoopbackServer&) { return std::string("music.wav"); }}),
        [](const auto& info) { return std::string(info.param.name); });

// A mono float wav that opens with samples no decoder of integers gives: not a number, both infinities and far too
// loud, 2000 of each; then a quarter second of a tone that never falls silent.
std::vector<unsigned char> WildFloatWav(int rate) {
    std::vector<float> samples;
    for (const float wild : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity(), 40.0f}) {
        samples.insert(samples.end(), 2000, wild);
    }
    for (int i = 0; i < rate / 4; ++i) {
        // The tone runs from 0.1 to 0.7, so it stays clear of zero.
        samples.push_back(static_cast<float>(0.4 + 0.3 * std::sin(2 * M_PI * 440.0 * i / rate)));
    }
    // The sizes in the header depend on this, which is why the samples are made first: at 44100 Hz
    // 8000 + 11025 samples give 76100 bytes.
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * sizeof(float));
    const auto put32 = [](std::vector<unsigned char>& out, std::uint32_t value) {
        for (int shift = 0; shift < 32; shift += 8) {
            out.push_back(static_cast<unsigned char>(value >> shift));
        }
    };
    std::vector<unsigned char> wav{'R', 'I', 'F', 'F'};
    put32(wav, 36 + dataBytes);
    for (const char c : std::string("WAVEfmt ")) {
        wav.push_back(static_cast<unsigned char>(c));
    }
    put32(wav, 16);
    // Two 16-bit fields written as one word, the first in the low half: the bytes come out as 03
    // 00 01 00.
    put32(wav, 3 | 1u << 16);  // IEEE float, one channel
    put32(wav, static_cast<std::uint32_t>(rate));
    put32(wav, static_cast<std::uint32_t>(rate) * 4);
    put32(wav, 4 | 32u << 16);  // 4 bytes a frame, 32 bits a sample
    for (const char c : std::string("data")) {
        wav.push_back(static_cast<unsigned char>(c));
    }
    put32(wav, dataBytes);
    const std::size_t header = wav.size();
    wav.resize(header + dataBytes);
    // A raw copy keeps the exact bits of the special values. It matches the file's byte order on a
    // little-endian machine.
    std::memcpy(wav.data() + header, samples.data(), dataBytes);
    return wav;
}

class WildSamplesTest : public UrlStreamTest, public ::testing::WithParamInterface<int> {};

// The mixer clamps what it sums, but a sample that is not a number passes any clamp: the stream itself must give
// none. At 44100 Hz the samples reach the mixer unconverted; at 22050 Hz through the rate converter.
TEST_P(WildSamplesTest, PlayAsNumbersWithinTheMix) {
    // SetUp has already started the dummy output, which has to go before the disk output can take
    // its place.
    BASS_Free();
    InitDisk(true);
    LoopbackServer server(ScriptedResponse{.body = WildFloatWav(GetParam())});
    const BassHandle stream = BASS_StreamCreateURL(server.url().c_str(), 0, 0, "");
    ASSERT_NE(stream, 0u);
    const BassDword length = BASS_StreamGetLength(stream);
    ASSERT_NE(BASS_StreamPlay(stream, 0, 0), 0);
    ASSERT_TRUE(WaitForEnd(stream, length, 10s));
    const Capture capture = FinishDisk();
    std::size_t wild = 0;
    for (const float sample : capture.samples) {
        // Written as a test for being inside the range because a comparison with a NaN is false,
        // so a NaN is counted. Asking whether a sample lies outside would let it through.
        wild += sample >= -1.0f && sample <= 1.0f ? 0 : 1;
    }
    EXPECT_EQ(wild, 0u) << "samples of the output that are not numbers within -1..1";
    // Plain silence would pass the count above. The threshold of 0.05 is half the lowest value of
    // the tone in the file.
    EXPECT_FALSE(AudibleSpan(capture, 0.05f).empty) << "the tone after the wild samples was not heard";
}

INSTANTIATE_TEST_SUITE_P(Rates, WildSamplesTest, ::testing::Values(44100, 22050));

TEST_F(UrlStreamTest, SchemeInAnyLetterCaseIsAccepted) {
    const auto wav = Wav();
    LoopbackServer server(ScriptedResponse{.body = wav});
    // Only the four letters of the scheme are exchanged; the rest of the address stays as the
    // server gave it.
    const std::string url = "HTTP" + server.url().substr(4);
    const BassHandle stream = BASS_StreamCreateURL(url.c_str(), 0, kBassStreamRestrate, "");
    EXPECT_NE(stream, 0u);
    // A null url gives handle zero like any other refused one.
    EXPECT_EQ(BASS_StreamCreateURL(nullptr, 0, 0, ""), 0u);
}

}  // namespace
}  // namespace vextil::audio::testing
