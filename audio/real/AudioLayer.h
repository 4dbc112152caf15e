// The state behind the audio calls: initialisation, the output device, the open channels and their effects.
#pragma once

#include "audio/Bass.h"
#include "audio/real/Limits.h"
#include "audio/real/module/PreparedModule.h"
#include "audio/real/output/Mixer.h"
#include "audio/real/output/OutputDevice.h"

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

namespace vextil::audio {

// Not thread-safe by itself: the calls serialise on one mutex before they reach it.
class AudioLayer {
public:
    AudioLayer() = default;
    ~AudioLayer();
    AudioLayer(const AudioLayer&) = delete;
    AudioLayer& operator=(const AudioLayer&) = delete;

    // Index 0 is "No sound", then SDL's output devices; null past the end. Texts stay valid for the process.
    const char* DeviceDescription(BassDword index);
    // Always leaves the layer initialised (channels open and are measured); true when the output asked for is
    // being opened, false when the layer runs without sound. False and no change when already initialised. It
    // never waits for the device, which opens on the output thread.
    bool Init(std::int32_t device);
    // SDL's audio set up ahead of Init, on the output thread.
    void PrepareOutput();
    bool Start();
    bool Stop();
    bool Free();
    // The decode-ahead of internet streams opened from now on, 0.1 to 5 seconds, and the output device's buffer, up
    // to kMaxDeviceBufferFrames (until it is asked, and again after Free, the device keeps kMixBlockFrames); a
    // value not above 0 changes nothing. Returns the length in force.
    float SetBufferLength(float seconds);

    BassHandle CreateFileStream(const char* file, BassDword flags);
    BassHandle LoadModule(const char* file, BassDword flags);
    BassHandle CreateUrlStream(const char* url, BassDword flags, const char* save);
    bool FreeChannel(BassHandle handle, ChannelKind kind);

    // False for a handle of the other kind, and when there is no output (none asked for, or none came): then
    // nothing plays and positions stay where they are. While a device is being opened or looked for again after a
    // loss a channel starts, and its position moves once a device takes the mix. A channel that has ended starts
    // over.
    bool Play(BassHandle handle, ChannelKind kind, bool restart);
    bool StopChannel(BassHandle handle);

    // Lengths and positions are 0 for handle 0, an unknown handle, or (lengths) a handle of the other kind. A
    // stopped channel stays where it stopped; an ended one stands at its length.
    BassDword Length(BassHandle handle, ChannelKind kind) const;
    BassDword OrderCount(BassHandle handle) const;
    BassDword Position(BassHandle handle) const;
    // Negative for handle 0 or an unknown handle.
    float BytesToSeconds(BassHandle handle, BassDword bytes) const;

    // Streams take effects when opened with the effects flag, modules always; only type 7 exists.
    BassFx SetEffect(BassHandle handle, BassDword type);
    bool SetEffectParameters(BassFx fx, const BassParamEq& parameters);
    bool GetEffectParameters(BassFx fx, BassParamEq& parameters) const;

    void SetUrlLimits(const UrlLimits& limits) { urlLimits_ = limits; }
    // A module parsed ahead, which the next module load takes when it reads the same bytes; that load, or any
    // channel opened before it, lets it go.
    void Adopt(PreparedModule prepared) { prepared_ = std::move(prepared); }
    // For tests: the output device counts as lost, as when it is unplugged; another opens in its place.
    void SimulateOutputLoss();

private:
    BassHandle Add(Channel channel);
    Channel* Find(BassHandle handle, ChannelKind kind);
    const Channel* Find(BassHandle handle) const;
    PeakingBand* FindEffect(BassFx fx);
    const PeakingBand* FindEffect(BassFx fx) const;
    void RefreshDescriptions();
    BassDword NextHandle();

    bool initialised_ = false;
    bool outputWanted_ = false;
    Mixer mixer_;
    OutputDevice device_;  // after the mixer: closed before the mixer goes
    std::map<BassFx, BassHandle> effectOwners_;
    BassDword lastHandle_ = 0;
    float bufferSeconds_ = 0.5f;
    UrlLimits urlLimits_;
    std::deque<std::string> descriptionTexts_;
    std::vector<const char*> descriptions_;
    PreparedModule prepared_;
};

}  // namespace vextil::audio
