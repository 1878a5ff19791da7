#include "doc/ProjectLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/Paths.h"
#include "base/Text.h"

namespace kuvo {

namespace {

// The folder of the claims, made private to the user; "" when there is none
// that is safely the user's.
std::string LockFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::string base = runtime && *runtime == '/' ? std::string(runtime) + "/kuvo"
                                                  : StrF("/tmp/kuvo-%u", static_cast<unsigned>(geteuid()));
    if (mkdir(base.c_str(), 0700) != 0 && errno != EEXIST) return {};
    struct stat st {};
    // Another user's folder (or a link put in its place) would let them
    // read or block the claims.
    if (lstat(base.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid() || (st.st_mode & 077) != 0)
        return {};
    return base;
}

std::uint64_t Fnv1a(const std::string& s) {
    std::uint64_t h = 14695981039346656037ull;
    for (const unsigned char c : s) h = (h ^ c) * 1099511628211ull;
    return h;
}

}  // namespace

std::string CProjectLock::ClaimName(const std::string& path) {
    std::string folder = FolderOf(path);
    const std::string name = path.substr(folder.size());
    if (folder.empty()) folder = "./";
    char resolved[PATH_MAX];
    if (!realpath(folder.c_str(), resolved)) return path;
    std::string full = resolved;
    if (full.back() != '/') full += '/';
    return full + name;
}

std::unique_ptr<CProjectLock> CProjectLock::Claim(const std::string& path, const std::string& who,
                                                  std::string& holder) {
    holder.clear();
    const std::string folder = LockFolder();
    if (folder.empty()) return nullptr;
    const std::string full = ClaimName(path);
    const std::string lockPath = StrF("%s/%016llx.lock", folder.c_str(), static_cast<unsigned long long>(Fnv1a(full)));
    const int fd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return nullptr;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        char text[512] = {};
        const ssize_t n = pread(fd, text, sizeof text - 1, 0);
        holder = n > 0 ? std::string(text, static_cast<std::size_t>(n)) : std::string("?");
        holder = holder.substr(0, holder.find('\n'));
        close(fd);
        return nullptr;
    }
    // Who has it, for the one who is refused.
    const std::string text = StrF("%s, PID %d\n%s\n", who.c_str(), static_cast<int>(getpid()), full.c_str());
    if (ftruncate(fd, 0) == 0) (void)!pwrite(fd, text.data(), text.size(), 0);
    return std::unique_ptr<CProjectLock>(new CProjectLock(full, fd));
}

CProjectLock::~CProjectLock() {
    // Emptied first: a reader of a released claim finds no stale name.
    (void)!ftruncate(fd_, 0);
    close(fd_);
}

}  // namespace kuvo
