// Parsing MPEG audio and FLAC frame headers, as libmpg123 and libFLAC read them.
#include "audio/real/stream/FrameHeaders.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace vextil::audio {
namespace {

// The file read through a window of consecutive bytes, so that hopping from header to header reads each part once.
class WindowedReader {
public:
    WindowedReader(const ReadBytesAt& read, std::uint64_t sizeBytes) : read_(read), size_(sizeBytes) {}

    // The count bytes at offset, or nullptr when the file ends before them (count at most kWindowBytes / 2).
    const unsigned char* At(std::uint64_t offset, std::size_t count) {
        if (offset + count > size_) {
            return nullptr;
        }
        if (offset < start_ || offset + count > start_ + window_.size()) {
            window_.resize(kWindowBytes);
            window_.resize(read_(offset, window_.data(), kWindowBytes));
            start_ = offset;
            if (window_.size() < count) {
                return nullptr;
            }
        }
        return window_.data() + (offset - start_);
    }

    std::uint64_t Size() const { return size_; }

private:
    static constexpr std::size_t kWindowBytes = 256 * 1024;
    const ReadBytesAt& read_;
    const std::uint64_t size_;
    std::uint64_t start_ = 0;
    std::vector<unsigned char> window_;
};

std::uint32_t BigEndian32(const unsigned char* bytes) {
    return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) | (std::uint32_t{bytes[2]} << 8) |
           bytes[3];
}

// The ID3v2 tags at offset, if any, skipped.
std::uint64_t SkipId3v2(WindowedReader& file, std::uint64_t offset) {
    while (const unsigned char* tag = file.At(offset, 10)) {
        if (std::memcmp(tag, "ID3", 3) != 0 || ((tag[6] | tag[7] | tag[8] | tag[9]) & 0x80) != 0) {
            break;
        }
        const std::uint64_t body =
                (std::uint64_t{tag[6]} << 21) | (std::uint64_t{tag[7]} << 14) | (std::uint64_t{tag[8]} << 7) | tag[9];
        offset += 10 + body + ((tag[5] & 0x10) != 0 ? 10 : 0);
    }
    return offset;
}

struct MpegHeader {
    int version = 0;  // 3: MPEG 1, 2: MPEG 2, 0: MPEG 2.5
    int layer = 0;
    int rate = 0;
    bool mono = false;
    bool protectedByCrc = false;
    std::uint32_t bytes = 0;
    std::uint32_t samples = 0;

    bool SameStream(const MpegHeader& other) const {
        return version == other.version && layer == other.layer && rate == other.rate && mono == other.mono;
    }
};

std::optional<MpegHeader> ParseMpegHeader(const unsigned char* h) {
    static constexpr std::array<std::array<int, 15>, 5> kKbps = {{
            {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},  // MPEG 1 layer I
            {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},     // MPEG 1 layer II
            {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},      // MPEG 1 layer III
            {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},     // MPEG 2 and 2.5 layer I
            {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},          // MPEG 2 and 2.5 layers II, III
    }};
    static constexpr std::array<int, 3> kMpeg1Rates = {44100, 48000, 32000};
    if (h[0] != 0xFF || (h[1] & 0xE0) != 0xE0) {
        return std::nullopt;
    }
    MpegHeader header;
    header.version = (h[1] >> 3) & 3;
    header.layer = 4 - ((h[1] >> 1) & 3);
    const int bitrateIndex = h[2] >> 4;
    const int rateIndex = (h[2] >> 2) & 3;
    // Reserved version, layer, rate and emphasis; free-format bit rates, whose frame sizes no header gives.
    if (header.version == 1 || header.layer == 4 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3 ||
        (h[3] & 3) == 2) {
        return std::nullopt;
    }
    const bool mpeg1 = header.version == 3;
    const int table = mpeg1 ? header.layer - 1 : (header.layer == 1 ? 3 : 4);
    const int bitrate = kKbps[static_cast<std::size_t>(table)][static_cast<std::size_t>(bitrateIndex)] * 1000;
    header.rate = kMpeg1Rates[static_cast<std::size_t>(rateIndex)] >> (mpeg1 ? 0 : header.version == 2 ? 1 : 2);
    header.mono = (h[3] >> 6) == 3;
    header.protectedByCrc = (h[1] & 1) == 0;
    const int padding = (h[2] >> 1) & 1;
    if (header.layer == 1) {
        header.bytes = static_cast<std::uint32_t>((12 * bitrate / header.rate + padding) * 4);
        header.samples = 384;
    } else {
        const int perSecond = header.layer == 3 && !mpeg1 ? 72 : 144;
        header.bytes = static_cast<std::uint32_t>(perSecond * bitrate / header.rate + padding);
        header.samples = header.layer == 3 && !mpeg1 ? 576 : 1152;
    }
    return header;
}

// A header at offset that the next frame's header, or the end of the file, confirms.
std::optional<MpegHeader> ConfirmedHeaderAt(WindowedReader& file, std::uint64_t offset,
                                            const MpegHeader* sameAs = nullptr) {
    const unsigned char* bytes = file.At(offset, 4);
    const auto header = bytes != nullptr ? ParseMpegHeader(bytes) : std::nullopt;
    if (!header || (sameAs != nullptr && !header->SameStream(*sameAs))) {
        return std::nullopt;
    }
    const std::uint64_t next = offset + header->bytes;
    if (next == file.Size()) {
        return header;
    }
    const unsigned char* nextBytes = file.At(next, 4);
    const auto nextHeader = nextBytes != nullptr ? ParseMpegHeader(nextBytes) : std::nullopt;
    return nextHeader && nextHeader->SameStream(*header) ? header : std::nullopt;
}

// The Xing or Info tag of a layer III frame at offset, as libmpg123 finds it.
void ReadInfoFrame(WindowedReader& file, std::uint64_t offset, const MpegHeader& header, MpegFrames& frames) {
    if (header.layer != 3) {
        return;
    }
    const std::uint32_t sideInfo = header.version == 3 ? (header.mono ? 17 : 32) : (header.mono ? 9 : 17);
    const std::uint32_t tagAt = 4 + sideInfo + (header.protectedByCrc ? 2 : 0);
    const unsigned char* tag = tagAt + 12 <= header.bytes ? file.At(offset + tagAt, 12) : nullptr;
    if (tag == nullptr || (std::memcmp(tag, "Xing", 4) != 0 && std::memcmp(tag, "Info", 4) != 0)) {
        return;
    }
    frames.hasInfoFrame = true;
    frames.infoOffset = offset;
    frames.infoBytes = header.bytes;
    if ((BigEndian32(tag + 4) & 1) != 0) {
        frames.infoFrameCount = BigEndian32(tag + 8);
    }
}

constexpr std::uint64_t kFirstFrameSearchBytes = 64 * 1024;
// libmpg123 gives up looking for the next frame after this many bytes of junk.
constexpr std::uint64_t kResyncBytes = 1024;
constexpr std::uint64_t kId3v1Bytes = 128;

}  // namespace

std::optional<MpegFrames> ScanMpegFrames(const ReadBytesAt& read, std::uint64_t sizeBytes) {
    WindowedReader file(read, sizeBytes);
    const std::uint64_t start = SkipId3v2(file, 0);
    std::optional<MpegHeader> first;
    std::uint64_t offset = start;
    for (; offset < start + kFirstFrameSearchBytes && offset < sizeBytes; ++offset) {
        if ((first = ConfirmedHeaderAt(file, offset))) {
            break;
        }
    }
    if (!first) {
        return std::nullopt;
    }
    MpegFrames frames;
    frames.samplesPerFrame = first->samples;
    ReadInfoFrame(file, offset, *first, frames);
    if (frames.hasInfoFrame) {
        offset += first->bytes;
    }
    while (offset < sizeBytes) {
        const unsigned char* bytes = file.At(offset, 4);
        const auto header = bytes != nullptr ? ParseMpegHeader(bytes) : std::nullopt;
        if (header && header->SameStream(*first)) {
            // A frame cut short by the end of the file is not decoded.
            if (offset + header->bytes > sizeBytes) {
                break;
            }
            ++frames.frames;
            offset += header->bytes;
            continue;
        }
        if (bytes != nullptr && std::memcmp(bytes, "TAG", 3) == 0) {
            offset += kId3v1Bytes;
            continue;
        }
        // Junk between frames: the decoder looks a little further for the next one.
        std::uint64_t next = offset + 1;
        while (next <= offset + kResyncBytes && next < sizeBytes && !ConfirmedHeaderAt(file, next, &*first)) {
            ++next;
        }
        if (next > offset + kResyncBytes || next >= sizeBytes) {
            break;
        }
        offset = next;
    }
    return frames;
}

namespace {

// libFLAC's header check: CRC-8 with the polynomial x^8 + x^2 + x + 1.
unsigned char Crc8(const unsigned char* bytes, std::size_t count) {
    unsigned crc = 0;
    for (std::size_t i = 0; i < count; ++i) {
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc & 0x80) != 0 ? ((crc << 1) ^ 0x07) & 0xFF : (crc << 1) & 0xFF;
        }
    }
    return static_cast<unsigned char>(crc);
}

constexpr std::size_t kFlacLongestHeader = 16;

// The frame header at h (with at least kFlacLongestHeader bytes), as libFLAC reads it.
std::optional<FlacFrameStart> ParseFlacFrameHeader(const unsigned char* h, const FlacStreamInfo& info) {
    if (h[0] != 0xFF || (h[1] & 0xFE) != 0xF8) {
        return std::nullopt;
    }
    const bool variableBlocks = (h[1] & 1) != 0;
    const int blockCode = h[2] >> 4;
    const int rateCode = h[2] & 0x0F;
    const int channelCode = h[3] >> 4;
    const int sampleSizeCode = (h[3] >> 1) & 7;
    if (blockCode == 0 || rateCode == 15 || channelCode > 10 || sampleSizeCode == 3 || (h[3] & 1) != 0) {
        return std::nullopt;
    }
    // The frame or sample number, UTF-8 coded.
    std::size_t at = 4;
    std::uint64_t number = h[at];
    int following = 0;
    if (number >= 0x80) {
        if (number < 0xC0 || number == 0xFF) {
            return std::nullopt;
        }
        while ((number & (0x40 >> following)) != 0) {
            ++following;
        }
        number &= 0x3F >> following;
        ++following;
    }
    if (following > (variableBlocks ? 6 : 5)) {
        return std::nullopt;
    }
    for (int i = 0; i < following; ++i) {
        const unsigned char next = h[++at];
        if ((next & 0xC0) != 0x80) {
            return std::nullopt;
        }
        number = (number << 6) | (next & 0x3F);
    }
    ++at;
    std::uint32_t blockSize = 0;
    if (blockCode == 1) {
        blockSize = 192;
    } else if (blockCode <= 5) {
        blockSize = 576u << (blockCode - 2);
    } else if (blockCode == 6) {
        blockSize = h[at++] + 1u;
    } else if (blockCode == 7) {
        blockSize = ((std::uint32_t{h[at]} << 8) | h[at + 1]) + 1u;
        at += 2;
    } else {
        blockSize = 256u << (blockCode - 8);
    }
    at += rateCode == 12 ? 1 : (rateCode == 13 || rateCode == 14) ? 2 : 0;
    if (Crc8(h, at) != h[at]) {
        return std::nullopt;
    }
    // A stream of fixed blocks numbers its frames; libFLAC counts their samples in STREAMINFO's block size.
    const std::uint64_t fixedBlock = info.maxBlockSize != 0 ? info.maxBlockSize : blockSize;
    return FlacFrameStart{variableBlocks ? number : number * fixedBlock, blockSize};
}

}  // namespace

std::optional<FlacStreamInfo> ReadFlacStreamInfo(const ReadBytesAt& read, std::uint64_t sizeBytes) {
    WindowedReader file(read, sizeBytes);
    const std::uint64_t start = SkipId3v2(file, 0);
    const unsigned char* bytes = file.At(start, 8 + 34);
    // STREAMINFO is the first metadata block, 34 bytes long.
    if (bytes == nullptr || std::memcmp(bytes, "fLaC", 4) != 0 || (bytes[4] & 0x7F) != 0 || bytes[5] != 0 ||
        bytes[6] != 0 || bytes[7] != 34) {
        return std::nullopt;
    }
    const unsigned char* s = bytes + 8;
    FlacStreamInfo info;
    info.minBlockSize = (std::uint32_t{s[0]} << 8) | s[1];
    info.maxBlockSize = (std::uint32_t{s[2]} << 8) | s[3];
    info.maxFrameBytes = (std::uint32_t{s[7]} << 16) | (std::uint32_t{s[8]} << 8) | s[9];
    info.totalOffset = start + 8 + 13;
    info.sharedBits = s[13] & 0xF0;
    info.totalSamples = (std::uint64_t{s[13] & 0x0Fu} << 32) | BigEndian32(s + 14);
    return info;
}

std::array<unsigned char, 5> FlacTotalBytes(const FlacStreamInfo& info, std::uint64_t totalSamples) {
    return {static_cast<unsigned char>(info.sharedBits | ((totalSamples >> 32) & 0x0F)),
            static_cast<unsigned char>(totalSamples >> 24), static_cast<unsigned char>(totalSamples >> 16),
            static_cast<unsigned char>(totalSamples >> 8), static_cast<unsigned char>(totalSamples)};
}

std::optional<FlacFrameStart> FindLastFlacFrame(const ReadBytesAt& read, std::uint64_t sizeBytes,
                                                const FlacStreamInfo& info) {
    // The last frame starts within the largest frame's size of the end; where STREAMINFO leaves that size out,
    // or the nearer look finds nothing, a megabyte is looked through.
    const std::uint64_t nearBytes = std::max<std::uint64_t>(2ull * info.maxFrameBytes, 64u << 10);
    for (const std::uint64_t wanted : {nearBytes, std::max<std::uint64_t>(nearBytes, 1u << 20)}) {
        const std::uint64_t tailBytes = std::min(sizeBytes, wanted);
        std::vector<unsigned char> tail(static_cast<std::size_t>(tailBytes) + kFlacLongestHeader, 0);
        const std::size_t got = read(sizeBytes - tailBytes, tail.data(), static_cast<std::size_t>(tailBytes));
        for (std::size_t at = got; at-- > 0;) {
            if (tail[at] != 0xFF) {
                continue;
            }
            if (const auto frame = ParseFlacFrameHeader(tail.data() + at, info)) {
                return frame;
            }
        }
        if (tailBytes == sizeBytes) {
            break;
        }
    }
    return std::nullopt;
}

}  // namespace vextil::audio
