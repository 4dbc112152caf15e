// The bytes a stream is decoded from, read at any offset: a file, bytes in memory, or a download still coming.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vextil::audio {

class ByteSource {
public:
    virtual ~ByteSource() = default;
    // The size in bytes; for a download, what the server said, else the size bound.
    virtual std::uint64_t Size() const = 0;
    // Copies up to count bytes from offset; fewer at the end or on a read error.
    virtual std::size_t ReadAt(std::uint64_t offset, void* into, std::size_t count) = 0;
    // Whether every byte is at hand, so that a decoder may read the end for the length without waiting for it.
    virtual bool AllAtHand() const = 0;
};

}  // namespace vextil::audio
