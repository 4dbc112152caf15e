// libsndfile's virtual file calls over a download.
#include "audio/real/url/UrlVirtualFile.h"
#include "libs/Libraries.h"

#include <cstdio>

namespace vextil::audio {
namespace {

// While the format is being found, a read this far past the previous one still waits for its bytes.
constexpr sf_count_t kOpenLookaheadBytes = 64 * 1024;

}  // namespace

SNDFILE* UrlVirtualFile::Open(SF_INFO& info) {
    return libs::sf_open_virtual(&io_, SFM_READ, &info, this);
}

sf_count_t UrlVirtualFile::FileLength(void* user) {
    return static_cast<UrlVirtualFile*>(user)->download_.LengthBytes();
}

sf_count_t UrlVirtualFile::Seek(sf_count_t offset, int whence, void* user) {
    auto* self = static_cast<UrlVirtualFile*>(user);
    const sf_count_t length = FileLength(user);
    const sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? self->readPosition_ : length;
    if ((offset > 0 && base > length - offset) || base + offset < 0) {
        return -1;
    }
    self->readPosition_ = base + offset;
    return self->readPosition_;
}

sf_count_t UrlVirtualFile::ReadBytes(void* destination, sf_count_t count, void* user) {
    auto* self = static_cast<UrlVirtualFile*>(user);
    if (count <= 0) {
        return 0;
    }
    const sf_count_t position = self->readPosition_;
    // While the format is being found, a jump far ahead (a look at the file's end) takes what is there now.
    const bool wait = self->formatKnown_ ||
                      (position >= self->lastReadEnd_ && position - self->lastReadEnd_ <= kOpenLookaheadBytes);
    const sf_count_t taken = self->download_.ReadAt(destination, position, count, wait);
    self->readPosition_ += taken;
    if (taken > 0) {
        self->lastReadEnd_ = self->readPosition_;  // a jump that found nothing does not become the reading point
    }
    return taken;
}

sf_count_t UrlVirtualFile::Tell(void* user) {
    return static_cast<UrlVirtualFile*>(user)->readPosition_;
}

}  // namespace vextil::audio
