// The decoding thread of an internet stream: libsndfile reads the download, the pipeline converts, the ring keeps.
#include "audio/real/url/UrlDecoder.h"

#include "audio/real/Limits.h"
#include "audio/real/stream/StreamLength.h"
#include "audio/real/stream/StreamPipeline.h"

#include "libs/Libraries.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace vextil::audio {
namespace {

// While the ring is full, the decoder sleeps until playback will have made room for what it holds, within these.
constexpr auto kShortestRingWait = std::chrono::milliseconds(5);
constexpr auto kLongestRingWait = std::chrono::milliseconds(250);

// Anything not a number is silent; the rest stays within the mix's range (a float file may hold any value, and
// the mixer's clamp lets not-a-number through).
float Clean(float sample) {
    // The test has to come first: comparisons with not-a-number are false, so clamp would hand it
    // back unchanged.
    return std::isnan(sample) ? 0.0f : std::clamp(sample, -1.0f, 1.0f);
}

}  // namespace

// Started in the body, once the members are initialised, because Run uses them at once.
UrlDecoder::UrlDecoder(UrlDownload& download, FrameRing& ring) : file_(download), ring_(ring) {
    thread_ = std::thread([this] { Run(); });
}

UrlDecoder::~UrlDecoder() {
    Cancel();
    // Run uses the ring and the download until it returns, so both must outlive this join.
    thread_.join();
}

void UrlDecoder::Cancel() {
    {
        const std::lock_guard lock(mutex_);
        // Set under the mutex although it is atomic: otherwise a waiter could test it, miss the
        // notification and sleep out its whole timeout.
        cancelled_ = true;
    }
    changed_.notify_all();
}

bool UrlDecoder::WaitOpened(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    // A failed open ends the wait early, but the result is false just as for a timeout.
    changed_.wait_for(lock, timeout, [this] { return opened_ || openFailed_; });
    return opened_;
}

void UrlDecoder::Run() {
    SF_INFO info{};
    SNDFILE* file = file_.Open(info);
    std::unique_ptr<StreamPipeline> pipeline;
    if (file != nullptr) {
        pipeline = std::make_unique<StreamPipeline>(info.samplerate, info.channels, StreamFlags{});
    }
    const bool opened = pipeline && pipeline->valid();
    if (opened) {
        file_.FormatKnown();
    }
    {
        const std::lock_guard lock(mutex_);
        if (opened) {
            channelRate_ = pipeline->ChannelRate();
            channelCount_ = pipeline->ChannelCount();
            // Default flags and no nominal rate leave the channel at the file's rate, so the
            // file's count needs no conversion.
            headerChannelFrames_ = KnownFrames(info);
            opened_ = true;
        } else {
            openFailed_ = true;
        }
    }
    changed_.notify_all();
    if (!opened) {
        if (file != nullptr) {
            libs::sf_close(file);
        }
        done_ = true;
        return;
    }
    const auto channels = static_cast<std::size_t>(info.channels);
    // About 16384 samples whatever the layout: 8192 frames in stereo, 16 at the pipeline's limit
    // of 1024 channels.
    const std::size_t chunkFrames = std::max<std::size_t>(1, 16384 / channels);
    std::vector<float> chunk(chunkFrames * channels);
    std::vector<float> converted;
    while (!cancelled_) {
        const sf_count_t got = libs::sf_readf_float(file, chunk.data(), static_cast<sf_count_t>(chunkFrames));
        converted.clear();
        // The end and a read error are treated alike: one more Push without frames tells the
        // converters that the input is over, and what they still give is played.
        const bool last = got <= 0;
        if (!pipeline->Push(chunk.data(), last ? 0 : static_cast<std::size_t>(got), last, converted)) {
            break;
        }
        // Updated before the ring is filled, which can block, so the count may run ahead of what
        // the ring has taken.
        decodedChannelFrames_ = pipeline->ChannelFrames();
        PushToRing(converted, pipeline->ChannelCount());
        if (last) {
            break;
        }
    }
    libs::sf_close(file);
    done_ = true;
}

// The ring takes stereo frames, so a mono sample is written twice. Returns once all is written or
// the decoder is cancelled.
void UrlDecoder::PushToRing(const std::vector<float>& samples, int channels) {
    std::vector<float> frames;
    frames.reserve(channels == 1 ? samples.size() * 2 : samples.size());
    for (const float sample : samples) {
        frames.push_back(Clean(sample));
        if (channels == 1) {
            frames.push_back(Clean(sample));
        }
    }
    std::size_t done = 0;
    const std::size_t total = frames.size() / 2;
    while (done < total && !cancelled_) {
        done += ring_.Write(frames.data() + 2 * done, total - done);
        if (done < total) {
            // The frames that would still not fit now: with 10000 left and room for 4000, the wait
            // is the playing time of 6000. If room has appeared since the write, this is 0 and the
            // shortest wait applies.
            const std::size_t missing =
                    (total - done) - std::min(total - done, ring_.CapacityFrames() - ring_.AvailableFrames());
            const auto playTime = std::chrono::milliseconds(missing * 1000 / kOutputRate);
            std::unique_lock lock(mutex_);
            // Only cancelling ends this early; freed room is noticed when the time is up.
            changed_.wait_for(lock,
                              std::clamp<std::chrono::milliseconds>(playTime, kShortestRingWait, kLongestRingWait),
                              [this] { return cancelled_.load(); });
        }
    }
}

}  // namespace vextil::audio
