// Sample-rate conversion over libsamplerate, fed in pieces.
#include "audio/real/stream/RateConverter.h"

#include "libs/Libraries.h"

#include <cmath>

namespace vextil::audio {

// Resamples interleaved audio in pieces with one libsamplerate state, which carries the filter's
// history from one Process call to the next. Pieces must therefore come in stream order, the final
// one marked last, and Reset must come before a new start. At a ratio of exactly 1 there is no
// state and Process only copies.
RateConverter::RateConverter(int channels, double ratio) : channels_(channels), ratio_(ratio) {
    if (ratio_ != 1.0) {
        int error = 0;
        state_ = libs::src_new(SRC_SINC_FASTEST, channels_, &error);
    }
}

RateConverter::~RateConverter() {
    if (state_ != nullptr) {
        libs::src_delete(state_);
    }
}

void RateConverter::Reset() {
    if (state_ != nullptr) {
        libs::src_reset(state_);
    }
}

bool RateConverter::Process(const float* input, std::size_t frames, bool last, std::vector<float>& out) {
    const auto channels = static_cast<std::size_t>(channels_);
    if (ratio_ == 1.0) {
        out.insert(out.end(), input, input + frames * channels);
        return true;
    }
    if (state_ == nullptr) {
        return false;
    }
    std::size_t consumed = 0;
    for (;;) {
        // 4096 frames left at a ratio of 0.5 give 2048 + 64 = 2112. With no input left the 64
        // still leave space to flush the tail.
        const std::size_t room =
                static_cast<std::size_t>(std::ceil(static_cast<double>(frames - consumed) * ratio_)) + 64;
        const std::size_t start = out.size();
        out.resize(start + room * channels);
        SRC_DATA data{};
        data.data_in = input + consumed * channels;
        data.input_frames = static_cast<long>(frames - consumed);
        data.data_out = out.data() + start;
        data.output_frames = static_cast<long>(room);
        data.end_of_input = last ? 1 : 0;
        data.src_ratio = ratio_;
        if (libs::src_process(state_, &data) != 0) {
            // Cuts off this pass's unfilled space; output of earlier passes stays in out.
            out.resize(start);
            return false;
        }
        out.resize(start + static_cast<std::size_t>(data.output_frames_gen) * channels);
        consumed += static_cast<std::size_t>(data.input_frames_used);
        const bool inputLeft = consumed < frames;
        // On the last piece, used-up input is not enough: passes go on until one yields nothing,
        // which shows the filter is drained.
        if (!inputLeft && (!last || data.output_frames_gen == 0)) {
            return true;
        }
        if (inputLeft && data.input_frames_used == 0 && data.output_frames_gen == 0) {
            return false;  // no progress: never loop forever
        }
    }
}

}  // namespace vextil::audio
