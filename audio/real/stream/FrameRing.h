// A single-producer, single-consumer ring of stereo frames: a decoder thread writes, the audio thread reads.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vextil::audio {

class FrameRing {
public:
    explicit FrameRing(std::size_t capacityFrames);

    // Producer: copies up to frames frames in; returns how many fitted.
    std::size_t Write(const float* stereo, std::size_t frames);
    // Consumer: copies up to frames frames out; returns how many there were. Never blocks or allocates.
    std::size_t Read(float* stereo, std::size_t frames);
    std::size_t AvailableFrames() const;
    std::size_t CapacityFrames() const { return capacityFrames_; }
    // Empties the ring; neither side may be using it.
    void Clear();

private:
    std::vector<float> samples_;
    std::size_t capacityFrames_;
    std::atomic<std::uint64_t> written_{0};
    std::atomic<std::uint64_t> read_{0};
};

}  // namespace vextil::audio
