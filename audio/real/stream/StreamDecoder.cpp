// The background decoding of streams, files and downloads alike.
#include "audio/real/stream/StreamDecoder.h"

#include "audio/real/Limits.h"

#include <algorithm>
#include <cmath>

namespace vextil::audio {
namespace {

// Source frames decoded at a time.
constexpr std::size_t kPieceFrames = 4096;

// Anything not a number is silent; the rest stays within the mix's range (a float file may hold any value, and
// the mixer's clamp lets not-a-number through).
float Clean(float sample) {
    return std::isnan(sample) ? 0.0f : std::clamp(sample, -1.0f, 1.0f);
}

}  // namespace

StreamDecoder::StreamDecoder(std::unique_ptr<DecodedSource> source, StreamFlags flags, std::size_t ringFrames,
                             bool ownThread)
    : flags_(flags), ownThread_(ownThread), ring_(ringFrames) {
    Adopt(std::move(source));
}

StreamDecoder::StreamDecoder(Opener opener, StreamFlags flags, std::size_t ringFrames)
    : opener_(std::move(opener)), flags_(flags), ownThread_(true), ring_(ringFrames) {}

StreamDecoder::~StreamDecoder() {
    StopThread();
}

void StreamDecoder::Adopt(std::unique_ptr<DecodedSource> source) {
    source_ = std::move(source);
    if (!source_) {
        return;
    }
    pipeline_ = std::make_unique<StreamPipeline>(source_->Rate(), source_->Channels(), flags_, source_->NominalRate());
    // A download plays whatever comes, its header's length only reported.
    lengthFrames_ = opener_ ? 0 : source_->LengthFrames();
    lengthChannelFrames_ = pipeline_->ChannelFramesOf(source_->LengthFrames());
    sourceFrames_.resize(kPieceFrames * static_cast<std::size_t>(std::max(1, source_->Channels())));
}

bool StreamDecoder::Start() {
    if (opener_) {
        StartThread();
        return true;
    }
    if (!Valid()) {
        return false;
    }
    while (DecodeStep() && pendingWritten_ == pending_.size() / 2) {
    }
    if (decodedChannelFrames_.load() == 0 && ring_.AvailableFrames() == 0) {
        return false;
    }
    if (!finished_.load() && ownThread_) {
        StartThread();
    }
    return true;
}

void StreamDecoder::StartThread() {
    stop_ = false;
    thread_ = std::thread([this] { opener_ && !source_ ? OpenAndRun() : Run(); });
}

void StreamDecoder::OpenAndRun() {
    Adopt(opener_());
    const bool opened = Valid() && !stop_.load();
    {
        const std::lock_guard lock(openMutex_);
        openDone_ = true;
        opened_ = opened;
    }
    openChanged_.notify_all();
    if (!opened) {
        finished_.store(true, std::memory_order_release);
        return;
    }
    Run();
}

bool StreamDecoder::WaitOpened(std::chrono::milliseconds timeout) {
    std::unique_lock lock(openMutex_);
    openChanged_.wait_for(lock, timeout, [this] { return openDone_; });
    return opened_;
}

bool StreamDecoder::Rewind() {
    if (!source_) {
        return false;
    }
    StopThread();
    if (!source_->Rewind()) {
        // A stream that cannot go back carries on from where it was, so that it still plays to its end.
        if (ownThread_ && !finished_.load()) {
            StartThread();
        }
        return false;
    }
    pipeline_->Reset();
    ring_.Clear();
    pending_.clear();
    pendingWritten_ = 0;
    sourceFramesRead_ = 0;
    lastPieceDecoded_ = false;
    finished_ = false;
    taken_ = 0;
    decodedChannelFrames_ = 0;
    if (ownThread_) {
        StartThread();
    }
    return true;
}

void StreamDecoder::RequestStop() {
    stop_.store(true);
    if (waiting_.exchange(false)) {
        wake_.release();
    }
}

void StreamDecoder::StopThread() {
    if (!thread_.joinable()) {
        return;
    }
    RequestStop();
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
    // A stream whose length is known plays to it and no further, so that what it reports is what it plays.
    std::size_t wanted = kPieceFrames;
    if (lengthFrames_ > 0) {
        wanted = static_cast<std::size_t>(std::min<std::uint64_t>(wanted, lengthFrames_ - sourceFramesRead_));
    }
    const std::size_t got = wanted > 0 ? source_->Read(sourceFrames_.data(), wanted) : 0;
    sourceFramesRead_ += got;
    const bool last = got == 0;
    converted_.clear();
    if (!pipeline_->Push(sourceFrames_.data(), got, last, converted_)) {
        return false;
    }
    decodedChannelFrames_.store(pipeline_->ChannelFrames(), std::memory_order_release);
    lastPieceDecoded_ = last;
    pending_.clear();
    pendingWritten_ = 0;
    // The mix is stereo: a mono channel is heard on both sides.
    const bool mono = pipeline_->ChannelCount() == 1;
    pending_.reserve(mono ? converted_.size() * 2 : converted_.size());
    for (const float sample : converted_) {
        pending_.push_back(Clean(sample));
        if (mono) {
            pending_.push_back(Clean(sample));
        }
    }
    // The last call may bring only the converter's tail, or nothing at all.
    return !(last && pending_.empty());
}

}  // namespace vextil::audio
