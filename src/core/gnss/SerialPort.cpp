/*
 * Finds, probes and opens serial devices for a GNSS receiver. Probe opens a device the same way
 * Open does, checks that it is a terminal, that a ttyS node is a real UART and that an exclusive
 * flock can be taken, then closes it again. ListSerialPorts probes groups in a fixed order. Labels
 * mark busy entries with kBusyMark, which PortPathOfLabel and StorePortChoice strip to get the
 * path back. CSerialPort::Open sets raw 8N1 with reads that never wait, and Read turns errors and
 * hang-ups into a failed state that only a new Open clears.
 */
#include "gnss/SerialPort.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "base/Text.h"
#include "gnss/SerialBaud.h"

namespace kuvo {

namespace {

// B0 tells Open to skip cfset*speed and call SetAnyBaudRate after tcsetattr instead.
speed_t SpeedConstant(int baud) {
    switch (baud) {
        case 2400:
            return B2400;
        case 4800:
            return B4800;
        case 9600:
            return B9600;
        case 19200:
            return B19200;
        case 38400:
            return B38400;
        case 57600:
            return B57600;
        case 115200:
            return B115200;
        default:
            return B0;  // 14400, 28800: no constant, set through termios2
    }
}

// Probe treats only kNotFound as absent and every other code as busy, so EACCES, for example,
// lists the device as busy.
PortError OpenError(int err) {
    switch (err) {
        case ENOENT:
        case ENXIO:
        case ENODEV:
        case EIO:
            return PortError::kNotFound;
        case EBUSY:
        case EWOULDBLOCK:
            return PortError::kBusy;
        case EACCES:
        case EPERM:
        case EROFS:
            return PortError::kNoPermission;
        default:
            return PortError::kOther;
    }
}

// Opened without waiting for a carrier and without becoming our
// controlling terminal.
int OpenDevice(const std::string& path) { return ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC); }

// Every /dev/ttyS node exists whether or not a UART stands behind it; the
// driver knows the ones that are only names.
bool IsPhantomUart(int fd) {
    serial_struct info{};
    // A driver that rejects TIOCGSERIAL does not count as a phantom.
    return ::ioctl(fd, TIOCGSERIAL, &info) == 0 && info.type == PORT_UNKNOWN;
}

PortState Probe(const std::string& path, bool uart) {
    struct stat st {};
    // stat follows symbolic links, so a by-id link passes when its target is a character device.
    if (::stat(path.c_str(), &st) != 0 || !S_ISCHR(st.st_mode)) return PortState::kAbsent;
    const int fd = OpenDevice(path);
    if (fd < 0) return OpenError(errno) == PortError::kNotFound ? PortState::kAbsent : PortState::kBusy;
    PortState state = PortState::kAvailable;
    termios tio{};
    // A failing tcgetattr means the node is not a terminal. The lock is tried only after this
    // check, and the close below releases it.
    if (::tcgetattr(fd, &tio) != 0 || (uart && IsPhantomUart(fd)))
        state = PortState::kAbsent;
    else if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        state = PortState::kBusy;
    ::close(fd);
    return state;
}

// "ttyUSB12" -> 12, so that ttyUSB2 comes before ttyUSB10.
long NumberAfter(std::string_view name, std::string_view prefix) {
    // "ttyUSB" alone or "ttyS0a" gives -1, which leaves the name out of its group.
    const std::string_view digits = name.substr(prefix.size());
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return -1;
    return static_cast<long>(LeadingInt(digits));
}

std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* e = ::readdir(dir)) {
            const std::string name = e->d_name;
            // Directory entries come in no particular order, so callers sort them.
            if (name != "." && name != "..") names.push_back(name);
        }
        ::closedir(dir);
    }
    return names;
}

std::string Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return std::string(text);
}

}  // namespace

bool IsSerialBaudRate(long baud) {
    return std::find(std::begin(kSerialBaudRates), std::end(kSerialBaudRates), baud) != std::end(kSerialBaudRates);
}

PortState ProbeSerialPort(const std::string& path) { return Probe(path, false); }

std::string PortLabel(const std::string& path, bool busy) { return busy ? std::string(kBusyMark) + path : path; }

bool IsBusyLabel(std::string_view label) {
    const std::string t = Trimmed(label);
    // The comparison is made after blanks and tabs are trimmed, so " (x)/dev/ttyS0" is busy.
    return std::string_view(t).substr(0, kBusyMark.size()) == kBusyMark;
}

std::string PortPathOfLabel(std::string_view label) {
    std::string t = Trimmed(label);
    // " (x) /dev/ttyUSB0 " becomes "/dev/ttyUSB0": the text is trimmed a second time after the
    // mark is removed.
    if (std::string_view(t).substr(0, kBusyMark.size()) == kBusyMark)
        t = Trimmed(std::string_view(t).substr(kBusyMark.size()));
    return t;
}

std::vector<oSerialPortEntry> ListSerialPorts(const std::vector<std::string>& typed, const std::string& devFolder) {
    std::vector<oSerialPortEntry> entries;
    auto add = [&](const std::string& path, bool uart) {
        const PortState state = Probe(path, uart);
        // Absent devices are dropped, while busy ones stay with the mark in their label.
        if (state == PortState::kAbsent) return;
        const bool busy = state == PortState::kBusy;
        entries.push_back({path, PortLabel(path, busy), busy});
    };

    const std::string byId = devFolder + "/serial/by-id";
    std::vector<std::string> stable = Names(byId);
    std::sort(stable.begin(), stable.end());
    // No duplicates are removed here, so a device can appear both under its by-id link and under
    // its tty name.
    for (const std::string& name : stable) add(byId + "/" + name, false);

    const std::vector<std::string> names = Names(devFolder);
    // Only the ttyS group is checked for phantom UARTs.
    for (const std::string_view prefix : {"ttyUSB", "ttyACM", "rfcomm", "ttyS"}) {
        std::vector<std::pair<long, std::string>> group;
        for (const std::string& name : names)
            if (name.rfind(prefix, 0) == 0)
                if (const long n = NumberAfter(name, prefix); n >= 0) group.emplace_back(n, name);
        // The pairs sort by number first, so ttyUSB2 comes before ttyUSB10.
        std::sort(group.begin(), group.end());
        for (const auto& [n, name] : group) add(devFolder + "/" + name, prefix == "ttyS");
    }

    for (const std::string& path : typed) {
        const std::string p = PortPathOfLabel(path);
        // A typed path is skipped when it is empty or exactly equals a path already listed; labels
        // are accepted too.
        if (p.empty() ||
            std::any_of(entries.begin(), entries.end(), [&](const oSerialPortEntry& e) { return e.path == p; }))
            continue;
        add(p, false);
    }
    return entries;
}

int PreferredPortEntry(const std::vector<oSerialPortEntry>& entries, const oSettings& settings) {
    std::string wanted = settings.COMDevice;
    // For example, COMPort 3 with no stored device looks for /dev/ttyS2.
    if (wanted.empty() && settings.COMPort >= 1) wanted = "/dev/ttyS" + std::to_string(settings.COMPort - 1);
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (!wanted.empty() && entries[i].path == wanted) return static_cast<int>(i);
    return entries.size() == 1 ? 0 : -1;
}

void StorePortChoice(oSettings& settings, std::string_view label, long baud) {
    // The baud rate is stored even when the label is busy or empty.
    if (baud > 0) settings.COMBaud = baud;
    if (IsBusyLabel(label)) return;
    const std::string path = PortPathOfLabel(label);
    if (path.empty()) return;
    settings.COMDevice = path;
    // For example, "/dev/ttyS0" stores COMPort 1; other paths leave COMPort unchanged.
    if (const long n = NumberAfter(path, "/dev/ttyS"); n >= 0 && n < 1000) settings.COMPort = static_cast<int>(n) + 1;
}

// --- the port ----------------------------------------------------------------

void CSerialPort::Fail(PortError error, int err) {
    // This does not set failed_, so an Open failure does not make Read return -1.
    error_ = error;
    errno_ = err;
}

bool CSerialPort::Open(const std::string& path, int baud) {
    // Closing first and resetting the error and failure flags lets a port that failed be opened
    // and read again.
    Close();
    error_ = PortError::kNone;
    errno_ = 0;
    failed_ = false;
    path_ = path;
    baud_ = baud;
    // The baud rate is checked before the device is touched, so a bad rate never opens it.
    if (!IsSerialBaudRate(baud)) {
        Fail(PortError::kBadBaud, EINVAL);
        return false;
    }
    const int fd = OpenDevice(path);
    if (fd < 0) {
        Fail(OpenError(errno), errno);
        return false;
    }
    // Each refusal records errno from the failed call before close can change it, and closes fd so
    // it does not leak.
    auto refuse = [&](PortError error) {
        Fail(error, errno);
        ::close(fd);
        return false;
    };
    termios tio{};
    if (::tcgetattr(fd, &tio) != 0) return refuse(PortError::kNotSerial);
    // The lock keeps out everyone, root included; TIOCEXCL in addition makes
    // the kernel refuse the open itself to programs that do not lock.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) return refuse(PortError::kBusy);
    ::ioctl(fd, TIOCEXCL);

    ::cfmakeraw(&tio);
    // This gives 8 data bits, no parity, one stop bit and no hardware flow control; CLOCAL ignores
    // the modem lines and CREAD turns the receiver on.
    tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
    tio.c_cflag |= CS8 | CLOCAL | CREAD;
    tio.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    // A read returns at once with whatever has arrived.
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    // For 14400 or 28800 the other settings are applied by tcsetattr first, and termios2 then sets
    // the speed.
    const speed_t speed = SpeedConstant(baud);
    if (speed != B0) {
        ::cfsetispeed(&tio, speed);
        ::cfsetospeed(&tio, speed);
    }
    if (::tcsetattr(fd, TCSANOW, &tio) != 0) return refuse(PortError::kOther);
    if (speed == B0 && !SetAnyBaudRate(fd, baud)) return refuse(PortError::kBadBaud);
    // What waited in the driver is from before the recording.
    ::tcflush(fd, TCIFLUSH);
    // fd_ is set only after every step has succeeded, so a failed Open leaves the port closed.
    fd_ = fd;
    return true;
}

void CSerialPort::Close() {
    if (fd_ >= 0) ::close(fd_);  // also releases the lock
    fd_ = -1;
}

long CSerialPort::Read(char* buffer, std::size_t size) {
    // Once failed, Read keeps returning -1 until Open resets the flag.
    if (failed_) return -1;
    if (fd_ < 0 || size == 0) return 0;
    const ssize_t n = ::read(fd_, buffer, size);
    if (n > 0) return static_cast<long>(n);
    // EAGAIN (nothing waiting) and EINTR both count as an empty read.
    if (n < 0 && errno != EAGAIN && errno != EINTR) {
        // EIO: a pseudo-terminal's other side closed; ENXIO/ENODEV: unplugged.
        Fail(PortError::kGone, errno);
        failed_ = true;
        return -1;
    }
    // A hung-up line reads as empty forever; only poll tells it from silence.
    pollfd p{fd_, POLLIN, 0};
    // A zero timeout means poll only looks at the line's state and never waits.
    if (::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL))) {
        Fail(PortError::kGone, ENXIO);
        failed_ = true;
        return -1;
    }
    return 0;
}

std::string CSerialPort::ErrorText() const {
    // kOther falls through to the text built after the switch.
    switch (error_) {
        case PortError::kNone:
            return "";
        case PortError::kNotFound:
            return "Port nicht gefunden";
        case PortError::kNotSerial:
            return "keine serielle Schnittstelle";
        case PortError::kBusy:
            return "Port belegt";
        case PortError::kNoPermission:
            return "keine Berechtigung f\xFCr den Port";
        case PortError::kBadBaud:
            return "Baudrate nicht m\xF6glich";
        case PortError::kGone:
            return "Verbindung zum Empf\xE4nger unterbrochen";
        case PortError::kOther:
            break;
    }
    // errno_ is the value saved by Fail, not the current errno.
    return std::string("Kann Port nicht \366ffnen (") + std::strerror(errno_) + ")";
}

}  // namespace kuvo
