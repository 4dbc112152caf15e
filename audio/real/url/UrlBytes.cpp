// Reading a download as it comes.
#include "audio/real/url/UrlBytes.h"

#include <algorithm>

namespace vextil::audio {
namespace {

// While the format is being found, a read this far past the previous one still waits for its bytes.
constexpr std::uint64_t kOpenLookaheadBytes = 64 * 1024;

}  // namespace

std::uint64_t UrlBytes::Size() const {
    return static_cast<std::uint64_t>(std::max<std::int64_t>(0, download_.LengthBytes()));
}

std::size_t UrlBytes::ReadAt(std::uint64_t offset, void* into, std::size_t count) {
    if (count == 0) {
        return 0;
    }
    // While the format is being found, a jump far ahead (a look at the file's end) takes what is there now.
    const bool wait = formatKnown_ || (offset >= lastReadEnd_ && offset - lastReadEnd_ <= kOpenLookaheadBytes);
    const std::int64_t taken =
            download_.ReadAt(into, static_cast<std::int64_t>(offset), static_cast<std::int64_t>(count), wait);
    if (taken <= 0) {
        return 0;  // a jump that found nothing does not become the reading point
    }
    lastReadEnd_ = offset + static_cast<std::uint64_t>(taken);
    return static_cast<std::size_t>(taken);
}

}  // namespace vextil::audio
