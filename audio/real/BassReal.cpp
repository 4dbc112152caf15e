// The audio calls over the real layer: each call from the program's thread takes the one layer mutex.
#include "audio/Bass.h"
#include "audio/LayerControl.h"
#include "audio/real/AudioLayer.h"
#include "audio/real/module/PreparedModule.h"
#include "libs/Libraries.h"

#include <condition_variable>
#include <mutex>
#include <string>

namespace {

using vextil::audio::AudioLayer;
using vextil::audio::ChannelKind;
using vextil::audio::PreparedModule;

struct LayerState {
    std::mutex mutex;
    AudioLayer layer;
    // A warm-up made and not yet run: the calls wait for it.
    bool warmUpPending = false;
    std::condition_variable warmUpDone;
    // What the last warm-up got ready, until the first call after it hands the song to the layer.
    PreparedModule prepared;
    bool preparedWaiting = false;
};

LayerState& State() {
    static LayerState state;
    return state;
}

// Runs call on the layer under its mutex, once no warm-up is pending.
template <typename Call>
auto Locked(Call call) {
    LayerState& state = State();
    std::unique_lock lock(state.mutex);
    state.warmUpDone.wait(lock, [&state] { return !state.warmUpPending; });
    if (state.preparedWaiting) {
        state.layer.Adopt(std::move(state.prepared));
        state.preparedWaiting = false;
    }
    return call(state.layer);
}

BassBool AsBool(bool value) {
    return value ? 1 : 0;
}

}  // namespace

namespace vextil::audio {

SoundWarmUp::SoundWarmUp(const char* likelySong) : song_(likelySong != nullptr ? likelySong : "") {
    LayerState& state = State();
    const std::lock_guard lock(state.mutex);
    owner_ = !state.warmUpPending;
    state.warmUpPending = true;
}

SoundWarmUp::~SoundWarmUp() {
    if (owner_ && !ran_) {
        LayerState& state = State();
        const std::lock_guard lock(state.mutex);
        state.warmUpPending = false;
        state.warmUpDone.notify_all();
    }
}

void SoundWarmUp::Run() {
    if (!owner_ || ran_) {
        return;
    }
    ran_ = true;
    // The song first: its parse needs libopenmpt alone, so it waits for no library it does not use, and the
    // title's first frame comes sooner in this order than with SDL and its libraries loaded before it.
    using libs::Library;
    libs::Load(Library::Openmpt);
    PreparedModule prepared = song_.empty() ? PreparedModule() : PreparedModule::Read(song_.c_str());
    for (const Library library : {Library::Sdl, Library::Sndfile, Library::Mpg123, Library::Vorbisfile,
                                  Library::Opusfile, Library::Flac, Library::Samplerate}) {
        libs::Load(library);
    }

    LayerState& state = State();
    const std::lock_guard lock(state.mutex);
    state.prepared = std::move(prepared);
    state.preparedWaiting = true;
    // SDL's audio is set up on the output thread from now on, beside the rest of the start-up; the calls do not
    // wait for it, which may take as long as a sound server takes to answer.
    state.layer.PrepareOutput();
    state.warmUpPending = false;
    state.warmUpDone.notify_all();
}

void SetUrlLimits(const UrlLimits& limits) {
    Locked([&](AudioLayer& layer) {
        layer.SetUrlLimits(limits);
        return 0;
    });
}

void SimulateOutputLoss() {
    Locked([](AudioLayer& layer) {
        layer.SimulateOutputLoss();
        return 0;
    });
}

}  // namespace vextil::audio

const char* BASS_GetDeviceDescription(BassDword device) {
    return Locked([&](AudioLayer& layer) { return layer.DeviceDescription(device); });
}

BassBool BASS_Init(std::int32_t device, BassDword, BassDword, BassWindow) {
    return Locked([&](AudioLayer& layer) { return AsBool(layer.Init(device)); });
}

BassBool BASS_Start() {
    return Locked([](AudioLayer& layer) { return AsBool(layer.Start()); });
}

BassBool BASS_Stop() {
    return Locked([](AudioLayer& layer) { return AsBool(layer.Stop()); });
}

BassBool BASS_Free() {
    return Locked([](AudioLayer& layer) { return AsBool(layer.Free()); });
}

float BASS_SetBufferLength(float seconds) {
    return Locked([&](AudioLayer& layer) { return layer.SetBufferLength(seconds); });
}

BassHandle BASS_StreamCreateFile(BassBool mem, const void* file, BassDword offset, BassDword length, BassDword flags) {
    // Only whole files by name.
    if (mem != 0 || offset != 0 || length != 0) {
        return 0;
    }
    return Locked([&](AudioLayer& layer) { return layer.CreateFileStream(static_cast<const char*>(file), flags); });
}

BassHandle BASS_MusicLoad(BassBool mem, const void* file, BassDword offset, BassDword length, BassDword flags) {
    if (mem != 0 || offset != 0 || length != 0) {
        return 0;
    }
    return Locked([&](AudioLayer& layer) { return layer.LoadModule(static_cast<const char*>(file), flags); });
}

BassHandle BASS_StreamCreateURL(const char* url, BassDword offset, BassDword flags, const char* save) {
    if (offset != 0) {
        return 0;
    }
    return Locked([&](AudioLayer& layer) { return layer.CreateUrlStream(url, flags, save); });
}

BassBool BASS_StreamFree(BassHandle stream) {
    return Locked([&](AudioLayer& layer) { return AsBool(layer.FreeChannel(stream, ChannelKind::Stream)); });
}

BassBool BASS_MusicFree(BassHandle music) {
    return Locked([&](AudioLayer& layer) { return AsBool(layer.FreeChannel(music, ChannelKind::Module)); });
}

BassBool BASS_StreamPlay(BassHandle stream, BassBool flush, BassDword) {
    return Locked([&](AudioLayer& layer) { return AsBool(layer.Play(stream, ChannelKind::Stream, flush != 0)); });
}

BassBool BASS_MusicPlay(BassHandle music) {
    return Locked([&](AudioLayer& layer) { return AsBool(layer.Play(music, ChannelKind::Module, false)); });
}

BassBool BASS_ChannelStop(BassHandle channel) {
    return Locked([&](AudioLayer& layer) { return AsBool(layer.StopChannel(channel)); });
}

BassDword BASS_StreamGetLength(BassHandle stream) {
    return Locked([&](AudioLayer& layer) { return layer.Length(stream, ChannelKind::Stream); });
}

BassDword BASS_MusicGetLength(BassHandle music, BassBool playLength) {
    return Locked([&](AudioLayer& layer) {
        return playLength != 0 ? layer.Length(music, ChannelKind::Module) : layer.OrderCount(music);
    });
}

BassDword BASS_ChannelGetPosition(BassHandle channel) {
    return Locked([&](AudioLayer& layer) { return layer.Position(channel); });
}

float BASS_ChannelBytes2Seconds(BassHandle channel, BassDword bytes) {
    return Locked([&](AudioLayer& layer) { return layer.BytesToSeconds(channel, bytes); });
}

BassFx BASS_ChannelSetFX(BassHandle channel, BassDword type) {
    return Locked([&](AudioLayer& layer) { return layer.SetEffect(channel, type); });
}

BassBool BASS_FXSetParameters(BassFx fx, const void* parameters) {
    if (parameters == nullptr) {
        return 0;
    }
    return Locked([&](AudioLayer& layer) {
        return AsBool(layer.SetEffectParameters(fx, *static_cast<const BassParamEq*>(parameters)));
    });
}

BassBool BASS_FXGetParameters(BassFx fx, void* parameters) {
    if (parameters == nullptr) {
        return 0;
    }
    return Locked([&](AudioLayer& layer) {
        return AsBool(layer.GetEffectParameters(fx, *static_cast<BassParamEq*>(parameters)));
    });
}
