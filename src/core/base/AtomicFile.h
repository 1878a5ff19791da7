#pragma once
// Every file the program writes goes through AtomicFile: the data goes to a
// temporary file in the target's folder and replaces the target only when
// every write, the flush to disk and the close succeeded. A crash or a full
// disk leaves either the old file or the complete new one, never a mix.
//
//   AtomicFile f(path);
//   f.Write(header);
//   f.Printf("%10.3lf\r\n", x);
//   if (!f.Commit()) ... "Kann Datei nicht schreiben !"
//
// Writes after a failure are ignored, so checking Commit() alone is enough.
// Destroying the object without a successful Commit() removes the temporary
// file and leaves the target as it was.
//
// The data goes into a file without a name (O_TMPFILE) where the file
// system has them, so that a crash while writing leaves no file behind;
// elsewhere into a hidden ".name.XXXXXX". The complete file gets that hidden
// name just before the rename over the target: a crash in the few
// microseconds between the two leaves ".name.XXXXXX" beside the target, and
// the next save of the same target removes it. A writer holds a lock on its
// temporary file until the rename, so that no other save takes a file still
// being written for a leftover.
//
// A new file gets the user's default mode (0666 less the umask), an existing
// one keeps its mode; a write-protected one is not replaced. A symbolic link
// as target is written through: the link stays, the file it names is
// replaced (what a user means by saving a project through a link). With
// followLinks off the link itself is replaced and what it names is never
// touched (a cache, whose entries nobody links on purpose).
#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

namespace kuvo {

// Why a file could not be written or read, in German words for the user
// ("Datenträger voll", "schreibgeschützt", "keine Berechtigung", ...), code
// page 1252; the system's own text for a rare error; "" for 0.
std::string FailureReason(int errnum);

struct oAtomicOptions {
    bool followLinks = true;     // write through a link as target
    bool cleanLeftovers = true;  // remove what killed saves of the target left
};

class AtomicFile {
public:
    explicit AtomicFile(std::string path, oAtomicOptions options = {});
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // False once anything failed (including creating the temporary file).
    bool Ok() const { return file_ != nullptr && error_ == 0; }

    bool Write(std::string_view data);
    bool Write(const void* data, std::size_t size);
    // printf-style with a format written in the code, never one taken from
    // data. Numbers follow the process's LC_NUMERIC, which must stay "C".
    bool Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // Flushes to disk and renames over the target. True when the target now
    // holds exactly what was written.
    bool Commit();
    // Drops what was written; the target is not touched.
    void Discard();

    // errno of the first failure, 0 when none; FailureReason says it in words.
    int Error() const { return error_; }
    const std::string& Path() const { return path_; }

private:
    void Fail(int err);
    std::string TempName() const;
    bool NameTempFile();
    void CleanLeftovers() const;

    std::string path_;
    std::string target_;  // the file written: path_ with its links followed
    std::string name_;
    std::string tempPath_;  // "" while the file has no name
    std::string folder_;
    std::FILE* file_ = nullptr;
    int error_ = 0;
    bool finished_ = false;
};

}  // namespace kuvo
