// A recording fake of the audio layer for the engine's tests: logs every call with its arguments and
// answers with scripted results.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "audio/Bass.h"

namespace bassfake {

// One call as it reached the layer: the function's name and its arguments written out, numbers in
// decimal, floats in their shortest exact form, texts quoted, a null text as null, a parameter record as
// {centre, bandwidth, gain}, the window handle in hex.
struct Call {
    std::string function;
    std::string arguments;

    std::string text() const { return function + "(" + arguments + ")"; }
    bool operator==(const Call&) const = default;
};

// The results of one function: queued answers first, then the fallback for every further call.
template <typename T>
struct Results {
    std::deque<T> queue;
    T fallback{};

    T Next() {
        if (queue.empty()) {
            return fallback;
        }
        T result = queue.front();
        queue.pop_front();
        return result;
    }
};

struct Script {
    // BASS_GetDeviceDescription(i) gives entry i, and null past the end.
    std::vector<std::string> deviceDescriptions{"No sound", "Default"};
    Results<BassBool> init{{}, 1};
    Results<BassBool> start{{}, 1};
    Results<BassBool> stop{{}, 1};
    Results<BassBool> free{{}, 1};
    // Empty queue: answers with the seconds it was given.
    std::deque<float> setBufferLength;
    Results<BassHandle> streamCreateFile;
    Results<BassHandle> musicLoad;
    Results<BassHandle> streamCreateURL;
    Results<BassBool> streamFree{{}, 1};
    Results<BassBool> musicFree{{}, 1};
    Results<BassBool> streamPlay{{}, 1};
    Results<BassBool> musicPlay{{}, 1};
    Results<BassBool> channelStop{{}, 1};
    Results<BassDword> streamGetLength;
    Results<BassDword> musicGetLength;
    Results<BassDword> channelGetPosition;
    // Empty queue: bytes divided by bytesPerSecond.
    std::deque<float> bytes2Seconds;
    double bytesPerSecond = 44100.0 * 4.0;
    // Empty queue: effect handles 1, 2, 3, ... in order of creation.
    std::deque<BassFx> channelSetFX;
    Results<BassBool> fxSetParameters{{}, 1};
    Results<BassBool> fxGetParameters{{}, 1};
    // Empty queue: the record last set on that effect (all zero for an effect never set).
    std::deque<BassParamEq> fxGetParametersFill;
};

// The script the fake answers from; tests change it freely.
Script& Answers();
// Every call since the last Reset, oldest first.
const std::vector<Call>& Calls();
// The calls as text, optionally only those of one function.
std::vector<std::string> CallTexts(const std::string& function = {});
// Forgets the calls, the remembered effect records and the effect counter, and restores the default script.
void Reset();
// Forgets the calls only.
void ClearCalls();

}  // namespace bassfake
