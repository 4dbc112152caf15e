// The loopback server: plain sockets, one thread, one scripted answer for every request.
#include "tests/audio/layer/LoopbackServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

namespace vextil::audio::testing {
namespace {

// Binding to port 0 lets the kernel pick a free port, and getsockname writes that number back into
// address, where callers read it. The caller owns the returned descriptor.
int BoundSocket(sockaddr_in& address) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        socklen_t size = sizeof address;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    }
    return fd;
}

}  // namespace

LoopbackServer::LoopbackServer(ScriptedResponse response, std::chrono::milliseconds lifetime)
    : response_(std::move(response)), deadline_(std::chrono::steady_clock::now() + lifetime) {
    sockaddr_in address{};
    listener_ = BoundSocket(address);
    port_ = ntohs(address.sin_port);
    ::listen(listener_, 8);
    // The thread starts last because Serve() reads listener_. The socket is already listening, so
    // a client that connects before the first accept waits in the backlog.
    thread_ = std::thread([this] { Serve(); });
}

// The order matters: stop_ ends the loops, join waits for the thread to leave them, and only then
// is the listener it polls closed.
LoopbackServer::~LoopbackServer() {
    stop_ = true;
    thread_.join();
    ::close(listener_);
}

std::string LoopbackServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

// The port is bound to learn a free number, then closed without ever listening.
int LoopbackServer::ClosedPort() {
    sockaddr_in address{};
    const int fd = BoundSocket(address);
    ::close(fd);
    return ntohs(address.sin_port);
}

bool LoopbackServer::Running() const {
    return !stop_ && std::chrono::steady_clock::now() < deadline_;
}

void LoopbackServer::Serve() {
    while (Running()) {
        pollfd waiting{listener_, POLLIN, 0};
        // The short timeout makes an idle server look at Running() about every 20 ms, which keeps
        // the destructor's join brief.
        if (::poll(&waiting, 1, 20) <= 0) {
            continue;
        }
        const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) {
            continue;
        }
        ++requests_;
        Answer(client);
        ::close(client);
    }
}

// True means every byte was handed to the socket, at once when size is 0. Running out of time also
// gives false, but leaves clientLeftEarly_ alone.
bool LoopbackServer::Send(int client, const unsigned char* data, std::size_t size) {
    std::size_t sent = 0;
    while (sent < size && Running()) {
        pollfd writable{client, POLLOUT, 0};
        if (::poll(&writable, 1, 20) <= 0) {
            continue;
        }
        // MSG_NOSIGNAL turns a write to a closed connection into an error return instead of a
        // SIGPIPE that would end the test process.
        const ssize_t done = ::send(client, data + sent, size - sent, MSG_NOSIGNAL);
        if (done <= 0) {
            clientLeftEarly_ = true;
            return false;
        }
        sent += static_cast<std::size_t>(done);
    }
    return sent == size;
}

void LoopbackServer::Answer(int client) {
    // The request itself does not matter; read it up to its blank line.
    std::string request;
    char buffer[1024];
    // The whole text is searched each time because the blank line may be split between two reads.
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < 16384 && Running()) {
        pollfd readable{client, POLLIN, 0};
        if (::poll(&readable, 1, 20) <= 0) {
            continue;
        }
        const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
        if (got <= 0) {
            return;
        }
        request.append(buffer, static_cast<std::size_t>(got));
    }
    std::string head = "HTTP/1.1 " + response_.status + "\r\nContent-Type: audio/wav\r\nConnection: close\r\n";
    if (response_.sendLength) {
        const std::int64_t length = response_.claimedLength >= 0 ? response_.claimedLength
                                                                 : static_cast<std::int64_t>(response_.body.size());
        head += "Content-Length: " + std::to_string(length) + "\r\n";
    }
    head += "\r\n";
    if (!Send(client, reinterpret_cast<const unsigned char*>(head.data()), head.size())) {
        return;
    }
    const auto& body = response_.body;
    // With a 1000-byte body and a hold at 300, 300 bytes go out now and 700 after the release. The
    // default hold gives 1000 and 0, so nothing waits.
    const std::size_t first = std::min(body.size(), response_.holdAfterBytes);
    if (!Send(client, body.data(), first)) {
        return;
    }
    // released_ is never reset, so one Release() also lifts the hold for later requests.
    while (first < body.size() && !released_ && Running()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (!Send(client, body.data() + first, body.size() - first)) {
        return;
    }
    while (response_.endless && Send(client, body.data(), body.size())) {
    }
}

}  // namespace vextil::audio::testing
