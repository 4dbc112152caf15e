// A one-response HTTP server on 127.0.0.1 for the internet-stream tests; it stops by itself within its lifetime.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace vextil::audio::testing {

struct ScriptedResponse {
    std::string status = "200 OK";
    std::vector<unsigned char> body;
    bool sendLength = true;                 // a Content-Length header
    std::int64_t claimedLength = -1;        // when not -1, the length the header claims instead of the body's
    std::size_t holdAfterBytes = SIZE_MAX;  // body bytes sent before waiting for Release()
    bool endless = false;                   // repeat the body until the client goes away
};

class LoopbackServer {
public:
    explicit LoopbackServer(ScriptedResponse response,
                            std::chrono::milliseconds lifetime = std::chrono::milliseconds(20000));
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    std::string url(const std::string& path = "/music.wav") const;
    void Release() { released_ = true; }
    int requests() const { return requests_; }
    // True once a client has gone away before its response ended.
    bool clientLeftEarly() const { return clientLeftEarly_; }

    // A port on 127.0.0.1 where nothing listens.
    static int ClosedPort();

private:
    void Serve();
    void Answer(int client);
    bool Send(int client, const unsigned char* data, std::size_t size);
    bool Running() const;

    ScriptedResponse response_;
    std::chrono::steady_clock::time_point deadline_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<bool> released_{false};
    std::atomic<int> requests_{0};
    std::atomic<bool> clientLeftEarly_{false};
    std::thread thread_;
};

}  // namespace vextil::audio::testing
