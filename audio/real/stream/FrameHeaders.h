// What the frame headers of MPEG audio and FLAC files tell of their length, read without decoding.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

namespace vextil::audio {

// Copies up to count bytes from offset of the file; fewer at its end.
using ReadBytesAt = std::function<std::size_t(std::uint64_t offset, unsigned char* into, std::size_t count)>;

// The audio frames of an MPEG audio file (layer I, II or III), counted as libmpg123 decodes them: after any ID3v2
// tags, frames of the first frame's version, layer, rate and channel count, over junk of up to 1 KiB between them.
struct MpegFrames {
    std::uint64_t frames = 0;  // audio frames, the Xing or Info frame left out
    std::uint32_t samplesPerFrame = 0;
    // A leading Xing or Info frame: where it is, its size, and the frame count it gives, if it gives one.
    bool hasInfoFrame = false;
    std::uint64_t infoOffset = 0;
    std::uint32_t infoBytes = 0;
    std::optional<std::uint32_t> infoFrameCount;
};
// Nothing when no run of frames is found.
std::optional<MpegFrames> ScanMpegFrames(const ReadBytesAt& read, std::uint64_t sizeBytes);

// A FLAC file's STREAMINFO: where its total of samples is kept, and what the last frame's header is read against.
struct FlacStreamInfo {
    std::uint64_t totalOffset = 0;   // of the byte holding the total's top four bits
    unsigned char sharedBits = 0;    // what that byte holds besides them
    std::uint64_t totalSamples = 0;  // 0: not given
    std::uint32_t minBlockSize = 0;
    std::uint32_t maxBlockSize = 0;
    std::uint32_t maxFrameBytes = 0;  // 0: not given
};
std::optional<FlacStreamInfo> ReadFlacStreamInfo(const ReadBytesAt& read, std::uint64_t sizeBytes);
// The five bytes from totalOffset that give totalSamples (36 bits at most) instead.
std::array<unsigned char, 5> FlacTotalBytes(const FlacStreamInfo& info, std::uint64_t totalSamples);

// The first sample and block size the last frame header in the file's tail gives.
struct FlacFrameStart {
    std::uint64_t firstSample = 0;
    std::uint32_t blockSize = 0;
};
std::optional<FlacFrameStart> FindLastFlacFrame(const ReadBytesAt& read, std::uint64_t sizeBytes,
                                                const FlacStreamInfo& info);

}  // namespace vextil::audio
