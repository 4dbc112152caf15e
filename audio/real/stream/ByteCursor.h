// A read position over a stream's bytes: what each decoding library's read, seek and tell calls move.
#pragma once

#include "audio/real/stream/ByteSource.h"

#include <cstdio>
#include <memory>

namespace vextil::audio {

class ByteCursor {
public:
    explicit ByteCursor(std::shared_ptr<ByteSource> bytes) : bytes_(std::move(bytes)) {}

    std::size_t Read(void* into, std::size_t count) {
        const std::size_t got = bytes_->ReadAt(position_, into, count);
        position_ += got;
        return got;
    }
    // whence as fseek's; false, with the position kept, for a place before the start or past the end.
    bool Seek(std::int64_t offset, int whence) {
        const auto size = static_cast<std::int64_t>(bytes_->Size());
        const std::int64_t base = whence == SEEK_SET   ? 0
                                  : whence == SEEK_CUR ? static_cast<std::int64_t>(position_)
                                                       : size;
        if ((offset > 0 && base > size - offset) || base + offset < 0) {
            return false;
        }
        position_ = static_cast<std::uint64_t>(base + offset);
        return true;
    }
    std::uint64_t Tell() const { return position_; }
    std::uint64_t Size() const { return bytes_->Size(); }
    bool AtEnd() const { return position_ >= bytes_->Size(); }
    ByteSource& Bytes() const { return *bytes_; }

private:
    std::shared_ptr<ByteSource> bytes_;
    std::uint64_t position_ = 0;
};

}  // namespace vextil::audio
