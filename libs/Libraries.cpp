// Loading the libraries of the table with dlopen, and the forwarders that call into them.
#include "libs/Libraries.h"

#include <dlfcn.h>

#include <array>
#include <mutex>
#include <type_traits>

namespace vextil::libs {
namespace {

// Every row's result and parameter types are those the library's own header declares. Without this a row that
// differs still builds, and the library is called through a function type it was not written for, reading its
// arguments from where they were never put. A variadic row is checked as far as it goes: its fixed parameters and the variable list.
#define VEXTIL_CHECK_ROW(library, result, name, parameters, ...)           \
    static_assert(std::is_same_v<decltype(&::name), result(*) parameters>, \
                  "the row of " #name " in libs/LibraryTable.h differs from the library's header");
VEXTIL_LIBRARY_FUNCTIONS(VEXTIL_CHECK_ROW)
VEXTIL_LIBRARY_VARIADIC_FUNCTIONS(VEXTIL_CHECK_ROW)
#undef VEXTIL_CHECK_ROW

constexpr std::array<const char*, kLibraryCount> kLibraryFiles = {
        "libSDL2-2.0.so.0", "libopenmpt.so.0", "libsndfile.so.1",    "libmpg123.so.0", "libvorbisfile.so.3",
        "libopusfile.so.0", "libFLAC.so.12",   "libsamplerate.so.0", "libcurl.so.4",   "libasound.so.2"};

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

// Recursive: TrySdlSetUp's work makes set-up calls of its own. Never destroyed: the sound output thread may still
// be letting SDL's audio go while the program's statics are destroyed.
std::recursive_mutex& SdlSetUpMutex() {
    static auto* const mutex = new std::recursive_mutex;
    return *mutex;
}

// Held around a call of the SetUp kind, nothing around a Free one.
struct Free {};
struct SetUp {
    std::lock_guard<std::recursive_mutex> lock{SdlSetUpMutex()};
};

}  // namespace

bool TrySdlSetUp(const std::function<void()>& work) {
    const std::unique_lock lock(SdlSetUpMutex(), std::try_to_lock);
    if (!lock.owns_lock()) {
        return false;
    }
    work();
    return true;
}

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
