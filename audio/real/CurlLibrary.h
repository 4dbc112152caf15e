// libcurl, loaded the first time an internet stream is opened: the game's own music never needs it, and
// loading it with its TLS, Kerberos and LDAP libraries at start-up would slow every start of the game.
#pragma once

#include <curl/curl.h>

namespace vextil::audio {

// The few calls the internet streams make.
struct CurlCalls {
    CURL* (*easyInit)();
    CURLcode (*easySetopt)(CURL*, CURLoption, ...);
    CURLcode (*easyPerform)(CURL*);
    CURLcode (*easyGetinfo)(CURL*, CURLINFO, ...);
    void (*easyCleanup)(CURL*);
};

// Loads and initialises libcurl once, from any thread; null when it is not installed. It stays loaded.
const CurlCalls* Curl();

}  // namespace vextil::audio
