// Converts interleaved float audio between sample rates in pieces, keeping the total frame count exact.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

struct SRC_STATE_tag;

namespace vextil::audio {

class RateConverter {
public:
    // ratio is output rate / input rate; a ratio of exactly 1 copies.
    RateConverter(int channels, double ratio);
    ~RateConverter();
    RateConverter(const RateConverter&) = delete;
    RateConverter& operator=(const RateConverter&) = delete;

    bool valid() const { return ratio_ == 1.0 || state_ != nullptr; }
    // Appends the converted frames of input to out; last flushes what the converter still holds.
    bool Process(const float* input, std::size_t frames, bool last, std::vector<float>& out);
    // Forgets what the converter holds, to start again from a stream's first frame.
    void Reset();

private:
    int channels_;
    double ratio_;
    SRC_STATE_tag* state_ = nullptr;
};

}  // namespace vextil::audio
