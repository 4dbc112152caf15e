// The sound libraries' functions the game calls, each defined here and passed on to the library loaded with
// dlopen, so that the program itself does not link them.
#include "audio/real/SoundLibraries.h"

#include <SDL.h>
#include <dlfcn.h>
#include <libopenmpt/libopenmpt.h>
#include <samplerate.h>
#include <sndfile.h>

#include <array>
#include <cstddef>
#include <mutex>

namespace {

enum Library : std::size_t { kSdl, kOpenmpt, kSndfile, kSamplerate, kLibraryCount };

constexpr std::array<const char*, kLibraryCount> kLibraryFiles = {"libSDL2-2.0.so.0", "libopenmpt.so.0",
                                                                  "libsndfile.so.1", "libsamplerate.so.0"};

// Every function the game calls: its library, result, name, parameters, arguments and the answer it gives when
// the library is missing, which is the library's own answer for "nothing there".
// clang-format off
#define VEXTIL_SOUND_FUNCTIONS(X) \
    X(kSdl, int, SDL_InitSubSystem, (Uint32 flags), (flags), -1) \
    X(kSdl, void, SDL_QuitSubSystem, (Uint32 flags), (flags), void()) \
    X(kSdl, SDL_bool, SDL_SetHint, (const char* name, const char* value), (name, value), SDL_FALSE) \
    X(kSdl, int, SDL_GetNumAudioDevices, (int iscapture), (iscapture), 0) \
    X(kSdl, const char*, SDL_GetAudioDeviceName, (int index, int iscapture), (index, iscapture), nullptr) \
    X(kSdl, SDL_AudioDeviceID, SDL_OpenAudioDevice, \
      (const char* device, int iscapture, const SDL_AudioSpec* desired, SDL_AudioSpec* obtained, int allowed), \
      (device, iscapture, desired, obtained, allowed), 0) \
    X(kSdl, void, SDL_CloseAudioDevice, (SDL_AudioDeviceID dev), (dev), void()) \
    X(kSdl, void, SDL_PauseAudioDevice, (SDL_AudioDeviceID dev, int pause_on), (dev, pause_on), void()) \
    X(kSdl, void, SDL_LockAudioDevice, (SDL_AudioDeviceID dev), (dev), void()) \
    X(kSdl, void, SDL_UnlockAudioDevice, (SDL_AudioDeviceID dev), (dev), void()) \
    X(kSdl, SDL_AudioStatus, SDL_GetAudioDeviceStatus, (SDL_AudioDeviceID dev), (dev), SDL_AUDIO_STOPPED) \
    X(kSdl, void, SDL_TLSCleanup, (void), (), void()) \
    X(kSdl, int, SDL_PollEvent, (SDL_Event* event), (event), 0) \
    X(kSdl, SDL_GameController*, SDL_GameControllerOpen, (int joystick_index), (joystick_index), nullptr) \
    X(kSdl, void, SDL_GameControllerClose, (SDL_GameController* controller), (controller), void()) \
    X(kSdl, SDL_Joystick*, SDL_GameControllerGetJoystick, (SDL_GameController* controller), (controller), nullptr) \
    X(kSdl, SDL_JoystickID, SDL_JoystickInstanceID, (SDL_Joystick* joystick), (joystick), -1) \
    X(kOpenmpt, void, openmpt_log_func_silent, (const char* message, void* user), (message, user), void()) \
    X(kOpenmpt, int, openmpt_error_func_ignore, (int error, void* user), (error, user), OPENMPT_ERROR_FUNC_RESULT_NONE) \
    X(kOpenmpt, size_t, openmpt_probe_file_header_get_recommended_size, (void), (), 0) \
    X(kOpenmpt, int, openmpt_probe_file_header, \
      (uint64_t flags, const void* data, size_t size, uint64_t filesize, openmpt_log_func logfunc, void* loguser, \
       openmpt_error_func errfunc, void* erruser, int* error, const char** error_message), \
      (flags, data, size, filesize, logfunc, loguser, errfunc, erruser, error, error_message), \
      OPENMPT_PROBE_FILE_HEADER_RESULT_ERROR) \
    X(kOpenmpt, openmpt_module*, openmpt_module_create_from_memory2, \
      (const void* filedata, size_t filesize, openmpt_log_func logfunc, void* loguser, openmpt_error_func errfunc, \
       void* erruser, int* error, const char** error_message, const openmpt_module_initial_ctl* ctls), \
      (filedata, filesize, logfunc, loguser, errfunc, erruser, error, error_message, ctls), nullptr) \
    X(kOpenmpt, void, openmpt_module_destroy, (openmpt_module* mod), (mod), void()) \
    X(kOpenmpt, double, openmpt_module_get_duration_seconds, (openmpt_module* mod), (mod), 0.0) \
    X(kOpenmpt, int32_t, openmpt_module_get_num_orders, (openmpt_module* mod), (mod), 0) \
    X(kOpenmpt, size_t, openmpt_module_read_interleaved_float_stereo, \
      (openmpt_module* mod, int32_t samplerate, size_t count, float* interleaved_stereo), \
      (mod, samplerate, count, interleaved_stereo), 0) \
    X(kOpenmpt, double, openmpt_module_set_position_seconds, (openmpt_module* mod, double seconds), (mod, seconds), 0.0) \
    X(kOpenmpt, int, openmpt_module_set_render_param, (openmpt_module* mod, int param, int32_t value), \
      (mod, param, value), 0) \
    X(kOpenmpt, int, openmpt_module_set_repeat_count, (openmpt_module* mod, int32_t repeat_count), \
      (mod, repeat_count), 0) \
    X(kSndfile, SNDFILE*, sf_open_fd, (int fd, int mode, SF_INFO* sfinfo, int close_desc), \
      (fd, mode, sfinfo, close_desc), nullptr) \
    X(kSndfile, SNDFILE*, sf_open_virtual, (SF_VIRTUAL_IO* sfvirtual, int mode, SF_INFO* sfinfo, void* user_data), \
      (sfvirtual, mode, sfinfo, user_data), nullptr) \
    X(kSndfile, sf_count_t, sf_readf_float, (SNDFILE* sndfile, float* ptr, sf_count_t frames), \
      (sndfile, ptr, frames), 0) \
    X(kSndfile, sf_count_t, sf_seek, (SNDFILE* sndfile, sf_count_t frames, int whence), (sndfile, frames, whence), -1) \
    X(kSndfile, int, sf_close, (SNDFILE* sndfile), (sndfile), 0) \
    X(kSamplerate, SRC_STATE*, src_new, (int converter_type, int channels, int* error), \
      (converter_type, channels, error), nullptr) \
    X(kSamplerate, SRC_STATE*, src_delete, (SRC_STATE* state), (state), nullptr) \
    X(kSamplerate, int, src_process, (SRC_STATE* state, SRC_DATA* data), (state, data), 1) \
    X(kSamplerate, int, src_reset, (SRC_STATE* state), (state), 1)
// clang-format on

// The loaded functions; a library missing, or missing one of its functions, leaves all of its own null.
struct Functions {
#define VEXTIL_POINTER(library, result, name, parameters, arguments, missing) result(*name) parameters = nullptr;
    VEXTIL_SOUND_FUNCTIONS(VEXTIL_POINTER)
#undef VEXTIL_POINTER
};

Functions functions;
// Each library is loaded on its own first use, so that the song can be parsed while SDL is still to come.
std::array<std::once_flag, kLibraryCount> loadOnce;
std::array<bool, kLibraryCount> loadedWhole{};

void Load(const Library wanted) {
    // Local: nothing of it may stand in for another library's names, or for the program's own.
    void* const handle = ::dlopen(kLibraryFiles[wanted], RTLD_NOW | RTLD_LOCAL);
    bool whole = handle != nullptr;
#define VEXTIL_RESOLVE(library, result, name, parameters, arguments, missing)            \
    if (library == wanted && handle != nullptr) {                                        \
        functions.name = reinterpret_cast<result(*) parameters>(::dlsym(handle, #name)); \
        whole = whole && functions.name != nullptr;                                      \
    }
    VEXTIL_SOUND_FUNCTIONS(VEXTIL_RESOLVE)
#undef VEXTIL_RESOLVE
    // A library that lacks a function is not used at all, so no call finds half of it.
#define VEXTIL_DROP_PARTIAL(library, result, name, parameters, arguments, missing) \
    if (library == wanted && !whole) {                                             \
        functions.name = nullptr;                                                  \
    }
    VEXTIL_SOUND_FUNCTIONS(VEXTIL_DROP_PARTIAL)
#undef VEXTIL_DROP_PARTIAL
    loadedWhole[wanted] = whole;
}

// The functions, with library loaded: the first caller loads it, later ones wait for that and go on at once.
const Functions& Loaded(const Library library) {
    std::call_once(loadOnce[library], [library] { Load(library); });
    return functions;
}

}  // namespace

namespace vextil::audio {

bool LoadSoundLibraries(const SoundLibraries which) {
    bool whole = true;
    for (const Library library : {kSdl, kOpenmpt, kSndfile, kSamplerate}) {
        if (which == SoundLibraries::All || library == kOpenmpt) {
            Loaded(library);
            whole = whole && loadedWhole[library];
        }
    }
    return whole;
}

}  // namespace vextil::audio

extern "C" {
#define VEXTIL_FORWARD(library, result, name, parameters, arguments, missing) \
    result name parameters {                                                  \
        const auto function = Loaded(library).name;                           \
        return function != nullptr ? function arguments : missing;            \
    }
VEXTIL_SOUND_FUNCTIONS(VEXTIL_FORWARD)
#undef VEXTIL_FORWARD
}
