// The recording fake behind the audio layer's header: every function logs itself and answers from the script.
#include "audio/fake/BassFake.h"
#include "audio/LayerControl.h"

#include <charconv>
#include <cstdio>
#include <initializer_list>
#include <map>
#include <system_error>

namespace bassfake {
namespace {

// Stands in for the audio library so that tests can check which calls the engine makes and decide
// what it hears back. Each BASS function first logs its name and written-out arguments, then takes
// its result from the script, where queued answers go before a fallback. All of it rests on one
// shared State holding script, log, remembered effect records and effect counter, so whatever one
// test leaves there is seen by the next until Reset.
struct State {
    Script script;
    std::vector<Call> calls;
    std::map<BassFx, BassParamEq> fxRecords;
    BassFx nextFx = 1;
};

State& state() {
    static State instance;
    return instance;
}

// Callers widen with std::int64_t{...} because a 32-bit unsigned argument converts equally well to
// this overload and to the float one, which would be ambiguous. Widening also keeps high flag bits
// positive: 0x80000000 is logged as 2147483648.
std::string Number(std::int64_t value) {
    return std::to_string(value);
}

// Given no precision, to_chars writes the shortest digits that read back as the same float, so
// 0.1f is logged as 0.1 and expected texts in tests stay short.
std::string Number(float value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return result.ec == std::errc{} ? std::string(buffer, result.ptr) : std::string("?");
}

// A null pointer gives null without quotes, which keeps it apart from a real text "null". Any
// other pointer must lead to a zero-terminated string, as it is read up to the terminator.
std::string Text(const void* text) {
    if (text == nullptr) {
        return "null";
    }
    return "\"" + std::string(static_cast<const char*>(text)) + "\"";
}

// Written by hand rather than with %p, whose form differs between platforms; a null pointer gives
// 0x0.
std::string Pointer(const void* pointer) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "0x%llx",
                  static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(pointer)));
    return buffer;
}

std::string Record(const BassParamEq& record) {
    return "{" + Number(record.centreHz) + ", " + Number(record.bandwidthSemitones) + ", " + Number(record.gainDb) +
           "}";
}

void Log(const char* function, std::initializer_list<std::string> arguments) {
    std::string joined;
    for (const std::string& argument : arguments) {
        if (!joined.empty()) {
            joined += ", ";
        }
        joined += argument;
    }
    state().calls.push_back(Call{function, joined});
}

// Like Results::Next, but for answers whose fallback has to be worked out from the arguments of
// the call at hand.
template <typename T>
T Pop(std::deque<T>& queue, T fallback) {
    if (queue.empty()) {
        return fallback;
    }
    T result = queue.front();
    queue.pop_front();
    return result;
}

}  // namespace

// The reference stays good across Reset, which assigns new contents to the same State object.
Script& Answers() {
    return state().script;
}

const std::vector<Call>& Calls() {
    return state().calls;
}

std::vector<std::string> CallTexts(const std::string& function) {
    std::vector<std::string> texts;
    for (const Call& call : state().calls) {
        // An empty name lets every call through; otherwise the name must match in full, so
        // BASS_Stop does not bring in BASS_StreamStop or the like.
        if (function.empty() || call.function == function) {
            texts.push_back(call.text());
        }
    }
    return texts;
}

void Reset() {
    // Assigning a fresh State clears everything together, so the next unscripted effect handle is
    // 1 again and no old record can turn up under a reused handle.
    state() = State{};
}

void ClearCalls() {
    state().calls.clear();
}

}  // namespace bassfake

namespace vextil::audio {

// The program's own start-up makes one; the fake has no libraries or song to get ready.
SoundWarmUp::SoundWarmUp(const char* /*likelySong*/) {}
SoundWarmUp::~SoundWarmUp() = default;
// These definitions satisfy LayerControl.h and leave the shared state alone, so warm-up and
// control calls do not appear in the log.
void SoundWarmUp::Run() {}
// The fake opens no internet streams and has no device to lose.
void SetUrlLimits(const UrlLimits& /*limits*/) {}
void SimulateOutputLoss() {}

}  // namespace vextil::audio

using bassfake::Log;
using bassfake::Number;
using bassfake::state;

const char* BASS_GetDeviceDescription(BassDword device) {
    Log("BASS_GetDeviceDescription", {Number(std::int64_t{device})});
    const auto& descriptions = state().script.deviceDescriptions;
    // The pointer leads into the script's own string, so it holds only until the test changes that
    // list or calls Reset.
    return device < descriptions.size() ? descriptions[device].c_str() : nullptr;
}

BassBool BASS_Init(std::int32_t device, BassDword frequency, BassDword flags, BassWindow window) {
    Log("BASS_Init", {Number(std::int64_t{device}), Number(std::int64_t{frequency}), Number(std::int64_t{flags}),
                      bassfake::Pointer(window)});
    return state().script.init.Next();
}

BassBool BASS_Start() {
    Log("BASS_Start", {});
    return state().script.start.Next();
}

BassBool BASS_Stop() {
    Log("BASS_Stop", {});
    return state().script.stop.Next();
}

BassBool BASS_Free() {
    Log("BASS_Free", {});
    return state().script.free.Next();
}

float BASS_SetBufferLength(float seconds) {
    Log("BASS_SetBufferLength", {Number(seconds)});
    return bassfake::Pop(state().script.setBufferLength, seconds);
}

BassHandle BASS_StreamCreateFile(BassBool mem, const void* file, BassDword offset, BassDword length, BassDword flags) {
    Log("BASS_StreamCreateFile", {Number(std::int64_t{mem}), bassfake::Text(file), Number(std::int64_t{offset}),
                                  Number(std::int64_t{length}), Number(std::int64_t{flags})});
    // Unscripted, this answers 0, as do the other two open calls: a test that wants a channel has
    // to queue a handle or set the fallback.
    return state().script.streamCreateFile.Next();
}

BassHandle BASS_MusicLoad(BassBool mem, const void* file, BassDword offset, BassDword length, BassDword flags) {
    Log("BASS_MusicLoad", {Number(std::int64_t{mem}), bassfake::Text(file), Number(std::int64_t{offset}),
                           Number(std::int64_t{length}), Number(std::int64_t{flags})});
    return state().script.musicLoad.Next();
}

BassHandle BASS_StreamCreateURL(const char* url, BassDword offset, BassDword flags, const char* save) {
    Log("BASS_StreamCreateURL",
        {bassfake::Text(url), Number(std::int64_t{offset}), Number(std::int64_t{flags}), bassfake::Text(save)});
    return state().script.streamCreateURL.Next();
}

BassBool BASS_StreamFree(BassHandle stream) {
    Log("BASS_StreamFree", {Number(std::int64_t{stream})});
    return state().script.streamFree.Next();
}

BassBool BASS_MusicFree(BassHandle music) {
    Log("BASS_MusicFree", {Number(std::int64_t{music})});
    return state().script.musicFree.Next();
}

BassBool BASS_StreamPlay(BassHandle stream, BassBool flush, BassDword flags) {
    Log("BASS_StreamPlay", {Number(std::int64_t{stream}), Number(std::int64_t{flush}), Number(std::int64_t{flags})});
    return state().script.streamPlay.Next();
}

BassBool BASS_MusicPlay(BassHandle music) {
    Log("BASS_MusicPlay", {Number(std::int64_t{music})});
    return state().script.musicPlay.Next();
}

BassBool BASS_ChannelStop(BassHandle channel) {
    Log("BASS_ChannelStop", {Number(std::int64_t{channel})});
    return state().script.channelStop.Next();
}

BassDword BASS_StreamGetLength(BassHandle stream) {
    Log("BASS_StreamGetLength", {Number(std::int64_t{stream})});
    return state().script.streamGetLength.Next();
}

BassDword BASS_MusicGetLength(BassHandle music, BassBool playLength) {
    Log("BASS_MusicGetLength", {Number(std::int64_t{music}), Number(std::int64_t{playLength})});
    // One queue serves both meanings of playLength, so a test that asks for both has to queue its
    // answers in call order.
    return state().script.musicGetLength.Next();
}

BassDword BASS_ChannelGetPosition(BassHandle channel) {
    Log("BASS_ChannelGetPosition", {Number(std::int64_t{channel})});
    return state().script.channelGetPosition.Next();
}

float BASS_ChannelBytes2Seconds(BassHandle channel, BassDword bytes) {
    Log("BASS_ChannelBytes2Seconds", {Number(std::int64_t{channel}), Number(std::int64_t{bytes})});
    auto& script = state().script;
    // With the default 176400 bytes per second, 352800 bytes give 2 seconds. The division is done
    // in double and narrowed only at the end.
    const float converted = static_cast<float>(static_cast<double>(bytes) / script.bytesPerSecond);
    return bassfake::Pop(script.bytes2Seconds, converted);
}

BassFx BASS_ChannelSetFX(BassHandle channel, BassDword type) {
    Log("BASS_ChannelSetFX", {Number(std::int64_t{channel}), Number(std::int64_t{type})});
    auto& s = state();
    // A scripted handle does not advance nextFx: with only 0 queued, the first call answers 0 and
    // the second 1.
    if (!s.script.channelSetFX.empty()) {
        return bassfake::Pop(s.script.channelSetFX, BassFx{0});
    }
    return s.nextFx++;
}

BassBool BASS_FXSetParameters(BassFx fx, const void* parameters) {
    if (parameters == nullptr) {
        Log("BASS_FXSetParameters", {Number(std::int64_t{fx}), "null"});
    } else {
        const auto& record = *static_cast<const BassParamEq*>(parameters);
        Log("BASS_FXSetParameters", {Number(std::int64_t{fx}), bassfake::Record(record)});
        // Remembered whatever result is scripted, so a later read returns this record even when
        // the set was answered with 0.
        state().fxRecords[fx] = record;
    }
    return state().script.fxSetParameters.Next();
}

BassBool BASS_FXGetParameters(BassFx fx, void* parameters) {
    Log("BASS_FXGetParameters", {Number(std::int64_t{fx})});
    auto& s = state();
    const auto remembered = s.fxRecords.find(fx);
    const BassParamEq fallback = remembered != s.fxRecords.end() ? remembered->second : BassParamEq{};
    // A scripted record is used up even when the caller passes null, and it is written out even
    // when the scripted result is 0.
    const BassParamEq fill = bassfake::Pop(s.script.fxGetParametersFill, fallback);
    if (parameters != nullptr) {
        *static_cast<BassParamEq*>(parameters) = fill;
    }
    return s.script.fxGetParameters.Next();
}
