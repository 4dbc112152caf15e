// Reading a file stream's bytes at any offset.
#include "audio/real/stream/StreamBytes.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace vextil::audio {

// Serves reads at any offset from either a file descriptor or memory; a non-null data_ selects
// memory. No read position is kept, and pread leaves the descriptor's own offset alone, so readers
// do not disturb each other.
StreamBytes::StreamBytes(std::shared_ptr<UniqueFd> fd, std::uint64_t sizeBytes)
    : fd_(std::move(fd)), size_(sizeBytes) {}

StreamBytes::StreamBytes(const void* data, std::uint64_t sizeBytes)
    : data_(static_cast<const unsigned char*>(data)), size_(sizeBytes) {}

std::size_t StreamBytes::ReadAt(std::uint64_t offset, void* into, std::size_t count) {
    if (offset >= size_) {
        return 0;
    }
    // With a size of 100, a read of 64 at offset 90 is cut to 10.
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
        // An error or a file that ends before size_ gives a short count, with the bytes read so
        // far kept.
        if (got <= 0) {
            break;
        }
        done += static_cast<std::size_t>(got);
    }
    return done;
}

}  // namespace vextil::audio
