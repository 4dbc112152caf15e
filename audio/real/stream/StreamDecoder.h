// Decodes a stream a little ahead of playback, on a thread of its own, into a bounded ring of output-rate frames;
// the audio thread takes them from the ring without waiting or allocating. A file stream's decoder is given its
// source open and fills the ring before it returns; an internet stream's opens its source on its own thread, as
// the bytes come.
#pragma once

#include "audio/real/stream/DecodedSource.h"
#include "audio/real/stream/FrameRing.h"
#include "audio/real/stream/StreamPipeline.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <semaphore>
#include <thread>
#include <vector>

namespace vextil::audio {

class StreamDecoder {
public:
    // Opens a source on the decoder's thread; nothing when there is none.
    using Opener = std::function<std::unique_ptr<DecodedSource>()>;

    // A source open already; the ring holds ringFrames output frames. Without a thread of its own (ownThread
    // false) only DecodeStepForTest decodes past Start, so that a fuzz run repeats exactly.
    StreamDecoder(std::unique_ptr<DecodedSource> source, StreamFlags flags, std::size_t ringFrames,
                  bool ownThread = true);
    // A source the decoder's thread opens with opener once Start is called.
    StreamDecoder(Opener opener, StreamFlags flags, std::size_t ringFrames);
    ~StreamDecoder();
    StreamDecoder(const StreamDecoder&) = delete;
    StreamDecoder& operator=(const StreamDecoder&) = delete;

    // False when the source's rate or channels are none the pipeline converts (the first constructor's).
    bool Valid() const { return pipeline_ && pipeline_->valid(); }
    // With a source open: decodes until the ring is full or the stream ends on the caller's thread, then goes on
    // in the background; false when the stream gave not a single frame (nothing is started then). With an
    // opener: starts the thread, which opens the source and decodes; true.
    bool Start();
    // An opener's decoder: waits until the source is open, at most timeout; false when it is not (yet) open.
    bool WaitOpened(std::chrono::milliseconds timeout);
    // Tells the thread to stop and wakes it if it waits for room; it is joined in the destructor. A thread that
    // waits for bytes is woken by whoever supplies them.
    void RequestStop();
    // Back to the first frame, refilled in the background; false when the source cannot go back, and the stream
    // goes on from where it was. The audio thread must be locked out.
    bool Rewind();

    // The audio thread's: up to frames frames; fewer at the end, or while the decoder has fallen behind.
    std::size_t Read(float* stereo, std::size_t frames);
    // True once every frame has been decoded and taken, or the source failed to open.
    bool Ended() const { return finished_.load(std::memory_order_acquire) && ring_.AvailableFrames() == 0; }
    // True once decoding is over: the stream's end, a failed opening, or a stop.
    bool Finished() const { return finished_.load(std::memory_order_acquire); }
    // Output frames taken since the start; channel-rate frames decoded so far.
    std::uint64_t TakenFrames() const { return taken_.load(std::memory_order_acquire); }
    std::uint64_t DecodedChannelFrames() const { return decodedChannelFrames_.load(std::memory_order_acquire); }
    // Once open: the conversion, and the source's length at the channel's rate (0 when it is not known).
    const StreamPipeline& Pipeline() const { return *pipeline_; }
    std::uint64_t LengthChannelFrames() const { return lengthChannelFrames_; }
    // One DecodeStep on the caller's thread, for a decoder without a thread of its own (the fuzz target's).
    bool DecodeStepForTest() { return DecodeStep(); }

private:
    // Takes the open source: its pipeline and length.
    void Adopt(std::unique_ptr<DecodedSource> source);
    // Opens the source with opener_, then runs.
    void OpenAndRun();
    // Decodes one more piece into the ring if it has room; false once the stream has ended.
    bool DecodeStep();
    void Run();
    // Sleeps until the audio thread has taken half the ring, or the decoder is told to stop.
    void WaitForRoom();
    void StartThread();
    void StopThread();
    // Fills pending_ with the next piece; false at the end of the stream.
    bool DecodeNextPiece();

    Opener opener_;
    const StreamFlags flags_;
    std::unique_ptr<DecodedSource> source_;
    const bool ownThread_;
    std::unique_ptr<StreamPipeline> pipeline_;
    std::uint64_t lengthFrames_ = 0;  // at the source's rate
    std::uint64_t lengthChannelFrames_ = 0;
    FrameRing ring_;

    // The decoder's own: a piece decoded but not yet all in the ring.
    std::vector<float> sourceFrames_;
    std::vector<float> converted_;
    std::vector<float> pending_;  // stereo
    std::size_t pendingWritten_ = 0;
    std::uint64_t sourceFramesRead_ = 0;
    bool lastPieceDecoded_ = false;

    std::atomic<bool> finished_{false};
    std::atomic<std::uint64_t> taken_{0};
    std::atomic<std::uint64_t> decodedChannelFrames_{0};

    // An opener's: the opening, told to whoever waits for it.
    std::mutex openMutex_;
    std::condition_variable openChanged_;
    bool openDone_ = false;
    bool opened_ = false;

    // The hand-over between the audio thread and a sleeping decoder: whoever clears waiting_ owes one release.
    std::atomic<bool> waiting_{false};
    std::atomic<bool> stop_{false};
    std::counting_semaphore<1> wake_{0};
    std::thread thread_;
};

}  // namespace vextil::audio
