// The background decoding of streams.
#include "audio/real/stream/StreamDecoder.h"
#include "libs/Libraries.h"

#include "audio/real/Limits.h"

#include <algorithm>
#include <cmath>

namespace vextil::audio {
namespace {

// File frames decoded at a time.
constexpr std::size_t kPieceFrames = 4096;

// Anything not a number is silent; the rest stays within the mix's range.
float Clean(float sample) {
    return std::isnan(sample) ? 0.0f : std::clamp(sample, -1.0f, 1.0f);
}

}  // namespace

StreamDecoder::StreamDecoder(SNDFILE* file, int fileChannels, std::unique_ptr<StreamPipeline> pipeline,
                             std::size_t ringFrames, bool ownThread)
    : file_(file),
      fileChannels_(std::max(1, fileChannels)),
      ownThread_(ownThread),
      pipeline_(std::move(pipeline)),
      ring_(ringFrames),
      fileFrames_(kPieceFrames * static_cast<std::size_t>(fileChannels_)) {}

StreamDecoder::~StreamDecoder() {
    StopThread();
}

bool StreamDecoder::Start() {
    while (DecodeStep() && pendingWritten_ == pending_.size() / 2) {
    }
    if (decodedChannelFrames_.load() == 0 && ring_.AvailableFrames() == 0) {
        return false;
    }
    if (!finished_.load() && ownThread_) {
        stop_ = false;
        thread_ = std::thread([this] { Run(); });
    }
    return true;
}

bool StreamDecoder::Rewind() {
    StopThread();
    if (libs::sf_seek(file_.get(), 0, SEEK_SET) != 0 && !OpenAnew()) {
        // A stream that cannot go back carries on from where it was, so that it still plays to its end.
        if (ownThread_ && !finished_.load()) {
            stop_ = false;
            thread_ = std::thread([this] { Run(); });
        }
        return false;
    }
    pipeline_->Reset();
    ring_.Clear();
    pending_.clear();
    pendingWritten_ = 0;
    lastPieceDecoded_ = false;
    finished_ = false;
    taken_ = 0;
    decodedChannelFrames_ = 0;
    stop_ = false;
    if (ownThread_) {
        thread_ = std::thread([this] { Run(); });
    }
    return true;
}

bool StreamDecoder::OpenAnew() {
    if (!reopen_) {
        return false;
    }
    file_.reset();
    // Should the file no longer open, the stream has nothing more to give and ends.
    file_.reset(reopen_());
    return true;
}

void StreamDecoder::StopThread() {
    if (!thread_.joinable()) {
        return;
    }
    stop_.store(true);
    if (waiting_.exchange(false)) {
        wake_.release();
    }
    thread_.join();
}

std::size_t StreamDecoder::Read(float* stereo, std::size_t frames) {
    const std::size_t got = ring_.Read(stereo, frames);
    taken_.fetch_add(got, std::memory_order_release);
    // Pairs with the fence in WaitForRoom, so that one side always sees the other's last step.
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (ring_.AvailableFrames() <= ring_.CapacityFrames() / 2 && waiting_.load(std::memory_order_relaxed) &&
        waiting_.exchange(false)) {
        wake_.release();
    }
    return got;
}

void StreamDecoder::Run() {
    while (!stop_.load()) {
        if (!DecodeStep()) {
            return;
        }
        if (pendingWritten_ < pending_.size() / 2) {
            WaitForRoom();
        }
    }
}

void StreamDecoder::WaitForRoom() {
    waiting_.store(true);
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (stop_.load() || ring_.AvailableFrames() <= ring_.CapacityFrames() / 2) {
        // Already there: take the hand-over back, unless the other side has just taken it and owes a release.
        if (waiting_.exchange(false)) {
            return;
        }
    }
    wake_.acquire();
}

bool StreamDecoder::DecodeStep() {
    if (pendingWritten_ == pending_.size() / 2) {
        if (lastPieceDecoded_ || !DecodeNextPiece()) {
            finished_.store(true, std::memory_order_release);
            return false;
        }
    }
    const std::size_t frames = pending_.size() / 2;
    pendingWritten_ += ring_.Write(pending_.data() + 2 * pendingWritten_, frames - pendingWritten_);
    return true;
}

bool StreamDecoder::DecodeNextPiece() {
    const sf_count_t got =
            file_ ? libs::sf_readf_float(file_.get(), fileFrames_.data(), static_cast<sf_count_t>(kPieceFrames)) : 0;
    const bool last = got <= 0;
    converted_.clear();
    if (!pipeline_->Push(fileFrames_.data(), last ? 0 : static_cast<std::size_t>(got), last, converted_)) {
        return false;
    }
    decodedChannelFrames_.store(pipeline_->ChannelFrames(), std::memory_order_release);
    lastPieceDecoded_ = last;
    pending_.clear();
    pendingWritten_ = 0;
    if (pipeline_->ChannelCount() == 1) {
        pending_.reserve(converted_.size() * 2);
        for (const float sample : converted_) {
            pending_.push_back(Clean(sample));
            pending_.push_back(Clean(sample));
        }
    } else {
        pending_.reserve(converted_.size());
        for (const float sample : converted_) {
            pending_.push_back(Clean(sample));
        }
    }
    // The last call may bring only the converter's tail, or nothing at all.
    return !(last && pending_.empty());
}

}  // namespace vextil::audio
