// Internet streams: a bounded download buffer read by libsndfile through blocking virtual file calls.
#include "audio/real/UrlStream.h"

#include "audio/real/CurlLibrary.h"
#include "audio/real/FileAccess.h"
#include "audio/real/FrameRing.h"
#include "audio/real/StreamPipeline.h"

#include <fcntl.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace vextil::audio {
namespace {

using Clock = std::chrono::steady_clock;

// While the format is being found, a read this far past the previous one (a look at the file's end) takes what
// has come so far rather than waiting for the whole download.
constexpr sf_count_t kOpenLookaheadBytes = 64 * 1024;
// How far the download may run ahead of the decoder when it should go no faster than playback needs.
constexpr std::size_t kRestrainedAheadBytes = 256 * 1024;
// While the ring is full, the decoder sleeps until playback will have made room for what it holds, within these.
constexpr auto kShortestRingWait = std::chrono::milliseconds(5);
constexpr auto kLongestRingWait = std::chrono::milliseconds(250);

// Anything not a number is silent; the rest stays within the mix's range (a float file may hold any value, and
// the mixer's clamp lets not-a-number through).
float Clean(float sample) { return std::isnan(sample) ? 0.0f : std::clamp(sample, -1.0f, 1.0f); }

bool StartsWithNoCase(const std::string& text, const char* prefix) {
    const std::size_t length = std::strlen(prefix);
    if (text.size() < length) {
        return false;
    }
    for (std::size_t i = 0; i < length; ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) {
            return false;
        }
    }
    return true;
}

// Opens the copy's file: only a regular file (new or existing) is written, anything else is left alone.
UniqueFd OpenSaveFile(const std::string& save) {
    if (save.empty()) {
        return {};
    }
    const std::string path = LocalPath(save.c_str());
    // O_NONBLOCK keeps the open from hanging on a pipe with no reader. O_TRUNC is left out because
    // the kind of file is not known yet; ftruncate empties it after the check.
    UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0644));
    struct stat info {};
    if (!fd.valid() || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) || ::ftruncate(fd.get(), 0) != 0) {
        return {};
    }
    return fd;
}

// Two threads feed the channel. Download appends what arrives to bytes_; Decode reads it back
// through the virtual file calls and writes output-rate stereo frames to ring_, from which Read
// takes them. A decoder ahead of the download sleeps on changed_ until the bytes come or the
// download ends, and a restrained download too far ahead of the decoder sleeps on the same
// condition. cancel_ ends both.
class UrlStream final : public ChannelSource {
public:
    UrlStream(const std::string& url, const std::string& save, bool restrained, float bufferSeconds,
              const UrlLimits& limits);
    ~UrlStream() override;
    UrlStream(const UrlStream&) = delete;
    UrlStream& operator=(const UrlStream&) = delete;

    // Waits until the format is known; false when it never will be.
    bool WaitOpened();

    std::size_t Read(float* stereo, std::size_t frames) override;
    // decodeDone_ is tested first: the decoder sets it after its last write to the ring, so a ring
    // found empty afterwards stays empty. The other way round, the last frames could arrive
    // between the two tests and be lost.
    bool Ended() const override { return decodeDone_.load() && ring_.availableFrames() == 0; }
    std::uint64_t PositionBytes() const override;
    std::uint64_t LengthBytes() const override;
    std::uint32_t BytesPerSecond() const override { return static_cast<std::uint32_t>(channelRate_) * blockBytes(); }
    bool Rewind() override { return false; }

private:
    std::uint32_t blockBytes() const { return static_cast<std::uint32_t>(channelCount_) * 2; }

    void Download();
    void Decode();
    void PushToRing(const std::vector<float>& samples, int channels);
    static size_t OnData(char* data, size_t size, size_t count, void* user);
    static int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t);
    static sf_count_t FileLength(void* user);
    static sf_count_t Seek(sf_count_t offset, int whence, void* user);
    static sf_count_t ReadBytes(void* destination, sf_count_t count, void* user);
    static sf_count_t Tell(void* user);

    const std::string url_;
    const bool restrained_;
    const UrlLimits limits_;
    UniqueFd save_;
    FrameRing ring_;

    // Shared between the download, the decoder and the opening caller.
    std::mutex mutex_;
    std::condition_variable changed_;
    // Holds the download from its first byte, up to maxBytes. Nothing is dropped after decoding,
    // so libsndfile can seek back.
    std::vector<unsigned char> bytes_;
    std::int64_t contentLength_ = -1;
    bool sawFirstData_ = false;
    bool downloadDone_ = false;
    bool opened_ = false;
    bool openFailed_ = false;
    std::size_t readFrontier_ = 0;
    Clock::time_point lastData_ = Clock::now();
    std::atomic<bool> cancel_{false};

    // The decoder's own.
    sf_count_t readPosition_ = 0;
    sf_count_t lastReadEnd_ = 0;

    // Set once the format is known (before opened_), then read-only.
    int channelRate_ = 1;
    int channelCount_ = 1;
    std::uint64_t headerChannelFrames_ = 0;

    std::atomic<std::uint64_t> consumedFrames_{0};
    std::atomic<std::uint64_t> decodedChannelFrames_{0};
    std::atomic<bool> decodeDone_{false};

    CURL* curl_ = nullptr;
    std::thread downloader_;
    std::thread decoder_;
};

UrlStream::UrlStream(const std::string& url, const std::string& save, bool restrained, float bufferSeconds,
                     const UrlLimits& limits)
    : url_(url),
      restrained_(restrained),
      limits_(limits),
      save_(OpenSaveFile(save)),
      ring_(static_cast<std::size_t>(bufferSeconds * kOutputRate)) {
    downloader_ = std::thread([this] { Download(); });
    decoder_ = std::thread([this] { Decode(); });
}

UrlStream::~UrlStream() {
    {
        // Set under the mutex so that a thread which has just tested its condition, but is not yet
        // asleep, cannot miss the wake-up.
        const std::lock_guard lock(mutex_);
        cancel_ = true;
    }
    changed_.notify_all();
    // Both threads use the members, so they must end before any is destroyed. A transfer with no
    // data coming in ends at its next OnProgress call, so this may block for a moment.
    decoder_.join();
    downloader_.join();
}

bool UrlStream::WaitOpened() {
    std::unique_lock lock(mutex_);
    // A timeout also gives false, though the threads are still at work; OpenUrlStream then drops
    // the stream, whose destructor stops them.
    changed_.wait_for(lock, limits_.openTimeout, [this] { return opened_ || openFailed_; });
    return opened_;
}

void UrlStream::Download() {
    const CurlCalls& calls = *Curl();
    CURL* curl = calls.easyInit();
    if (curl == nullptr) {
        // With downloadDone_ set and no bytes, ReadBytes returns 0, so libsndfile finds no format
        // and the waiting caller is let go through openFailed_.
        const std::lock_guard lock(mutex_);
        downloadDone_ = true;
        changed_.notify_all();
        return;
    }
    curl_ = curl;
    calls.easySetopt(curl, CURLOPT_URL, url_.c_str());
    calls.easySetopt(curl, CURLOPT_PROTOCOLS_STR, "http,ftp");
    // Redirects are held to the same two schemes, so one leading to https ends the transfer.
    calls.easySetopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,ftp");
    calls.easySetopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    calls.easySetopt(curl, CURLOPT_MAXREDIRS, 5L);
    // An HTTP error status ends the transfer; its error page would otherwise reach the decoder as
    // if it were sound.
    calls.easySetopt(curl, CURLOPT_FAILONERROR, 1L);
    calls.easySetopt(curl, CURLOPT_NOSIGNAL, 1L);
    calls.easySetopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits_.connectTimeout.count()));
    calls.easySetopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits_.maxBytes));
    calls.easySetopt(curl, CURLOPT_WRITEFUNCTION, OnData);
    calls.easySetopt(curl, CURLOPT_WRITEDATA, this);
    // libcurl calls OnProgress only with this at 0; without those calls a silent server could be
    // neither timed out nor cancelled.
    calls.easySetopt(curl, CURLOPT_NOPROGRESS, 0L);
    calls.easySetopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
    calls.easySetopt(curl, CURLOPT_XFERINFODATA, this);
    {
        const std::lock_guard lock(mutex_);
        // The stall clock starts here, so connecting and waiting for the first byte count against
        // stallTimeout too.
        lastData_ = Clock::now();
    }
    calls.easyPerform(curl);
    calls.easyCleanup(curl);
    const std::lock_guard lock(mutex_);
    downloadDone_ = true;
    changed_.notify_all();
}

size_t UrlStream::OnData(char* data, size_t size, size_t count, void* user) {
    auto* self = static_cast<UrlStream*>(user);
    const size_t length = size * count;
    std::unique_lock lock(self->mutex_);
    if (!self->sawFirstData_) {
        self->sawFirstData_ = true;
        curl_off_t contentLength = -1;
        Curl()->easyGetinfo(self->curl_, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &contentLength);
        self->contentLength_ = contentLength;
        if (contentLength > 0) {
            self->bytes_.reserve(static_cast<std::size_t>(contentLength));
        }
    }
    // Restrained, the download keeps only so far ahead of what the decoder has asked for.
    self->changed_.wait(lock, [self] {
        // When the decoder has waited for bytes up to 100000, the download pauses once 362144 are
        // held.
        return self->cancel_ || !self->restrained_ ||
               self->bytes_.size() < self->readFrontier_ + kRestrainedAheadBytes;
    });
    // Returning less than length makes libcurl end the transfer.
    if (self->cancel_) {
        return 0;
    }
    // bytes_ never grows past maxBytes, so this cannot wrap. With a bound of 1000 and 900 held, a
    // piece of 300 gives 100 bytes and the transfer ends.
    const std::size_t room = static_cast<std::size_t>(self->limits_.maxBytes) - self->bytes_.size();
    const std::size_t taken = std::min(length, room);
    self->bytes_.insert(self->bytes_.end(), data, data + taken);
    // Renewed after a restrained wait as well: no OnProgress call comes while this one is blocked,
    // so the pause does not count as a stall.
    self->lastData_ = Clock::now();
    // Unlocked before the copy is written, so a slow disk does not keep the decoder from bytes
    // already here.
    lock.unlock();
    self->changed_.notify_all();
    if (self->save_.valid()) {
        std::size_t written = 0;
        while (written < taken) {
            const ssize_t done = ::write(self->save_.get(), data + written, taken - written);
            if (done <= 0) {
                break;
            }
            written += static_cast<std::size_t>(done);
        }
    }
    return taken;  // short of length at the size bound: the download ends there
}

int UrlStream::OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* self = static_cast<UrlStream*>(user);
    const std::lock_guard lock(self->mutex_);
    return self->cancel_ || Clock::now() - self->lastData_ > self->limits_.stallTimeout ? 1 : 0;
}

sf_count_t UrlStream::FileLength(void* user) {
    auto* self = static_cast<UrlStream*>(user);
    const std::lock_guard lock(self->mutex_);
    // With no known length maxBytes stands in, so seeks ahead are still accepted. This method
    // takes the mutex, so a caller must not hold it.
    return self->contentLength_ > 0 ? self->contentLength_ : static_cast<sf_count_t>(self->limits_.maxBytes);
}

sf_count_t UrlStream::Seek(sf_count_t offset, int whence, void* user) {
    auto* self = static_cast<UrlStream*>(user);
    const sf_count_t length = FileLength(user);
    const sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? self->readPosition_ : length;
    if ((offset > 0 && base > length - offset) || base + offset < 0) {
        return -1;
    }
    self->readPosition_ = base + offset;
    return self->readPosition_;
}

sf_count_t UrlStream::ReadBytes(void* destination, sf_count_t count, void* user) {
    auto* self = static_cast<UrlStream*>(user);
    if (count <= 0) {
        return 0;
    }
    std::unique_lock lock(self->mutex_);
    const auto position = self->readPosition_;
    // While the format is being found, a jump far ahead (a look at the file's end) takes what is there now.
    const bool mayWait = self->opened_ || (position >= self->lastReadEnd_ &&
                                           position - self->lastReadEnd_ <= kOpenLookaheadBytes);
    // With the last read ending at byte 4096, a read at 60000 is 55904 bytes on and waits; one at
    // 5000000 takes what is there, perhaps nothing. Until the format is known, a read behind the
    // last one does not wait either.
    if (mayWait) {
        // Raised before waiting: a restrained download may be asleep short of these bytes, and the
        // two threads would then wait for each other.
        self->readFrontier_ = std::max(self->readFrontier_, static_cast<std::size_t>(position + count));
        self->changed_.notify_all();
        self->changed_.wait(lock, [self, position, count] {
            return self->cancel_ || self->downloadDone_ ||
                   static_cast<sf_count_t>(self->bytes_.size()) >= position + count;
        });
    }
    const auto available = std::max<sf_count_t>(0, static_cast<sf_count_t>(self->bytes_.size()) - position);
    // Less than count comes back when the download is over, when the wait was skipped, or when the
    // stream is being cancelled.
    const sf_count_t taken = self->cancel_ ? 0 : std::min(count, available);
    if (taken > 0) {
        std::memcpy(destination, self->bytes_.data() + position, static_cast<std::size_t>(taken));
    }
    self->readPosition_ += taken;
    if (taken > 0) {
        self->lastReadEnd_ = self->readPosition_;  // a jump that found nothing does not become the reading point
    }
    return taken;
}

sf_count_t UrlStream::Tell(void* user) { return static_cast<UrlStream*>(user)->readPosition_; }

void UrlStream::Decode() {
    SF_VIRTUAL_IO io{FileLength, Seek, ReadBytes, nullptr, Tell};
    SF_INFO info{};
    SNDFILE* file = sf_open_virtual(&io, SFM_READ, &info, this);
    std::unique_ptr<StreamPipeline> pipeline;
    if (file != nullptr) {
        pipeline = std::make_unique<StreamPipeline>(info.samplerate, info.channels, StreamFlags{});
    }
    {
        const std::lock_guard lock(mutex_);
        if (pipeline && pipeline->valid()) {
            channelRate_ = pipeline->channelRate();
            channelCount_ = pipeline->channelCount();
            headerChannelFrames_ = info.frames > 0 && info.frames < SF_COUNT_MAX / 2 ? static_cast<std::uint64_t>(info.frames) : 0;
            opened_ = true;
        } else {
            openFailed_ = true;
        }
    }
    changed_.notify_all();
    if (!opened_) {
        if (file != nullptr) {
            sf_close(file);
        }
        decodeDone_ = true;
        return;
    }
    const auto channels = static_cast<std::size_t>(info.channels);
    // About 16384 samples a turn: 8192 frames in stereo, 2730 with six channels.
    const std::size_t chunkFrames = std::max<std::size_t>(1, 16384 / channels);
    std::vector<float> chunk(chunkFrames * channels);
    std::vector<float> converted;
    while (!cancel_) {
        const sf_count_t got = sf_readf_float(file, chunk.data(), static_cast<sf_count_t>(chunkFrames));
        converted.clear();
        // The end of the file still makes one Push, with no frames and last set, and what that
        // gives is sent to the ring before the loop ends.
        const bool last = got <= 0;
        if (!pipeline->Push(chunk.data(), last ? 0 : static_cast<std::size_t>(got), last, converted)) {
            break;
        }
        decodedChannelFrames_ = pipeline->channelFrames();
        PushToRing(converted, pipeline->channelCount());
        if (last) {
            break;
        }
    }
    sf_close(file);
    decodeDone_ = true;
}

void UrlStream::PushToRing(const std::vector<float>& samples, int channels) {
    std::vector<float> frames;
    frames.reserve(channels == 1 ? samples.size() * 2 : samples.size());
    for (const float sample : samples) {
        frames.push_back(Clean(sample));
        // The ring holds stereo, so a mono sample goes to both sides.
        if (channels == 1) {
            frames.push_back(Clean(sample));
        }
    }
    std::size_t done = 0;
    const std::size_t total = frames.size() / 2;
    while (done < total && !cancel_) {
        done += ring_.Write(frames.data() + 2 * done, total - done);
        if (done < total) {
            // What would not fit if written now. 4410 frames at 44100 Hz mean a sleep of 100 ms; a
            // full second is cut to 250 ms.
            const std::size_t missing = (total - done) - std::min(total - done, ring_.capacityFrames() - ring_.availableFrames());
            const auto playTime = std::chrono::milliseconds(missing * 1000 / kOutputRate);
            std::unique_lock lock(mutex_);
            // Read does not signal changed_, so new room is found when the time runs out; only
            // cancelling ends the sleep early.
            changed_.wait_for(lock, std::clamp<std::chrono::milliseconds>(playTime, kShortestRingWait, kLongestRingWait),
                              [this] { return cancel_.load(); });
        }
    }
}

std::size_t UrlStream::Read(float* stereo, std::size_t frames) {
    // Fewer frames than asked is no end by itself: the ring may have run dry during a slow
    // download, and Ended tells the two apart.
    const std::size_t got = ring_.Read(stereo, frames);
    consumedFrames_ += got;
    return got;
}

std::uint64_t UrlStream::PositionBytes() const {
    // At the end the position is the decoded count itself, so it meets LengthBytes exactly, free
    // of the rounding below.
    if (Ended()) {
        return decodedChannelFrames_.load() * blockBytes();
    }
    // 44100 frames played on a 22050 Hz stereo channel are 22050 channel frames, or 88200 bytes.
    // The cap below keeps the position from passing what was decoded.
    const std::uint64_t channelFrame = consumedFrames_.load() * static_cast<std::uint64_t>(channelRate_) / kOutputRate;
    return std::min(channelFrame, decodedChannelFrames_.load()) * blockBytes();
}

std::uint64_t UrlStream::LengthBytes() const {
    // While decoding runs, the header's count is used unless more has already been decoded; with
    // no header count the length grows as the stream comes in.
    const std::uint64_t frames = decodeDone_.load() ? decodedChannelFrames_.load()
                                                    : std::max(headerChannelFrames_, decodedChannelFrames_.load());
    return frames * blockBytes();
}

}  // namespace

bool IsStreamUrl(const std::string& url) { return StartsWithNoCase(url, "http://") || StartsWithNoCase(url, "ftp://"); }

std::unique_ptr<ChannelSource> OpenUrlStream(const std::string& url, const std::string& save, bool restrained,
                                             float bufferSeconds, const UrlLimits& limits) {
    if (!IsStreamUrl(url)) {
        return nullptr;
    }
    // Download uses Curl() without testing it, so a stream is built only when the library is
    // there.
    if (Curl() == nullptr) {
        return nullptr;
    }
    auto stream = std::make_unique<UrlStream>(url, save, restrained, bufferSeconds, limits);
    if (!stream->WaitOpened()) {
        return nullptr;
    }
    return stream;
}

}  // namespace vextil::audio
