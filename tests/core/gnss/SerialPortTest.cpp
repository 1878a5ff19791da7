/*
 * Tests CSerialPort and the port-list helpers against pseudo-terminals from CPty. Open must set a
 * raw 8N1 line whose reads never wait, and must report why a path is refused. A port held open by
 * one handle or process is busy to every other handle and process, both for Open and for
 * ProbeSerialPort, until the holder closes it or exits. ListSerialPorts orders the devices of a
 * /dev-like folder and marks held ones with "(x)"; the label helpers, StorePortChoice and
 * PreferredPortEntry turn such labels into stored settings and back into a list index.
 */
#include "gnss/SerialPort.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/Pty.h"
#include "support/TestFiles.h"

namespace kuvo {
namespace {

using test::CPty;
using test::WaitFor;

// Reads repeatedly through WaitFor until at least want bytes have arrived or Read reports an
// error, and returns whatever was gathered; the EXPECT fails if WaitFor returns false first.
std::string ReadSome(CSerialPort& port, std::size_t want) {
    std::string got;
    char buf[256];
    EXPECT_TRUE(WaitFor([&] {
        const long n = port.Read(buf, sizeof buf);
        if (n > 0) got.append(buf, static_cast<std::size_t>(n));
        return got.size() >= want || n < 0;
    }));
    return got;
}

TEST(SerialPort, OpensEveryRateOfTheListAs8N1RawWithoutHandshake) {
    // Every baud rate in kSerialBaudRates must open on a pseudo-terminal with the same line
    // settings.
    for (const int baud : kSerialBaudRates) {
        SCOPED_TRACE(baud);
        CPty pty;
        CSerialPort port;
        ASSERT_TRUE(port.Open(pty.Path(), baud)) << port.ErrorText();
        termios tio{};
        ASSERT_EQ(tcgetattr(port.Handle(), &tio), 0);
        // Eight data bits, no parity, one stop bit, no RTS/CTS, and CLOCAL so that modem control
        // lines are ignored.
        EXPECT_EQ(tio.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
        EXPECT_EQ(tio.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
        EXPECT_NE(tio.c_cflag & CLOCAL, 0u);
        // No software flow control, no CR-to-NL translation and no stripping of the eighth bit, so
        // bytes reach Read as they were sent.
        EXPECT_EQ(tio.c_iflag & (IXON | IXOFF | IXANY | ICRNL | ISTRIP), 0u);
        // Non-canonical input without echo or signal characters; VMIN and VTIME of 0 make a read
        // return at once with whatever is there.
        EXPECT_EQ(tio.c_lflag & (ICANON | ECHO | ISIG), 0u);
        EXPECT_EQ(tio.c_cc[VMIN], 0);
        EXPECT_EQ(tio.c_cc[VTIME], 0);
        // Nothing waits: the read returns at once with nothing.
        char buf[16];
        // 0 means no data yet, kept apart from the -1 that marks a failed port.
        EXPECT_EQ(port.Read(buf, sizeof buf), 0);
        // Bytes arrive as they were sent, CR, NUL and 8-bit bytes included.
        const std::string bytes("$GP\r\n\0\xB5\x62*", 9);
        ASSERT_TRUE(pty.Write(bytes));
        EXPECT_EQ(ReadSome(port, bytes.size()), bytes);
    }
}

TEST(SerialPort, RefusesWhatIsNoSerialLine) {
    basetest::TempDir tmp;
    const std::string file = tmp.File("not-a-port");
    basetest::WriteBytes(file, "$GPGGA\r\n");
    CPty pty;
    // Each path and rate must fail Open with the listed error and a non-empty text, while
    // ProbeSerialPort reports its own state. /dev/null and a plain file are no serial line and a
    // missing path is absent. A pseudo-terminal with a rate outside the list still probes as
    // available, since probing takes only the path.
    struct Case {
        std::string path;
        int baud;
        PortError error;
        PortState probe;
    } cases[] = {
        {"/dev/null", 4800, PortError::kNotSerial, PortState::kAbsent},
        {file, 4800, PortError::kNotSerial, PortState::kAbsent},
        {tmp.File("missing"), 4800, PortError::kNotFound, PortState::kAbsent},
        {pty.Path(), 12345, PortError::kBadBaud, PortState::kAvailable},
        {pty.Path(), 230400, PortError::kBadBaud, PortState::kAvailable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        CSerialPort port;
        EXPECT_FALSE(port.Open(c.path, c.baud));
        EXPECT_FALSE(port.IsOpen());
        EXPECT_EQ(port.Error(), c.error);
        EXPECT_FALSE(port.ErrorText().empty());
        EXPECT_EQ(ProbeSerialPort(c.path), c.probe);
    }
}

TEST(SerialPort, OneReceiverIsReadByOneProgramOnly) {
    CPty pty;
    CSerialPort first, second;
    ASSERT_TRUE(first.Open(pty.Path(), 9600));
    // The first handle's hold makes the port busy to probing and to a second Open in the same
    // process.
    EXPECT_EQ(ProbeSerialPort(pty.Path()), PortState::kBusy);
    EXPECT_FALSE(second.Open(pty.Path(), 9600));
    EXPECT_EQ(second.Error(), PortError::kBusy);
    EXPECT_EQ(second.ErrorText(), "Port belegt");
    // The first one still reads.
    ASSERT_TRUE(pty.Write("abc"));
    EXPECT_EQ(ReadSome(first, 3), "abc");
    // Closing releases the hold, so the port probes as available and the second handle can open
    // it.
    first.Close();
    EXPECT_EQ(ProbeSerialPort(pty.Path()), PortState::kAvailable);
    EXPECT_TRUE(second.Open(pty.Path(), 9600));
}

TEST(SerialPort, AnotherProgramHoldingThePortKeepsUsOut) {
    CPty pty;
    int ready[2], done[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(done), 0);
    // A child process opens the port, reports 'y' or 'n' through the ready pipe, and keeps the
    // port open until the parent writes to the done pipe.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        CSerialPort port;
        const char ok = port.Open(pty.Path(), 4800) ? 'y' : 'n';
        (void)!write(ready[1], &ok, 1);
        char c;
        (void)!read(done[0], &c, 1);
        _exit(0);
    }
    char ok = 0;
    ASSERT_EQ(read(ready[0], &ok, 1), 1);
    EXPECT_EQ(ok, 'y');
    // While the child holds it, the port is busy to this process too.
    EXPECT_EQ(ProbeSerialPort(pty.Path()), PortState::kBusy);
    CSerialPort port;
    EXPECT_FALSE(port.Open(pty.Path(), 4800));
    EXPECT_EQ(port.Error(), PortError::kBusy);
    // With only the typed path and a device folder that does not exist, the list holds just that
    // path, marked "(x)" and busy.
    const std::vector<oSerialPortEntry> list = ListSerialPorts({pty.Path()}, "/nonexistent");
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].label, "(x)" + pty.Path());
    EXPECT_TRUE(list[0].busy);

    (void)!write(done[1], "x", 1);
    int status = 0;
    waitpid(child, &status, 0);
    for (int fd : {ready[0], ready[1], done[0], done[1]}) close(fd);
    EXPECT_EQ(ProbeSerialPort(pty.Path()), PortState::kAvailable);
    EXPECT_TRUE(port.Open(pty.Path(), 4800));
}

TEST(SerialPort, AReceiverThatGoesAwayIsAnErrorNotSilence) {
    CPty pty;
    CSerialPort port;
    ASSERT_TRUE(port.Open(pty.Path(), 4800));
    ASSERT_TRUE(pty.Write("$GP"));
    EXPECT_EQ(ReadSome(port, 3), "$GP");
    pty.CloseMaster();
    char buf[64];
    // With the master side closed, Read returns -1 and the port stays failed with kGone, unlike
    // the 0 of an idle line.
    EXPECT_EQ(port.Read(buf, sizeof buf), -1);
    EXPECT_TRUE(port.Failed());
    EXPECT_EQ(port.Error(), PortError::kGone);
    // Every later read fails as well.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(port.Read(buf, sizeof buf), -1);
    port.Close();
    EXPECT_EQ(port.Read(buf, sizeof buf), -1);  // until opened again
}

// A folder laid out like /dev, its devices pseudo-terminals under the names
// of USB, ACM, Bluetooth and on-board ports.
TEST(SerialPortList, ListsTheSerialDevicesInTheirOrderWithTheirState) {
    basetest::TempDir dev;
    CPty usb0, usb2, usb10, acm0, rfcomm1, ttyS0, stable;
    namespace fs = std::filesystem;
    fs::create_directories(dev.Path() + "/serial/by-id");
    auto link = [&](const CPty& pty, const std::string& name) { fs::create_symlink(pty.Path(), dev.File(name)); };
    link(usb10, "ttyUSB10");
    link(usb2, "ttyUSB2");
    link(usb0, "ttyUSB0");
    link(acm0, "ttyACM0");
    link(rfcomm1, "rfcomm1");
    link(ttyS0, "ttyS0");
    link(stable, "serial/by-id/usb-u-blox_AG_GNSS_receiver-if00");
    fs::create_symlink("/nonexistent/ttyUSB1", dev.File("ttyUSB1"));  // unplugged
    basetest::WriteBytes(dev.File("ttyUSB3"), "");                    // not a device
    link(usb0, "ttyUSBx");                                            // not a port name
    link(usb0, "tty0");
    CPty typed;

    CSerialPort holder;
    // The held ttyUSB2 must appear as busy in the list.
    ASSERT_TRUE(holder.Open(dev.File("ttyUSB2"), 4800));

    // A typed path that exists is listed after the found devices; one that does not exist is left
    // out.
    const std::vector<oSerialPortEntry> list = ListSerialPorts({typed.Path(), "/nonexistent/typed"}, dev.Path());
    std::vector<std::string> labels;
    for (const oSerialPortEntry& e : list) labels.push_back(e.label);
    const std::string d = dev.Path() + "/";
    // Links under serial/by-id come first, then USB ports by number (0, 2, 10, not in text order),
    // then ACM, rfcomm and ttyS. The dangling link, the plain file and the names ttyUSBx and tty0
    // are not listed.
    EXPECT_EQ(labels, (std::vector<std::string>{
                          d + "serial/by-id/usb-u-blox_AG_GNSS_receiver-if00",
                          d + "ttyUSB0",
                          "(x)" + d + "ttyUSB2",
                          d + "ttyUSB10",
                          d + "ttyACM0",
                          d + "rfcomm1",
                          d + "ttyS0",
                          typed.Path(),
                      }));
    EXPECT_TRUE(list[2].busy);
    // The entry's path has no "(x)" mark; only its label carries it.
    EXPECT_EQ(list[2].path, d + "ttyUSB2");
}

TEST(SerialPortList, LabelsAndTheStoredChoice) {
    // A leading "(x)" marks a label as busy and is stripped from its path, and surrounding spaces
    // are trimmed.
    struct Label {
        const char* text;
        bool busy;
        const char* path;
    } labels[] = {
        {"/dev/ttyUSB0", false, "/dev/ttyUSB0"},
        {"(x)/dev/ttyUSB0", true, "/dev/ttyUSB0"},
        {"  /dev/pts/3 ", false, "/dev/pts/3"},
        {"/dev/ttyXR0", false, "/dev/ttyXR0"},  // an "x" in the name is no mark
        {"", false, ""},
    };
    for (const Label& l : labels) {
        SCOPED_TRACE(l.text);
        EXPECT_EQ(IsBusyLabel(l.text), l.busy);
        EXPECT_EQ(PortPathOfLabel(l.text), l.path);
    }
    EXPECT_EQ(PortLabel("/dev/ttyACM0", true), "(x)/dev/ttyACM0");
    EXPECT_EQ(PortLabel("/dev/ttyACM0", false), "/dev/ttyACM0");

    struct Store {
        const char* label;
        long baud;
        const char* device;
        int comPort;
    } stores[] = {
        {"/dev/ttyUSB0", 9600, "/dev/ttyUSB0", 4},
        {"/dev/ttyS2", 9600, "/dev/ttyS2", 3},  // COM3, as older files know it
        {"(x)/dev/ttyUSB1", 19200, "/dev/old", 4},
        {"", 19200, "/dev/old", 4},
    };
    // StorePortChoice always stores the baud. A label's path becomes COMDevice unless the label is
    // busy or empty, which keeps the old device; ttyS2 sets COMPort to 3, while the USB path
    // leaves it at 4.
    for (const Store& s : stores) {
        SCOPED_TRACE(s.label);
        oSettings settings;
        settings.COMDevice = "/dev/old";
        settings.COMPort = 4;
        StorePortChoice(settings, s.label, s.baud);
        EXPECT_EQ(settings.COMDevice, s.device);
        EXPECT_EQ(settings.COMPort, s.comPort);
        EXPECT_EQ(settings.COMBaud, s.baud);
    }

    const std::vector<oSerialPortEntry> entries = {{"/dev/ttyS0", "/dev/ttyS0", false},
                                                   {"/dev/ttyS2", "/dev/ttyS2", false},
                                                   {"/dev/ttyUSB0", "(x)/dev/ttyUSB0", true}};
    struct Prefer {
        const char* device;
        int comPort;
        std::vector<oSerialPortEntry> entries;
        int index;
    } prefers[] = {
        {"/dev/ttyUSB0", -1, entries, 2}, {"", 3, entries, 1},  // an old file's COM3
        {"/dev/ttyACM9", 3, entries, -1}, {"", -1, entries, -1}, {"", -1, {entries[1]}, 0}, {"", -1, {}, -1},
    };
    // PreferredPortEntry returns the index of the entry matching the stored device; with no device
    // stored, COMPort 3 picks ttyS2. A stored device missing from the list gives -1 even with a
    // COMPort set, and with nothing stored only a single-entry list yields 0, while an empty list
    // gives -1.
    for (const Prefer& p : prefers) {
        SCOPED_TRACE(std::string(p.device) + " " + std::to_string(p.comPort));
        oSettings settings;
        settings.COMDevice = p.device;
        settings.COMPort = p.comPort;
        EXPECT_EQ(PreferredPortEntry(p.entries, settings), p.index);
    }
}

}  // namespace
}  // namespace kuvo
