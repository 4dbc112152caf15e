// The bytes a file stream is read from, and libsndfile handles over them: each handle reads at a position of its
// own, so the length can be looked for on a second handle, and a handle can be shown the bytes with a header
// corrected.
#pragma once

#include "audio/real/FileAccess.h"

#include "libs/Libraries.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace vextil::audio {

// An open regular file or bytes in memory, read at any offset by any number of readers.
class StreamBytes {
public:
    StreamBytes(std::shared_ptr<UniqueFd> fd, std::uint64_t sizeBytes);
    // The bytes must outlive every handle over them.
    StreamBytes(const void* data, std::uint64_t sizeBytes);

    std::uint64_t Size() const { return size_; }
    // Copies up to count bytes from offset; fewer at the end or on a read error.
    std::size_t ReadAt(std::uint64_t offset, void* into, std::size_t count) const;

private:
    std::shared_ptr<UniqueFd> fd_;
    const unsigned char* data_ = nullptr;
    std::uint64_t size_ = 0;
};

// How a handle is shown the bytes: [at, at + replaced) stands replaced by bytes; with hideSize a seek from the end
// is refused, so that libmpg123 neither estimates a length nor stops decoding at one.
struct StreamView {
    std::uint64_t at = 0;
    std::uint64_t replaced = 0;
    std::vector<unsigned char> bytes;
    bool hideSize = false;

    bool Unchanged() const { return replaced == 0 && bytes.empty() && !hideSize; }
    std::uint64_t SizeOver(std::uint64_t underlying) const { return underlying - replaced + bytes.size(); }
    std::size_t ReadAt(const StreamBytes& under, std::uint64_t offset, unsigned char* into, std::size_t count) const;
};

// A read position over a view, for one libsndfile handle at a time.
class ViewCursor {
public:
    ViewCursor(std::shared_ptr<const StreamBytes> bytes, StreamView view);
    ViewCursor(const ViewCursor&) = delete;
    ViewCursor& operator=(const ViewCursor&) = delete;

    // A handle from the first byte; the handle this cursor served before must be closed. Nothing when libsndfile
    // does not open the bytes.
    SNDFILE* Open(SF_INFO& info);

private:
    static sf_count_t Length(void* user);
    static sf_count_t Seek(sf_count_t offset, int whence, void* user);
    static sf_count_t Read(void* destination, sf_count_t count, void* user);
    static sf_count_t Tell(void* user);

    std::shared_ptr<const StreamBytes> bytes_;
    const StreamView view_;
    const sf_count_t size_;
    sf_count_t position_ = 0;
};

struct SndfileCloser {
    void operator()(SNDFILE* file) const { libs::sf_close(file); }
};
using SndfilePtr = std::unique_ptr<SNDFILE, SndfileCloser>;

// A handle with a cursor of its own, closed before its cursor goes.
class ViewHandle {
public:
    ViewHandle(std::shared_ptr<const StreamBytes> bytes, StreamView view);
    ViewHandle(const ViewHandle&) = delete;
    ViewHandle& operator=(const ViewHandle&) = delete;

    bool IsOpen() const { return file_ != nullptr; }
    SNDFILE* get() const { return file_.get(); }
    const SF_INFO& Info() const { return info_; }

private:
    ViewCursor cursor_;
    SF_INFO info_{};
    SndfilePtr file_;  // after cursor_: closed before it
};

}  // namespace vextil::audio
