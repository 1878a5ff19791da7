#pragma once
// A GNSS receiver on a serial device: the port object (8N1, no handshake,
// raw, non-blocking, used by one program at a time) and the list of the
// system's serial devices with their state.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/Settings.h"

namespace kuvo {

// The rates the port dialog offers, bits per second.
inline constexpr int kSerialBaudRates[] = {2400, 4800, 9600, 14400, 19200, 28800, 38400, 57600, 115200};
bool IsSerialBaudRate(long baud);

// What a look at a device finds.
enum class PortState {
    kAbsent,     // no such device, or not a serial line
    kAvailable,  // can be opened now
    kBusy,       // there, but another program (or this one) holds it, or no permission
};

// Opens the device the way Open does and closes it again.
PortState ProbeSerialPort(const std::string& path);

// One row of the port list.
struct oSerialPortEntry {
    std::string path;   // "/dev/ttyUSB0", "/dev/serial/by-id/usb-u-blox_...", a typed path
    std::string label;  // what the list shows: the path, with "(x)" in front when busy
    bool busy = false;
};

// The prefix of a busy device's label; such an entry cannot be started.
inline constexpr std::string_view kBusyMark = "(x)";
std::string PortLabel(const std::string& path, bool busy);
// The device path of a list text: without a leading "(x)" and surrounding blanks.
std::string PortPathOfLabel(std::string_view label);
bool IsBusyLabel(std::string_view label);

// The serial devices under `devFolder`, each probed: first the stable names
// in serial/by-id/, then ttyUSB*, ttyACM*, rfcomm* and the ttyS* that are
// real UARTs, each group in numeric order. Absent devices are left out.
// Every path in `typed` follows, probed the same way and listed unless
// absent (a pseudo-terminal the user typed, for instance).
std::vector<oSerialPortEntry> ListSerialPorts(const std::vector<std::string>& typed = {},
                                              const std::string& devFolder = "/dev");

// The entry the list starts on: the stored device, else the device of an old
// COM number (COMn is /dev/ttyS<n-1>), else the only entry; -1 when none.
int PreferredPortEntry(const std::vector<oSerialPortEntry>& entries, const oSettings& settings);
// What closing the port dialog stores: the device and the baud rate, and for
// /dev/ttyS<n> the COM number n+1 that older settings files know. An empty
// or busy entry stores no device.
void StorePortChoice(oSettings& settings, std::string_view label, long baud);

// Why a port could not be opened or was lost (code page 1252).
enum class PortError { kNone, kNotFound, kNotSerial, kBusy, kNoPermission, kBadBaud, kOther, kGone };

class CSerialPort {
public:
    CSerialPort() = default;
    ~CSerialPort() { Close(); }
    CSerialPort(const CSerialPort&) = delete;
    CSerialPort& operator=(const CSerialPort&) = delete;

    // Opens the device for this program alone (a second Open of the same
    // device, here or in another program, fails), 8 data bits, no parity,
    // one stop bit, no handshake, raw bytes; input already waiting is
    // dropped. Closes a port that was open first. False with Error() set.
    bool Open(const std::string& path, int baud);
    void Close();
    bool IsOpen() const { return fd_ >= 0; }

    // Whatever has arrived, at most `size` bytes, without waiting: the
    // number of bytes, 0 when nothing came, -1 when the device went away or
    // failed (unplugged, hung up, a pseudo-terminal whose other side
    // closed). After -1 every Read returns -1 until the port is opened again.
    long Read(char* buffer, std::size_t size);
    bool Failed() const { return failed_; }

    PortError Error() const { return error_; }
    int SystemError() const { return errno_; }  // errno behind Error()
    // A short text of Error() for messages, code page 1252.
    std::string ErrorText() const;
    const std::string& Path() const { return path_; }
    int Baud() const { return baud_; }
    int Handle() const { return fd_; }  // for poll(); -1 when closed

private:
    void Fail(PortError error, int err);

    int fd_ = -1;
    bool failed_ = false;
    PortError error_ = PortError::kNone;
    int errno_ = 0;
    std::string path_;
    int baud_ = 0;
};

}  // namespace kuvo
