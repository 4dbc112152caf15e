// Serves arbitrary bytes over HTTP/1.0 from 127.0.0.1 and plays them as an internet stream: a second of it is mixed.
// The input's first byte says how the rest, the body, is delivered:
//   bit 0     a Content-Length header (the whole body's) or none
//   bits 1-2  0 or 1: the whole body; 2: the body cut short; 3: the connection closed inside the status and headers
//   bit 3     sent in small pieces rather than at once
//   bit 4     a restrained download
//   bits 5-7  where the cut falls, in eighths
// Each input makes one connection, served by a thread of its own; every wait on either side is bounded.
#include "audio/real/Limits.h"
#include "audio/real/output/Mixer.h"
#include "audio/real/url/UrlStream.h"
#include "libs/Libraries.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace vextil::audio;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Small bounds, so that a run never waits long: a body of the usual few kilobytes sometimes passes the size bound.
UrlLimits FuzzLimits() {
    UrlLimits limits;
    limits.maxBytes = 3072;
    limits.connectTimeout = 1000ms;
    limits.openTimeout = 1000ms;
    limits.stallTimeout = 500ms;
    return limits;
}
// The longest a run waits for the second it mixes, and the longest the server serves its one connection.
constexpr auto kPlayTime = 3s;
constexpr auto kServeTime = 5s;

int g_listener = -1;
int g_port = 0;

struct Response {
    std::string bytes;       // the status line, the headers and the body
    std::size_t sent;        // how many of them go out before the connection is closed
    std::size_t pieceBytes;  // the most that one send carries
};

Response MakeResponse(const std::uint8_t* data, std::size_t size) {
    const std::uint8_t how = data[0];
    const std::string body(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::string head = "HTTP/1.0 200 OK\r\nContent-Type: application/octet-stream\r\n";
    if ((how & 1) != 0) {
        head += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    }
    head += "\r\n";
    const std::size_t eighths = how >> 5;
    std::size_t sent = head.size() + body.size();
    if ((how >> 1 & 3) == 2) {
        sent = head.size() + body.size() * eighths / 8;
    } else if ((how >> 1 & 3) == 3) {
        sent = head.size() * eighths / 8;
    }
    return Response{head + body, sent, (how & 8) != 0 ? 7 + eighths * 61 : SIZE_MAX};
}

// Waits for fd to be ready for events, up to deadline or until stop is set.
bool WaitFor(int fd, short events, Clock::time_point deadline, const std::atomic<bool>& stop) {
    while (!stop.load() && Clock::now() < deadline) {
        pollfd poller{fd, events, 0};
        const int ready = ::poll(&poller, 1, 10);
        if (ready > 0) {
            return true;
        }
        if (ready < 0 && errno != EINTR) {
            return false;
        }
    }
    return false;
}

// One connection: reads the request to its blank line, sends the response as far as it goes, and closes.
class OneConnection {
public:
    explicit OneConnection(Response response) : response_(std::move(response)), thread_([this] { Serve(); }) {}
    ~OneConnection() {
        stop_ = true;
        thread_.join();
    }
    OneConnection(const OneConnection&) = delete;
    OneConnection& operator=(const OneConnection&) = delete;

private:
    void Serve() {
        const auto deadline = Clock::now() + kServeTime;
        if (!WaitFor(g_listener, POLLIN, deadline, stop_)) {
            return;
        }
        const int client = ::accept4(g_listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (client < 0) {
            return;
        }
        const int on = 1;
        ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        std::string request;
        char buffer[1024];
        while (request.find("\r\n\r\n") == std::string::npos && request.size() < 16384 &&
               WaitFor(client, POLLIN, deadline, stop_)) {
            const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
            if (got <= 0 && !(got < 0 && (errno == EAGAIN || errno == EINTR))) {
                break;
            }
            request.append(buffer, static_cast<std::size_t>(std::max<ssize_t>(0, got)));
        }
        std::size_t done = 0;
        while (done < response_.sent && WaitFor(client, POLLOUT, deadline, stop_)) {
            const std::size_t piece = std::min(response_.pieceBytes, response_.sent - done);
            const ssize_t put = ::send(client, response_.bytes.data() + done, piece, MSG_NOSIGNAL);
            if (put < 0 && (errno == EAGAIN || errno == EINTR)) {
                continue;
            }
            if (put <= 0) {
                break;
            }
            done += static_cast<std::size_t>(put);
        }
        ::close(client);
    }

    const Response response_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// Connections a run before this one left waiting, whose client has gone: closed unanswered.
void DropWaitingConnections() {
    for (;;) {
        const int stale = ::accept4(g_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (stale < 0) {
            return;
        }
        ::close(stale);
    }
}

// The stream as the mixer reads it, except that a read waits (within the run's time) for frames still on their way,
// so that the second mixed is the stream's first second rather than whatever had come by then.
class PatientSource final : public ChannelSource {
public:
    PatientSource(std::unique_ptr<ChannelSource> stream, Clock::time_point deadline)
        : stream_(std::move(stream)), deadline_(deadline) {}

    std::size_t Read(float* stereo, std::size_t frames) override {
        std::size_t done = 0;
        while (done < frames) {
            const std::size_t got = stream_->Read(stereo + 2 * done, frames - done);
            if (got > frames - done) {
                __builtin_trap();
            }
            done += got;
            if (done == frames || stream_->Ended() || Clock::now() > deadline_) {
                break;
            }
            if (got == 0) {
                std::this_thread::sleep_for(1ms);
            }
        }
        return done;
    }
    bool Ended() const override { return stream_->Ended(); }
    std::uint64_t PositionBytes() const override { return stream_->PositionBytes(); }
    std::uint64_t LengthBytes() const override { return stream_->LengthBytes(); }
    std::uint32_t BytesPerSecond() const override { return stream_->BytesPerSecond(); }
    bool Rewind() override { return stream_->Rewind(); }

private:
    std::unique_ptr<ChannelSource> stream_;
    const Clock::time_point deadline_;
};

void MixASecond(std::unique_ptr<ChannelSource> stream) {
    if (stream->BytesPerSecond() == 0) {
        __builtin_trap();
    }
    Mixer mixer;
    Channel channel;
    channel.source = std::make_unique<PatientSource>(std::move(stream), Clock::now() + kPlayTime);
    channel.playing = true;
    ChannelSource& source = *mixer.Channels().emplace(1, std::move(channel)).first->second.source;
    std::vector<float> output(2 * kMixBlockFrames);
    for (int rendered = 0; rendered < kOutputRate && mixer.Channels().at(1).playing; rendered += kMixBlockFrames) {
        mixer.Render(output.data(), kMixBlockFrames);
        for (const float sample : output) {
            if (!(sample >= -1.0f && sample <= 1.0f)) {
                __builtin_trap();  // not a number, or outside the mix's range
            }
        }
        // The position first: the length may still grow in between, never shrink.
        const std::uint64_t position = source.PositionBytes();
        if (position > source.LengthBytes()) {
            __builtin_trap();
        }
    }
    if (source.Ended() && source.PositionBytes() != source.LengthBytes()) {
        __builtin_trap();  // an ended stream stands at its length
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (!vextil::libs::Load(vextil::libs::Library::Curl)) {
        std::fprintf(stderr, "fuzz_url_stream: libcurl.so.4 cannot be loaded (install libcurl4)\n");
        std::exit(1);
    }
    g_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (g_listener < 0 || ::bind(g_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(g_listener, 8) != 0 ||
        ::getsockname(g_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        std::perror("fuzz_url_stream: a listening socket on 127.0.0.1");
        std::exit(1);
    }
    g_port = ntohs(address.sin_port);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    DropWaitingConnections();
    const bool restrained = (data[0] & 16) != 0;
    OneConnection server(MakeResponse(data, size));
    const std::string url = "http://127.0.0.1:" + std::to_string(g_port) + "/x";
    if (auto stream = OpenUrlStream(url, "", restrained, 1.0f, FuzzLimits())) {
        MixASecond(std::move(stream));
    }
    return 0;
}
