#pragma once
// One writer at a time for a project file: a recording that saves into it
// again and again, or a window with the project open and changed. Each
// rewrites the whole file from its memory, so a second one would silently
// drop the first one's points.
//
// The claim is an flock on a small file in the user's runtime folder
// ($XDG_RUNTIME_DIR/kuvo, else /tmp/kuvo-UID), named after the project's
// full path: it holds however the path is spelt and goes with the process
// that held it, so a crash never leaves a project claimed. Claims are the
// user's own: two users writing one file on a shared disk are not kept
// apart.
#include <memory>
#include <string>

namespace kuvo {

class CProjectLock {
public:
    // Claims the file for `who` ("kuvo-cli record", "kuvo"). Nothing, with
    // `holder` saying who has it ("kuvo-cli record, PID 4711"), when another
    // writer has it; also nothing, with holder empty, when no claim can be
    // made at all (no runtime folder): the caller then writes unclaimed.
    static std::unique_ptr<CProjectLock> Claim(const std::string& path, const std::string& who, std::string& holder);
    ~CProjectLock();
    CProjectLock(const CProjectLock&) = delete;
    CProjectLock& operator=(const CProjectLock&) = delete;

    // The full path the claim is for.
    const std::string& Path() const { return path_; }
    // The full path of a file as claims name it: its folder resolved, links
    // in the name itself left as they are.
    static std::string ClaimName(const std::string& path);

private:
    CProjectLock(std::string path, int fd) : path_(std::move(path)), fd_(fd) {}
    std::string path_;
    int fd_;
};

}  // namespace kuvo
