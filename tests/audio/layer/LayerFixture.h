// Shared set-up of the real layer's tests: an initialised layer on SDL's dummy or disk driver, and a scratch folder.
#pragma once

#include "audio/Bass.h"
#include "tests/audio/layer/TestAudioFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace vextil::audio::testing {

// Interleaved stereo float frames as the disk driver wrote them.
struct Capture {
    std::vector<float> samples;
    std::size_t frames() const { return samples.size() / 2; }
};

// The first and last frame of the capture with a sample louder than threshold; empty when all is quieter.
struct Span {
    std::size_t first = 0;
    std::size_t last = 0;
    bool empty = true;
    std::size_t frames() const { return empty ? 0 : last - first + 1; }
};
Span AudibleSpan(const Capture& capture, float threshold = 1e-4f);
// Root mean square of the left side over frames [first, first + count).
double Rms(const Capture& capture, std::size_t first, std::size_t count);

// Far above any wait the tests need, so that only a fault, never a slow machine, runs into it.
inline constexpr std::chrono::milliseconds kGenerousWait{20000};

// Polls done() every 200 us until it holds; false when timeout passes first.
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = kGenerousWait);
// Polls until the channel's position has reached its length; false when timeout passes first.
bool WaitForEnd(BassHandle channel, BassDword length, std::chrono::milliseconds timeout);
// Polls until the channel's position has moved past beyond; false when timeout passes first.
bool WaitForPositionPast(BassHandle channel, BassDword beyond, std::chrono::milliseconds timeout = kGenerousWait);
// Plays witness from its start until the mixer has moved it on twice, then stops it: any other channel that
// should stand still has had two mixes in which to move. False when the witness does not move.
bool LetTheMixerRunTwice(BassHandle witness);

class LayerTest : public ::testing::Test {
protected:
    void TearDown() override { BASS_Free(); }

    // Initialises the layer on the dummy driver (output in real time, heard by nobody).
    void InitDummy();
    // Initialises the layer on the disk driver, writing into a file of the scratch folder as fast as it can, or
    // at the pace of a real device.
    void InitDisk(bool realTime = false);
    // Frees the layer and reads what the disk driver wrote.
    Capture FinishDisk();

    std::string Write(const std::string& name, StreamFormat format, const Tone& tone);
    std::string WriteModule(const std::string& name, int rows);

    ScratchDir dir_;
};

}  // namespace vextil::audio::testing
