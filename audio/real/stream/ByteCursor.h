// A read position over a stream's bytes: what each decoding library's read, seek and tell calls move. Over bytes
// all at hand, reads go through a buffer of its own: a library asks for a frame's few bytes at a time, and a scan
// of an hour of MPEG audio would be hundreds of thousands of reads of the file.
#pragma once

#include "audio/real/stream/ByteSource.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace vextil::audio {

class ByteCursor {
public:
    explicit ByteCursor(std::shared_ptr<ByteSource> bytes)
        : bytes_(std::move(bytes)), buffer_(bytes_->AllAtHand() ? kBufferBytes : 0) {}

    std::size_t Read(void* into, std::size_t count) {
        auto* out = static_cast<unsigned char*>(into);
        std::size_t done = 0;
        while (done < count) {
            if (position_ >= bufferAt_ && position_ < bufferAt_ + buffered_) {
                const auto from = static_cast<std::size_t>(position_ - bufferAt_);
                const std::size_t taken = std::min(count - done, buffered_ - from);
                std::memcpy(out + done, buffer_.data() + from, taken);
                done += taken;
                position_ += taken;
                continue;
            }
            // A download is read as asked, each read waiting for no more than it needs; a large read goes past.
            if (buffer_.empty() || count - done >= buffer_.size()) {
                const std::size_t got = bytes_->ReadAt(position_, out + done, count - done);
                position_ += got;
                return done + got;
            }
            bufferAt_ = position_;
            buffered_ = bytes_->ReadAt(position_, buffer_.data(), buffer_.size());
            if (buffered_ == 0) {
                break;
            }
        }
        return done;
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
    static constexpr std::size_t kBufferBytes = 64u << 10;

    std::shared_ptr<ByteSource> bytes_;
    std::uint64_t position_ = 0;
    std::vector<unsigned char> buffer_;
    std::uint64_t bufferAt_ = 0;
    std::size_t buffered_ = 0;
};

}  // namespace vextil::audio
