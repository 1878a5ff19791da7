#pragma once
// Other programs the tests compare with (gpsbabel, ogrinfo, ezdxf, proj).
#include <array>
#include <cstdio>
#include <string>

namespace kuvo::test {

// What a shell command prints; empty when it could not be run. The tests
// pass only file names of their own.
inline std::string Shell(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    std::array<char, 4096> buf;
    while (const std::size_t n = std::fread(buf.data(), 1, buf.size(), pipe)) out.append(buf.data(), n);
    pclose(pipe);
    return out;
}

inline bool Installed(const char* program) {
    return !Shell(std::string("command -v ") + program + " 2>/dev/null").empty();
}

}  // namespace kuvo::test
