// The game's music: an original, calm tune in F major for lead, bass, broken chords and drums.
#pragma once

#include "ModuleFormat.h"

namespace musicgen {

// The whole piece: an intro, two passes of the main theme, a bridge, the theme again and a closing bar that dies away.
Module ComposeGameMusic();

}  // namespace musicgen
