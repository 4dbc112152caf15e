// An http:// or ftp:// file downloaded by libcurl on a thread of its own into a buffer within the size bound,
// from which a reader takes bytes as they come.
#pragma once

#include "audio/real/FileAccess.h"
#include "audio/real/Limits.h"

#include "libs/Libraries.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vextil::audio {

class UrlDownload {
public:
    // Starts the download. save, when not empty, names a plain file that receives a copy ("\" is a separator); a
    // name that is not a regular file is skipped. Restrained, the download runs only a little ahead of the
    // furthest byte a reader has waited for.
    UrlDownload(const std::string& url, const std::string& save, bool restrained, const UrlLimits& limits);
    // Cancels and waits for the download's thread.
    ~UrlDownload();
    UrlDownload(const UrlDownload&) = delete;
    UrlDownload& operator=(const UrlDownload&) = delete;

    // Ends the download and wakes every waiting reader; reads give nothing from then on.
    void Cancel();

    // The server's length in bytes, else the size bound.
    std::int64_t LengthBytes();
    // Copies up to count bytes from position and returns how many; when wait, first waits until they have come,
    // the download has ended or it is cancelled.
    std::int64_t ReadAt(void* destination, std::int64_t position, std::int64_t count, bool wait);

private:
    using Clock = std::chrono::steady_clock;

    void Run();
    static size_t OnData(char* data, size_t size, size_t count, void* user);
    static int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t);

    const std::string url_;
    const bool restrained_;
    const UrlLimits limits_;
    UniqueFd save_;

    // Shared between the download and its reader.
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<unsigned char> bytes_;
    std::int64_t contentLength_ = -1;
    bool sawFirstData_ = false;
    bool done_ = false;
    bool cancelled_ = false;
    std::size_t readFrontier_ = 0;
    Clock::time_point lastData_ = Clock::now();

    CURL* curl_ = nullptr;
    std::thread thread_;
};

}  // namespace vextil::audio
