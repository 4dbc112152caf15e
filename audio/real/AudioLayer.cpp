// The audio calls' state machine over the mixer and the output device.
#include "audio/real/AudioLayer.h"

#include "audio/real/module/ModuleFile.h"
#include "audio/real/stream/StreamLoader.h"
#include "audio/real/url/UrlStream.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace vextil::audio {
namespace {

// Turns the audio calls into changes on a table of channels that the mixer plays from, with the
// output device on its own thread reading that table. Init opens the way for loading; a load
// builds a source, wraps it in a channel and returns a handle, and Play, StopChannel, Length and
// Position then find the channel by that handle. Changes to a channel in that table are made under
// the device's lock. Channels and effects draw their handles from one counter, and a second map
// leads from an effect back to its channel. Unknown handles yield false, zero, null or a negative
// time.
constexpr const char* kNoSoundDescription = "No sound";
constexpr float kMinBufferSeconds = 0.1f;
constexpr float kMaxBufferSeconds = 5.0f;

BassDword ClampToDword(std::uint64_t bytes) {
    // Limits before narrowing: 5,000,000,000 bytes gives 4,294,967,295, where a bare cast would
    // wrap round to 705,032,704.
    return static_cast<BassDword>(std::min<std::uint64_t>(bytes, std::numeric_limits<BassDword>::max()));
}

}  // namespace

AudioLayer::~AudioLayer() {
    Free();
}

void AudioLayer::RefreshDescriptions() {
    std::vector<std::string> names{kNoSoundDescription};
    for (auto& name : device_.DeviceNames()) {
        names.push_back(std::move(name));
    }
    // Texts handed out earlier stay valid: a name seen before reuses its stored copy.
    descriptions_.clear();
    for (const auto& name : names) {
        // The pointers stored below point into these strings, so descriptionTexts_ must be a
        // container that leaves its elements in place as it grows, and entries are never removed
        // from it here.
        auto stored = std::find(descriptionTexts_.begin(), descriptionTexts_.end(), name);
        if (stored == descriptionTexts_.end()) {
            stored = descriptionTexts_.insert(descriptionTexts_.end(), name);
        }
        descriptions_.push_back(stored->c_str());
    }
}

const char* AudioLayer::DeviceDescription(BassDword index) {
    // Asking for index 0 scans the devices again, so a caller counting up from 0 sees one
    // unchanging list until the null. With two devices, 0 is "No sound", 1 and 2 are the devices
    // and 3 gives null.
    if (index == 0 || descriptions_.empty()) {
        RefreshDescriptions();
    }
    return index < descriptions_.size() ? descriptions_[index] : nullptr;
}

bool AudioLayer::Init(std::int32_t device) {
    // A second Init is refused until Free has run.
    if (initialised_) {
        return false;
    }
    initialised_ = true;
    // Device 0 is the silent choice: the layer counts as initialised and loads channels, but no
    // device is opened.
    outputWanted_ = device != 0;
    if (!outputWanted_) {
        return true;
    }
    // The device opens on the output thread: until it is there the layer answers as with one, and the music
    // starts when it comes.
    if (!device_.Open(device, mixer_)) {
        return false;
    }
    device_.SetPaused(false);
    return true;
}

void AudioLayer::PrepareOutput() {
    device_.Prepare();
}

bool AudioLayer::Start() {
    if (!initialised_) {
        return false;
    }
    device_.SetPaused(false);
    return true;
}

bool AudioLayer::Stop() {
    if (!initialised_) {
        return false;
    }
    device_.SetPaused(true);
    return true;
}

bool AudioLayer::Free() {
    if (!initialised_) {
        return false;
    }
    // Closing comes first because the channels are cleared below without the device's lock.
    device_.Close();
    mixer_.Channels().clear();
    effectOwners_.clear();
    initialised_ = false;
    return true;
}

void AudioLayer::SimulateOutputLoss() {
    device_.SimulateLoss();
}

float AudioLayer::SetBufferLength(float seconds) {
    // Zero, negative, infinite and NaN lengths change nothing, and the caller gets the length
    // already in force. Others are clamped: 0.02 becomes 0.1, and 10 becomes 5.
    if (std::isfinite(seconds) && seconds > 0.0f) {
        bufferSeconds_ = std::clamp(seconds, kMinBufferSeconds, kMaxBufferSeconds);
        const auto frames = static_cast<std::size_t>(std::lround(bufferSeconds_ * kOutputRate));
        // Only the device's share is capped at kMaxDeviceBufferFrames; bufferSeconds_ keeps the
        // longer value, which is returned and also passed to internet streams.
        device_.SetBufferFrames(std::min(frames, kMaxDeviceBufferFrames));
    }
    return bufferSeconds_;
}

BassDword AudioLayer::NextHandle() {
    // Handles are not reused soon, so a stale handle finds nothing.
    do {
        // The counter wraps to 0 after its highest value, and 0 means "no handle", so the loop
        // steps past it as well as past numbers still held by a channel or an effect.
        ++lastHandle_;
    } while (lastHandle_ == 0 || mixer_.Channels().contains(lastHandle_) || effectOwners_.contains(lastHandle_));
    return lastHandle_;
}

BassHandle AudioLayer::Add(Channel channel) {
    // Whatever was prepared was not what the game plays.
    prepared_ = PreparedModule();
    const BassHandle handle = NextHandle();
    const OutputDevice::Lock lock(device_);
    mixer_.Channels().emplace(handle, std::move(channel));
    return handle;
}

Channel* AudioLayer::Find(BassHandle handle, ChannelKind kind) {
    const auto found = mixer_.Channels().find(handle);
    // A handle of the other kind counts as unknown, so a module cannot be freed or played through
    // a stream call. The pointer stays good until that channel is removed, as map entries do not
    // move.
    return found != mixer_.Channels().end() && found->second.kind == kind ? &found->second : nullptr;
}

const Channel* AudioLayer::Find(BassHandle handle) const {
    const auto found = mixer_.Channels().find(handle);
    return found != mixer_.Channels().end() ? &found->second : nullptr;
}

BassHandle AudioLayer::CreateFileStream(const char* file, BassDword flags) {
    if (!initialised_ || file == nullptr) {
        return 0;
    }
    const StreamFlags streamFlags{(flags & kBassSampleMono) != 0, (flags & kBassHalfRate) != 0};
    // Loading happens before Add takes the device's lock, so a slow file does not hold up the
    // output.
    auto source = LoadStreamFile(file, streamFlags);
    if (!source) {
        return 0;
    }
    Channel channel;
    channel.kind = ChannelKind::Stream;
    channel.source = std::move(source);
    channel.effectsAllowed = (flags & kBassSampleFx) != 0;
    return Add(std::move(channel));
}

BassHandle AudioLayer::LoadModule(const char* file, BassDword flags) {
    if (!initialised_ || file == nullptr) {
        return 0;
    }
    auto module = LoadModuleFile(file, ModuleFlags{(flags & kBassMusicRamp) != 0}, &prepared_);
    // The prepared module serves one load at most: it is dropped here even when loading failed.
    prepared_ = PreparedModule();
    if (!module) {
        return 0;
    }
    Channel channel;
    channel.kind = ChannelKind::Module;
    // Must be read before the next line moves the module away.
    channel.orderCount = module->OrderCount();
    channel.source = std::move(module);
    // A module is rendered to float by the layer itself, so it takes effects whatever its flags.
    channel.effectsAllowed = true;
    return Add(std::move(channel));
}

BassHandle AudioLayer::CreateUrlStream(const char* url, BassDword flags, const char* save) {
    if (!initialised_ || url == nullptr) {
        return 0;
    }
    auto source = OpenUrlStream(url, save != nullptr ? save : "", (flags & kBassStreamRestrate) != 0, bufferSeconds_,
                                urlLimits_);
    if (!source) {
        return 0;
    }
    Channel channel;
    channel.kind = ChannelKind::Stream;
    channel.source = std::move(source);
    channel.effectsAllowed = (flags & kBassSampleFx) != 0;
    return Add(std::move(channel));
}

bool AudioLayer::FreeChannel(BassHandle handle, ChannelKind kind) {
    Channel* channel = Find(handle, kind);
    if (channel == nullptr) {
        return false;
    }
    // The effects' entries go with their channel, so an old effect handle finds no owner
    // afterwards.
    for (const auto& effect : channel->effects) {
        effectOwners_.erase(effect.first);
    }
    // Declared outside the locked block so that extract merely unlinks the channel under the lock,
    // and its destruction waits until the lock is released.
    std::map<BassHandle, Channel>::node_type removed;
    {
        const OutputDevice::Lock lock(device_);
        removed = mixer_.Channels().extract(handle);
    }
    return true;  // the channel's source is released here, outside the audio thread's lock
}

bool AudioLayer::Play(BassHandle handle, ChannelKind kind, bool restart) {
    Channel* channel = Find(handle, kind);
    if (channel == nullptr || !device_.TakesChannels()) {
        return false;
    }
    device_.ChannelStarting();
    const OutputDevice::Lock lock(device_);
    // A channel that has played to its end starts again from the beginning.
    if (restart || channel->source->Ended()) {
        channel->source->Rewind();
    }
    // A source that is still at its end after rewinding has nothing to play, so the channel stays
    // stopped and the call reports false.
    channel->playing = !channel->source->Ended();
    return channel->playing;
}

bool AudioLayer::StopChannel(BassHandle handle) {
    const auto found = mixer_.Channels().find(handle);
    if (found == mixer_.Channels().end()) {
        return false;
    }
    const OutputDevice::Lock lock(device_);
    // The position is kept, so a later Play without restart goes on from here.
    found->second.playing = false;
    return true;
}

BassDword AudioLayer::Length(BassHandle handle, ChannelKind kind) const {
    const Channel* channel = Find(handle);
    if (channel == nullptr || channel->kind != kind) {
        return 0;
    }
    const OutputDevice::Lock lock(device_);
    return ClampToDword(channel->source->LengthBytes());
}

BassDword AudioLayer::OrderCount(BassHandle handle) const {
    const Channel* channel = Find(handle);
    return channel != nullptr && channel->kind == ChannelKind::Module ? channel->orderCount : 0;
}

BassDword AudioLayer::Position(BassHandle handle) const {
    const Channel* channel = Find(handle);
    if (channel == nullptr) {
        return 0;
    }
    const OutputDevice::Lock lock(device_);
    return ClampToDword(channel->source->PositionBytes());
}

float AudioLayer::BytesToSeconds(BassHandle handle, BassDword bytes) const {
    const Channel* channel = Find(handle);
    if (channel == nullptr) {
        return -1.0f;
    }
    // Divides as double because a float cannot hold every 32-bit count exactly. At 176,400 bytes
    // per second, 88,200 bytes give 0.5.
    return static_cast<float>(static_cast<double>(bytes) / channel->source->BytesPerSecond());
}

BassFx AudioLayer::SetEffect(BassHandle handle, BassDword type) {
    const auto found = mixer_.Channels().find(handle);
    if (type != kBassFxParamEq || found == mixer_.Channels().end()) {
        return 0;
    }
    Channel& channel = found->second;
    if (!channel.effectsAllowed || channel.effects.size() >= kMaxEffectsPerChannel) {
        return 0;
    }
    const BassFx fx = NextHandle();
    {
        const OutputDevice::Lock lock(device_);
        // Adding a band may move the existing ones, so this needs the lock, and a pointer from
        // FindEffect must not be kept across it.
        channel.effects.emplace_back(fx, PeakingBand());
    }
    effectOwners_.emplace(fx, handle);
    return fx;
}

PeakingBand* AudioLayer::FindEffect(BassFx fx) {
    // Shares the const search; the cast merely undoes the as_const, since this object is not const
    // here.
    return const_cast<PeakingBand*>(std::as_const(*this).FindEffect(fx));
}

const PeakingBand* AudioLayer::FindEffect(BassFx fx) const {
    const auto owner = effectOwners_.find(fx);
    if (owner == effectOwners_.end()) {
        return nullptr;
    }
    const auto channel = mixer_.Channels().find(owner->second);
    if (channel == mixer_.Channels().end()) {
        return nullptr;
    }
    for (const auto& [id, band] : channel->second.effects) {
        if (id == fx) {
            return &band;
        }
    }
    return nullptr;
}

bool AudioLayer::SetEffectParameters(BassFx fx, const BassParamEq& parameters) {
    PeakingBand* band = FindEffect(fx);
    if (band == nullptr) {
        return false;
    }
    // The lock keeps the output from mixing with a half-changed band.
    const OutputDevice::Lock lock(device_);
    return band->SetParameters(parameters);
}

bool AudioLayer::GetEffectParameters(BassFx fx, BassParamEq& parameters) const {
    const PeakingBand* band = FindEffect(fx);
    if (band == nullptr) {
        return false;
    }
    parameters = band->Parameters();
    return true;
}

}  // namespace vextil::audio
