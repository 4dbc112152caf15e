// Plays arbitrary bytes as a file stream whose decoder runs without its thread, so that every run repeats exactly:
// the stream is read in chunks of varying sizes with decoding steps between them, started over part-way, and read
// again to its end. The sizes and the steps come from the input's own bytes, read from its end backwards.
#include "audio/real/Limits.h"
#include "audio/real/stream/FileStream.h"
#include "audio/real/stream/FormatChoice.h"
#include "audio/real/stream/SndfileSource.h"
#include "audio/real/stream/StreamBytes.h"
#include "audio/real/stream/StreamDecoder.h"
#include "audio/real/stream/StreamPipeline.h"

#include "libs/Libraries.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace libs = vextil::libs;

namespace {

using namespace vextil::audio;

// Past this many output frames a stream is not read on (its length unknown, or too long to read in a run).
constexpr std::uint64_t kMostFramesRead = 20ull * kOutputRate;
// What the first pass keeps, to compare with the start of the second.
constexpr std::size_t kKeptFrames = 2 * kOutputRate;
// Frames asked of one read; the largest is more than the decoder's ring holds.
constexpr std::array<std::size_t, 8> kAsks{1, 3, 64, 441, 1024, 4096, 30000, 100000};

// Encodings whose samples libsndfile reads straight from the file: a seek to the start gives the same samples again.
// 0 for a stream another library decodes.
bool PlainSamples(int format) {
    if (format == 0) {
        return false;
    }
    switch (format & SF_FORMAT_SUBMASK) {
        case SF_FORMAT_PCM_S8:
        case SF_FORMAT_PCM_U8:
        case SF_FORMAT_PCM_16:
        case SF_FORMAT_PCM_24:
        case SF_FORMAT_PCM_32:
        case SF_FORMAT_FLOAT:
        case SF_FORMAT_DOUBLE:
        case SF_FORMAT_ULAW:
        case SF_FORMAT_ALAW:
            return true;
        default:
            return false;
    }
}

// The next byte of the input from its end backwards, mixed with a counter so that silence still varies the sizes.
class Schedule {
public:
    Schedule(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    std::uint8_t Next() {
        const std::uint8_t byte = data_[size_ - 1 - count_ % size_];
        return static_cast<std::uint8_t>(byte ^ (count_++ * 73));
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t count_ = 0;
};

struct Pass {
    std::uint64_t frames = 0;
    bool ended = false;
    std::vector<float> kept;  // the first kKeptFrames frames
};

class Reader {
public:
    // frameBudget and stepBudget bound a pass; checked, running past either is a fault, else the pass just stops.
    Reader(FileStream& stream, StreamDecoder& decoder, Schedule& schedule, std::uint64_t frameBudget,
           std::uint64_t stepBudget, bool checked)
        : stream_(stream),
          decoder_(decoder),
          schedule_(schedule),
          frameBudget_(frameBudget),
          stepBudget_(stepBudget),
          checked_(checked),
          chunk_(2 * kAsks.back()) {}

    // Reads until the stream ends or at least until frames have come.
    Pass Read(std::uint64_t until) {
        Pass pass;
        std::uint64_t idleSteps = 0;
        std::uint64_t lastPosition = stream_.PositionBytes();
        while (pass.frames < until) {
            const std::uint8_t byte = schedule_.Next();
            const std::size_t ask = kAsks[byte & 7];
            // The decoder a step or a few ahead of playback, or none: the ring as full or as empty as it may be.
            for (int step = 0; step < (byte >> 3 & 3); ++step) {
                decoder_.DecodeStepForTest();
            }
            const std::size_t got = stream_.Read(chunk_.data(), ask);
            if (got > ask) {
                __builtin_trap();
            }
            for (std::size_t i = 0; i < 2 * got; ++i) {
                // The decoder makes every sample a number within the mix's range.
                if (!(chunk_[i] >= -1.0f && chunk_[i] <= 1.0f)) {
                    __builtin_trap();
                }
            }
            const std::size_t keep =
                    std::min<std::uint64_t>(got, kKeptFrames - std::min(kKeptFrames, pass.kept.size() / 2));
            pass.kept.insert(pass.kept.end(), chunk_.begin(), chunk_.begin() + static_cast<std::ptrdiff_t>(2 * keep));
            pass.frames += got;

            const std::uint64_t position = stream_.PositionBytes();
            const std::uint64_t length = stream_.LengthBytes();
            if (position > length || position < lastPosition) {
                __builtin_trap();
            }
            lastPosition = position;
            if (stream_.Ended()) {
                // An ended stream stands at its length and gives nothing more.
                if (position != length || stream_.Read(chunk_.data(), ask) != 0 || !stream_.Ended()) {
                    __builtin_trap();
                }
                pass.ended = true;
                return pass;
            }
            if (got == 0) {
                // With the ring empty, a step decodes a piece, moves one into the ring, or ends the stream.
                decoder_.DecodeStepForTest();
                ++idleSteps;
            }
            if (pass.frames > frameBudget_ || idleSteps > stepBudget_) {
                if (checked_) {
                    __builtin_trap();  // more than its length can give, or no end in sight
                }
                return pass;
            }
        }
        return pass;
    }

private:
    FileStream& stream_;
    StreamDecoder& decoder_;
    Schedule& schedule_;
    const std::uint64_t frameBudget_;
    const std::uint64_t stepBudget_;
    const bool checked_;
    std::vector<float> chunk_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    // The flags come from the size, so the seeds stay plain files of their formats.
    const StreamFlags flags{(size & 1) != 0, (size & 2) != 0};
    // The input as the layer reads a stream held in memory, through the decoder its format chooses.
    auto source = OpenDecodedSource(std::make_shared<StreamBytes>(data, size));
    if (!source) {
        return 0;
    }
    const auto* plain = dynamic_cast<const SndfileSource*>(source.get());
    const int plainFormat = plain != nullptr ? plain->Format() : 0;
    auto owned = std::make_unique<StreamDecoder>(std::move(source), flags, kStreamAheadFrames, false);
    StreamDecoder& decoder = *owned;
    if (!decoder.Valid() || !decoder.Start()) {
        return 0;
    }
    // The source's length at the channel's rate; 0 when it knows none.
    const std::uint64_t lengthFrames = decoder.LengthChannelFrames();
    const double outputPerChannelFrame = static_cast<double>(kOutputRate) / decoder.Pipeline().ChannelRate();
    FileStream stream(std::move(owned));

    // No source decodes past the length it gives, so with one the stream must end within it and a second
    // (the rate converters' edges). A stream without one, or too long to read here, is read for a while and left.
    const double expected = static_cast<double>(lengthFrames) * outputPerChannelFrame;
    const double frameBudget = expected + kOutputRate;
    const bool checked = lengthFrames > 0 && frameBudget <= static_cast<double>(kMostFramesRead);
    const std::uint64_t stepBudget = checked ? static_cast<std::uint64_t>(frameBudget) + 16 : kMostFramesRead;
    Schedule schedule(data, size);
    Reader reader(stream, decoder, schedule, checked ? static_cast<std::uint64_t>(frameBudget) : kMostFramesRead,
                  stepBudget, checked);

    // Part-way, or past the end when the stream is shorter: the second is how a finished channel plays again.
    const double span = lengthFrames > 0 ? std::min(expected, static_cast<double>(kKeptFrames)) : kOutputRate;
    const auto rewindAt = static_cast<std::uint64_t>(span * schedule.Next() / 255.0);
    const Pass first = reader.Read(rewindAt);
    if (!stream.Rewind()) {
        return 0;  // the file cannot seek: nothing is said of what plays next
    }
    if (stream.PositionBytes() != 0 || stream.Ended()) {
        __builtin_trap();
    }
    const Pass second = reader.Read(UINT64_MAX);

    // Samples read straight from the file play the same again from the start.
    if (PlainSamples(plainFormat)) {
        const std::size_t compared = std::min(first.kept.size(), second.kept.size());
        if ((second.ended && second.frames < first.frames) ||
            (first.ended && second.ended && second.frames != first.frames) ||
            !std::equal(first.kept.begin(), first.kept.begin() + static_cast<std::ptrdiff_t>(compared),
                        second.kept.begin(), [](float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; })) {
            __builtin_trap();
        }
    }
    return 0;
}
