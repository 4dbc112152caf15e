// A download as libsndfile's virtual file: its length, seeks and reads, a read waiting for bytes still to come.
#pragma once

#include "audio/real/url/UrlDownload.h"

#include "libs/Libraries.h"

namespace vextil::audio {

// Used by the one thread that decodes. Until the format is known, a read far past the previous one (a look at
// the file's end) takes what has come so far instead of waiting for the whole download.
class UrlVirtualFile {
public:
    explicit UrlVirtualFile(UrlDownload& download) : download_(download) {}
    UrlVirtualFile(const UrlVirtualFile&) = delete;
    UrlVirtualFile& operator=(const UrlVirtualFile&) = delete;

    // Opens the file for libsndfile; null when it knows no format in it.
    SNDFILE* Open(SF_INFO& info);
    // From here on every read waits for its bytes.
    void FormatKnown() { formatKnown_ = true; }

private:
    static sf_count_t FileLength(void* user);
    static sf_count_t Seek(sf_count_t offset, int whence, void* user);
    static sf_count_t ReadBytes(void* destination, sf_count_t count, void* user);
    static sf_count_t Tell(void* user);

    UrlDownload& download_;
    SF_VIRTUAL_IO io_{FileLength, Seek, ReadBytes, nullptr, Tell};
    bool formatKnown_ = false;
    sf_count_t readPosition_ = 0;
    sf_count_t lastReadEnd_ = 0;
};

}  // namespace vextil::audio
