// Settings of the real audio layer that the audio calls do not reach: the internet streams' bounds.
#pragma once

#include "audio/real/Limits.h"

namespace vextil::audio {

// Applies to internet streams opened from now on.
void SetUrlLimits(const UrlLimits& limits);

}  // namespace vextil::audio
