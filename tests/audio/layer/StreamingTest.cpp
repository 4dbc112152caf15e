// File streams longer than what is decoded ahead: one that cannot seek back plays on to its end, an ended one
// starts over, and a file of hours opens at once and plays in bounded memory. That they play whole and without
// gaps is in the disk driver's table of PlaybackTest.cpp.
#include "audio/real/Limits.h"
#include "audio/real/stream/SndfileSource.h"
#include "audio/real/stream/StreamBytes.h"
#include "audio/real/stream/StreamDecoder.h"
#include "tests/audio/layer/LayerFixture.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <thread>

namespace vextil::audio::testing {
namespace {

using namespace std::chrono_literals;

// The resident memory of this process in MiB.
double ResidentMiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::stod(line.substr(6)) / 1024.0;
        }
    }
    return 0.0;
}

// A sparse 16-bit stereo WAV of 0xFFFFFF00 bytes of silence: six and a half hours.
void WriteHugeWav(const std::filesystem::path& path, std::uint32_t dataBytes) {
    std::vector<unsigned char> header(44, 0);
    auto put32 = [&](std::size_t at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i) {
            header[at + static_cast<std::size_t>(i)] = static_cast<unsigned char>(value >> (8 * i));
        }
    };
    std::copy_n("RIFF", 4, header.begin());
    put32(4, dataBytes + 36);
    std::copy_n("WAVEfmt ", 8, header.begin() + 8);
    put32(16, 16);
    put32(20, 1 | (2u << 16));  // PCM, two channels
    put32(24, 44100);
    put32(28, 44100 * 4);
    put32(32, 4 | (16u << 16));  // block align 4, 16 bits
    std::copy_n("data", 4, header.begin() + 36);
    put32(40, dataBytes);
    WriteBytes(path, header);
    std::filesystem::resize_file(path, 44ull + dataBytes);
}

// A file's source whose way back can be refused from a given moment on, as a damaged file's can be.
class RefusingSource final : public DecodedSource {
public:
    explicit RefusingSource(std::unique_ptr<DecodedSource> source) : source_(std::move(source)) {
        rate_ = source_->Rate();
        channels_ = source_->Channels();
        lengthFrames_ = source_->LengthFrames();
    }
    std::size_t Read(float* interleaved, std::size_t frames) override { return source_->Read(interleaved, frames); }
    bool Rewind() override { return !refuse && source_->Rewind(); }

    bool refuse = false;

private:
    std::unique_ptr<DecodedSource> source_;
};

TEST_F(LayerTest, AStreamThatCannotGoBackPlaysOnToItsEnd) {
    constexpr std::int64_t kFrames = 44100 * 3;  // three times what is decoded ahead
    const auto bytes = ReadBytes(Write("tone.wav", StreamFormat::Wav, Tone{44100, 2, kFrames, 440.0, 0.3, 0.4}));
    auto plain = SndfileSource::Open(std::make_shared<StreamBytes>(bytes.data(), bytes.size()));
    ASSERT_NE(plain, nullptr);
    auto owned = std::make_unique<RefusingSource>(std::move(plain));
    RefusingSource& source = *owned;
    StreamDecoder decoder(std::move(owned), StreamFlags{}, kStreamAheadFrames);
    ASSERT_TRUE(decoder.Start());
    std::vector<float> frames(2 * 4096);
    std::int64_t taken = 0;
    while (taken < 44100 / 2) {
        taken += static_cast<std::int64_t>(decoder.Read(frames.data(), 4096));
    }
    source.refuse = true;
    EXPECT_FALSE(decoder.Rewind());
    const bool ended = WaitUntil([&] {
        taken += static_cast<std::int64_t>(decoder.Read(frames.data(), 4096));
        return decoder.Ended();
    });
    ASSERT_TRUE(ended) << "the stream stopped after " << taken << " frames";
    EXPECT_EQ(taken, kFrames);
}

// A source that gives more frames than the length it reports, as a damaged file's may: a tone at 44100 Hz.
class OverlongSource final : public DecodedSource {
public:
    OverlongSource(std::uint64_t length, std::uint64_t gives) : gives_(gives) {
        rate_ = 44100;
        channels_ = 2;
        lengthFrames_ = length;
    }
    std::size_t Read(float* interleaved, std::size_t frames) override {
        const std::size_t got = static_cast<std::size_t>(std::min<std::uint64_t>(frames, gives_ - given_));
        std::fill_n(interleaved, 2 * got, 0.5f);
        given_ += got;
        return got;
    }
    bool Rewind() override {
        given_ = 0;
        return true;
    }

private:
    const std::uint64_t gives_;
    std::uint64_t given_ = 0;
};

// What a stream reports as its length is what it plays: a source that would give more ends at its length.
TEST(StreamDecoder, AStreamEndsAtTheLengthItReports) {
    StreamDecoder decoder(std::make_unique<OverlongSource>(30000, 90000), StreamFlags{}, kStreamAheadFrames);
    ASSERT_TRUE(decoder.Start());
    EXPECT_EQ(decoder.LengthChannelFrames(), 30000u);
    std::vector<float> frames(2 * 4096);
    std::uint64_t taken = 0;
    const bool ended = WaitUntil([&] {
        taken += decoder.Read(frames.data(), 4096);
        return decoder.Ended();
    });
    ASSERT_TRUE(ended);
    EXPECT_EQ(taken, 30000u);
}

TEST_F(LayerTest, AnEndedLongStreamStartsOverFromItsFirstFrame) {
    const std::string file = Write("again.wav", StreamFormat::Wav, Tone{44100, 2, 44100 * 3 / 2});
    // At the device's own pace: a driver without one could play the whole stream again between two calls of a
    // busy test thread, and the positions read just after a start would be at its end.
    InitDisk(true);
    const BassHandle stream = BASS_StreamCreateFile(0, file.c_str(), 0, 0, 0);
    ASSERT_NE(stream, 0u);
    const BassDword length = BASS_StreamGetLength(stream);
    ASSERT_NE(BASS_StreamPlay(stream, 0, 0), 0);
    ASSERT_TRUE(WaitForEnd(stream, length, 30s));
    ASSERT_NE(BASS_StreamPlay(stream, 0, 0), 0) << "an ended stream plays again";
    EXPECT_LT(BASS_ChannelGetPosition(stream), length);
    EXPECT_TRUE(WaitForEnd(stream, length, 30s));
    // Asked to start over in the middle, it does so at once.
    ASSERT_NE(BASS_StreamPlay(stream, 1, 0), 0);
    EXPECT_LT(BASS_ChannelGetPosition(stream), length / 2);
}

TEST_F(LayerTest, AFileOfHoursOpensAtOnceAndPlaysInBoundedMemory) {
    constexpr std::uint32_t kDataBytes = 0xFFFFFF00u;
    WriteHugeWav(dir_ / "huge.wav", kDataBytes);
    InitDisk();
    const double before = ResidentMiB();
    const BassHandle stream = BASS_StreamCreateFile(0, (dir_ / "huge.wav").c_str(), 0, 0, kBassSampleFx);
    ASSERT_NE(stream, 0u);
    EXPECT_EQ(BASS_StreamGetLength(stream), kDataBytes);
    ASSERT_NE(BASS_StreamPlay(stream, 0, 0), 0);
    // The disk driver takes frames as fast as it can: minutes of the file go through in a moment.
    const BassDword minutes = 44100u * 4u * 60u;
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (BASS_ChannelGetPosition(stream) < minutes && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_GE(BASS_ChannelGetPosition(stream), minutes);
    EXPECT_LT(ResidentMiB() - before, 32.0) << "what has been played is not kept";
    EXPECT_NE(BASS_StreamFree(stream), 0);
}

}  // namespace
}  // namespace vextil::audio::testing
