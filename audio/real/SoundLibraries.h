// SDL2, libopenmpt, libsndfile and libsamplerate, loaded while the game starts instead of before it: linked
// in, they and the thirty-odd libraries they bring were mapped and set up before the program's first line,
// a tenth of the time to the title's first frame. The program calls their functions as usual; each call goes
// through the loaded library, and answers as the library does when it has nothing for the caller (no device,
// no file) when the library is not installed.
#pragma once

namespace vextil::audio {

// Modules: libopenmpt alone; All: SDL, libopenmpt, libsndfile and libsamplerate.
enum class SoundLibraries { Modules, All };

// Loads the libraries asked for, each once, from whichever thread asks first; later calls wait for that load
// and return at once. A call into a library not loaded yet loads it first. False when any of them, or any
// function the game calls in it, is missing: then the calls into that library give their failure answers and
// the game runs silent (and without pads, for SDL).
bool LoadSoundLibraries(SoundLibraries which = SoundLibraries::All);

}  // namespace vextil::audio
