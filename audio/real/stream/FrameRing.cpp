// The lock-free frame ring between an internet stream's decoder and the mixer.
#include "audio/real/stream/FrameRing.h"

#include <algorithm>

namespace vextil::audio {

// Passes stereo frames from one writing thread to one reading thread without locks. Write and Read
// each advance a running total that is not wrapped at the capacity: the difference of the two is
// the fill level, and a total modulo the capacity is a slot. Each side stores its own total with
// release after copying, and the other side loads it with acquire.
FrameRing::FrameRing(std::size_t capacityFrames)
    : samples_(2 * std::max<std::size_t>(1, capacityFrames)),
      capacityFrames_(std::max<std::size_t>(1, capacityFrames)) {}

std::size_t FrameRing::Write(const float* stereo, std::size_t frames) {
    const std::uint64_t written = written_.load(std::memory_order_relaxed);
    const std::uint64_t read = read_.load(std::memory_order_acquire);
    // With a capacity of 4, 10 written and 7 read, 3 frames are held and room is 1; that frame
    // goes to slot 10 % 4 = 2.
    const auto room = capacityFrames_ - static_cast<std::size_t>(written - read);
    const std::size_t count = std::min(frames, room);
    for (std::size_t f = 0; f < count; ++f) {
        const std::size_t slot = static_cast<std::size_t>((written + f) % capacityFrames_);
        samples_[2 * slot] = stereo[2 * f];
        samples_[2 * slot + 1] = stereo[2 * f + 1];
    }
    written_.store(written + count, std::memory_order_release);
    return count;
}

std::size_t FrameRing::Read(float* stereo, std::size_t frames) {
    const std::uint64_t read = read_.load(std::memory_order_relaxed);
    const std::uint64_t written = written_.load(std::memory_order_acquire);
    const std::size_t count = std::min(frames, static_cast<std::size_t>(written - read));
    for (std::size_t f = 0; f < count; ++f) {
        const std::size_t slot = static_cast<std::size_t>((read + f) % capacityFrames_);
        stereo[2 * f] = samples_[2 * slot];
        stereo[2 * f + 1] = samples_[2 * slot + 1];
    }
    // Stored only after the copy, since it hands these slots back to the writer.
    read_.store(read + count, std::memory_order_release);
    return count;
}

std::size_t FrameRing::AvailableFrames() const {
    return static_cast<std::size_t>(written_.load(std::memory_order_acquire) - read_.load(std::memory_order_acquire));
}

void FrameRing::Clear() {
    written_.store(0);
    read_.store(0);
}

}  // namespace vextil::audio
