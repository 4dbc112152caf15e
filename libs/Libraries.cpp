// Loading the libraries of the table with dlopen, and the forwarders that call into them.
#include "libs/Libraries.h"

#include <dlfcn.h>

#include <array>
#include <mutex>

namespace vextil::libs {
namespace {

constexpr std::array<const char*, kLibraryCount> kLibraryFiles = {
        "libSDL2-2.0.so.0", "libopenmpt.so.0", "libsndfile.so.1",    "libmpg123.so.0", "libvorbisfile.so.3",
        "libopusfile.so.0", "libFLAC.so.12",   "libsamplerate.so.0", "libcurl.so.4"};

// The loaded functions; a library missing, or missing one of its functions, leaves all of its own null.
struct Functions {
#define VEXTIL_POINTER(library, result, name, parameters, arguments, missing, lock) result(*name) parameters = nullptr;
    VEXTIL_LIBRARY_FUNCTIONS(VEXTIL_POINTER)
#undef VEXTIL_POINTER
#define VEXTIL_VARIADIC_POINTER(library, result, name, parameters, missing) result(*name) parameters = nullptr;
    VEXTIL_LIBRARY_VARIADIC_FUNCTIONS(VEXTIL_VARIADIC_POINTER)
#undef VEXTIL_VARIADIC_POINTER
};

Functions functions;
std::array<std::once_flag, kLibraryCount> loadOnce;
std::array<bool, kLibraryCount> loadedWhole{};

constexpr std::size_t Index(Library library) {
    return static_cast<std::size_t>(library);
}

// What a library needs once it is loaded before it can be used; false when it cannot be.
bool SetUpLoaded(Library library) {
    return library != Library::Curl || functions.curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
}

void LoadNow(const Library wanted) {
    // Local: nothing of it may stand in for another library's names, or for the program's own.
    void* const handle = ::dlopen(kLibraryFiles[Index(wanted)], RTLD_NOW | RTLD_LOCAL);
    bool whole = handle != nullptr;
#define VEXTIL_RESOLVE(library, result, name, parameters, ...)                           \
    if (Library::library == wanted && handle != nullptr) {                               \
        functions.name = reinterpret_cast<result(*) parameters>(::dlsym(handle, #name)); \
        whole = whole && functions.name != nullptr;                                      \
    }
    VEXTIL_LIBRARY_FUNCTIONS(VEXTIL_RESOLVE)
    VEXTIL_LIBRARY_VARIADIC_FUNCTIONS(VEXTIL_RESOLVE)
#undef VEXTIL_RESOLVE
    whole = whole && SetUpLoaded(wanted);
    // A library that lacks a function, or cannot be set up, is not used at all, so no call finds half of it.
#define VEXTIL_DROP_PARTIAL(library, result, name, ...) \
    if (Library::library == wanted && !whole) {         \
        functions.name = nullptr;                       \
    }
    VEXTIL_LIBRARY_FUNCTIONS(VEXTIL_DROP_PARTIAL)
    VEXTIL_LIBRARY_VARIADIC_FUNCTIONS(VEXTIL_DROP_PARTIAL)
#undef VEXTIL_DROP_PARTIAL
    loadedWhole[Index(wanted)] = whole;
}

// The functions, with library loaded: the first caller loads it, later ones wait for that and go on at once.
const Functions& Loaded(const Library library) {
    std::call_once(loadOnce[Index(library)], [library] { LoadNow(library); });
    return functions;
}

std::mutex& SdlSetUpMutex() {
    static std::mutex mutex;
    return mutex;
}

// Held around a call of the SetUp kind, nothing around a Free one.
struct Free {};
struct SetUp {
    std::lock_guard<std::mutex> lock{SdlSetUpMutex()};
};

}  // namespace

bool Load(const Library library) {
    Loaded(library);
    return loadedWhole[Index(library)];
}

#define VEXTIL_FORWARD(library, result, name, parameters, arguments, missing, lock) \
    result name parameters {                                                        \
        const auto function = Loaded(Library::library).name;                        \
        if (function == nullptr) {                                                  \
            return missing;                                                         \
        }                                                                           \
        [[maybe_unused]] const lock serialised;                                     \
        return function arguments;                                                  \
    }
VEXTIL_LIBRARY_FUNCTIONS(VEXTIL_FORWARD)
#undef VEXTIL_FORWARD

#define VEXTIL_FORWARD_VARIADIC(library, result, name, parameters, missing) \
    name##_function Loaded_##name() {                                       \
        return Loaded(Library::library).name;                               \
    }
VEXTIL_LIBRARY_VARIADIC_FUNCTIONS(VEXTIL_FORWARD_VARIADIC)
#undef VEXTIL_FORWARD_VARIADIC

}  // namespace vextil::libs
