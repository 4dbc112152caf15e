// Reading a stream's bytes at any offset, through a view, for libsndfile's virtual files.
#include "audio/real/stream/StreamBytes.h"
#include "libs/Libraries.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace vextil::audio {

StreamBytes::StreamBytes(std::shared_ptr<UniqueFd> fd, std::uint64_t sizeBytes)
    : fd_(std::move(fd)), size_(sizeBytes) {}

StreamBytes::StreamBytes(const void* data, std::uint64_t sizeBytes)
    : data_(static_cast<const unsigned char*>(data)), size_(sizeBytes) {}

std::size_t StreamBytes::ReadAt(std::uint64_t offset, void* into, std::size_t count) const {
    if (offset >= size_) {
        return 0;
    }
    count = static_cast<std::size_t>(std::min<std::uint64_t>(count, size_ - offset));
    if (data_ != nullptr) {
        std::memcpy(into, data_ + offset, count);
        return count;
    }
    std::size_t done = 0;
    while (done < count) {
        const ssize_t got = ::pread(fd_->get(), static_cast<unsigned char*>(into) + done, count - done,
                                    static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        done += static_cast<std::size_t>(got);
    }
    return done;
}

std::size_t StreamView::ReadAt(const StreamBytes& under, std::uint64_t offset, unsigned char* into,
                               std::size_t count) const {
    std::size_t done = 0;
    // Before the replaced range, the bytes themselves.
    if (offset < at) {
        const auto before = static_cast<std::size_t>(std::min<std::uint64_t>(count, at - offset));
        const std::size_t got = under.ReadAt(offset, into, before);
        if (got < before) {
            return got;
        }
        done += got;
    }
    // Then what stands in for the range.
    const std::uint64_t afterReplacement = at + bytes.size();
    if (done < count && offset + done < afterReplacement) {
        const auto from = static_cast<std::size_t>(offset + done - at);
        const std::size_t taken = std::min(count - done, bytes.size() - from);
        std::memcpy(into + done, bytes.data() + from, taken);
        done += taken;
    }
    // Then the rest of the bytes, shifted by what the replacement adds or takes away.
    if (done < count) {
        const std::uint64_t underlying = offset + done - bytes.size() + replaced;
        done += under.ReadAt(underlying, into + done, count - done);
    }
    return done;
}

ViewCursor::ViewCursor(std::shared_ptr<const StreamBytes> bytes, StreamView view)
    : bytes_(std::move(bytes)),
      view_(std::move(view)),
      size_(static_cast<sf_count_t>(view_.SizeOver(bytes_->Size()))) {}

SNDFILE* ViewCursor::Open(SF_INFO& info) {
    // libsndfile keeps a pointer to the calls, so they live as long as the program.
    static SF_VIRTUAL_IO io{Length, Seek, Read, nullptr, Tell};
    position_ = 0;
    info = SF_INFO{};
    return libs::sf_open_virtual(&io, SFM_READ, &info, this);
}

sf_count_t ViewCursor::Length(void* user) {
    return static_cast<ViewCursor*>(user)->size_;
}

sf_count_t ViewCursor::Seek(sf_count_t offset, int whence, void* user) {
    auto* cursor = static_cast<ViewCursor*>(user);
    if (whence == SEEK_END && cursor->view_.hideSize) {
        return -1;
    }
    const sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? cursor->position_ : cursor->size_;
    if ((offset > 0 && base > cursor->size_ - offset) || base + offset < 0) {
        return -1;
    }
    cursor->position_ = base + offset;
    return cursor->position_;
}

sf_count_t ViewCursor::Read(void* destination, sf_count_t count, void* user) {
    auto* cursor = static_cast<ViewCursor*>(user);
    if (count <= 0 || cursor->position_ >= cursor->size_) {
        return 0;
    }
    const auto wanted = static_cast<std::size_t>(std::min(count, cursor->size_ - cursor->position_));
    const std::size_t got = cursor->view_.ReadAt(*cursor->bytes_, static_cast<std::uint64_t>(cursor->position_),
                                                 static_cast<unsigned char*>(destination), wanted);
    cursor->position_ += static_cast<sf_count_t>(got);
    return static_cast<sf_count_t>(got);
}

sf_count_t ViewCursor::Tell(void* user) {
    return static_cast<ViewCursor*>(user)->position_;
}

ViewHandle::ViewHandle(std::shared_ptr<const StreamBytes> bytes, StreamView view)
    : cursor_(std::move(bytes), std::move(view)) {
    file_.reset(cursor_.Open(info_));
}

}  // namespace vextil::audio
