// The layer tests' fixture and measurements.
#include "tests/audio/layer/LayerFixture.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace vextil::audio::testing {

// Measures captured output, waits for channels by polling their positions, and sets the layer up
// on a chosen SDL driver. A disk test runs InitDisk, plays, waits for the end, then calls
// FinishDisk for the capture that AudibleSpan and Rms measure. The waits all go through WaitUntil,
// so none can hang a test for good.
Span AudibleSpan(const Capture& capture, float threshold) {
    Span span;
    for (std::size_t f = 0; f < capture.frames(); ++f) {
        if (std::abs(capture.samples[2 * f]) > threshold || std::abs(capture.samples[2 * f + 1]) > threshold) {
            if (span.empty) {
                span.first = f;
                span.empty = false;
            }
            // Moves on with every loud frame, so quiet gaps between loud frames count as part of
            // the span.
            span.last = f;
        }
    }
    return span;
}

double Rms(const Capture& capture, std::size_t first, std::size_t count) {
    double sum = 0.0;
    for (std::size_t f = first; f < first + count && f < capture.frames(); ++f) {
        sum += static_cast<double>(capture.samples[2 * f]) * capture.samples[2 * f];
    }
    // Divides by count even when the capture ends sooner, so frames past the end weigh in as
    // silence.
    return count == 0 ? 0.0 : std::sqrt(sum / static_cast<double>(count));
}

bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // The condition is tested before the clock, so one that already holds succeeds even with a
    // zero timeout.
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

bool WaitForEnd(BassHandle channel, BassDword length, std::chrono::milliseconds timeout) {
    return WaitUntil([&] { return BASS_ChannelGetPosition(channel) >= length; }, timeout);
}

bool WaitForPositionPast(BassHandle channel, BassDword beyond, std::chrono::milliseconds timeout) {
    return WaitUntil([&] { return BASS_ChannelGetPosition(channel) > beyond; }, timeout);
}

bool LetTheMixerRunTwice(BassHandle witness) {
    if (BASS_StreamPlay(witness, 1, 0) == 0) {
        return false;
    }
    for (int mix = 0; mix < 2; ++mix) {
        // The position is read afresh each turn, so the second wait needs a further move, not the
        // one already seen.
        if (!WaitForPositionPast(witness, BASS_ChannelGetPosition(witness))) {
            return false;
        }
    }
    return BASS_ChannelStop(witness) != 0;
}

void LayerTest::InitDummy() {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_NE(BASS_Init(-1, 44100, 0, nullptr), 0);
}

void LayerTest::InitDisk(bool realTime) {
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", (dir_ / "output.raw").c_str(), 1);
    // The environment outlives each test, so both branches settle the delay rather than inherit an
    // earlier test's value.
    if (realTime) {
        ::unsetenv("SDL_DISKAUDIODELAY");
    } else {
        ::setenv("SDL_DISKAUDIODELAY", "0", 1);
    }
    ASSERT_NE(BASS_Init(-1, 44100, 0, nullptr), 0);
}

Capture LayerTest::FinishDisk() {
    // Closes the device before the read, so the file is no longer being written.
    BASS_Free();
    const auto bytes = ReadBytes(dir_ / "output.raw");
    Capture capture;
    // Whole samples only: 10 bytes would give 2 floats, and the last 2 bytes would be left out.
    capture.samples.resize(bytes.size() / sizeof(float));
    std::memcpy(capture.samples.data(), bytes.data(), capture.samples.size() * sizeof(float));
    return capture;
}

std::string LayerTest::Write(const std::string& name, StreamFormat format, const Tone& tone) {
    const auto path = dir_ / name;
    // EXPECT rather than ASSERT, which cannot be used in a function returning a value; the path is
    // returned either way.
    EXPECT_TRUE(WriteTone(path, format, tone)) << name;
    return path.string();
}

std::string LayerTest::WriteModule(const std::string& name, int rows) {
    const auto path = dir_ / name;
    WriteBytes(path, MakeModule(rows));
    return path.string();
}

}  // namespace vextil::audio::testing
