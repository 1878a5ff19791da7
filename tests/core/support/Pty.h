#pragma once
// A pseudo-terminal standing in for a receiver on a serial port: the test
// writes NMEA into the master side, the program opens the slave by its path
// (/dev/pts/N) as it would open /dev/ttyUSB0.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <thread>

namespace kuvo::test {

class CPty {
public:
    CPty() {
        int slave = -1;
        char name[256] = {};
        if (openpty(&master_, &slave, name, nullptr, nullptr) != 0) {
            ADD_FAILURE() << "openpty failed: " << std::strerror(errno);
            return;
        }
        path_ = name;
        // Only the program under test holds the slave side, so closing the
        // master hangs up its descriptor as unplugging a receiver would.
        ::close(slave);
        ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
        ::fcntl(master_, F_SETFD, FD_CLOEXEC);
    }
    ~CPty() { CloseMaster(); }
    CPty(const CPty&) = delete;
    CPty& operator=(const CPty&) = delete;

    const std::string& Path() const { return path_; }
    int Master() const { return master_; }

    // Writes everything; while the line is full, `drain` runs (the reader
    // polling) until there is room again. False when the master is closed
    // or a generous deadline passes.
    bool Write(std::string_view bytes, const std::function<void()>& drain = {}) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!bytes.empty()) {
            if (master_ < 0) return false;
            const ssize_t n = ::write(master_, bytes.data(), bytes.size());
            if (n > 0) {
                bytes.remove_prefix(static_cast<std::size_t>(n));
                continue;
            }
            if (n < 0 && errno != EAGAIN && errno != EINTR) return false;
            if (std::chrono::steady_clock::now() > deadline) return false;
            if (drain) drain();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    // Everything the slave side wrote so far (the program's output when
    // the slave is its stdout).
    std::string ReadAvailable() {
        std::string out;
        char buf[4096];
        for (;;) {
            const ssize_t n = master_ >= 0 ? ::read(master_, buf, sizeof buf) : -1;
            if (n <= 0) break;
            out.append(buf, static_cast<std::size_t>(n));
        }
        return out;
    }

    // The receiver is unplugged.
    void CloseMaster() {
        if (master_ >= 0) ::close(master_);
        master_ = -1;
    }

private:
    int master_ = -1;
    std::string path_;
};

// Polls `condition` until it holds or a deadline far beyond any normal run
// passes (the machine may be loaded); returns whether it held.
inline bool WaitFor(const std::function<bool()>& condition, std::chrono::seconds limit = std::chrono::seconds(60)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

}  // namespace kuvo::test
