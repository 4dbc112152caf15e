// Loading libcurl on first use.
#include "audio/real/CurlLibrary.h"

#include <dlfcn.h>

#include <mutex>

namespace vextil::audio {
namespace {

// Resolves libcurl's functions by name at run time into one static table that Curl hands out. Load
// does the work behind a once flag, so threads that arrive together wait for one attempt and share
// its result.
template <typename Function>
bool Resolve(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(::dlsym(library, name));
    return function != nullptr;
}

const CurlCalls* Load() {
    void* library = ::dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        return nullptr;
    }
    static CurlCalls calls{};
    CURLcode (*globalInit)(long) = nullptr;
    // The chain stops at the first missing symbol, so globalInit runs only when every pointer is
    // set.
    if (!Resolve(library, "curl_global_init", globalInit) || !Resolve(library, "curl_easy_init", calls.easyInit) ||
        !Resolve(library, "curl_easy_setopt", calls.easySetopt) ||
        !Resolve(library, "curl_easy_perform", calls.easyPerform) ||
        !Resolve(library, "curl_easy_getinfo", calls.easyGetinfo) ||
        !Resolve(library, "curl_easy_cleanup", calls.easyCleanup) || globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        ::dlclose(library);
        return nullptr;
    }
    return &calls;
}

}  // namespace

const CurlCalls* Curl() {
    static std::once_flag once;
    static const CurlCalls* calls = nullptr;
    // A failed load is kept as null too, so later calls do not try again.
    std::call_once(once, [] { calls = Load(); });
    return calls;
}

}  // namespace vextil::audio
