/*
 * Tests how version texts are formed: a fourth part may be hidden, "1.8" gains a third part 0, and
 * empty or negative input gives "0.00". The shown version must match the build's pattern and equal
 * the project-file generation written as text.
 */
#include "base/Version.h"

#include "model/ProjectFile.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace kuvo {
namespace {

TEST(VersionText, HidesTheBuildNumberOfReleases) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"1.8.5.0", "1.8.5"},       {"1.8.5.49", "1.8.5"}, {"1.8.5.3", "1.8.5.3"},
        {"2.10.0.50", "2.10.0.50"}, {"1.8", "1.8.0"},      {"", "0.00"},
    };
    for (const auto& [file, text] : cases) EXPECT_EQ(VersionTextFrom(file), text) << file;
}

TEST(VersionText, ComesFromTheBuild) {
    EXPECT_TRUE(std::regex_match(VersionText(), std::regex(R"(\d+\.\d+\.\d+(\.\d+)?)"))) << VersionText();
    EXPECT_TRUE(std::regex_match(BuildDate(), std::regex(R"(\d\d\.\d\d\.\d\d)"))) << BuildDate();
}

// The program names one version everywhere, and it is the generation of
// the project files it writes, shown alike.
TEST(VersionText, IsTheGenerationOfTheProjectFilesShownAlike) {
    EXPECT_EQ(VersionTextOf(static_cast<double>(kProjectVersion)), VersionText());
    EXPECT_EQ(VersionTextOf(4.0), "4.0.0");
    // The float 4.09 is not exact as a double, yet it must read as 4.0.9.
    EXPECT_EQ(VersionTextOf(static_cast<double>(4.09f)), "4.0.9");
    EXPECT_EQ(VersionTextOf(3.5), "3.5.0");
    EXPECT_EQ(VersionTextOf(-1), "0.00");
}

}  // namespace
}  // namespace kuvo
