// kuvo-cli record against a pseudo-terminal standing in for the receiver;
// its stdout is a pseudo-terminal too, so it prints a line per point.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "CliSupport.h"
#include "model/PointTypes.h"
#include "support/NmeaText.h"
#include "support/Pty.h"

namespace kuvo::test {
namespace {

// A running kuvo-cli with its output on a terminal of its own.
class Recorder {
public:
    Recorder(const std::vector<std::string>& args, const std::string& errFile) {
        std::vector<std::string> all = {KUVO_CLI, "record"};
        all.insert(all.end(), args.begin(), args.end());
        pid_ = fork();
        if (pid_ == 0) {
            const int out = ::open(out_.Path().c_str(), O_RDWR | O_NOCTTY);
            const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(out, STDOUT_FILENO);
            dup2(err, STDERR_FILENO);
            // Nothing else of the test: a receiver's master side kept open
            // here would keep the receiver plugged in.
            for (int fd = 3; fd < 1024; ++fd) ::close(fd);
            std::vector<char*> argv;
            for (std::string& a : all) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
    }
    ~Recorder() {
        if (pid_ > 0 && status_ < 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }

    // The lines it printed so far.
    int Lines() {
        output_ += out_.ReadAvailable();
        int n = 0;
        for (const char c : output_) n += c == '\n';
        return n;
    }
    const std::string& Output() const { return output_; }

    // Waits for its end, running `meanwhile` on the way; the exit status,
    // -1 when it did not end.
    int Wait(const std::function<void()>& meanwhile = {}) {
        WaitFor([&] {
            if (meanwhile) meanwhile();
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) != pid_) return false;
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            return true;
        });
        Lines();
        return status_;
    }
    void Signal(int sig) { kill(pid_, sig); }

    // Whether it has the device open; looked up in /proc, so that the look
    // itself never competes for the device.
    bool Holds(const std::string& device) const {
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator("/proc/" + std::to_string(pid_) + "/fd", ec)) {
            std::error_code linkError;
            if (std::filesystem::read_symlink(e.path(), linkError) == device) return true;
        }
        return false;
    }

private:
    CPty out_;
    pid_t pid_ = -1;
    int status_ = -1;
    std::string output_;
};

class RecordCli : public CliTest {
protected:
    std::string Err() const { return basetest::ReadBytes(dir_ + "/stderr.txt"); }
    std::string ErrFile() const { return dir_ + "/stderr.txt"; }

    // The receiver talks once every 100 ms, a position that moves north.
    void Talk(CPty& receiver) {
        char time[32];
        std::snprintf(time, sizeof time, "12%02d%02d.%02d", sent_ / 600 % 60, sent_ / 10 % 60, sent_ % 10 * 10);
        receiver.Write(Gga({.time = time, .lat = 51.0 + sent_ * 1e-6, .lon = 10.2, .quality = quality_}) + "\r\n");
        ++sent_;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // Waits until the program holds the port, so nothing is said before it listens.
    static bool Listening(const Recorder& cli, const CPty& receiver) {
        return WaitFor([&] { return cli.Holds(receiver.Path()); });
    }

    int sent_ = 0;
    int quality_ = 1;
};

TEST_F(RecordCli, RecordsForTheGivenSecondsIntoANewProject) {
    CPty receiver;
    const std::string out = dir_ + "/feld.prj";
    Recorder cli({receiver.Path(), out, "--seconds", "3", "--system", "geo", "--baud", "9600"}, ErrFile());
    ASSERT_TRUE(Listening(cli, receiver));
    EXPECT_EQ(cli.Wait([&] { Talk(receiver); }), 0) << Err();
    const CFlaeche f = ReadBack(out);
    ASSERT_GE(f.Count(), 1);
    EXPECT_EQ(cli.Lines(), f.Count()) << cli.Output();
    EXPECT_EQ(f.koorType, kGeographic);
    EXPECT_EQ(f.titel, "feld");
    for (int i = 0; i < f.Count(); ++i) {
        const oPunkt& p = f.Points()[static_cast<std::size_t>(i)];
        EXPECT_EQ(p.type, i == 0 ? kTypeNewLine : kTypeLine);
        EXPECT_NEAR(p.x, 10.2, 1e-9);
        EXPECT_GT(p.y, 51.0);
        EXPECT_EQ(p.name.str().substr(0, 2), "12");  // the reader names unnamed points by their code
        if (i > 0) {
            EXPECT_GT(p.y, f.Points()[static_cast<std::size_t>(i - 1)].y);  // newer positions only
        }
    }
}

TEST_F(RecordCli, SigtermSavesWhatWasRecorded) {
    CPty receiver;
    const std::string out = dir_ + "/sigterm.prj";
    Recorder cli({receiver.Path(), out, "--system", "gk"}, ErrFile());
    ASSERT_TRUE(Listening(cli, receiver));
    ASSERT_TRUE(WaitFor([&] {
        Talk(receiver);
        return cli.Lines() >= 3;
    }));
    cli.Signal(SIGTERM);
    EXPECT_EQ(cli.Wait(), 0) << Err();
    const CFlaeche f = ReadBack(out);
    EXPECT_EQ(f.Count(), cli.Lines());
    EXPECT_EQ(f.koorType, kGaussKrueger);
    EXPECT_EQ(f.meridian, 9);  // the zone of the first position
    ASSERT_GE(f.Count(), 3);
    EXPECT_NEAR(f.Points()[0].x, 3.5e6, 1e5);
}

// A power cut loses at most the last seconds: the file is rewritten while
// the recording runs, and is a whole project whenever it is looked at.
TEST_F(RecordCli, TheFileIsSavedWhileRecording) {
    CPty receiver;
    const std::string out = dir_ + "/laufend.prj";
    Recorder cli({receiver.Path(), out}, ErrFile());
    ASSERT_TRUE(Listening(cli, receiver));
    int seen = 0;
    ASSERT_TRUE(WaitFor([&] {
        Talk(receiver);
        CFlaeche f;
        oSettings display;
        bool layerChanged = false;
        if (std::filesystem::exists(out)) {
            EXPECT_EQ(ReadProject(f, out, display, layerChanged), 1);
            seen = f.Count();
        }
        return seen >= 2;
    }));
    cli.Signal(SIGKILL);
    cli.Wait();
    EXPECT_GE(ReadBack(out).Count(), seen);
}

TEST_F(RecordCli, AnUnpluggedReceiverEndsWithStatus3AndTheFileSaved) {
    CPty receiver;
    const std::string out = dir_ + "/unplugged.prj";
    Recorder cli({receiver.Path(), out}, ErrFile());
    ASSERT_TRUE(Listening(cli, receiver));
    ASSERT_TRUE(WaitFor([&] {
        Talk(receiver);
        return cli.Lines() >= 2;
    }));
    receiver.CloseMaster();
    EXPECT_EQ(cli.Wait(), 3);
    EXPECT_NE(Err().find("Verbindung zu " + receiver.Path() + " unterbrochen - Aufzeichnung beendet"),
              std::string::npos)
        << Err();
    EXPECT_EQ(ReadBack(out).Count(), cli.Lines());
}

TEST_F(RecordCli, AppendsANewLineToAnExistingProject) {
    CFlaeche f;
    f.koorType = kGaussKrueger;
    oPunkt p;
    p.x = 4400000, p.y = 5650000, p.type = kTypeSingle, p.name = "Stein";
    f.AddPoint(p);
    const std::string out = WriteProjectFile(f, dir_ + "/alt.prj");
    CPty receiver;
    Recorder cli({receiver.Path(), out, "--rate", "5"}, ErrFile());
    ASSERT_TRUE(Listening(cli, receiver));
    ASSERT_TRUE(WaitFor([&] {
        Talk(receiver);
        return cli.Lines() >= 1;
    }));
    cli.Signal(SIGINT);
    EXPECT_EQ(cli.Wait(), 0) << Err();
    const CFlaeche back = ReadBack(out);
    ASSERT_EQ(back.Count(), 1 + cli.Lines());
    EXPECT_EQ(back.Points()[0].name.str(), "Stein");
    EXPECT_EQ(back.Points()[1].type, kTypeNewLine);
    EXPECT_EQ(back.meridian, 12);  // the project's zone, though the receiver is in the next one
    EXPECT_NEAR(back.Points()[1].x, 4.3e6, 1e5);
}

TEST_F(RecordCli, TheGateKeepsOutWhatIsNotGoodEnough) {
    CPty receiver;
    const std::string out = dir_ + "/gate.prj";
    Recorder cli({receiver.Path(), out, "--seconds", "3", "--min-solution", "fix"}, ErrFile());
    ASSERT_TRUE(Listening(cli, receiver));
    quality_ = 2;
    // Nothing recorded is no success: status 4 and why.
    EXPECT_EQ(cli.Wait([&] { Talk(receiver); }), 4) << Err();
    EXPECT_NE(
        Err().find("nothing recorded: Positionen mit Fix kamen, aber keine bestand die Qualit\xC3\xA4tsanforderung "
                   "(L\xC3\xB6sung schlechter als fix)"),
        std::string::npos)
        << Err();
    EXPECT_EQ(cli.Lines(), 0);
    EXPECT_EQ(ReadBack(out).Count(), 0);  // written all the same
}

// A receiver that says nothing, or nothing readable: after a few seconds
// the program says what arrives, and ends with status 4.
TEST_F(RecordCli, NothingRecordedSaysWhatCameAndEndsWithStatus4) {
    struct Case {
        std::string perTick;
        const char* says;
    } cases[] = {
        {"", "keine Daten vom Empf\xC3\xA4nger - Port und Kabel pr\xC3\274fen"},
        {"\x81\xF3\x17\xA0\xFE\x03\x9B\xC4\x11\xE0", "Baudrate pr\xC3\274fen"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        CPty receiver;
        const std::string out = dir_ + "/stumm.prj";
        std::filesystem::remove(out);
        Recorder cli({receiver.Path(), out, "--seconds", "6"}, ErrFile());
        ASSERT_TRUE(Listening(cli, receiver));
        EXPECT_EQ(cli.Wait([&] {
            if (!c.perTick.empty()) receiver.Write(c.perTick);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }),
                  4);
        const std::string err = Err();
        // Said while recording ("Seit 5 s ..."), and at the end.
        EXPECT_NE(err.find("kuvo-cli: Seit "), std::string::npos) << err;
        EXPECT_NE(err.find(": nothing recorded: Seit "), std::string::npos) << err;
        EXPECT_NE(err.find(c.says), std::string::npos) << err;
        EXPECT_EQ(ReadBack(out).Count(), 0);
    }
}

// Two recorders into one file would each rewrite it from their own memory:
// the second is refused while the first records, and the first loses nothing.
TEST_F(RecordCli, ASecondRecorderIntoTheSameFileIsRefused) {
    CPty receiver, other;
    const std::string out = dir_ + "/gemeinsam.prj";
    Recorder first({receiver.Path(), out}, dir_ + "/first-err.txt");
    ASSERT_TRUE(Listening(first, receiver));
    ASSERT_TRUE(WaitFor([&] {
        Talk(receiver);
        return first.Lines() >= 1;
    }));
    // The same file under another spelling of its path.
    const CliResult second = Cli("record " + Quote(other.Path()) + " " + Quote(dir_ + "/./gemeinsam.prj"));
    EXPECT_EQ(second.status, 1);
    EXPECT_NE(second.err.find("gemeinsam.prj: wird gerade von kuvo-cli record, PID "), std::string::npos) << second.err;
    // A conversion into it is refused as well.
    const CliResult convert = Cli("convert " + Quote(out) + " " + Quote(out));
    EXPECT_EQ(convert.status, 1);
    EXPECT_NE(convert.err.find("wird gerade von kuvo-cli record"), std::string::npos) << convert.err;
    ASSERT_TRUE(WaitFor([&] {
        Talk(receiver);
        return first.Lines() >= 3;
    }));
    first.Signal(SIGTERM);
    EXPECT_EQ(first.Wait(), 0);
    EXPECT_EQ(ReadBack(out).Count(), first.Lines());
    // Free again once it ended.
    EXPECT_EQ(Cli("convert " + Quote(out) + " " + Quote(out)).status, 0);
}

// A project that opens damaged is not recorded into: the recording would
// save it without what stood behind the damage.
TEST_F(RecordCli, ADamagedProjectIsAppendedToOnlyWithForce) {
    CFlaeche f;
    f.koorType = kGaussKrueger;
    f.meridian = 12;
    for (int i = 0; i < 29; ++i) {
        oPunkt p;
        p.x = 4400000 + i, p.y = 5650000, p.type = kTypeSingle, p.name = "P" + std::to_string(i);
        f.AddPoint(p);
    }
    const std::string out = WriteProjectFile(f, dir_ + "/kaputt.prj");
    std::string bytes = basetest::ReadBytes(out);
    // The length byte of the 21st record is damaged: no record is 5 bytes long.
    std::size_t at = 32 * 10;
    for (int i = 0; i < 20; ++i) at += static_cast<unsigned char>(bytes[at]);
    bytes[at] = 5;
    basetest::WriteBytes(out, bytes);

    CPty receiver;
    const CliResult refused = Cli("record " + Quote(receiver.Path()) + " " + Quote(out) + " --seconds 1");
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(
        refused.err.find("nach 20 Punkten abgebrochen; recording into it would lose what stands behind the damage"),
        std::string::npos)
        << refused.err;
    EXPECT_EQ(basetest::ReadBytes(out), bytes);

    Recorder forced({receiver.Path(), out, "--force"}, ErrFile());
    ASSERT_TRUE(Listening(forced, receiver));
    ASSERT_TRUE(WaitFor([&] {
        Talk(receiver);
        return forced.Lines() >= 1;
    }));
    forced.Signal(SIGINT);
    EXPECT_EQ(forced.Wait(), 0) << Err();
    EXPECT_EQ(ReadBack(out).Count(), 20 + forced.Lines());
}

TEST_F(RecordCli, ASecondProgramCannotTakeTheReceiver) {
    CPty receiver;
    Recorder first({receiver.Path(), dir_ + "/first.prj"}, dir_ + "/first-err.txt");
    ASSERT_TRUE(Listening(first, receiver));
    ASSERT_TRUE(WaitFor([&] {  // recording, so certainly holding the port
        Talk(receiver);
        return first.Lines() >= 1;
    }));
    const CliResult second = Cli("record " + Quote(receiver.Path()) + " " + Quote(dir_ + "/second.prj"));
    EXPECT_EQ(second.status, 1);
    EXPECT_EQ(second.err, "kuvo-cli: " + receiver.Path() + ": Port belegt\n");
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/second.prj"));
    first.Signal(SIGTERM);
    EXPECT_EQ(first.Wait(), 0);
}

TEST_F(RecordCli, ArgumentsItCannotUse) {
    const std::string out = Quote(dir_ + "/x.prj");
    struct Case {
        std::string args;
        int status;
        const char* message;
    } cases[] = {
        {"record", 2, "Usage:"},
        {"record /dev/null", 2, "Usage:"},
        {"record /dev/null " + out + " --rate", 2, "Usage:"},
        {"record /dev/null " + out + " --colour red", 2, "Usage:"},
        {"record /dev/null " + out + " --rate 2", 1, "--rate takes 1, 5, 10 or 30, not '2'"},
        {"record /dev/null " + out + " --baud 1234", 1, "--baud takes"},
        {"record /dev/null " + out + " --seconds 0", 1, "--seconds takes"},
        {"record /dev/null " + out + " --min-solution best", 1, "--min-solution takes alle, dgps, float or fix"},
        {"record /dev/null " + out + " --max-hdop -1", 1, "--max-hdop takes"},
        {"record /dev/null " + out + " --min-sats many", 1, "--min-sats takes"},
        {"record /dev/null " + out + " --system wgs", 1, "--system takes geo, gk or utm"},
        {"record /dev/null " + Quote(dir_ + "/x.gpx"), 1, "OUT must end in .prj"},
        {"record /dev/null " + out, 1, "/dev/null: keine serielle Schnittstelle"},
        {"record " + Quote(dir_ + "/ttyUSB9") + " " + out, 1, "Port nicht gefunden"},
    };
    CPty receiver;
    const CliResult unwritable = Cli("record " + Quote(receiver.Path()) + " " + Quote(dir_ + "/no/such/folder/x.prj"));
    EXPECT_EQ(unwritable.status, 1);
    EXPECT_NE(unwritable.err.find("Kann Datei nicht schreiben !"), std::string::npos) << unwritable.err;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const CliResult r = Cli(c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_FALSE(std::filesystem::exists(dir_ + "/x.prj"));
    }
}

}  // namespace
}  // namespace kuvo::test
