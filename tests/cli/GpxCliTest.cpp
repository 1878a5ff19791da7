// Round trips of projects through GPX files with the batch program.
#include <gtest/gtest.h>

#include "CliSupport.h"

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/DateTime.h"
#include "geodesy/Trans.h"
#include "model/Flaeche.h"
#include "model/PointTypes.h"
#include "model/ProjectFile.h"
#include "support/Projects.h"
#include "support/TestFiles.h"

namespace kuvo {
namespace {

class GpxRoundTrip : public test::CliTest {
protected:
    using Result = test::CliResult;

    // A Gauss-Krüger field: an area, a line, a base station, a single point,
    // a geocache and a text.
    CFlaeche Field() {
        CFlaeche f;
        f.koorType = kGaussKrueger;
        test::AddSquare(f, 3500000, 5800000, 100);
        f.AddPoint(test::Pt(3499000, 5800000, kTypeNewLine, "Feldweg"));
        f.AddPoint(test::Pt(3499000, 5800500, kTypeLine));
        f.AddPoint(test::Pt(3499500, 5800500, kTypeBase, "Basis"));
        f.AddPoint(test::Pt(3500050, 5800050, kTypeSingle, "M\xFChle am Bach"));
        oPunkt cache = test::Pt(3500300, 5800300, 20);
        cache.code = "GC12345";
        f.AddPoint(cache);
        f.AddPoint(test::Pt(3500400, 5800400, kTypeText, "Hinweis zum Tor"));
        f.Edit(1)->time = ToJulian(1, 5, 2024, HoursOf(8, 15, 30));
        f.titel = "Schlag M\xFChlenweg";
        return f;
    }

    std::string WriteField(const std::string& name) {
        CFlaeche f = Field();
        oSettings display;
        const std::string path = dir_ + "/" + name;
        EXPECT_EQ(WriteProject(f, path, 4.2f, display), 1);
        return path;
    }
};

// What comes back: single points, geocaches and texts as waypoints (with the
// default point type), the area as a closed line and the line as a line;
// base stations are not exported, and the conversion says so.
TEST_F(GpxRoundTrip, ProjectThroughGpxKeepsWaypointsAreasAndLines) {
    const std::string prj = WriteField("feld.prj");
    const std::string gpx = dir_ + "/feld.gpx";
    Result r = Cli("convert '" + prj + "' '" + gpx + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("feld.gpx: 1 von 10 Punkten nicht geschrieben"), std::string::npos) << r.err;
    const std::string back = dir_ + "/zurueck.prj";
    r = Cli("convert '" + gpx + "' '" + back + "' --system gk --meridian 9");
    ASSERT_EQ(r.status, 0) << r.err;

    const CFlaeche original = Field();
    const CFlaeche f = ReadBack(back);
    // A point with a code and no name is stored with the code as its name.
    struct Expect {
        int from;  // index in the original
        int type;
        std::string code, name;
    } expected[] = {
        {7, kTypeSingle, "1", "M\xFChle am Bach"},
        {8, kTypeSingle, "", "GC12345"},
        {9, kTypeSingle, "3", "Hinweis zum Tor"},
        {0, kTypeNewLine, "", "4"},
        {1, kTypeLine, "", "5"},
        {2, kTypeLine, "", "6"},
        {3, kTypeLine, "", "7"},
        {0, kTypeLine, "", "8"},  // the ring closed
        {4, kTypeNewLine, "", "9"},
        {5, kTypeLine, "", "10"},
    };
    ASSERT_EQ(f.Count(), 10);
    EXPECT_EQ(f.koorType, kGaussKrueger);
    EXPECT_EQ(f.meridian, 9);
    for (int i = 0; i < 10; ++i) {
        const Expect& e = expected[i];
        const oPunkt& p = f.Points()[static_cast<std::size_t>(i)];
        const oPunkt& o = original.Points()[static_cast<std::size_t>(e.from)];
        EXPECT_EQ(p.type, e.type) << i;
        EXPECT_EQ(p.code.str(), e.code) << i;
        EXPECT_EQ(p.name.str(), e.name) << i;
        // Over WGS84 and back: six decimals of a degree are about 0.1 m.
        EXPECT_NEAR(p.x, o.x, 0.1) << i;
        EXPECT_NEAR(p.y, o.y, 0.1) << i;
    }
    EXPECT_EQ(FormatDateTime(f.Points()[4].time), "01.05.2024_08:15:30");
    EXPECT_EQ(f.titel, "feld");  // the GPX file's name

    // A track read from GPX goes back into GPX whole.
    const std::string again = dir_ + "/wieder.gpx";
    r = Cli("convert '" + gpx + "' '" + again + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string text = basetest::ReadBytes(again);
    std::size_t trkpts = 0;
    for (std::size_t at = text.find("<trkpt "); at != std::string::npos; at = text.find("<trkpt ", at + 1)) ++trkpts;
    EXPECT_EQ(trkpts, 7u);

    // Nothing the format takes: said, status 1, no file.
    CFlaeche bases;
    bases.koorType = kGaussKrueger;
    bases.AddPoint(test::Pt(3499500, 5800500, kTypeBase, "Basis"));
    oSettings display;
    ASSERT_EQ(WriteProject(bases, dir_ + "/basis.prj", 4.2f, display), 1);
    r = Cli("convert '" + dir_ + "/basis.prj' '" + dir_ + "/basis.gpx'");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("basis.gpx: Keine Punkte f\xC3\xBCr GPX"), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/basis.gpx"));
}

TEST_F(GpxRoundTrip, GeographicResultHoldsTheWgs84PositionsToTheMicrodegree) {
    const std::string prj = WriteField("feld.prj");
    const std::string gpx = dir_ + "/feld.gpx";
    ASSERT_EQ(Cli("convert '" + prj + "' '" + gpx + "'").status, 0);
    const std::string back = dir_ + "/geo.prj";
    Result r = Cli("convert '" + gpx + "' '" + back + "' --system geo");
    ASSERT_EQ(r.status, 0) << r.err;
    const CFlaeche f = ReadBack(back);
    ASSERT_EQ(f.Count(), 10);
    EXPECT_EQ(f.koorType, kGeographic);
    const CFlaeche original = Field();
    const int from[] = {7, 8, 9, 0, 1, 2, 3, 0, 4, 5};
    CTrans t;
    for (int i = 0; i < 10; ++i) {
        const oPunkt& o = original.Points()[static_cast<std::size_t>(from[i])];
        double lat, lon, h;
        t.ToWgs84(kGaussKrueger, kAutoMeridian, o.x, o.y, o.height, lat, lon, h);
        EXPECT_NEAR(f.Points()[static_cast<std::size_t>(i)].x, lon, 1e-6) << i;
        EXPECT_NEAR(f.Points()[static_cast<std::size_t>(i)].y, lat, 1e-6) << i;
    }
}

TEST_F(GpxRoundTrip, AnExportThatCannotBeWrittenFailsAndLeavesNoFile) {
    const std::string prj = WriteField("feld.prj");
    const Result r = Cli("convert '" + prj + "' '" + dir_ + "/kein/ordner/x.gpx'");
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("Kann Datei nicht schreiben !"), std::string::npos) << r.err;

    // An existing file in the way stays as it was.
    const std::string target = dir_ + "/ziel.gpx";
    std::filesystem::create_directory(target);
    EXPECT_NE(Cli("convert '" + prj + "' '" + target + "'").status, 0);
    EXPECT_TRUE(std::filesystem::is_directory(target));
    for (const std::string& name : basetest::FolderEntries(dir_))
        EXPECT_TRUE(name == "feld.prj" || name == "ziel.gpx" || name == "config" || name == "stderr.txt") << name;
}

TEST_F(GpxRoundTrip, AFileThatIsNoGpxIsRefused) {
    const std::string path = dir_ + "/liste.gpx";
    std::ofstream(path) << "Punkt;Rechts;Hoch\n1;3500000;5800000\n";
    const Result r = Cli("convert '" + path + "' '" + dir_ + "/x.prj'");
    EXPECT_NE(r.status, 0);
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/x.prj"));
}

}  // namespace
}  // namespace kuvo
