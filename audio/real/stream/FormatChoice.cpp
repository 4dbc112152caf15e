// Choosing the decoder by the format's own signature, then by what libsndfile recognises.
#include "audio/real/stream/FormatChoice.h"

#include "audio/real/stream/FlacSource.h"
#include "audio/real/stream/MpegSource.h"
#include "audio/real/stream/OpusSource.h"
#include "audio/real/stream/SndfileSource.h"
#include "audio/real/stream/VorbisSource.h"

#include <array>
#include <cstring>

namespace vextil::audio {
namespace {

bool StartsWith(const std::array<unsigned char, 4>& head, std::size_t got, const char (&magic)[5]) {
    return got >= 4 && std::memcmp(head.data(), magic, 4) == 0;
}

}  // namespace

std::unique_ptr<DecodedSource> OpenDecodedSource(const std::shared_ptr<ByteSource>& bytes) {
    std::array<unsigned char, 4> head{};
    const std::size_t got = bytes->ReadAt(0, head.data(), head.size());
    if (got == 0) {
        return nullptr;
    }
    if (StartsWith(head, got, "fLaC")) {
        return OpenFlacSource(bytes);
    }
    if (StartsWith(head, got, "OggS")) {
        if (auto vorbis = OpenVorbisSource(bytes)) {
            return vorbis;
        }
        if (auto opus = OpenOpusSource(bytes)) {
            return opus;
        }
    }
    if (auto plain = SndfileSource::Open(bytes)) {
        switch (plain->Format() & SF_FORMAT_TYPEMASK) {
            case SF_FORMAT_MPEG:
                break;
            case SF_FORMAT_FLAC:  // after a tag of its own, say
                plain.reset();
                return OpenFlacSource(bytes);
            default:
                return plain;
        }
        plain.reset();
        return OpenMpegSource(bytes, true);
    }
    // libsndfile looks for a frame only at the start: MPEG audio after junk is libmpg123's to find.
    return OpenMpegSource(bytes, false);
}

}  // namespace vextil::audio
