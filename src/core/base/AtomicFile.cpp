#include "base/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <fstream>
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

}  // namespace

AtomicFile::AtomicFile(std::string path) : path_(std::move(path)) {
    const std::size_t slash = path_.rfind('/');
    const std::string name = slash == std::string::npos ? path_ : path_.substr(slash + 1);
    folder_ = slash == std::string::npos ? "." : slash == 0 ? "/" : path_.substr(0, slash);
    if (name.empty()) {
        Fail(EISDIR);
        return;
    }
    // Writing in place would fail on a write-protected file; replacing it
    // must not get round that.
    if (access(path_.c_str(), F_OK) == 0 && access(path_.c_str(), W_OK) != 0) {
        Fail(LastError());
        return;
    }
    // Hidden and in the same folder, so the final rename cannot cross file systems.
    tempPath_ = folder_ + "/." + name + ".XXXXXX";
    std::vector<char> templ(tempPath_.begin(), tempPath_.end());
    templ.push_back('\0');
    const int fd = mkostemp(templ.data(), O_CLOEXEC);
    if (fd < 0) {
        tempPath_.clear();
        Fail(LastError());
        return;
    }
    tempPath_ = templ.data();

    // mkstemp creates 0600. A failing fchmod (some file systems cannot) is
    // not worth losing the data over.
    struct stat st;
    const mode_t mode = stat(path_.c_str(), &st) == 0 && S_ISREG(st.st_mode)
                            ? st.st_mode & 07777
                            : 0666 & ~CurrentUmask();
    (void)fchmod(fd, mode);

    file_ = fdopen(fd, "wb");
    if (!file_) {
        const int err = LastError();
        close(fd);
        Fail(err);
    }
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
    errno = 0;
    const int closed = std::fclose(file_);
    file_ = nullptr;
    if (closed != 0) Fail(LastError());
    if (error_ == 0 && std::rename(tempPath_.c_str(), path_.c_str()) != 0) Fail(LastError());
    if (error_ != 0) {
        Discard();
        return false;
    }
    finished_ = true;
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
