// Decodes a download on a thread of its own into the ring the mixer reads, converted to the output's rate.
#pragma once

#include "audio/real/stream/FrameRing.h"
#include "audio/real/url/UrlDownload.h"
#include "audio/real/url/UrlVirtualFile.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace vextil::audio {

class UrlDecoder {
public:
    // Starts finding the format, then decoding into ring; both outlive the decoder.
    UrlDecoder(UrlDownload& download, FrameRing& ring);
    // Cancels and waits for the decoder's thread.
    ~UrlDecoder();
    UrlDecoder(const UrlDecoder&) = delete;
    UrlDecoder& operator=(const UrlDecoder&) = delete;

    // Waits until the format is known, at most timeout; false when it is not (yet) known.
    bool WaitOpened(std::chrono::milliseconds timeout);
    // Stops decoding; a decoder waiting for room in the ring wakes.
    void Cancel();

    // True once decoding has ended: the stream's end, an error, or Cancel.
    bool Done() const { return done_.load(); }
    // Known once WaitOpened has said true: the channel's own rate and channel count, and the length the file's
    // header gives in channel-rate frames (0 when it gives none).
    int ChannelRate() const { return channelRate_; }
    int ChannelCount() const { return channelCount_; }
    std::uint64_t HeaderChannelFrames() const { return headerChannelFrames_; }
    // Channel-rate frames decoded so far.
    std::uint64_t DecodedChannelFrames() const { return decodedChannelFrames_.load(); }

private:
    void Run();
    void PushToRing(const std::vector<float>& samples, int channels);

    UrlVirtualFile file_;
    FrameRing& ring_;

    // Shared with the opening caller and with Cancel.
    std::mutex mutex_;
    std::condition_variable changed_;
    bool opened_ = false;
    bool openFailed_ = false;
    std::atomic<bool> cancelled_{false};

    // Set once the format is known (before opened_), then read-only.
    int channelRate_ = 1;
    int channelCount_ = 1;
    std::uint64_t headerChannelFrames_ = 0;

    std::atomic<std::uint64_t> decodedChannelFrames_{0};
    std::atomic<bool> done_{false};
    std::thread thread_;
};

}  // namespace vextil::audio
