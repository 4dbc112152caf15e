// Decodes a libsndfile stream a little ahead of playback, on a thread of its own, into a bounded ring of
// output-rate frames; the audio thread takes them from the ring without waiting or allocating.
#pragma once

#include "audio/real/stream/FrameRing.h"
#include "audio/real/stream/StreamPipeline.h"

#include "libs/Libraries.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <semaphore>
#include <thread>
#include <vector>

namespace vextil::audio {

class StreamDecoder {
public:
    // Takes the open file; pipeline converts its frames; the ring holds ringFrames output frames. Without a thread
    // of its own (ownThread false) only DecodeStepForTest decodes past Start, so that a fuzz run repeats exactly.
    StreamDecoder(SNDFILE* file, int fileChannels, std::unique_ptr<StreamPipeline> pipeline, std::size_t ringFrames,
                  bool ownThread = true);
    ~StreamDecoder();
    StreamDecoder(const StreamDecoder&) = delete;
    StreamDecoder& operator=(const StreamDecoder&) = delete;

    // Before Start: how to open the file anew at its first frame, for a file that cannot seek back. The decoder
    // closes its file before it calls reopen.
    void ReopenWith(std::function<SNDFILE*()> reopen) { reopen_ = std::move(reopen); }
    // On the caller's thread: decodes until the ring is full or the stream ends, then goes on in the
    // background. False when the stream gave not a single frame (nothing is started then).
    bool Start();
    // Back to the first frame, refilled in the background; false when the file can neither seek nor be opened
    // anew, and the stream goes on from where it was. The audio thread must be locked out.
    bool Rewind();

    // The audio thread's: up to frames frames; fewer at the end, or while the decoder has fallen behind.
    std::size_t Read(float* stereo, std::size_t frames);
    // True once every frame has been decoded and taken.
    bool Ended() const { return finished_.load(std::memory_order_acquire) && ring_.AvailableFrames() == 0; }
    // Output frames taken since the start; channel-rate frames decoded so far.
    std::uint64_t TakenFrames() const { return taken_.load(std::memory_order_acquire); }
    std::uint64_t DecodedChannelFrames() const { return decodedChannelFrames_.load(std::memory_order_acquire); }
    const StreamPipeline& Pipeline() const { return *pipeline_; }
    // One DecodeStep on the caller's thread, for a decoder without a thread of its own (the fuzz target's).
    bool DecodeStepForTest() { return DecodeStep(); }

private:
    // Decodes one more piece into the ring if it has room; false once the stream has ended.
    bool DecodeStep();
    void Run();
    // Sleeps until the audio thread has taken half the ring, or the decoder is told to stop.
    void WaitForRoom();
    void StopThread();
    // Closes the file and opens it anew at its first frame; false without a way to.
    bool OpenAnew();
    // Fills pending_ with the next piece; false at the end of the stream.
    bool DecodeNextPiece();

    struct FileCloser {
        void operator()(SNDFILE* file) const { libs::sf_close(file); }
    };
    std::unique_ptr<SNDFILE, FileCloser> file_;
    std::function<SNDFILE*()> reopen_;
    const int fileChannels_;
    const bool ownThread_;
    std::unique_ptr<StreamPipeline> pipeline_;
    FrameRing ring_;

    // The decoder's own: a piece decoded but not yet all in the ring.
    std::vector<float> fileFrames_;
    std::vector<float> converted_;
    std::vector<float> pending_;  // stereo
    std::size_t pendingWritten_ = 0;
    bool lastPieceDecoded_ = false;

    std::atomic<bool> finished_{false};
    std::atomic<std::uint64_t> taken_{0};
    std::atomic<std::uint64_t> decodedChannelFrames_{0};

    // The hand-over between the audio thread and a sleeping decoder: whoever clears waiting_ owes one release.
    std::atomic<bool> waiting_{false};
    std::atomic<bool> stop_{false};
    std::counting_semaphore<1> wake_{0};
    std::thread thread_;
};

}  // namespace vextil::audio
