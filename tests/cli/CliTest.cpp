/*
 * Runs the kuvo command-line program on project files written by the test and checks its output,
 * exit status and what it leaves on disk. The fixture's Field builds a small project in the
 * fixture folder dir_: a square area, a two-point line and a named single point. Each test passes
 * arguments to Cli, which returns the status, standard output and standard error. The tests cover
 * the info JSON, the text reports, convert with a system change, the messages for bad input and
 * the folders a run creates.
 */
#include <gtest/gtest.h>

#include "CliSupport.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "base/Settings.h"
#include "model/Flaeche.h"
#include "model/PointTypes.h"
#include "model/ProjectFile.h"
#include "support/Projects.h"
#include "support/TestFiles.h"

namespace kuvo {
namespace {

using CliRun = test::CliResult;

class BatchProgram : public test::CliTest {
protected:
    // Writes the project under name in dir_ and returns its path. WriteProject must return 1;
    // otherwise the test fails, but the path is still returned.
    std::string Field(const std::string& name) {
        CFlaeche f;
        // Corners at eastings 3499950 and 3500050 and northings 5800000 to 5800100 give 100 m
        // sides: 10000 m² of area and 400 m of perimeter, as the JSON test expects.
        test::AddSquare(f, 3500000 - 50, 5800000, 100);  // on the meridian: exactly 1 ha
        // The line runs 500 m north from (3499000, 5800000) to (3499000, 5800500). This gives
        // line_length_m, and together with the square it gives the extent 3499000/5800000 to
        // 3500050/5800500.
        f.AddPoint(test::Pt(3499000, 5800000, kTypeNewLine, "Weg"));
        f.AddPoint(test::Pt(3499000, 5800500, kTypeLine));
        f.AddPoint(test::Pt(3500000, 5800050, kTypeSingle, "M\xFChle"));
        f.titel = "Schlag M\xFChlenweg";
        oSettings display;
        const std::string path = dir_ + "/" + name;
        EXPECT_EQ(WriteProject(f, path, 4.2f, display), 1);
        return path;
    }
};

TEST_F(BatchProgram, InfoAsJsonHoldsTheProjectsFigures) {
    const CliRun r = Cli("info --json '" + Field("feld.prj") + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto j = nlohmann::json::parse(r.out);
    // Seven points: four from the square and the three added after it.
    EXPECT_EQ(j["points"], 7);
    EXPECT_EQ(j["areas"], 1);
    EXPECT_EQ(j["lines"], 1);
    EXPECT_EQ(j["subtraction_areas"], 0);
    EXPECT_NEAR(j["area_m2"].get<double>(), 10000, 0.01);
    EXPECT_NEAR(j["perimeter_m"].get<double>(), 400, 1e-9);
    EXPECT_NEAR(j["line_length_m"].get<double>(), 500, 0.01);
    EXPECT_NEAR(j["tolerance_m2"].get<double>(), 500, 0.01);
    EXPECT_EQ(j["in_tolerance"], false);  // project files carry no target area
    EXPECT_EQ(j["target_m2"], 0);
    EXPECT_EQ(j["coordinate_system"], 1);
    // The easting 3500000 lies in Gauss-Krüger zone 3, whose central meridian is 9°.
    EXPECT_EQ(j["meridian"], 9);
    EXPECT_EQ(j["extent"], (nlohmann::json{3499000, 5800000, 3500050, 5800500}));
    EXPECT_EQ(j["title"], "Schlag M\xC3\xBChlenweg");  // UTF-8
    EXPECT_EQ(j["version"], 4.2);
}

TEST_F(BatchProgram, InfoAsJsonOfAnEmptyProjectHasNoExtent) {
    // An empty CFlaeche has no points and so no bounding box, so the JSON must hold null for
    // extent rather than an array.
    const std::string path = test::WriteProjectFile(CFlaeche{}, dir_ + "/leer.prj");
    const CliRun r = Cli("info --json " + test::Quote(path));
    ASSERT_EQ(r.status, 0) << r.err;
    const auto j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["points"], 0);
    EXPECT_TRUE(j["extent"].is_null()) << j["extent"];
}

// Commands that only read leave no settings or cache folder behind; a
// program that stores its settings creates the folder then.
TEST_F(BatchProgram, ReadingCommandsCreateNoFolders) {
    const std::string project = Field("feld.prj");
    const std::string home = dir_ + "/home";
    std::filesystem::create_directory(home);
    // formats and --version take no project argument, so only the other verbs get the quoted path
    // appended.
    for (const char* verb : {"info", "info --json", "stats", "formats", "--version"}) {
        const std::string args = std::string(verb) == "formats" || std::string(verb) == "--version"
                                     ? std::string(verb)
                                     : std::string(verb) + " " + test::Quote(project);
        // Unsetting the config and XDG variables leaves HOME, an empty folder, as the only place a
        // settings or cache folder could be derived from. All output is discarded and only the
        // exit status counts.
        const std::string command =
            "env -u KUVO_CONFIG_DIR -u XDG_CONFIG_HOME -u XDG_CACHE_HOME HOME=" + test::Quote(home) + " " +
            test::Quote(KUVO_CLI) + " " + args + " >/dev/null 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0) << verb;
        // gtest streams the message only when the check fails, so the first entry is read only
        // when the folder is not empty.
        EXPECT_TRUE(basetest::FolderEntries(home).empty()) << verb << " left " << basetest::FolderEntries(home)[0];
    }
    // In the test process too, reading the settings must not create dir_/config, while storing
    // them creates it together with kuvo.ini.
    oSettings settings;
    ReadSettings(settings);
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/config"));
    EXPECT_TRUE(StoreSettings(settings, {}));
    EXPECT_TRUE(std::filesystem::exists(dir_ + "/config/kuvo.ini"));
}

TEST_F(BatchProgram, InfoAndStatsPrintTheReportsInUtf8) {
    const std::string path = Field("feld.prj");
    const CliRun info = Cli("info '" + path + "'");
    ASSERT_EQ(info.status, 0) << info.err;
    EXPECT_NE(info.out.find("1 als Einzelpunkt\n"), std::string::npos);
    EXPECT_NE(info.out.find("*** 1 Fl\xC3\244chen"), std::string::npos);
    EXPECT_NE(info.out.find("Projekt:\t\tSchlag M\xC3\xBChlenweg\n"), std::string::npos);
    EXPECT_EQ(info.out.find('|'), std::string::npos);

    const CliRun stats = Cli("stats '" + path + "'");
    ASSERT_EQ(stats.status, 0) << stats.err;
    // rfind with position 0 matches only at the start, so the stats report must begin with the
    // total point count of 7.
    EXPECT_EQ(stats.out.rfind("Punktes insg.:\t7\n", 0), 0u);
    EXPECT_NE(stats.out.find("H\xC3\xB6he"), std::string::npos);
}

TEST_F(BatchProgram, ConvertChangesTheSystemAndWritesAProject) {
    const std::string out = dir_ + "/utm.prj";
    CliRun r = Cli("convert '" + Field("feld.prj") + "' '" + out + "' --system utm");
    ASSERT_EQ(r.status, 0) << r.err;
    r = Cli("info --json '" + out + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["coordinate_system"], 2);
    EXPECT_EQ(j["meridian"], 9);  // the reader derives it from the eastings
    // Eastings above 32000000 carry the UTM zone 32 prefix, the zone whose central meridian is 9°.
    EXPECT_GT(j["extent"][0].get<double>(), 32000000);
    // The expected area is 10000 / 0.9992 ≈ 10008 m², checked to within 20 m².
    EXPECT_NEAR(j["area_m2"].get<double>(), 10000 / (0.9996 * 0.9996), 20);
    // The batch program leaves the user's settings file alone.
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/config/kuvo.ini"));
}

TEST_F(BatchProgram, BadFilesGiveOneLineAndAFailingExitCode) {
    // A .prj file holding plain text, for the case that must be rejected as not a kuvo file.
    std::ofstream(dir_ + "/text.prj") << "nur Text";
    const std::string field = Field("feld.prj");
    // Each case pairs the arguments with a fragment its message must contain. Every case must exit
    // non-zero with exactly one newline on standard error, that is, a one-line message.
    struct Case {
        std::string args;
        std::string error;
    } cases[] = {
        {"info '" + dir_ + "/fehlt.prj'", "Kann Datei nicht \xC3\266ffnen !"},
        {"info '" + dir_ + "/text.prj'", "Keine Kuvo Datei !"},
        {"convert '" + field + "' '" + dir_ + "/kein/ordner/x.prj'", "Kann Datei nicht schreiben !"},
        {"convert '" + field + "' '" + dir_ + "/x.abc'", "no writer"},
        {"convert '" + field + "' '" + dir_ + "/x.prj' --system mercator", "--system"},
    };
    for (const Case& c : cases) {
        const CliRun r = Cli(c.args);
        EXPECT_NE(r.status, 0) << c.args;
        EXPECT_NE(r.err.find(c.error), std::string::npos) << c.args << ": " << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
    // Neither the refused system nor the unknown extension may leave a target file behind.
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/x.prj"));
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/x.abc"));
}

TEST_F(BatchProgram, ConvertOverAnExistingFileFailsWithoutDamagingIt) {
    const std::string field = Field("feld.prj");
    const std::string target = dir_ + "/ziel.prj";
    std::filesystem::create_directory(target);  // a folder in the way: cannot be replaced
    const CliRun r = Cli("convert '" + field + "' '" + target + "'");
    EXPECT_NE(r.status, 0);
    EXPECT_TRUE(std::filesystem::is_directory(target));
    // Counts the entries whose name contains ziel. Only the folder itself may remain, so a
    // temporary file named after the target would raise the count above 1.
    std::size_t leftovers = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir_))
        if (e.path().filename().string().find("ziel") != std::string::npos) ++leftovers;
    EXPECT_EQ(leftovers, 1u);  // no temporary file left behind
}

}  // namespace
}  // namespace kuvo
