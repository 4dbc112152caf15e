// The recording is lined up with the rendering by cross-correlation, once for the whole and then window by window,
// each window free to move a little; a window that moves and the next one that agrees make a jump. A gap is a run of
// milliseconds where the recording is silent and the rendering at the same place is not.
#include "tests/e2e/recording/RecordingComparison.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <fstream>
#include <numbers>

namespace vextil::e2e {
namespace {

constexpr std::size_t kBlock = 44;          // about a millisecond
constexpr double kSoundLevel = 1e-3;        // a millisecond's RMS above this sounds (-60 dBFS)
constexpr double kSilentShare = 0.05;       // a recorded millisecond this much quieter than the rendering is silent
constexpr std::size_t kGapBlocks = 2;       // the shortest gap reported
constexpr float kEdgeLevel = 5e-4f;         // a sample inside a gap, at its edges
constexpr std::size_t kProbe = 3 * 44100;   // what of the recording is looked for in the whole rendering
constexpr std::size_t kWindow = 4096;       // a window, about 93 ms
constexpr std::size_t kSearch = 2048;       // how far a window may move, about 46 ms
constexpr std::ptrdiff_t kJumpSamples = 5;  // a smaller move is not a jump
constexpr double kBetterBy = 0.002;         // a window moves only for a correlation better by this
constexpr double kMoveAtLeast = 0.8;        // and at least this good
constexpr double kAlignedAtLeast = 0.5;     // and a window below this is lost
constexpr std::size_t kRefind = 44100;      // what of a lost window's music is looked for again
constexpr int kWholeSearches = 20;          // at most this many times

double Ms(double samples) {
    return 1000.0 * samples / kRecordingRate;
}

using Complex = std::complex<double>;

void Fft(std::vector<Complex>& a, bool inverse) {
    const std::size_t n = a.size();
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) {
            j ^= bit;
        }
        j ^= bit;
        if (i < j) {
            std::swap(a[i], a[j]);
        }
    }
    for (std::size_t length = 2; length <= n; length <<= 1) {
        const double angle = 2.0 * std::numbers::pi / static_cast<double>(length) * (inverse ? 1.0 : -1.0);
        const Complex step(std::cos(angle), std::sin(angle));
        for (std::size_t start = 0; start < n; start += length) {
            Complex w(1.0, 0.0);
            for (std::size_t k = 0; k < length / 2; ++k) {
                const Complex u = a[start + k];
                const Complex v = a[start + k + length / 2] * w;
                a[start + k] = u + v;
                a[start + k + length / 2] = u - v;
                w *= step;
            }
        }
    }
    if (inverse) {
        for (Complex& value : a) {
            value /= static_cast<double>(n);
        }
    }
}

// For every start k of probe inside target (0 <= k <= targetLength - probeLength), the normalised correlation
// of the probe with target[k, k + probeLength).
std::vector<double> NormalisedCorrelation(const float* probe, std::size_t probeLength, const float* target,
                                          std::size_t targetLength) {
    std::vector<double> result;
    if (probeLength == 0 || targetLength < probeLength) {
        return result;
    }
    std::size_t n = 1;
    while (n < targetLength + probeLength) {
        n <<= 1;
    }
    std::vector<Complex> t(n), p(n);
    for (std::size_t i = 0; i < targetLength; ++i) {
        t[i] = target[i];
    }
    double probeEnergy = 0.0;
    for (std::size_t i = 0; i < probeLength; ++i) {
        p[i] = probe[i];
        probeEnergy += double(probe[i]) * probe[i];
    }
    Fft(t, false);
    Fft(p, false);
    for (std::size_t i = 0; i < n; ++i) {
        t[i] *= std::conj(p[i]);
    }
    Fft(t, true);
    std::vector<double> energy(targetLength + 1, 0.0);  // prefix sums of the target's squares
    for (std::size_t i = 0; i < targetLength; ++i) {
        energy[i + 1] = energy[i] + double(target[i]) * target[i];
    }
    result.resize(targetLength - probeLength + 1);
    for (std::size_t k = 0; k < result.size(); ++k) {
        const double windowEnergy = energy[k + probeLength] - energy[k];
        const double scale = std::sqrt(windowEnergy * probeEnergy);
        result[k] = scale > 1e-12 ? t[k].real() / scale : 0.0;
    }
    return result;
}

struct Found {
    std::ptrdiff_t at;  // where in the rendering the probe begins; before its start, where the rendering is silent
    double correlation;
};

// Where probe lies in the whole rendering, taken as silent before its start.
Found FindInRendering(const float* probe, std::size_t length, const std::vector<float>& rendering) {
    std::vector<float> padded(length, 0.0f);
    padded.insert(padded.end(), rendering.begin(), rendering.end());
    const std::vector<double> correlation = NormalisedCorrelation(probe, length, padded.data(), padded.size());
    if (correlation.empty()) {
        return {0, 0.0};
    }
    const auto best = std::max_element(correlation.begin(), correlation.end());
    return {(best - correlation.begin()) - std::ptrdiff_t(length), *best};
}

std::vector<double> BlockLevels(const std::vector<float>& mono) {
    std::vector<double> levels(mono.size() / kBlock);
    for (std::size_t b = 0; b < levels.size(); ++b) {
        double sum = 0.0;
        for (std::size_t i = b * kBlock; i < (b + 1) * kBlock; ++i) {
            sum += double(mono[i]) * mono[i];
        }
        levels[b] = std::sqrt(sum / kBlock);
    }
    return levels;
}

double LevelAt(const std::vector<float>& mono, std::ptrdiff_t start, std::size_t length) {
    if (start < 0 || static_cast<std::size_t>(start) + length > mono.size()) {
        return 0.0;
    }
    double sum = 0.0;
    for (std::size_t i = 0; i < length; ++i) {
        sum += double(mono[start + i]) * mono[start + i];
    }
    return std::sqrt(sum / double(length));
}

// Collects runs of silent milliseconds into gaps, their edges found to the sample where the recording is about
// silent there (below kEdgeLevel); a gap's time is given by the alignment before it.
class GapFinder {
public:
    GapFinder(const std::vector<float>& recording, std::vector<Gap>& gaps) : recording_(recording), gaps_(gaps) {}

    // The recording's samples [start, end), silent or not.
    void Block(std::size_t start, std::size_t end, bool silent, std::ptrdiff_t lag) {
        if (silent) {
            if (end_ == 0) {
                start_ = start;
                lag_ = lag;
            }
            end_ = end;
            return;
        }
        Close();
    }

    void Close() {
        if (end_ >= start_ + kGapBlocks * kBlock) {
            std::size_t from = start_, to = end_;
            for (std::size_t i = 0; i < kBlock && from > 0 && std::fabs(recording_[from - 1]) < kEdgeLevel; ++i) {
                --from;
            }
            for (std::size_t i = 0; i < kBlock && to < recording_.size() && std::fabs(recording_[to]) < kEdgeLevel;
                 ++i) {
                ++to;
            }
            gaps_.push_back({Ms(static_cast<double>(static_cast<std::ptrdiff_t>(from) - lag_)), Ms(double(to - from))});
        }
        end_ = 0;
    }

private:
    const std::vector<float>& recording_;
    std::vector<Gap>& gaps_;
    std::size_t start_ = 0;
    std::size_t end_ = 0;  // 0 while no gap is open
    std::ptrdiff_t lag_ = 0;
};

}  // namespace

std::vector<float> MonoOf(const std::vector<float>& stereo) {
    std::vector<float> mono(stereo.size() / 2);
    for (std::size_t i = 0; i < mono.size(); ++i) {
        mono[i] = 0.5f * (stereo[2 * i] + stereo[2 * i + 1]);
    }
    return mono;
}

std::optional<std::vector<float>> ReadStereoFloat(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        return std::nullopt;
    }
    const auto bytes = static_cast<std::size_t>(in.tellg());
    std::vector<float> samples(bytes / sizeof(float) / 2 * 2);
    in.seekg(0);
    in.read(reinterpret_cast<char*>(samples.data()), static_cast<std::streamsize>(samples.size() * sizeof(float)));
    if (!in) {
        return std::nullopt;
    }
    return samples;
}

std::optional<double> FirstSoundMs(const std::vector<float>& mono, double level) {
    const std::vector<double> levels = BlockLevels(mono);
    const auto first = std::find_if(levels.begin(), levels.end(), [level](double l) { return l > level; });
    if (first == levels.end()) {
        return std::nullopt;
    }
    return Ms(double(first - levels.begin()) * kBlock);
}

Comparison Compare(const std::vector<float>& rendering, const std::vector<float>& recording) {
    Comparison result;
    const std::vector<double> levels = BlockLevels(recording);
    const auto sounds = [](double l) { return l > kSoundLevel; };
    const auto first = std::find_if(levels.begin(), levels.end(), sounds);
    if (first == levels.end()) {
        return result;
    }
    const auto last = std::find_if(levels.rbegin(), levels.rend(), sounds);
    const std::size_t begin = std::size_t(first - levels.begin()) * kBlock;
    const std::size_t end = (levels.size() - std::size_t(last - levels.rbegin())) * kBlock;

    // Where the recording's first seconds of sound lie in the rendering.
    const std::size_t probeLength = std::min(kProbe, end - begin);
    const Found start = FindInRendering(recording.data() + begin, probeLength, rendering);
    if (start.correlation < kAlignedAtLeast) {
        return result;
    }
    // recording[i] ~ rendering[i - lag]
    std::ptrdiff_t lag = static_cast<std::ptrdiff_t>(begin) - start.at;
    result.aligned = true;
    result.offsetMs = Ms(double(lag));
    result.fromMs = Ms(double(std::max<std::ptrdiff_t>(0, static_cast<std::ptrdiff_t>(begin) - lag)));

    GapFinder gapFinder(recording, result.gaps);
    double crossSum = 0.0, recordingEnergy = 0.0, renderingEnergy = 0.0;
    result.lowestWindow = 1.0;
    // A window that moved, until the next one agrees.
    bool pending = false;
    std::ptrdiff_t pendingLag = 0;
    std::size_t pendingAt = 0;
    // The first window begins where the rendering does, if the recording's sound begins before.
    std::size_t r = std::max<std::ptrdiff_t>(std::ptrdiff_t(begin), lag);
    const std::size_t compareFrom = r;
    int searchesLeft = kWholeSearches;
    for (; r + kWindow <= end; r += kWindow) {
        const std::ptrdiff_t expected = static_cast<std::ptrdiff_t>(r) - lag;
        if (expected < 0) {
            continue;
        }
        if (static_cast<std::size_t>(expected) + kWindow > rendering.size()) {
            break;
        }
        // The rendering around where the window is expected, as far as it goes.
        const std::ptrdiff_t from = std::max<std::ptrdiff_t>(0, expected - std::ptrdiff_t(kSearch));
        const std::ptrdiff_t to = std::min<std::ptrdiff_t>(std::ptrdiff_t(rendering.size()),
                                                           expected + std::ptrdiff_t(kWindow + kSearch));
        double windowEnergy = 0.0;
        for (std::size_t i = r; i < r + kWindow; ++i) {
            windowEnergy += double(recording[i]) * recording[i];
        }
        std::ptrdiff_t windowLag = lag;
        if (windowEnergy / kWindow > kSoundLevel * kSoundLevel) {
            const std::vector<double> local = NormalisedCorrelation(recording.data() + r, kWindow,
                                                                    rendering.data() + from, std::size_t(to - from));
            const auto localBest = std::max_element(local.begin(), local.end());
            const double atExpected = local[std::size_t(expected - from)];
            double windowCorrelation = std::max(*localBest, atExpected);
            if (*localBest > atExpected + kBetterBy && *localBest > kMoveAtLeast) {
                windowLag = static_cast<std::ptrdiff_t>(r) - (from + (localBest - local.begin()));
            }
            if (windowCorrelation < kAlignedAtLeast && searchesLeft > 0) {
                // Lost: the music may go on from far away, a second of it looked for in the whole rendering.
                --searchesLeft;
                const std::size_t length = std::min(kRefind, end - r);
                const Found found = FindInRendering(recording.data() + r, length, rendering);
                if (found.correlation > kMoveAtLeast && found.at >= 0) {
                    const std::ptrdiff_t foundLag = static_cast<std::ptrdiff_t>(r) - found.at;
                    result.jumps.push_back(
                            {Ms(double(static_cast<std::ptrdiff_t>(r) - lag)), Ms(double(foundLag - lag))});
                    lag = windowLag = foundLag;
                    pending = false;
                    windowCorrelation = found.correlation;
                }
            }
            result.lowestWindow = std::min(result.lowestWindow, windowCorrelation);
            if (std::abs(windowLag - lag) >= kJumpSamples) {
                if (pending && std::abs(pendingLag - windowLag) < kJumpSamples) {
                    result.jumps.push_back(
                            {Ms(double(static_cast<std::ptrdiff_t>(pendingAt) - lag)), Ms(double(windowLag - lag))});
                    lag = windowLag;
                    pending = false;
                } else {
                    pending = true;
                    pendingLag = windowLag;
                    pendingAt = r;
                }
            } else {
                pending = false;
            }
        }
        for (std::size_t b = r; b < r + kWindow; b += kBlock) {
            const std::size_t length = std::min(kBlock, r + kWindow - b);
            const double renderingLevel = LevelAt(rendering, static_cast<std::ptrdiff_t>(b) - windowLag, length);
            const double recordingLevel = LevelAt(recording, static_cast<std::ptrdiff_t>(b), length);
            gapFinder.Block(b, b + length,
                            renderingLevel > kSoundLevel && recordingLevel < kSilentShare * renderingLevel, lag);
        }
        for (std::size_t i = r; i < r + kWindow; ++i) {
            const double x = recording[i], y = rendering[std::size_t(static_cast<std::ptrdiff_t>(i) - windowLag)];
            crossSum += x * y;
            recordingEnergy += x * x;
            renderingEnergy += y * y;
        }
    }
    gapFinder.Close();
    result.comparedMs = Ms(double(r - compareFrom));
    const double scale = std::sqrt(recordingEnergy * renderingEnergy);
    result.correlation = scale > 0.0 ? crossSum / scale : 0.0;
    return result;
}

std::string Describe(const Comparison& comparison) {
    std::string text;
    char line[160];
    const auto add = [&](const char* format, auto... values) {
        std::snprintf(line, sizeof line, format, values...);
        text += line;
    };
    add("aligned %s\n", comparison.aligned ? "yes" : "no");
    add("offset_ms %.1f\nfrom_ms %.1f\ncompared_ms %.1f\n", comparison.offsetMs, comparison.fromMs,
        comparison.comparedMs);
    add("correlation %.5f\nlowest_window %.5f\n", comparison.correlation, comparison.lowestWindow);
    add("gaps %zu\n", comparison.gaps.size());
    for (const Gap& gap : comparison.gaps) {
        add("gap at_ms %.1f length_ms %.1f\n", gap.atMs, gap.lengthMs);
    }
    add("jumps %zu\n", comparison.jumps.size());
    for (const Jump& jump : comparison.jumps) {
        add("jump at_ms %.1f shift_ms %.2f\n", jump.atMs, jump.shiftMs);
    }
    return text;
}

}  // namespace vextil::e2e
