// Settings of the real audio layer that the audio calls do not reach: getting ready ahead of the first call,
// the internet streams' bounds, and a lost output device for tests.
#pragma once

#include "audio/real/Limits.h"

namespace vextil::audio {

// Starts getting SDL's audio and the song likely to be loaded first (a file name as the calls take it, or
// none) ready on a thread of its own; the first audio call waits for it to end, and until then nothing else may
// call SDL. Every call answers the same with or without it, whatever the file holds by then.
void WarmUp(const char* likelySong);

// Applies to internet streams opened from now on.
void SetUrlLimits(const UrlLimits& limits);

// For tests: the output device now counts as lost, as when a headset is unplugged; what plays is not heard
// until the next start of a channel opens a device again.
void SimulateOutputLoss();

}  // namespace vextil::audio
