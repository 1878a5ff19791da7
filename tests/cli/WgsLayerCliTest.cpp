// Round trips of projects through WGS coordinate, layer and GNSMART files
// with the batch program.
#include <gtest/gtest.h>

#include "CliSupport.h"

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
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

// Each test writes a project with Write, runs the batch program on it through Cli, and reads the
// result back with Read; every path sits under the fixture's dir_, which SetUp also uses for the
// program's settings.
class WgsLayerBatch : public test::CliTest {
protected:
    void SetUp() override {
        // The files carry no coordinate system: they are read into a project
        // of the user's system.
        std::filesystem::create_directories(dir_ + "/config");
        // Meridian 9 matches the one Field() uses, so points read back from a file without a
        // coordinate system land in the same zone and can be compared within millimetres.
        basetest::WriteBytes(dir_ + "/config/kuvo.ini", "[KuvoWin]\r\nKoordSystem=1\r\nZentralMeridian=9\r\n");
    }

    using CliResult = test::CliResult;
    // Wraps the whole path in one pair of single quotes for the shell, so a name must not itself
    // contain a single quote.
    std::string Q(const std::string& name) const { return "'" + dir_ + "/" + name + "'"; }

    // A Gauss-Krüger field of two areas, a line and measured single points.
    CFlaeche Field() const {
        CFlaeche f;
        f.koorType = kGaussKrueger;
        f.meridian = 9;
        // Each square gives an area start plus its remaining vertices; later tests count two area
        // starts among the twelve points of this field.
        test::AddSquare(f, 3499950, 5800000, 100);
        test::AddSquare(f, 3500200, 5800000, 50);
        // A point without code and name would be written with a blank label,
        // which no reader takes back.
        for (std::size_t i = 0; i < f.Points().size(); ++i) f.Edit(i)->name = "F" + std::to_string(i);
        f.AddPoint(test::Pt(3499000.25, 5800000.5, kTypeNewLine, "Weg"));
        f.AddPoint(test::Pt(3499000.75, 5800500.125, kTypeLine, "Weg"));
        oPunkt mill = test::Pt(3500000.001, 5800050.999, kTypeSingle, "M\xFChle am Bach");
        mill.height = 87.654f;
        // With both a code and a name set, the WGS round trip labels this point by its code, as
        // checked at index 8 below.
        mill.code = "GR7";
        f.AddPoint(mill);
        f.AddPoint(test::Pt(3500010, 5800060, kTypeBase, "Basis"));
        f.titel = "Schlag";
        return f;
    }

    std::string Write(CFlaeche f, const std::string& name) const {
        oSettings display;
        const std::string path = dir_ + "/" + name;
        // WriteProject returns 1 on success; a failure is reported here and the path is still
        // returned, so the caller's later reads show the damage.
        EXPECT_EQ(WriteProject(f, path, 4.2f, display), 1);
        return path;
    }

    static CFlaeche Read(const std::string& path) {
        CFlaeche f;
        oSettings display;
        bool layerChanged = false;
        EXPECT_EQ(ReadProject(f, path, display, layerChanged), 1) << path;
        // Fills in extent and figures such as area and areaCount, which the layer test compares; a
        // freshly read project would not have them.
        f.Recompute(Remeasure::kExtentAndFigures);
        return f;
    }
};

TEST_F(WgsLayerBatch, PointsComeBackFromAWgsFileWhereTheyWere) {
    const CFlaeche field = Field();
    Write(field, "feld.prj");
    ASSERT_EQ(Cli("convert " + Q("feld.prj") + " " + Q("feld.llh")).status, 0);
    ASSERT_EQ(Cli("convert " + Q("feld.llh") + " " + Q("back.prj")).status, 0);
    const CFlaeche back = Read(dir_ + "/back.prj");

    // Area starts are not written; the rest come back as single points
    // named after their code or name, blanks as "_".
    std::vector<oPunkt> expected;
    // Of the twelve points the two area starts drop out, leaving ten: expected[6] is the first
    // "Weg" point, expected[8] the one with code GR7, expected[9] "Basis".
    for (const oPunkt& p : field.Points())
        if (p.type != kTypeNewArea) expected.push_back(p);
    ASSERT_EQ(back.Points().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const oPunkt& p = back.Points()[i];
        // Two millimetres allows for rounding when the position goes from Gauss-Krüger to WGS
        // degrees and back.
        EXPECT_NEAR(p.x, expected[i].x, 0.002) << i;
        EXPECT_NEAR(p.y, expected[i].y, 0.002) << i;
        EXPECT_NEAR(p.height, expected[i].height, 0.002) << i;
        EXPECT_EQ(p.type, kTypeSingle) << i;
    }
    EXPECT_EQ(back.Points()[0].name.str(), "F1");
    EXPECT_EQ(back.Points()[6].name.str(), "Weg");
    EXPECT_EQ(back.Points()[8].name.str(), "GR7");
    EXPECT_EQ(back.Points()[9].name.str(), "Basis");
    EXPECT_EQ(back.koorType, kGaussKrueger);
    EXPECT_EQ(back.meridian, 9);
}

TEST_F(WgsLayerBatch, TheLineFormatIsAnOption) {
    Write(Field(), "feld.prj");
    struct Case {
        const char* format;
        std::string firstLine;
    } cases[] = {
        {"1", "F1         52 "},
        {"2", " 52 "},
        {"3", "F1         52 "},
        {"4", "F1       XKOORD=52."},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(Cli("convert " + Q("feld.prj") + " " + Q("feld.llh") + " --option format=" + c.format).status, 0);
        const std::string text = basetest::ReadBytes(dir_ + "/feld.llh");
        EXPECT_EQ(text.substr(0, c.firstLine.size()), c.firstLine) << c.format;
        // Every format writes one line per point, ten in all.
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 10) << c.format;
    }
    // Minutes with three decimals come back within two metres.
    ASSERT_EQ(Cli("convert " + Q("feld.prj") + " " + Q("feld.llh") + " --option format=3").status, 0);
    ASSERT_EQ(Cli("convert " + Q("feld.llh") + " " + Q("back.prj")).status, 0);
    const CFlaeche back = Read(dir_ + "/back.prj");
    ASSERT_EQ(back.Count(), 10);
    // A thousandth of an arc minute is under two metres of latitude, hence this wider tolerance
    // than in the first test.
    EXPECT_NEAR(back.Points()[8].x, 3500000.001, 2.0);
    EXPECT_NEAR(back.Points()[8].y, 5800050.999, 2.0);
    EXPECT_EQ(back.Points()[8].name.str(), "GR7");  // the project file keeps a lone code as name

    const CliResult bad = Cli("convert " + Q("feld.prj") + " " + Q("x.llh") + " --option format=9");
    EXPECT_NE(bad.status, 0);
    EXPECT_NE(bad.err.find("Unbekanntes Format"), std::string::npos) << bad.err;
    // A refused option leaves no partly written output behind.
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/x.llh"));
}

TEST_F(WgsLayerBatch, AreasComeBackFromALayerFile) {
    CFlaeche field;
    field.koorType = kGaussKrueger;
    field.meridian = 9;
    test::AddSquare(field, 3499950, 5800000, 100);
    test::AddSquare(field, 3500200, 5800000, 50);
    field.Recompute(Remeasure::kExtentAndFigures);
    Write(field, "feld.prj");
    ASSERT_EQ(Cli("convert " + Q("feld.prj") + " " + Q("feld.lay")).status, 0);
    const std::string layer = basetest::ReadBytes(dir_ + "/feld.lay");
    EXPECT_EQ(layer.substr(0, 6), "900 0\n");
    EXPECT_EQ(std::count(layer.begin(), layer.end(), '\n'), 12);  // 4 separators, 8 vertices
    // Layer files end their lines with a bare line feed, unlike the CRLF of the GNSMART file
    // below.
    EXPECT_EQ(layer.find('\r'), std::string::npos);

    ASSERT_EQ(Cli("convert " + Q("feld.lay") + " " + Q("back.prj")).status, 0);
    const CFlaeche back = Read(dir_ + "/back.prj");
    ASSERT_EQ(back.Count(), 8);
    for (std::size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(back.Points()[i].type, field.Points()[i].type) << i;
        EXPECT_NEAR(back.Points()[i].x, field.Points()[i].x, 0.01) << i;
        EXPECT_NEAR(back.Points()[i].y, field.Points()[i].y, 0.01) << i;
    }
    EXPECT_EQ(back.areaCount, 2);
    // The area is compared loosely because the vertices only come back within a centimetre.
    EXPECT_NEAR(back.area, field.area, 2.0);

    // An existing layer file is replaced: the batch program answers "Ja".
    ASSERT_EQ(Cli("convert " + Q("back.prj") + " " + Q("feld.lay")).status, 0);
    // An equal size shows the file was replaced, not appended to.
    EXPECT_EQ(basetest::ReadBytes(dir_ + "/feld.lay").size(), layer.size());
}

TEST_F(WgsLayerBatch, GnsmartFilesHoldTheAreasAndLines) {
    Write(Field(), "feld.prj");
    ASSERT_EQ(Cli("convert " + Q("feld.prj") + " " + Q("netz.dat")).status, 0);
    const std::string text = basetest::ReadBytes(dir_ + "/netz.dat");
    std::vector<std::string> headers;
    // Splits the text at CRLF and keeps only the lines that carry the figure header token; a
    // missing final CRLF fails the ASSERT.
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find("\r\n", at);
        ASSERT_NE(end, std::string::npos);
        const std::string line = text.substr(at, end - at);
        if (line.find("0x258025") != std::string::npos) headers.push_back(line);
        at = end + 2;
    }
    // One header per figure with its vertex count first: the two squares of four and the line of
    // two; single points get no header.
    EXPECT_EQ(headers, (std::vector<std::string>{"4 1 0x258025", "4 1 0x258025", "2 1 0x258025"}));
    // Read back without questions the vertices are points, moved from Clarke 1866.
    ASSERT_EQ(Cli("convert " + Q("netz.dat") + " " + Q("back.prj")).status, 0);
    // Ten points are the 4 + 4 + 2 vertices named in the headers.
    EXPECT_EQ(Read(dir_ + "/back.prj").Count(), 10);
}

TEST_F(WgsLayerBatch, TheFormatListNamesTheOption) {
    const CliResult r = Cli("formats");
    ASSERT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("WGS Dateien (llh): read, write"), std::string::npos) << r.out;
    // The format list must show the same format numbers that the line-format test accepts, along
    // with the default.
    EXPECT_NE(r.out.find("--option format=1|2|3|4  (default 1)"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Layer (lay): read, write"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("GNSMART (dat): read, write"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace kuvo
