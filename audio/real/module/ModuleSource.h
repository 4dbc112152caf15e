// A tracker module rendered by libopenmpt at 44100 Hz stereo while it plays.
#pragma once

#include "audio/real/ChannelSource.h"

#include <cstddef>
#include <cstdint>
#include <memory>

struct openmpt_module;

namespace vextil::audio {

struct ModuleFlags {
    bool volumeRamping = false;  // soften volume changes to avoid clicks
};

class ModuleSource final : public ChannelSource {
public:
    ~ModuleSource() override;
    ModuleSource(const ModuleSource&) = delete;
    ModuleSource& operator=(const ModuleSource&) = delete;

    // Nothing when the bytes are no module libopenmpt reads, or its length is zero or past the bound.
    static std::unique_ptr<ModuleSource> Load(const void* data, std::size_t sizeBytes, ModuleFlags flags);
    // Load without the flags, which SetFlags applies before the first frame is read. Safe on any thread.
    static std::unique_ptr<ModuleSource> Parse(const void* data, std::size_t sizeBytes);
    void SetFlags(ModuleFlags flags);

    std::size_t Read(float* stereo, std::size_t frames) override;
    bool Ended() const override { return ended_; }
    std::uint64_t PositionBytes() const override { return renderedFrames_ * kBlockBytes; }
    std::uint64_t LengthBytes() const override { return lengthFrames_ * kBlockBytes; }
    std::uint32_t BytesPerSecond() const override;
    bool Rewind() override;
    std::uint32_t OrderCount() const;

private:
    static constexpr std::uint32_t kBlockBytes = 4;  // stereo 16-bit
    ModuleSource(openmpt_module* module, std::uint64_t lengthFrames);

    openmpt_module* module_;
    std::uint64_t lengthFrames_;
    std::uint64_t renderedFrames_ = 0;
    bool ended_ = false;
};

}  // namespace vextil::audio
