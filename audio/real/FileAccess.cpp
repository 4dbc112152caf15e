// File access for the loaders, without following anything but plain files.
#include "audio/real/FileAccess.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>

namespace vextil::audio {

// Opens and reads files through descriptors that have a single owner. OpenRegularFile converts the
// name with LocalPath, checks what it opened and reports the size, which ReadWholeFile then takes
// as the length to fill. Failure comes back as an invalid UniqueFd or as nullopt.
UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
        // Takes over the old descriptor and closes it when this block ends, after fd_ holds the
        // new one.
        UniqueFd old(fd_);
        fd_ = other.release();
    }
    return *this;
}

UniqueFd::~UniqueFd() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

int UniqueFd::release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

std::string LocalPath(const char* name) {
    std::string path = name != nullptr ? name : "";
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

UniqueFd OpenRegularFile(const char* name, std::uint64_t& sizeBytes) {
    sizeBytes = 0;
    const std::string path = LocalPath(name);
    if (path.empty()) {
        return {};
    }
    // Non-blocking so that a named pipe cannot hold the caller; the mode check below then refuses it.
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    struct stat info {};
    // Checking the open descriptor, not the path, means the file examined is the one later read.
    if (!fd.valid() || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0) {
        return {};
    }
    const int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags >= 0) {
        ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK);
    }
    sizeBytes = static_cast<std::uint64_t>(info.st_size);
    return fd;
}

std::optional<std::vector<unsigned char>> ReadWholeFile(int fd, std::uint64_t sizeBytes, std::uint64_t maxBytes) {
    if (sizeBytes > maxBytes) {
        return std::nullopt;
    }
    std::vector<unsigned char> bytes(static_cast<std::size_t>(sizeBytes));
    std::size_t done = 0;
    while (done < bytes.size()) {
        // A short read only advances done, and the next pass asks for the rest from there.
        const ssize_t got = ::pread(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        // Zero means the file ended before sizeBytes; the partial content is dropped.
        if (got <= 0) {
            return std::nullopt;
        }
        done += static_cast<std::size_t>(got);
    }
    return bytes;
}

}  // namespace vextil::audio
