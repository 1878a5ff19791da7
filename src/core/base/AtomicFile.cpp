#include "base/AtomicFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kuvo {
namespace {

// umask() can only be read by setting it, which would briefly change it for
// every thread; the kernel also reports it in /proc.
mode_t CurrentUmask() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.compare(0, 6, "Umask:") == 0)
            return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8) & 0777);
    const mode_t mask = umask(022);
    umask(mask);
    return mask;
}

int LastError() { return errno != 0 ? errno : EIO; }

// The file a path finally names: a symbolic link is written through, so the
// link stays and the file it points to gets the new content. "" for a loop
// or a link that cannot be read.
std::string WrittenPath(const std::string& path) {
    std::string p = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        if (lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return p;
        std::vector<char> buf(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
        const ssize_t n = readlink(p.c_str(), buf.data(), buf.size());
        if (n <= 0 || static_cast<std::size_t>(n) >= buf.size()) return {};
        std::string target(buf.data(), static_cast<std::size_t>(n));
        if (target[0] != '/') {
            const std::size_t slash = p.rfind('/');
            if (slash != std::string::npos) target = p.substr(0, slash + 1) + target;
        }
        p = target;
    }
    return {};
}

// Whether a folder entry is ".<name>." followed by six letters or digits,
// the hidden name a save of <name> gives its temporary file.
bool IsTempNameOf(std::string_view entry, std::string_view name) {
    if (entry.size() != name.size() + 8 || entry[0] != '.' || entry.substr(1, name.size()) != name ||
        entry[name.size() + 1] != '.')
        return false;
    for (const char c : entry.substr(name.size() + 2))
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
    return true;
}

}  // namespace

std::string FailureReason(int errnum) {
    switch (errnum) {
        case 0:
            return std::string();
        case ENOSPC:
        case EDQUOT:
            return "Datentr\xE4ger voll";
        case EROFS:
            return "Datentr\xE4ger schreibgesch\xFCtzt";
        case EACCES:
        case EPERM:
            return "keine Berechtigung";
        case ELOOP:
            return "zu viele symbolische Verkn\xFCpfungen";
        case ENOENT:
            return "Ordner nicht vorhanden";
        case ENOTDIR:
            return "ein Teil des Pfades ist kein Ordner";
        case EISDIR:
            return "ist ein Ordner";
        case ENAMETOOLONG:
            return "Name zu lang";
        case EFBIG:
            return "Datei zu gro\xDF";
        case EIO:
            return "Ein-/Ausgabefehler des Datentr\xE4gers";
        case EMFILE:
        case ENFILE:
            return "zu viele offene Dateien";
        case ETXTBSY:
        case EBUSY:
            return "Datei in Benutzung";
        case ECANCELED:
            return "abgebrochen";
        default:
            return std::strerror(errnum);
    }
}

AtomicFile::AtomicFile(std::string path, oAtomicOptions options) : path_(std::move(path)) {
    target_ = options.followLinks ? WrittenPath(path_) : path_;
    if (target_.empty()) {
        Fail(ELOOP);
        return;
    }
    const std::size_t slash = target_.rfind('/');
    name_ = slash == std::string::npos ? target_ : target_.substr(slash + 1);
    folder_ = slash == std::string::npos ? "." : slash == 0 ? "/" : target_.substr(0, slash);
    if (name_.empty()) {
        Fail(EISDIR);
        return;
    }
    struct stat st;
    const bool exists = lstat(target_.c_str(), &st) == 0;
    // Writing in place would fail on a write-protected file; replacing it
    // must not get round that. (A link replaced as a link has no mode of its own.)
    if (exists && S_ISREG(st.st_mode) && access(target_.c_str(), W_OK) != 0) {
        Fail(LastError());
        return;
    }
    if (options.cleanLeftovers) CleanLeftovers();
    // mkstemp creates 0600. A failing fchmod (some file systems cannot) is
    // not worth losing the data over.
    const mode_t mode = exists && S_ISREG(st.st_mode) ? st.st_mode & 07777 : 0666 & ~CurrentUmask();
    // A file without a name until it is complete: a crash while writing
    // leaves nothing behind. File systems without them get a hidden name.
    int fd = open(folder_.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    if (fd < 0) {
        // In the same folder, so the final rename cannot cross file systems.
        tempPath_ = TempName();
        std::vector<char> templ(tempPath_.begin(), tempPath_.end());
        templ.push_back('\0');
        fd = mkostemp(templ.data(), O_CLOEXEC);
        if (fd < 0) {
            tempPath_.clear();
            Fail(LastError());
            return;
        }
        tempPath_ = templ.data();
    }
    // Held until the rename: a file still being written is no leftover.
    (void)flock(fd, LOCK_EX);
    (void)fchmod(fd, mode);

    file_ = fdopen(fd, "wb");
    if (!file_) {
        const int err = LastError();
        close(fd);
        Fail(err);
    }
}

std::string AtomicFile::TempName() const { return folder_ + "/." + name_ + ".XXXXXX"; }

void AtomicFile::CleanLeftovers() const {
    DIR* dir = opendir(folder_.c_str());
    if (!dir) return;
    std::vector<std::string> found;
    while (const dirent* e = readdir(dir))
        if (IsTempNameOf(e->d_name, name_)) found.emplace_back(e->d_name);
    closedir(dir);
    for (const std::string& entry : found) {
        const std::string path = folder_ + "/" + entry;
        const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat st {};
        // Ours, a plain file, and no writer holds it any more: a save that was killed.
        if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() && flock(fd, LOCK_EX | LOCK_NB) == 0)
            unlink(path.c_str());
        close(fd);
    }
}

// Gives the unnamed file its hidden temporary name, for the rename.
bool AtomicFile::NameTempFile() {
    const std::string fdPath = "/proc/self/fd/" + std::to_string(fileno(file_));
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static std::atomic<std::uint64_t> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        // Any name will do that is not taken: linkat refuses one that exists.
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        std::uint64_t v = (static_cast<std::uint64_t>(now.tv_nsec) ^ static_cast<std::uint64_t>(getpid()) << 32) +
                          counter.fetch_add(0x9E3779B97F4A7C15ull);
        std::string name = TempName();
        for (std::size_t i = name.size() - 6; i < name.size(); ++i, v /= 62) name[i] = kLetters[v % 62];
        if (linkat(AT_FDCWD, fdPath.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            tempPath_ = name;
            return true;
        }
        if (errno != EEXIST) break;
    }
    Fail(LastError());
    return false;
}

AtomicFile::~AtomicFile() {
    if (!finished_) Discard();
}

void AtomicFile::Fail(int err) {
    if (error_ == 0) error_ = err;
}

bool AtomicFile::Write(const void* data, std::size_t size) {
    if (!Ok()) return false;
    if (size == 0) return true;
    errno = 0;
    if (std::fwrite(data, 1, size, file_) != size) Fail(LastError());
    return Ok();
}

bool AtomicFile::Write(std::string_view data) { return Write(data.data(), data.size()); }

bool AtomicFile::Printf(const char* format, ...) {
    if (!Ok()) return false;
    std::va_list args;
    va_start(args, format);
    errno = 0;
    const int n = std::vfprintf(file_, format, args);
    va_end(args);
    if (n < 0) Fail(LastError());
    return Ok();
}

bool AtomicFile::Commit() {
    if (finished_ || !Ok()) {
        Discard();
        return false;
    }
    errno = 0;
    if (std::fflush(file_) != 0 || fsync(fileno(file_)) != 0) Fail(LastError());
    if (error_ == 0 && tempPath_.empty()) NameTempFile();
    // Renamed while still open and locked, so that another save never takes
    // it for a leftover; everything is on disk already.
    if (error_ == 0 && std::rename(tempPath_.c_str(), target_.c_str()) != 0) Fail(LastError());
    if (error_ != 0) {
        Discard();
        return false;
    }
    tempPath_.clear();
    finished_ = true;
    std::fclose(file_);
    file_ = nullptr;
    // Make the rename itself durable; the data is safe either way, so a
    // failure here is not reported.
    const int dir = open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        (void)fsync(dir);
        close(dir);
    }
    return true;
}

void AtomicFile::Discard() {
    if (finished_) return;
    finished_ = true;
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
    if (!tempPath_.empty()) unlink(tempPath_.c_str());
    if (error_ == 0) error_ = ECANCELED;
}

}  // namespace kuvo
