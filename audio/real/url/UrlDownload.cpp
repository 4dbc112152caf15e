// The download of an internet stream: libcurl's transfer on its own thread, its bytes kept for the reader.
#include "audio/real/url/UrlDownload.h"

#include "libs/Libraries.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace vextil::audio {
namespace {

// How far the download may run ahead of the reader when it should go no faster than playback needs.
constexpr std::size_t kRestrainedAheadBytes = 256 * 1024;

// Opens the copy's file: only a regular file (new or existing) is written, anything else is left alone.
UniqueFd OpenSaveFile(const std::string& save) {
    // Any failure here gives an empty descriptor, and the download then runs without a copy.
    if (save.empty()) {
        return {};
    }
    const std::string path = LocalPath(save.c_str());
    // O_NONBLOCK keeps the open from hanging on a pipe nobody reads. O_TRUNC is left out because
    // the file is emptied only after fstat has shown it to be a regular one.
    UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0644));
    struct stat info {};
    if (!fd.valid() || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) || ::ftruncate(fd.get(), 0) != 0) {
        return {};
    }
    return fd;
}

}  // namespace

UrlDownload::UrlDownload(const std::string& url, const std::string& save, bool restrained, const UrlLimits& limits)
    : url_(url), restrained_(restrained), limits_(limits), save_(OpenSaveFile(save)) {
    // Started in the body, once every member Run uses has been initialised.
    thread_ = std::thread([this] { Run(); });
}

UrlDownload::~UrlDownload() {
    // Without the cancel, join would last as long as the transfer, or for ever when a restrained
    // download is waiting for its reader.
    Cancel();
    thread_.join();
}

void UrlDownload::Cancel() {
    {
        // Set under the lock, so a waiter that has just tested its condition cannot miss the
        // wake-up.
        const std::lock_guard lock(mutex_);
        cancelled_ = true;
    }
    changed_.notify_all();
}

void UrlDownload::Run() {
    CURL* curl = libs::curl_easy_init();
    if (curl == nullptr) {
        const std::lock_guard lock(mutex_);
        // With no handle nothing will come, so waiting readers are let go and get 0 bytes.
        done_ = true;
        changed_.notify_all();
        return;
    }
    curl_ = curl;
    libs::curl_easy_setopt(curl, CURLOPT_URL, url_.c_str());
    libs::curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,ftp");
    // Redirects are followed within the same two schemes; one to https ends the transfer.
    libs::curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,ftp");
    libs::curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    libs::curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    // An HTTP error page (400 and up) fails the transfer instead of reaching the decoder as data.
    libs::curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    // libcurl may otherwise use signals for its time-outs, which does not suit a program with
    // several threads.
    libs::curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    libs::curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits_.connectTimeout.count()));
    libs::curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits_.maxBytes));
    libs::curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnData);
    libs::curl_easy_setopt(curl, CURLOPT_WRITEDATA, this);
    // Progress calls are off by default; without this line OnProgress would never run.
    libs::curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    libs::curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
    libs::curl_easy_setopt(curl, CURLOPT_XFERINFODATA, this);
    {
        const std::lock_guard lock(mutex_);
        // The stall clock starts here, so connecting and waiting for the first byte count towards
        // stallTimeout too.
        lastData_ = Clock::now();
    }
    libs::curl_easy_perform(curl);
    libs::curl_easy_cleanup(curl);
    const std::lock_guard lock(mutex_);
    // Set however the transfer ended: after an error a reader still gets the bytes that came, then
    // 0.
    done_ = true;
    changed_.notify_all();
}

size_t UrlDownload::OnData(char* data, size_t size, size_t count, void* user) {
    auto* self = static_cast<UrlDownload*>(user);
    const size_t length = size * count;
    std::unique_lock lock(self->mutex_);
    if (!self->sawFirstData_) {
        self->sawFirstData_ = true;
        curl_off_t contentLength = -1;
        libs::curl_easy_getinfo(self->curl_, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &contentLength);
        self->contentLength_ = contentLength;
        if (contentLength > 0) {
            self->bytes_.reserve(static_cast<std::size_t>(contentLength));
        }
    }
    // Restrained, the download keeps only so far ahead of what the reader has asked for.
    self->changed_.wait(lock, [self] {
        // Tested before the chunk is added, so the buffer may pass the limit by one chunk. With
        // readFrontier_ at 100000, chunks are accepted while fewer than 362144 bytes are held.
        return self->cancelled_ || !self->restrained_ ||
               self->bytes_.size() < self->readFrontier_ + kRestrainedAheadBytes;
    });
    if (self->cancelled_) {
        return 0;
    }
    // Never negative, since no more than room is ever added. With a bound of 1000, 900 bytes held
    // and 300 arriving, 100 are taken; returning 100 instead of 300 makes libcurl stop.
    const std::size_t room = static_cast<std::size_t>(self->limits_.maxBytes) - self->bytes_.size();
    const std::size_t taken = std::min(length, room);
    self->bytes_.insert(self->bytes_.end(), data, data + taken);
    // Also restarts the stall clock after a restrained wait, so time spent waiting for the reader
    // is not taken for a stall.
    self->lastData_ = Clock::now();
    // The copy is written unlocked, so a slow disk does not hold up the reader.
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

int UrlDownload::OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* self = static_cast<UrlDownload*>(user);
    const std::lock_guard lock(self->mutex_);
    // A non-zero result aborts the transfer. libcurl also calls this while no data comes, which is
    // how a silent connection notices Cancel or the stall limit.
    return self->cancelled_ || Clock::now() - self->lastData_ > self->limits_.stallTimeout ? 1 : 0;
}

std::int64_t UrlDownload::LengthBytes() {
    const std::lock_guard lock(mutex_);
    // Does not wait: until the first data arrives the answer is the size bound, and it may drop to
    // the server's length later.
    return contentLength_ > 0 ? contentLength_ : static_cast<std::int64_t>(limits_.maxBytes);
}

std::int64_t UrlDownload::ReadAt(void* destination, std::int64_t position, std::int64_t count, bool wait) {
    std::unique_lock lock(mutex_);
    if (wait) {
        // Raised before waiting, or a restrained download and its reader could each wait for the
        // other. It never moves back when the reader does.
        readFrontier_ = std::max(readFrontier_, static_cast<std::size_t>(position + count));
        changed_.notify_all();
        changed_.wait(lock, [this, position, count] {
            return cancelled_ || done_ || static_cast<std::int64_t>(bytes_.size()) >= position + count;
        });
    }
    // With 1000 bytes held at the end, 300 asked for at 900 gives 100, and a position of 1200
    // gives 0 rather than a negative count.
    const auto available = std::max<std::int64_t>(0, static_cast<std::int64_t>(bytes_.size()) - position);
    const std::int64_t taken = cancelled_ ? 0 : std::min(count, available);
    if (taken > 0) {
        // Copied under the lock, because an insert in OnData may move the buffer.
        std::memcpy(destination, bytes_.data() + position, static_cast<std::size_t>(taken));
    }
    return taken;
}

}  // namespace vextil::audio
