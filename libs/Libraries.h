// The shared libraries the game reaches at run time: SDL2 (sound output and pads), libopenmpt, the decoders of
// the stream formats (libmpg123, libvorbisfile, libopusfile, libFLAC, and libsndfile for the plain containers),
// libsamplerate, libcurl and ALSA's libasound (only to keep its messages quiet when SDL falls back to it), each
// loaded with dlopen on its first use instead of linked, so that the program starts without mapping and setting up
// them and the libraries they bring. The game calls their
// functions as libs::name, with the libraries' own names and arguments; each call goes to the loaded library,
// and answers as the library does when it has nothing for the caller (no device, no file) when the library, or
// any function of it in the table, is missing. Being our own names in our own namespace, they never stand in
// for the libraries' symbols, so a binary may also link a library itself (a test writing sound files does).
#pragma once

// The library's type-checking macros would take the place of the forwarders' names.
#define CURL_DISABLE_TYPECHECK
#include <FLAC/stream_decoder.h>
#include <SDL.h>
#include <alsa/asoundlib.h>
#include <curl/curl.h>
#include <libopenmpt/libopenmpt.h>
// The functions under their own names, whatever the build's file offset size: off_t is 64 bits here either way.
#define MPG123_NO_LARGENAME
#include <mpg123.h>
#include <opus/opusfile.h>
#include <samplerate.h>
#include <sndfile.h>
#include <vorbis/vorbisfile.h>

#include <cstddef>
#include <functional>

#include "libs/LibraryTable.h"

namespace vextil::libs {

enum class Library : std::size_t {
    Sdl,
    Openmpt,
    Sndfile,
    Mpg123,
    Vorbisfile,
    Opusfile,
    Flac,
    Samplerate,
    Curl,
    Asound
};
inline constexpr std::size_t kLibraryCount = 10;

// Loads the library once, from whichever thread asks first; later calls wait for that load and return at once.
// A call into a library not loaded yet loads it first. False when it, or any function the game calls in it, is
// missing (libcurl: or cannot be set up): then every call into it gives its missing answer.
bool Load(Library library);

// SDL's set-up (SDL_InitSubSystem, SDL_QuitSubSystem, SDL_SetHint, SDL_AudioInit and SDL_AudioQuit) runs one call
// at a time across the program's threads, which SDL does not do by itself: the sound output sets SDL's audio up on
// a thread of its own while the pads may set SDL's controllers up on the program's thread, and the later of the two
// waits. Setting SDL's audio up can wait for a sound server for good, so the program's thread does not wait:
// TrySdlSetUp runs work, which may make set-up calls of its own, only while no other thread is in SDL's set-up, and
// is false, without running it, otherwise.
bool TrySdlSetUp(const std::function<void()>& work);

#define VEXTIL_DECLARE(library, result, name, parameters, arguments, missing, lock) result name parameters;
VEXTIL_LIBRARY_FUNCTIONS(VEXTIL_DECLARE)
#undef VEXTIL_DECLARE

// The variadic functions, loaded; null when their library is missing.
#define VEXTIL_DECLARE_VARIADIC(library, result, name, parameters, missing) \
    using name##_function = result(*) parameters;                           \
    name##_function Loaded_##name();
VEXTIL_LIBRARY_VARIADIC_FUNCTIONS(VEXTIL_DECLARE_VARIADIC)
#undef VEXTIL_DECLARE_VARIADIC

template <typename Value>
CURLcode curl_easy_setopt(CURL* curl, CURLoption option, Value value) {
    const auto function = Loaded_curl_easy_setopt();
    return function != nullptr ? function(curl, option, value) : CURLE_FAILED_INIT;
}

template <typename Value>
CURLcode curl_easy_getinfo(CURL* curl, CURLINFO info, Value value) {
    const auto function = Loaded_curl_easy_getinfo();
    return function != nullptr ? function(curl, info, value) : CURLE_FAILED_INIT;
}

}  // namespace vextil::libs
