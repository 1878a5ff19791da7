/*
 * Checks the batch program's coordinate-list (.asc) conversion: a project written by the test goes
 * to a list and back, and the form option selects a short list. SetUp writes a settings file
 * before each test, because a list carries no system and the reader takes the system and meridian
 * from those settings. Field builds a Gauss-Krüger project whose coordinates, heights and
 * measurement fields hold fractional or set values, so the round trip can be compared field by
 * field.
 */
#include <gtest/gtest.h>

#include "CliSupport.h"

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/DateTime.h"
#include "base/Settings.h"
#include "geodesy/Trans.h"
#include "model/Flaeche.h"
#include "model/PointTypes.h"
#include "model/ProjectFile.h"
#include "support/Projects.h"
#include "support/TestFiles.h"

namespace kuvo {
namespace {

class CoordinateListBatch : public test::CliTest {
protected:
    void SetUp() override {
        // A list carries no coordinate system: the batch program reads it
        // into a project of the user's system.
        std::filesystem::create_directories(dir_ + "/config");
        // The settings name system 1 and meridian 9, with CRLF line ends. The round-trip test
        // expects Gauss-Krüger back from the list, which depends on these values.
        basetest::WriteBytes(dir_ + "/config/kuvo.ini", "[KuvoWin]\r\nKoordSystem=1\r\nZentralMeridian=9\r\n");
    }

    using CliResult = test::CliResult;

    // A Gauss-Krüger field with a hole, a line and a measured single point.
    std::string Field(const std::string& name) {
        CFlaeche f;
        f.koorType = kGaussKrueger;
        test::AddSquare(f, 3499950, 5800000, 100);
        test::AddHole(f, {{3499960, 5800010}, {3499980, 5800010}, {3499980, 5800030}});
        // Fractions down to a millimetre (.25, .5, .125, .001, .999) check that the list keeps
        // coordinates within the 0.0005 m tolerance of the round trip.
        f.AddPoint(test::Pt(3499000.25, 5800000.5, kTypeNewLine, "Weg"));
        f.AddPoint(test::Pt(3499000.75, 5800500.125, kTypeLine, "Weg"));
        oPunkt mill = test::Pt(3500000.001, 5800050.999, kTypeSingle, "M\xFChle am Bach");
        // Height, satellites, dop, solution, code and time are all compared after the round trip,
        // so each is set here.
        mill.height = 87.654f;
        mill.sats = 11;
        mill.dop = 1.3f;
        mill.solution = 1;
        mill.code = "GR7";
        // A time with hours, minutes and seconds. The round trip compares it in days to within 0.5
        // / 86400, which is half a second.
        mill.time = ToJulian(2, 3, 2024, HoursOf(4, 5, 6));
        f.AddPoint(mill);
        f.titel = "Schlag M\xFChlenweg";
        f.datum = "02.03.2024";
        oSettings display;
        const std::string path = dir_ + "/" + name;
        EXPECT_EQ(WriteProject(f, path, 4.2f, display), 1);
        return path;
    }

    static CFlaeche Read(const std::string& path) { return test::ReadProjectFile(path); }
};

TEST_F(CoordinateListBatch, ProjectSurvivesTheWayThroughAList) {
    const std::string prj = Field("feld.prj");
    const std::string asc = dir_ + "/feld.asc";
    const std::string back = dir_ + "/zurueck.prj";
    CliResult r = Cli("convert '" + prj + "' '" + asc + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    // The long list starts with its point-type header; rfind at position 0 tests for a prefix.
    EXPECT_EQ(basetest::ReadBytes(asc).rfind("# Punkttypen:\r\n", 0), 0u);
    r = Cli("convert '" + asc + "' '" + back + "'");
    ASSERT_EQ(r.status, 0) << r.err;

    const CFlaeche a = Read(prj);
    const CFlaeche b = Read(back);
    EXPECT_EQ(b.koorType, kGaussKrueger);
    EXPECT_EQ(b.titel, a.titel);
    EXPECT_EQ(b.datum, a.datum);
    ASSERT_EQ(b.Count(), a.Count());
    for (int i = 0; i < a.Count(); ++i) {
        const oPunkt& p = a.Points()[static_cast<std::size_t>(i)];
        const oPunkt& q = b.Points()[static_cast<std::size_t>(i)];
        SCOPED_TRACE(i);
        // Points without a name come back named by their 1-based position, so an unnamed first
        // point would read "1".
        EXPECT_EQ(q.name.view(), p.name.empty() ? std::to_string(i + 1) : p.name.str());
        EXPECT_NEAR(q.x, p.x, 0.0005);
        EXPECT_NEAR(q.y, p.y, 0.0005);
        EXPECT_NEAR(q.height, p.height, 0.0005);
        EXPECT_EQ(q.type, p.type);
        EXPECT_EQ(q.sats, p.sats);
        EXPECT_NEAR(q.dop, p.dop, 1e-6);
        EXPECT_EQ(q.solution, p.solution);
        EXPECT_EQ(q.code.view(), p.code.view());
        EXPECT_NEAR(q.time, p.time, 0.5 / 86400);
    }
}

TEST_F(CoordinateListBatch, TheFormOptionChoosesTheShortList) {
    const std::string prj = Field("feld.prj");
    const std::string asc = dir_ + "/kurz.asc";
    CliResult r = Cli("convert '" + prj + "' '" + asc + "' --option form=kurz");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string list = basetest::ReadBytes(asc);
    // The short list holds none of #, $ or <, while the long list's header starts with #.
    EXPECT_EQ(list.find('#'), std::string::npos);
    EXPECT_EQ(list.find('$'), std::string::npos);
    EXPECT_EQ(list.find('<'), std::string::npos);
    // The space in the name becomes an underscore, and coordinates and height are written with
    // three decimals, as 3500000.001 and 87.654 show.
    EXPECT_NE(list.find("M\xFChle_am_Bach     3500000.001     5800050.999     87.654\r\n"), std::string::npos) << list;

    r = Cli("convert '" + prj + "' '" + dir_ + "/lang.asc' --option form=lang");
    // An unknown form is refused with its name in the message and writes no file.
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("Unbekannte Form \"lang\""), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/lang.asc"));
}

}  // namespace
}  // namespace kuvo
