// The bytes of a file stream: an open regular file or bytes in memory, read at any offset by any number of readers.
#pragma once

#include "audio/real/FileAccess.h"
#include "audio/real/stream/ByteSource.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace vextil::audio {

class StreamBytes final : public ByteSource {
public:
    StreamBytes(std::shared_ptr<UniqueFd> fd, std::uint64_t sizeBytes);
    // The bytes must outlive every reader of them.
    StreamBytes(const void* data, std::uint64_t sizeBytes);

    std::uint64_t Size() const override { return size_; }
    std::size_t ReadAt(std::uint64_t offset, void* into, std::size_t count) override;
    bool AllAtHand() const override { return true; }

private:
    std::shared_ptr<UniqueFd> fd_;
    const unsigned char* data_ = nullptr;
    std::uint64_t size_ = 0;
};

}  // namespace vextil::audio
