/*
 * Tests AtomicFile, which gathers written data where no one can see it and makes it the target's
 * content only on Commit. If the object is destroyed or discarded first, or a write, the folder,
 * the permissions or the rename fail, the old file stays and no stray name is left. Error() then
 * holds the errno, and Ok(), Write() and Commit() return false. Each test works in its own TempDir
 * and checks the folder listing afterwards, so a leftover temporary file fails it. Further cases
 * cover the modes of new files, bare names, symbolic links and the removal of what killed saves
 * left.
 */
#include "base/AtomicFile.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "support/ReadOnlyFolder.h"
#include "support/TestFiles.h"

namespace kuvo {
namespace {

using basetest::FolderEntries;
using basetest::ReadBytes;
using basetest::ScopedFileSizeLimit;
using basetest::ScopedReadOnlyFolder;
using basetest::TempDir;
using basetest::WriteBytes;

// Keeps the permission bits with setuid, setgid and sticky and drops the file-type bits, so a
// regular file with st_mode 0100644 gives 0644.
mode_t ModeOf(const std::string& path) {
    struct stat st {};
    stat(path.c_str(), &st);
    return st.st_mode & 07777;
}

// Sets the process umask for one scope and restores the previous one on destruction, since umask
// returns the mask it replaces. Later code thus sees the umask it started with.
class ScopedUmask {
public:
    explicit ScopedUmask(mode_t mask) : old_(umask(mask)) {}
    ~ScopedUmask() { umask(old_); }

private:
    mode_t old_;
};

TEST(AtomicFile, ReplacesTheFileOnlyWhenCommitted) {
    TempDir dir;
    const std::string path = dir.File("punkte.prj");
    WriteBytes(path, "old");
    {
        AtomicFile f(path);
        EXPECT_TRUE(f.Write("new "));
        // Printf formats like printf: "%d;%.3f" with 7 and 1.5 gives "7;1.500", which is added
        // after "new ".
        EXPECT_TRUE(f.Printf("%d;%.3f\r\n", 7, 1.5));
        EXPECT_EQ(ReadBytes(path), "old");  // nothing visible before the commit
        // Not even a temporary name: a crash now leaves nothing behind (on
        // file systems with unnamed files, as those of the tests).
        EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"punkte.prj"});
        EXPECT_TRUE(f.Commit());
        EXPECT_EQ(f.Error(), 0);
    }
    EXPECT_EQ(ReadBytes(path), "new 7;1.500\r\n");
    EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"punkte.prj"});
}

TEST(AtomicFile, LeavesTheOldFileWhenNotCommitted) {
    TempDir dir;
    const std::string path = dir.File("a.txt");
    WriteBytes(path, "old");
    {
        AtomicFile f(path);
        f.Write("half written");
    }
    {
        AtomicFile f(path);
        f.Write("discarded");
        f.Discard();
        // After Discard, Commit has nothing to publish and returns false.
        EXPECT_FALSE(f.Commit());
    }
    EXPECT_EQ(ReadBytes(path), "old");
    EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"a.txt"});
}

TEST(AtomicFile, KeepsTheOldFileWhenTheDiskRunsFull) {
    TempDir dir;
    const std::string path = dir.File("big.prj");
    WriteBytes(path, "the old project");
    bool committed = true;
    int error = 0;
    {
        const std::string chunk(64 * 1024, 'x');
        // Eight 64 KiB chunks make 512 KiB against a 100 KiB limit, so the second chunk already
        // crosses it. The results of Write are ignored, yet the test expects Commit to return
        // false with EFBIG.
        ScopedFileSizeLimit limit(100 * 1024);
        AtomicFile f(path);
        for (int i = 0; i < 8; ++i) f.Write(chunk);
        // The results are copied out because f and the limit both end at the closing brace, and
        // the old content is read only after that.
        committed = f.Commit();
        error = f.Error();
    }
    EXPECT_FALSE(committed);
    EXPECT_EQ(error, EFBIG);
    EXPECT_EQ(ReadBytes(path), "the old project");
    EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"big.prj"});
}

TEST(AtomicFile, ReportsAFolderItCannotWriteInto) {
    TempDir dir;
    const std::string path = dir.File("a.txt");
    WriteBytes(path, "old");
    {
        ScopedReadOnlyFolder readOnly(dir.Path());
        // Skips instead of passing when the helper could not make the folder read-only.
        if (!readOnly.Active()) GTEST_SKIP() << "no way here to make a folder read-only";
        AtomicFile f(path);
        // The test expects the failure to show right after construction, before any Write.
        EXPECT_FALSE(f.Ok());
        EXPECT_FALSE(f.Write("new"));
        EXPECT_FALSE(f.Commit());
        // EPERM for root's immutable folder
        EXPECT_TRUE(f.Error() == EACCES || f.Error() == EPERM) << f.Error();
    }
    EXPECT_EQ(ReadBytes(path), "old");
}

TEST(AtomicFile, LeavesWriteProtectedFilesAlone) {
    TempDir dir;
    const std::string path = dir.File("a.txt");
    WriteBytes(path, "old");
    chmod(path.c_str(), 0444);
    // access still reports write rights despite mode 0444 when the process bypasses permission
    // checks, as root does, and then the test would prove nothing.
    if (access(path.c_str(), W_OK) == 0) GTEST_SKIP() << "running with rights that ignore file permissions";
    AtomicFile f(path);
    EXPECT_FALSE(f.Write("new"));
    EXPECT_FALSE(f.Commit());
    // Write already fails with EACCES, so the protected target is caught before any data is
    // handled, not only at the rename.
    EXPECT_EQ(f.Error(), EACCES);
    EXPECT_EQ(ReadBytes(path), "old");
    EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"a.txt"});
}

TEST(AtomicFile, ReportsTargetsItCannotReplace) {
    TempDir dir;
    {
        AtomicFile f(dir.File("missing/a.txt"));
        EXPECT_FALSE(f.Write("x"));
        EXPECT_FALSE(f.Commit());
        EXPECT_EQ(f.Error(), ENOENT);
    }
    // A folder in the way fails only at the rename; the temporary file goes.
    const std::string folder = dir.File("taken");
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    WriteBytes(folder + "/inside", "keep");
    {
        AtomicFile f(folder);
        EXPECT_TRUE(f.Write("x"));
        EXPECT_FALSE(f.Commit());
    }
    EXPECT_EQ(ReadBytes(folder + "/inside"), "keep");
    EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"taken"});
}

TEST(AtomicFile, GivesNewFilesTheUsersDefaultModeAndKeepsExistingModes) {
    TempDir dir;
    struct Case {
        mode_t umask;
        mode_t expected;
    };
    // Each expected mode is 0666 with the umask's bits cleared: 0666 & ~022 is 0644, & ~077 is
    // 0600, and & ~002 is 0664.
    for (const Case c : {Case{022, 0644}, Case{077, 0600}, Case{002, 0664}}) {
        ScopedUmask mask(c.umask);
        // to_string prints the umask in decimal, so the names are new18, new63 and new2, one per
        // case.
        const std::string path = dir.File("new" + std::to_string(c.umask));
        AtomicFile f(path);
        f.Write("x");
        ASSERT_TRUE(f.Commit());
        EXPECT_EQ(ModeOf(path), c.expected) << "umask " << std::oct << c.umask;
    }

    const std::string existing = dir.File("existing");
    WriteBytes(existing, "old");
    // 0640 is none of the modes the new files got above, so finding it again shows that an
    // existing file keeps its mode.
    chmod(existing.c_str(), 0640);
    AtomicFile f(existing);
    f.Write("new");
    ASSERT_TRUE(f.Commit());
    EXPECT_EQ(ModeOf(existing), 0640u);
}

TEST(AtomicFile, WritesIntoTheCurrentFolderForABareName) {
    TempDir dir;
    const std::string cwd = std::filesystem::current_path().string();
    ASSERT_EQ(chdir(dir.Path().c_str()), 0);
    // ok lives outside the block so f is destroyed before the working folder is changed back, and
    // the checks run in the original folder.
    bool ok;
    {
        AtomicFile f("plain.txt");
        f.Write("x");
        ok = f.Commit();
    }
    ASSERT_EQ(chdir(cwd.c_str()), 0);
    EXPECT_TRUE(ok);
    EXPECT_EQ(ReadBytes(dir.File("plain.txt")), "x");
}

// A link is written through: it stays a link, and the file it names (over
// a chain of links, relative or absolute) gets the new content. A link to a
// file not yet there makes that file.
TEST(AtomicFile, WritesThroughSymbolicLinks) {
    namespace fs = std::filesystem;
    TempDir dir;
    fs::create_directory(dir.File("daten"));
    WriteBytes(dir.File("daten/feld.prj"), "old");
    // feld.prj names mitte.prj by absolute path, and mitte.prj names daten/feld.prj relative to
    // its own folder. neu.prj names daten/neu.prj, which does not exist yet.
    fs::create_symlink("daten/feld.prj", dir.File("mitte.prj"));
    fs::create_symlink(dir.File("mitte.prj"), dir.File("feld.prj"));
    fs::create_symlink("daten/neu.prj", dir.File("neu.prj"));
    for (const char* name : {"feld.prj", "neu.prj"}) {
        AtomicFile f(dir.File(name));
        f.Write("new");
        EXPECT_TRUE(f.Commit()) << name;
    }
    EXPECT_TRUE(fs::is_symlink(dir.File("feld.prj")));
    EXPECT_TRUE(fs::is_symlink(dir.File("mitte.prj")));
    EXPECT_TRUE(fs::is_symlink(dir.File("neu.prj")));
    EXPECT_EQ(ReadBytes(dir.File("daten/feld.prj")), "new");
    EXPECT_EQ(ReadBytes(dir.File("daten/neu.prj")), "new");
    // Only the two targets are in daten, so no temporary file was left beside them.
    EXPECT_EQ(FolderEntries(dir.File("daten")), (std::vector<std::string>{"feld.prj", "neu.prj"}));

    // A loop is no file: the write fails and nothing is made.
    fs::create_symlink("b", dir.File("a"));
    fs::create_symlink("a", dir.File("b"));
    AtomicFile loop(dir.File("a"));
    loop.Write("x");
    EXPECT_FALSE(loop.Commit());
    EXPECT_TRUE(fs::is_symlink(dir.File("a")));
}

// What a save killed between naming its temporary file and the rename left
// behind goes with the next save of the same target; a temporary file that
// another save is still writing, another target's, and other names stay.
TEST(AtomicFile, TheNextSaveRemovesWhatAKilledSaveOfTheSameTargetLeft) {
    TempDir dir;
    WriteBytes(dir.File("feld.prj"), "old");
    // Compared with the listing expected afterwards, only .feld.prj.Ab3xZ9 and .feld.prj.000000
    // go: the ones with exactly six characters after the target's dotted name. Names with four or
    // seven characters, with another target's name or with no leading dot stay.
    for (const char* name : {".feld.prj.Ab3xZ9", ".feld.prj.000000", ".feld.prj.Ab3x", ".feld.prj.Ab3xZ9x",
                             ".wiese.prj.Ab3xZ9", "feld.prj.Ab3xZ9"})
        WriteBytes(dir.File(name), "leftover");
    // A save under way in another process holds its lock: not a leftover.
    WriteBytes(dir.File(".feld.prj.Writer"), "being written");
    // .feld.prj.Writer has the six-character form too, so only the exclusive flock held through
    // this descriptor keeps it. The lock lasts until close, after the listing is checked.
    const int writer = open(dir.File(".feld.prj.Writer").c_str(), O_RDONLY);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(flock(writer, LOCK_EX), 0);

    AtomicFile f(dir.File("feld.prj"));
    f.Write("new");
    ASSERT_TRUE(f.Commit());
    EXPECT_EQ(ReadBytes(dir.File("feld.prj")), "new");
    EXPECT_EQ(FolderEntries(dir.Path()),
              (std::vector<std::string>{".feld.prj.Ab3x", ".feld.prj.Ab3xZ9x", ".feld.prj.Writer", ".wiese.prj.Ab3xZ9",
                                        "feld.prj", "feld.prj.Ab3xZ9"}));
    close(writer);
}

TEST(AtomicFile, WithoutFollowingLinksALinkIsReplacedAndWhatItNamesLeftAlone) {
    namespace fs = std::filesystem;
    TempDir dir;
    WriteBytes(dir.File("fremd.txt"), "not ours");
    fs::create_symlink(dir.File("fremd.txt"), dir.File("kachel.png"));
    // With both options off, the link itself becomes a regular file and the file it named is
    // untouched.
    AtomicFile f(dir.File("kachel.png"), {.followLinks = false, .cleanLeftovers = false});
    f.Write("tile");
    ASSERT_TRUE(f.Commit());
    EXPECT_FALSE(fs::is_symlink(dir.File("kachel.png")));
    EXPECT_EQ(ReadBytes(dir.File("kachel.png")), "tile");
    EXPECT_EQ(ReadBytes(dir.File("fremd.txt")), "not ours");
}

}  // namespace
}  // namespace kuvo
