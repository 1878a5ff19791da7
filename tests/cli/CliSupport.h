#pragma once
// Running the batch program from tests, and the project files they feed it.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "base/Settings.h"
#include "model/Flaeche.h"
#include "model/ProjectFile.h"
#include "support/TestFiles.h"

namespace kuvo::test {

struct CliResult {
    int status;
    std::string out, err;
};

// A file name quoted for the shell; the tests only use names of their own.
inline std::string Quote(const std::string& path) { return "'" + path + "'"; }

// Runs kuvo-cli with the given arguments; stderr goes through a file in
// `scratch`.
inline CliResult RunCli(const std::string& args, const std::string& scratch) {
    const std::string errFile = scratch + "/stderr.txt";
    const std::string command = Quote(KUVO_CLI) + " " + args + " 2>" + Quote(errFile);
    CliResult r{-1, {}, {}};
    if (FILE* pipe = popen(command.c_str(), "r")) {
        std::array<char, 4096> buf;
        while (const std::size_t n = std::fread(buf.data(), 1, buf.size(), pipe)) r.out.append(buf.data(), n);
        const int status = pclose(pipe);
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::ifstream in(errFile);
    r.err.assign(std::istreambuf_iterator<char>(in), {});
    return r;
}

inline std::string WriteProjectFile(CFlaeche f, const std::string& path) {
    oSettings display;
    EXPECT_EQ(WriteProject(f, path, 4.2f, display), 1) << path;
    return path;
}

inline CFlaeche ReadProjectFile(const std::string& path) {
    CFlaeche f;
    oSettings display;
    bool layerChanged = false;
    EXPECT_EQ(ReadProject(f, path, display, layerChanged), 1) << path;
    return f;
}

// A scratch folder with its own settings folder, so the user's settings are
// never read or written.
class CliTest : public ::testing::Test {
protected:
    CliResult Cli(const std::string& args) { return RunCli(args, dir_); }
    CFlaeche ReadBack(const std::string& path) { return ReadProjectFile(path); }

    basetest::TempDir tmp_;
    const std::string dir_ = tmp_.Path();
    basetest::ScopedEnv config_{"KUVO_CONFIG_DIR", dir_ + "/config"};
};

}  // namespace kuvo::test
