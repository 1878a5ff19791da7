/*
 * The constructor binds a listening socket to a free loopback port and starts one acceptor thread.
 * Each accepted connection gets its own thread running Serve, which reads request heads, asks the
 * handler and answers in the chosen Mode until the connection ends. A pipe written once by Stop
 * wakes every poll, so all threads finish and can be joined. Counters are atomics; the per-path
 * counts, the last head and the thread list sit under one mutex.
 */
#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for the tile download tests: it
// answers each request with what the test's handler says for its path
// (tiles, error pages, huge bodies, slow or no answers), keeps connections
// alive like a real tile server, and counts what it was asked.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace kuvo::test {

// A PNG and a JPEG as a tile server sends them (signature, then data).
inline std::string PngTile(char fill = 'p', std::size_t size = 2000) {
    // The explicit length keeps all eight signature bytes; resize then pads with `fill`, so the
    // default tile is 8 signature bytes plus 1992 'p'. A size below the signature length cuts the
    // signature.
    std::string s("\x89PNG\r\n\x1a\n", 8);
    s.resize(size, fill);
    return s;
}
inline std::string JpegTile(char fill = 'j', std::size_t size = 3000) {
    // Four signature bytes, then 2996 'j' by default.
    std::string s("\xFF\xD8\xFF\xE0", 4);
    s.resize(size, fill);
    return s;
}

// A port on 127.0.0.1 nobody listens on: bound once, then closed.
inline int ClosedPort() {
    // `a{}` leaves the port at 0, so bind lets the system choose a free one, which getsockname
    // reads back before the socket is closed again.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
}

class CTileHttpServer {
public:
    enum class Mode {
        kNormal,    // Content-Length, connection kept alive
        kChunked,   // chunked transfer encoding, kept alive
        kNoLength,  // no length: the body ends when the connection closes
        kCutShort,  // announces the whole body, sends half, closes
        kStall,     // reads the request and never answers
    };
    // By default an empty 200 PNG answer, sent at once with Content-Length.
    struct oResponse {
        int status = 200;
        std::string contentType = "image/png";
        std::string body = {};
        Mode mode = Mode::kNormal;
        std::chrono::milliseconds delay{0};
    };
    using Handler = std::function<oResponse(const std::string& path)>;

    explicit CTileHttpServer(Handler handler) : handler_(std::move(handler)) {
        // Port 0 again lets the system pick the port; the acceptor starts last, once the socket,
        // port and stop pipe are ready.
        listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int one = 1;
        ::setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listen_, 64) != 0 ||
            ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len) != 0 || ::pipe2(stopPipe_, O_CLOEXEC) != 0)
            throw std::runtime_error("test HTTP server: no socket");
        port_ = ntohs(a.sin_port);
        acceptor_ = std::thread([this] { AcceptLoop(); });
    }

    ~CTileHttpServer() { Stop(); }
    CTileHttpServer(const CTileHttpServer&) = delete;
    CTileHttpServer& operator=(const CTileHttpServer&) = delete;

    // Ends every connection, answered or not.
    void Stop() {
        // exchange lets only the first call run, so the destructor does nothing after an explicit
        // Stop.
        if (stopped_.exchange(true)) return;
        (void)!::write(stopPipe_[1], "x", 1);
        // The acceptor is joined first so no new connection thread is added after the list is
        // taken.
        if (acceptor_.joinable()) acceptor_.join();
        std::vector<std::thread> threads;
        {
            std::lock_guard lock(mutex_);
            // The list is taken under the lock but joined outside it, because connection threads
            // lock the same mutex in Serve.
            threads.swap(threads_);
        }
        for (std::thread& t : threads) t.join();
        ::close(listen_);
        ::close(stopPipe_[0]);
        ::close(stopPipe_[1]);
    }

    int Port() const { return port_; }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    int Requests() const { return requests_.load(); }
    int Connections() const { return connections_.load(); }
    // The path is the request target exactly as sent; unseen paths give 0.
    int RequestsFor(const std::string& path) const {
        std::lock_guard lock(mutex_);
        const auto it = perPath_.find(path);
        return it == perPath_.end() ? 0 : it->second;
    }
    std::size_t BodyBytesSent() const { return bodyBytes_.load(); }
    // Most requests the server was working on at the same time.
    int PeakInFlight() const { return peakInFlight_.load(); }
    std::string LastRequestHead() const {
        std::lock_guard lock(mutex_);
        return lastHead_;
    }

private:
    // Waits for fd to be ready (POLLIN or POLLOUT) or the server to stop.
    bool Wait(int fd, short events, int timeoutMs = -1) const {
        // The stop pipe is polled beside fd, and stopping wins even when fd is ready too; a
        // timeout or poll error also gives false.
        pollfd p[2] = {{fd, events, 0}, {stopPipe_[0], POLLIN, 0}};
        for (;;) {
            const int n = ::poll(p, 2, timeoutMs);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0 || (p[1].revents & POLLIN)) return false;
            return true;
        }
    }

    bool SleepFor(std::chrono::milliseconds ms) const {
        // True only when the whole delay passed without a stop.
        pollfd p{stopPipe_[0], POLLIN, 0};
        return ::poll(&p, 1, static_cast<int>(ms.count())) == 0;
    }

    bool SendAll(int fd, std::string_view data, bool body) {
        while (!data.empty()) {
            if (!Wait(fd, POLLOUT)) return false;
            // At most 64 KiB per send; MSG_NOSIGNAL turns a closed peer into an error return
            // instead of SIGPIPE. Only body bytes count, so a cut-short 3000-byte body adds 1500.
            const ssize_t n = ::send(fd, data.data(), std::min<std::size_t>(data.size(), 64 * 1024), MSG_NOSIGNAL);
            if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            if (n <= 0) return false;
            if (body) bodyBytes_ += static_cast<std::size_t>(n);
            data.remove_prefix(static_cast<std::size_t>(n));
        }
        return true;
    }

    void AcceptLoop() {
        for (;;) {
            // A stop ends the loop; a failed accept is skipped.
            if (!Wait(listen_, POLLIN)) return;
            const int fd = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) continue;
            // Head and body go out in separate sends; without this, Nagle and
            // delayed acknowledgements add 40 ms to every answer.
            const int one = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            ++connections_;
            // The lock guards threads_ against Stop swapping it away.
            std::lock_guard lock(mutex_);
            threads_.emplace_back([this, fd] {
                Serve(fd);
                ::close(fd);
            });
        }
    }

    // `in` keeps bytes past one head, so pipelined requests are answered in order; request bodies
    // are never read.
    void Serve(int fd) {
        std::string in;
        char buf[4096];
        for (;;) {
            std::size_t end;
            while ((end = in.find("\r\n\r\n")) == std::string::npos) {
                if (!Wait(fd, POLLIN)) return;
                const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
                if (n <= 0) return;
                in.append(buf, static_cast<std::size_t>(n));
            }
            const std::string head = in.substr(0, end);
            in.erase(0, end + 4);
            // The path lies between the first two spaces: "GET /1/2/3.png HTTP/1.1" gives
            // "/1/2/3.png".
            const std::size_t sp1 = head.find(' '), sp2 = head.find(' ', sp1 + 1);
            const std::string path = head.substr(sp1 + 1, sp2 - sp1 - 1);
            // Counted before the handler runs, so stalled requests count too.
            ++requests_;
            {
                std::lock_guard lock(mutex_);
                ++perPath_[path];
                lastHead_ = head;
            }
            // Connection threads call the handler concurrently.
            const oResponse r = handler_(path);
            const int now = ++inFlight_;
            // Raises the peak only while `now` is larger; a failed compare reloads `peak` and
            // retries.
            for (int peak = peakInFlight_.load(); now > peak && !peakInFlight_.compare_exchange_weak(peak, now);) {}
            // Decrements inFlight_ on every way out of this pass.
            struct Leave {
                std::atomic<int>& n;
                ~Leave() { --n; }
            } leave{inFlight_};
            if (r.mode == Mode::kStall) {
                // Returns when the client sends more, closes or the server stops, and the
                // connection is then closed.
                Wait(fd, POLLIN);  // until the client gives up or the server stops
                return;
            }
            // A stop during the delay ends the connection unanswered.
            if (r.delay.count() > 0 && !SleepFor(r.delay)) return;
            if (!Answer(fd, r)) return;
        }
    }

    bool Answer(int fd, const oResponse& r) {
        std::string head = "HTTP/1.1 " + std::to_string(r.status) + " X\r\nContent-Type: " + r.contentType + "\r\n";
        switch (r.mode) {
            case Mode::kNormal:
                head += "Content-Length: " + std::to_string(r.body.size()) + "\r\n\r\n";
                return SendAll(fd, head, false) && SendAll(fd, r.body, true);
            case Mode::kChunked: {
                head += "Transfer-Encoding: chunked\r\n\r\n";
                if (!SendAll(fd, head, false)) return false;
                // 16384-byte chunks with hex sizes: a 40000-byte body goes out as 4000, 4000 and
                // 1c40; an empty body sends only the closing chunk.
                for (std::size_t pos = 0; pos < r.body.size(); pos += 16384) {
                    const std::string_view piece = std::string_view(r.body).substr(pos, 16384);
                    char size[32];
                    std::snprintf(size, sizeof size, "%zx\r\n", piece.size());
                    if (!SendAll(fd, size, false) || !SendAll(fd, piece, true) || !SendAll(fd, "\r\n", false))
                        return false;
                }
                return SendAll(fd, "0\r\n\r\n", false);
            }
            case Mode::kNoLength:
                head += "Connection: close\r\n\r\n";
                // The outcome is ignored: returning false closes the connection, which is what
                // ends this body.
                SendAll(fd, head, false) && SendAll(fd, r.body, true);
                return false;
            case Mode::kCutShort:
                head += "Content-Length: " + std::to_string(r.body.size()) + "\r\n\r\n";
                // Half by integer division, 2000 bytes gives 1000, then the close leaves the
                // client short of the announced length.
                SendAll(fd, head, false) && SendAll(fd, std::string_view(r.body).substr(0, r.body.size() / 2), true);
                return false;
            case Mode::kStall:
                // Serve stops stalled requests before Answer, so this case is not taken there.
                break;
        }
        return false;
    }

    Handler handler_;
    int listen_ = -1;
    int port_ = 0;
    // Stop writes the second descriptor; Wait and SleepFor poll the first.
    int stopPipe_[2] = {-1, -1};
    std::atomic<bool> stopped_{false};
    std::thread acceptor_;
    // Guards threads_, perPath_ and lastHead_; mutable so the const getters can lock it.
    mutable std::mutex mutex_;
    std::vector<std::thread> threads_;
    std::map<std::string, int> perPath_;
    std::string lastHead_;
    std::atomic<int> requests_{0};
    std::atomic<int> connections_{0};
    std::atomic<int> inFlight_{0};
    std::atomic<int> peakInFlight_{0};
    std::atomic<std::size_t> bodyBytes_{0};
};

}  // namespace kuvo::test
