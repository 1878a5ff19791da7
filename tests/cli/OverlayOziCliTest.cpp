// Round trips of projects through overlay and OziExplorer files with the batch program.
#include <gtest/gtest.h>

#include "CliSupport.h"
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "geodesy/Trans.h"
#include "model/Flaeche.h"
#include "model/PointTypes.h"
#include "model/ProjectFile.h"
#include "support/Projects.h"
#include "support/TestFiles.h"

namespace kuvo {
namespace {

class OverlayOziRoundTrip : public test::CliTest {
protected:
    using Result = test::CliResult;

    // A Gauss-Krüger field: two single points, two areas and a line.
    static CFlaeche Field() {
        CFlaeche f;
        f.koorType = kGaussKrueger;
        f.meridian = 9;
        f.AddPoint(test::Pt(3500020, 5800020, kTypeSingle, "Brunnen"));
        f.Edit(f.Count() - 1)->code = "B1";
        test::AddSquare(f, 3500000, 5800000, 100);
        f.AddPoint(test::Pt(3499000, 5800000, kTypeNewLine, "Weg"));
        f.AddPoint(test::Pt(3499000, 5800500, kTypeLine));
        test::AddArea(f, {{3501000, 5801000}, {3501050, 5801000}, {3501050, 5801080}});
        f.AddPoint(test::Pt(3501500, 5801500, kTypeSingle, "Stein"));
        f.Edit(f.Count() - 1)->code = "S2";
        f.titel = "Schlag";
        return f;
    }

    std::string WriteField() {
        CFlaeche f = Field();
        oSettings display;
        const std::string path = dir_ + "/feld.prj";
        EXPECT_EQ(WriteProject(f, path, 4.2f, display), 1);
        return path;
    }

    // Through `file` and back into a Gauss-Krüger project of the same zone.
    CFlaeche RoundTrip(const std::string& file, const std::string& options = "") {
        const std::string out = dir_ + "/" + file;
        Result r = Cli("convert '" + WriteField() + "' '" + out + "'" + options);
        EXPECT_EQ(r.status, 0) << r.err;
        const std::string back = dir_ + "/zurueck.prj";
        r = Cli("convert '" + out + "' '" + back + "' --system gk --meridian 9");
        EXPECT_EQ(r.status, 0) << r.err;
        return ReadBack(back);
    }

    // Position and type of the original point `from` in the point read back.
    static void ExpectPoint(const CFlaeche& f, int i, int from, int type, double tolerance) {
        static const CFlaeche original = Field();
        const oPunkt& p = f.Points()[static_cast<std::size_t>(i)];
        const oPunkt& o = original.Points()[static_cast<std::size_t>(from)];
        EXPECT_EQ(p.type, type) << i;
        EXPECT_NEAR(p.x, o.x, tolerance) << i;
        EXPECT_NEAR(p.y, o.y, tolerance) << i;
    }
};

// Single points come back as point symbols, the areas as areas; the line is
// not part of an overlay.
TEST_F(OverlayOziRoundTrip, ProjectThroughOverlayKeepsPointsAndAreas) {
    const CFlaeche f = RoundTrip("feld.ovl");
    ASSERT_EQ(f.Count(), 2 + 4 + 3);
    EXPECT_EQ(f.areaCount, 2);
    EXPECT_EQ(f.meridian, 9);
    // Eight decimals of a degree are about a millimetre; the way through
    // WGS84 and back to Gauss-Krüger adds a few more.
    ExpectPoint(f, 0, 0, kTypeSingle, 0.01);
    ExpectPoint(f, 1, 10, kTypeSingle, 0.01);
    for (int i = 0; i < 4; ++i) ExpectPoint(f, 2 + i, 1 + i, i == 0 ? kTypeNewArea : kTypeAreaPoint, 0.01);
    for (int i = 0; i < 3; ++i) ExpectPoint(f, 6 + i, 7 + i, i == 0 ? kTypeNewArea : kTypeAreaPoint, 0.01);
    EXPECT_EQ(f.Points()[2].name, "feld");  // the file's name on the area's start
    EXPECT_NEAR(f.area, 100 * 100 + 50 * 80 / 2.0, 1);
}

TEST_F(OverlayOziRoundTrip, OverlayOptionsReachTheFileAndWrongOnesFail) {
    const std::string prj = WriteField();
    const std::string ovl = dir_ + "/o.ovl";
    Result r = Cli("convert '" + prj + "' '" + ovl + "' --option symbol=7 --option polygons=0 --option colour=3");
    ASSERT_EQ(r.status, 0) << r.err;
    std::ifstream in(ovl, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(text.find("[Symbol 1]\r\nTyp=7\r\nDir=90\r\nWidth=10\r\nHeight=10\r\nCol=3\r\n"), std::string::npos);
    EXPECT_NE(text.find("[Symbol 3]\r\nTyp=3\r\nArt=1\r\nCol=3\r\n"), std::string::npos);
    EXPECT_NE(text.find("[Overlay]\r\nSymbols=4\r\n"), std::string::npos);

    r = Cli("convert '" + prj + "' '" + dir_ + "/x.ovl' --option symbol=9");
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("symbol"), std::string::npos) << r.err;
    r = Cli("convert '" + prj + "' '" + dir_ + "/x.ovl' --option farbe=1");
    EXPECT_NE(r.status, 0);
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/x.ovl"));
}

// The single points come back as the points of one area (the import's
// first answer), starting with a copy of the first.
TEST_F(OverlayOziRoundTrip, ProjectThroughWaypointFileKeepsTheSinglePoints) {
    const CFlaeche f = RoundTrip("feld.wpt");
    ASSERT_EQ(f.Count(), 3);
    // Six decimals of a degree: about a decimetre.
    ExpectPoint(f, 0, 0, kTypeNewArea, 0.12);
    ExpectPoint(f, 1, 0, kTypeAreaPoint, 0.12);
    ExpectPoint(f, 2, 10, kTypeAreaPoint, 0.12);
    // The waypoint names are the codes; the project file keeps a lone code as the name.
    EXPECT_EQ(f.Points()[1].name, "B1");
    EXPECT_EQ(f.Points()[2].name, "S2");
}

// Both areas' points come back as one area, numbered by their lines.
TEST_F(OverlayOziRoundTrip, ProjectThroughTrackFileKeepsTheAreaPoints) {
    const CFlaeche f = RoundTrip("feld.plt");
    ASSERT_EQ(f.Count(), 1 + 3 + 2);
    ExpectPoint(f, 0, 2, kTypeNewArea, 0.12);
    const int from[] = {2, 3, 4, 8, 9};
    for (int i = 0; i < 5; ++i) ExpectPoint(f, 1 + i, from[i], kTypeAreaPoint, 0.12);
    EXPECT_EQ(f.Points()[1].name, "1");  // the line numbers, kept as names by the project file
    EXPECT_EQ(f.Points()[5].name, "5");
}

TEST_F(OverlayOziRoundTrip, KindOptionChoosesTheOziFileKind) {
    const std::string prj = WriteField();
    const std::string out = dir_ + "/punkte.plt";
    Result r = Cli("convert '" + prj + "' '" + out + "' --option kind=wpt");
    ASSERT_EQ(r.status, 0) << r.err;
    std::ifstream in(out, std::ios::binary);
    std::string first;
    std::getline(in, first);
    EXPECT_EQ(first, "OziExplorer Waypoint File Version 1.1\r");
    r = Cli("convert '" + prj + "' '" + dir_ + "/y.wpt' --option kind=route");
    EXPECT_NE(r.status, 0);
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/y.wpt"));
}

TEST_F(OverlayOziRoundTrip, AFileOfTheWrongKindIsRefused) {
    const std::string path = dir_ + "/falsch.plt";
    std::ofstream(path) << "OziExplorer Waypoint File Version 1.1\r\nWGS 84\r\n";
    const Result r = Cli("convert '" + path + "' '" + dir_ + "/x.prj'");
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("Keine OziExplorer Trackdatei !"), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/x.prj"));
}

}  // namespace
}  // namespace kuvo
