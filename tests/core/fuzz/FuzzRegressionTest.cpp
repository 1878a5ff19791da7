// Every input that ever made a reader crash, hang or break a project, run
// through the same harness the fuzzing programs use (tests/fuzz), so that
// the fault stays fixed. The folder per target is named after it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "../../fuzz/Harness.h"

namespace kuvo {
namespace {

namespace fs = std::filesystem;

std::string Bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class FuzzRegression : public ::testing::TestWithParam<std::string> {};

TEST_P(FuzzRegression, EveryRecordedInputRunsThrough) {
    const std::string& target = GetParam();
    // The smallest inputs first: no file, a lone byte, a lone line end.
    for (const std::string_view bytes :
         {std::string_view(), std::string_view("\0", 1), std::string_view("\n"), std::string_view("\xFF\xFE")})
        fuzz::RunOne(target, bytes);
    const fs::path folder = fs::path(KUVO_FUZZ_REGRESSIONS) / target;
    if (!fs::is_directory(folder)) return;
    for (const fs::directory_entry& e : fs::directory_iterator(folder)) {
        SCOPED_TRACE(e.path().filename().string());
        fuzz::RunOne(target, Bytes(e.path()));
    }
}

TEST(FuzzRegressionFolders, EachIsNamedAfterATarget) {
    const fs::path root(KUVO_FUZZ_REGRESSIONS);
    if (!fs::is_directory(root)) GTEST_SKIP() << "no recorded inputs";
    const auto& names = fuzz::TargetNames();
    for (const fs::directory_entry& e : fs::directory_iterator(root))
        EXPECT_NE(std::find(names.begin(), names.end(), e.path().filename().string()), names.end()) << e.path();
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzRegression, ::testing::ValuesIn(fuzz::TargetNames()),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace kuvo
