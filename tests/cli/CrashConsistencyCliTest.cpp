// No save can lose a project: the batch program is stopped dead at many
// points while it writes a large project and every export, the disk runs
// full under it, and the target is a link. The file on disk is always the
// whole old one or the whole new one, and nothing else is left in the folder.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "CliSupport.h"
#include "model/PointTypes.h"
#include "support/Projects.h"
#include "support/ReadOnlyFolder.h"
#include "support/TestFiles.h"

namespace kuvo {
namespace {

namespace fs = std::filesystem;
using basetest::FolderEntries;
using basetest::ReadBytes;

// Every format the batch program writes.
const char* const kWritten[] = {"prj", "asc", "gpx", "kml", "dxf", "llh", "lay",
                                "dat", "csv", "ovl", "wpt", "plt", "lfs"};

// A recorded field of some thousand points: an area, lines and named
// single points (each export writes some of these kinds).
CFlaeche Recorded(int points, double side) {
    CFlaeche f;
    f.koorType = kGaussKrueger;
    f.meridian = 12;
    test::AddSquare(f, 4500000, 5800000, side);
    for (int i = 0; i < points; ++i) {
        const std::string name = "P" + std::to_string(i);
        const int type = i % 2 ? kTypeSingle : i % 400 == 0 ? kTypeNewLine : kTypeLine;
        f.AddPoint(test::Pt(4500000 + (i % 400) * 0.5, 5800300 + (i / 400) * 3.0, type, name.c_str()));
    }
    return f;
}

// Why a run of the batch program ended.
struct oEnd {
    bool killed;
    int code;  // the signal when killed, else the exit status
};

// Runs "kuvo-cli convert IN OUT". With a file size limit, writing beyond it
// kills the program (SIGXFSZ), or fails as on a full disk when `fullDisk`.
// With a delay, the program is killed (SIGKILL) after it. What it says goes
// to `errFile` when one is named.
oEnd Convert(const std::string& in, const std::string& out, rlim_t limit = RLIM_INFINITY, bool fullDisk = false,
             std::chrono::microseconds delay = std::chrono::microseconds(-1), const std::string& errFile = "") {
    const pid_t child = fork();
    if (child == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        const int err = errFile.empty() ? null : open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(err, STDERR_FILENO);
        const rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        signal(SIGXFSZ, fullDisk ? SIG_IGN : SIG_DFL);
        rlimit size{};
        getrlimit(RLIMIT_FSIZE, &size);
        size.rlim_cur = limit;
        setrlimit(RLIMIT_FSIZE, &size);
        execl(KUVO_CLI, KUVO_CLI, "convert", in.c_str(), out.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    if (delay.count() >= 0) {
        std::this_thread::sleep_for(delay);
        kill(child, SIGKILL);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFSIGNALED(status) ? oEnd{true, WTERMSIG(status)} : oEnd{false, WEXITSTATUS(status)};
}

class CrashConsistency : public test::CliTest {
protected:
    void SetUp() override {
        big_ = test::WriteProjectFile(Recorded(10000, 200), dir_ + "/gross.prj");
        small_ = test::WriteProjectFile(Recorded(3, 100), dir_ + "/klein.prj");
        fs::create_directory(dir_ + "/ziel");
    }
    std::string big_, small_;
};

TEST_F(CrashConsistency, AWriterStoppedAnywhereLeavesTheOldFileOrTheNewOneAndNothingElse) {
    for (const char* ext : kWritten) {
        SCOPED_TRACE(ext);
        const std::string folder = dir_ + "/ziel-" + ext;
        fs::create_directory(folder);
        const std::string ref = dir_ + "/neu." + ext, out = folder + "/feld." + ext;
        const auto started = std::chrono::steady_clock::now();
        ASSERT_EQ(Convert(big_, ref).code, 0);
        const auto took = std::chrono::steady_clock::now() - started;
        const std::string whole = ReadBytes(ref);
        ASSERT_EQ(Convert(small_, out).code, 0);
        const std::string old = ReadBytes(out);
        ASSERT_NE(old, whole);
        const std::vector<std::string> only = {std::string("feld.") + ext};

        // Killed at exact points of the file: the first byte, inside the
        // first buffers, half way, one byte short.
        for (const rlim_t cut : {rlim_t{1}, rlim_t{512}, rlim_t{4096}, rlim_t{65536}, rlim_t(whole.size() / 2),
                                 rlim_t(whole.size() - 1)}) {
            if (cut >= whole.size()) continue;
            const oEnd end = Convert(big_, out, cut);
            EXPECT_TRUE(end.killed && end.code == SIGXFSZ) << "cut at " << cut;
            EXPECT_EQ(ReadBytes(out), old) << "cut at " << cut;
            EXPECT_EQ(FolderEntries(folder), only) << "cut at " << cut;
        }

        // The disk full half way: reported with its reason, the old file kept.
        const std::string said = dir_ + "/said.txt";
        const oEnd full = Convert(big_, out, whole.size() / 2, true, std::chrono::microseconds(-1), said);
        EXPECT_FALSE(full.killed);
        EXPECT_EQ(full.code, 1);
        EXPECT_EQ(ReadBytes(said), "kuvo-cli: " + out + ": Kann Datei nicht schreiben ! (Datei zu gro\xC3\x9F)\n");
        EXPECT_EQ(ReadBytes(out), old);
        EXPECT_EQ(FolderEntries(folder), only);

        // Killed at moments spread over a whole run, reading included. A
        // kill in the microseconds between naming the complete file and the
        // rename may leave it as ".feld.<ext>.XXXXXX": the next save of the
        // file removes it.
        const auto leftover = [&](const std::vector<std::string>& entries) {
            return entries.size() == 2 && entries[1] == only[0] && entries[0].rfind("." + only[0] + ".", 0) == 0 &&
                   entries[0].size() == only[0].size() + 8;
        };
        for (int k = 1; k <= 6; ++k) {
            Convert(big_, out, RLIM_INFINITY, false,
                    std::chrono::duration_cast<std::chrono::microseconds>(took * k / 7));
            const std::string now = ReadBytes(out);
            EXPECT_TRUE(now == old || now == whole) << "killed at " << k << "/7 of a run, " << now.size() << " bytes";
            const std::vector<std::string> entries = FolderEntries(folder);
            EXPECT_TRUE(entries == only || leftover(entries)) << "killed at " << k << "/7 of a run: " << entries.size();
            ASSERT_EQ(Convert(small_, out).code, 0);
            EXPECT_EQ(FolderEntries(folder), only) << "after the next save, killed at " << k << "/7";
        }
    }
}

// A link as target stays a link; the file it names gets the new content.
TEST_F(CrashConsistency, ALinkAsTargetIsWrittenThrough) {
    fs::create_directory(dir_ + "/daten");
    for (const char* ext : {"prj", "gpx", "asc"}) {
        SCOPED_TRACE(ext);
        const std::string real = dir_ + "/daten/feld." + ext, link = dir_ + "/ziel/feld." + ext;
        ASSERT_EQ(Convert(small_, real).code, 0);
        fs::create_symlink(real, link);
        ASSERT_EQ(Convert(big_, dir_ + "/neu." + ext).code, 0);
        ASSERT_EQ(Convert(big_, link).code, 0);
        EXPECT_TRUE(fs::is_symlink(link));
        EXPECT_EQ(ReadBytes(real), ReadBytes(dir_ + "/neu." + ext));
    }
}

// A folder the program may not write into: reported, nothing changed.
TEST_F(CrashConsistency, AReadOnlyFolderIsReportedAndKeepsItsFile) {
    const std::string out = dir_ + "/ziel/feld.prj";
    ASSERT_EQ(Convert(small_, out).code, 0);
    const std::string old = ReadBytes(out);
    test::CliResult r;
    {
        basetest::ScopedReadOnlyFolder readOnly(dir_ + "/ziel");
        if (!readOnly.Active()) GTEST_SKIP() << "no way here to make a folder read-only";
        r = Cli("convert " + test::Quote(big_) + " " + test::Quote(out));
    }
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "kuvo-cli: " + out + ": Kann Datei nicht schreiben ! (keine Berechtigung)\n");
    EXPECT_EQ(ReadBytes(out), old);
    EXPECT_EQ(FolderEntries(dir_ + "/ziel"), std::vector<std::string>{"feld.prj"});
}

// A target that cannot be a file says why.
TEST_F(CrashConsistency, ATargetThatCannotBeWrittenIsNamedWithTheReason) {
    fs::create_symlink("schleife.prj", dir_ + "/schleife.prj");
    fs::create_directory(dir_ + "/ordner.gpx");
    const struct Case {
        std::string out;
        const char* reason;
    } cases[] = {
        {dir_ + "/fehlt/feld.prj", "Ordner nicht vorhanden"},
        {dir_ + "/fehlt/feld.gpx", "Ordner nicht vorhanden"},
        {dir_ + "/schleife.prj", "zu viele symbolische Verkn\xC3\xBCpfungen"},
        {dir_ + "/ordner.gpx", "ist ein Ordner"},
        {dir_ + "/gross.prj/feld.csv", "ein Teil des Pfades ist kein Ordner"},
    };
    for (const Case& c : cases) {
        const test::CliResult r = Cli("convert " + test::Quote(small_) + " " + test::Quote(c.out));
        EXPECT_EQ(r.status, 1) << c.out;
        EXPECT_EQ(r.err, "kuvo-cli: " + c.out + ": Kann Datei nicht schreiben ! (" + c.reason + ")\n");
    }
}

}  // namespace
}  // namespace kuvo
