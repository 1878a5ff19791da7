/*
 * Checks how the batch program converts a Gauss-Krüger project to KML and back, which options the
 * KML writer accepts, and what happens when writing or reading fails. The fixture's Field builds
 * one project with an area, a hole, a line and several point kinds, writes it as a project file
 * and returns its path. Each test then runs Cli with convert, info or formats, and reads the
 * results back through Read. The round-trip test works out its expected point order from the
 * original project itself, not from a fixed table.
 */
#include <gtest/gtest.h>

#include "CliSupport.h"

#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/Settings.h"
#include "geodesy/Trans.h"
#include "model/Flaeche.h"
#include "model/PointTypes.h"
#include "model/ProjectFile.h"
#include "support/Projects.h"
#include "support/TestFiles.h"

namespace kuvo {
namespace {

class KmlBatch : public test::CliTest {
protected:
    using Run = test::CliResult;

    // A Gauss-Krüger field with a hole, a line, a measured single point and
    // points the KML export leaves out.
    std::string Field(const std::string& name) {
        // The point kinds added here are the ones the round trip sorts apart: area and hole
        // points, line points, a single point, a base station, a text and a cache-like type 23.
        CFlaeche f;
        f.koorType = kGaussKrueger;
        f.meridian = 9;
        test::AddSquare(f, 3499950, 5800000, 100);
        f.Edit(0)->name = "Gro\337er Acker";
        // A three-corner hole inside the square, so the KML side has to carry a subtraction area
        // along with its outer area.
        test::AddHole(f, {{3499960, 5800010}, {3499980, 5800010}, {3499980, 5800030}});
        // Fractional coordinates and the mill's height of 87.654 test how many decimals survive
        // the trip through degrees.
        f.AddPoint(test::Pt(3499000.25, 5800000.5, kTypeNewLine, "Weg"));
        f.AddPoint(test::Pt(3499000.75, 5800500.125, kTypeLine, "Weg"));
        oPunkt mill = test::Pt(3500000.001, 5800050.999, kTypeSingle, "M\xFChle am Bach");
        mill.height = 87.654f;
        mill.code = "GR7";
        f.AddPoint(mill);
        f.AddPoint(test::Pt(3500020, 5800020, kTypeBase, "Basis"));
        f.AddPoint(test::Pt(3500030, 5800030, kTypeText, "Notiz"));
        oPunkt cache = test::Pt(3500040, 5800040, 23);
        cache.code = "GC4711";
        f.AddPoint(cache);
        f.titel = "Schlag M\xFChlenweg";
        oSettings display;
        const std::string path = dir_ + "/" + name;
        EXPECT_EQ(WriteProject(f, path, 4.2f, display), 1);
        return path;
    }

    // Shortcut used to read both the original and the converted project through the same reader.
    static CFlaeche Read(const std::string& path) { return test::ReadProjectFile(path); }
};

TEST_F(KmlBatch, ProjectComesBackThroughKmlWithItsPointsLinesAndAreas) {
    const std::string prj = Field("feld.prj"), kml = dir_ + "/feld.kml", back = dir_ + "/zurueck.prj";
    Run r = Cli("convert '" + prj + "' '" + kml + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    r = Cli("convert '" + kml + "' '" + back + "' --system gk --meridian 9");
    ASSERT_EQ(r.status, 0) << r.err;

    const CFlaeche before = Read(prj), after = Read(back);
    EXPECT_EQ(after.titel, before.titel);
    EXPECT_EQ(after.koorType, kGaussKrueger);
    // What the file keeps: single points and caches (as plain points, named
    // by name or code), then every area with its holes, then the lines. Base
    // and text points stay behind.
    std::vector<oPunkt> kept;
    // Three passes build the order the KML import gives back. Single points and every type from 20
    // up except kTypeText come first, then area and hole points, then line points. Base points
    // fall out because no pass picks them.
    for (const oPunkt& p : before.Points())
        if (p.type == kTypeSingle || (p.type >= 20 && p.type != kTypeText)) kept.push_back(p);
    for (const oPunkt& p : before.Points())
        if (p.type == kTypeNewArea || p.type == kTypeAreaPoint || p.type == kTypeSubtraction) kept.push_back(p);
    for (const oPunkt& p : before.Points())
        if (p.type == kTypeNewLine || p.type == kTypeLine) kept.push_back(p);
    ASSERT_EQ(after.Count(), static_cast<int>(kept.size()));
    std::string runName;
    for (std::size_t i = 0; i < kept.size(); ++i) {
        const oPunkt& want = kept[i];
        const oPunkt& got = after.Points()[i];
        SCOPED_TRACE(i);
        // Types from 20 up are expected back as kTypeSingle; every other type is expected
        // unchanged.
        const bool single = want.type == kTypeSingle || want.type >= 20;
        EXPECT_EQ(got.type, single ? kTypeSingle : want.type);
        // The name is set only at the start of a run, so the points after it must carry the same
        // name. The second line point expects "Weg", and the hole's points expect the name of the
        // area before them. A point without a name expects its code instead, as the cache does
        // with "GC4711".
        if (want.type == kTypeNewArea || want.type == kTypeNewLine || single)
            runName = want.name.empty() ? want.code.str() : want.name.str();
        EXPECT_EQ(got.name.str(), runName);
        // Six decimals of a degree: about 0.1 m.
        EXPECT_NEAR(got.x, want.x, 0.1);
        EXPECT_NEAR(got.y, want.y, 0.12);
        // Single points must keep their height to 0.01 m; all other points only to 0.51 m.
        EXPECT_NEAR(got.height, want.height, single ? 0.01 : 0.51);
    }
    // One area, because the hole counts as part of it, and one line.
    EXPECT_EQ(after.areaCount, 1);
    EXPECT_EQ(after.lineCount, 1);
}

// The KML's document name shows the mode. sapos writes a fixed name, normal writes the project
// title. An option key the format does not know makes the convert fail, and formats lists the
// option with its default.
TEST_F(KmlBatch, SaposModeIsAnOption) {
    const std::string prj = Field("feld.prj"), kml = dir_ + "/sapos.kml";
    Run r = Cli("convert '" + prj + "' '" + kml + "' --option mode=sapos");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(basetest::ReadBytes(kml).find("<name>SAPOS Deutschland</name>"), std::string::npos);

    r = Cli("convert '" + prj + "' '" + kml + "' --option mode=normal");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(basetest::ReadBytes(kml).find("<name>Schlag M\xC3\xBChlenweg</name>"), std::string::npos);

    r = Cli("convert '" + prj + "' '" + kml + "' --option form=kurz");
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("has no option 'form'"), std::string::npos) << r.err;

    r = Cli("formats");
    EXPECT_NE(r.out.find("--option mode=normal|sapos  (default normal)"), std::string::npos) << r.out;
}

TEST_F(KmlBatch, AFailedWriteSaysSoAndLeavesTheOldFile) {
    const std::string prj = Field("feld.prj");
    Run r = Cli("convert '" + prj + "' '" + dir_ + "/kein/ordner/x.kml'");
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("Kann Datei nicht schreiben !"), std::string::npos) << r.err;

    const std::string target = dir_ + "/ziel.kml";
    std::filesystem::create_directory(target);  // a folder in the way: cannot be replaced
    r = Cli("convert '" + prj + "' '" + target + "'");
    EXPECT_NE(r.status, 0);
    EXPECT_TRUE(std::filesystem::is_directory(target));
    // Only the folder itself may contain "ziel", so no file the failed write started can be left
    // next to it.
    for (const std::string& name : basetest::FolderEntries(dir_))
        EXPECT_TRUE(name.find("ziel") == std::string::npos || name == "ziel.kml") << "left behind: " << name;

    // A file with a .kml name but HTML content must be refused by info.
    basetest::WriteBytes(dir_ + "/kein.kml", "<html>kein KML</html>\n");
    r = Cli("info '" + dir_ + "/kein.kml'");
    EXPECT_NE(r.status, 0);
}

}  // namespace
}  // namespace kuvo
