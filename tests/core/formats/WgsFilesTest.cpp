/*
 * Tests the readers and the writer for geographic WGS84 coordinate lists, and the readers for UTM
 * and earth-centred cartesian lists. Each test writes its input to a temporary file with a fixed
 * date and reads it back in one of three ways: through a format registry row, through a reader run
 * as an import command would run it, or through the menu commands. A scripted UI supplies the file
 * names and answers, and records the questions, messages and dialog filters. The tests then
 * inspect the project's points, the document's file fields and the recorded UI traffic. The export
 * tests compare written bytes exactly, and some read the output back to check that points return
 * to where they were.
 */
#include "formats/WgsFiles.h"

#include <gtest/gtest.h>

#include <utime.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <ctime>
#include <string>
#include <vector>

#include "base/DateTime.h"
#include "base/Text.h"
#include "geodesy/Trans.h"
#include "doc/AppState.h"
#include "doc/FormatCommands.h"
#include "doc/KuvoDoc.h"
#include "formats/Registry.h"
#include "model/PointTypes.h"
#include "support/Projects.h"
#include "support/ScriptedUi.h"
#include "support/TestFiles.h"

namespace kuvo {
namespace {

using test::Pt;

// Expected UI texts are compared byte for byte with what the scripted UI records, so the leading
// newlines and spacing are part of each text.
const std::string kCannotOpen = "\n\n              Kann Datei nicht \366ffnen !";
const std::string kCannotWrite = "\n\n              Kann Datei nicht schreiben !";
const std::string kNoPoints = "\n\n\nKeine Punkte vorhanden!";
// The filter the WGS import command hands to the file dialog: description and pattern pairs
// separated by "|", with a closing "|".
const std::string kWgsFilter =
    "Koordinatendatei (*.llh;*.l84;*.ref)|*.llh;*.l84;*.ref|ASCII Liste (*.txt)|*.txt|Layer (*.lay)|*.lay|"
    "GNSMART (*.dat)|*.dat|Alle Dateien (*.*)|*.*|";
// The import-kind question: a title, then options separated by "|". The scripted answers 1, 2 and
// 3 pick the options in order, and 0 cancels the import.
const std::string kImportAs = " Import als|Punkte|Fl\344che|Linie|";

// Opening and reloading: a row's reader through the document layer. The WGS
// row's reader takes any extension (a layer file, say).
int ImportWgsFile(CKuvoDoc& doc, const std::string& path) { return ImportFile(doc, *FindFormat("llh"), path); }
// Like ImportWgsFile, but through the rows registered for "utm" and "xyz". The tests expect -1
// from each of these when the file cannot be opened, and no message in that case.
int ImportUtmFile(CKuvoDoc& doc, const std::string& path) { return ImportFile(doc, *FindFormat("utm"), path); }
int ImportCartesianFile(CKuvoDoc& doc, const std::string& path) { return ImportFile(doc, *FindFormat("xyz"), path); }

// A reader as an import command runs it after its questions: the message is
// shown unless quiet. 1 when read, 0 when not.
int ReadAsCommand(CKuvoDoc& doc, ReaderFn reader, const std::string& path, bool quiet, int meridian) {
    // Starts from the options the document would use for this path and overrides only the
    // meridian, so a test can fix or leave open the zone a projected project reads into.
    oReadOptions options = ReadOptionsFor(doc, path);
    options.meridian = meridian;
    const oReadResult r = ReadIntoProject(doc, reader, path, options);
    // The reader's message goes to the UI only for a non-quiet call and only when the reader set
    // one; this is what lets the missing-file test count messages per mode.
    if (!quiet && !r.message.empty()) doc.Ui().ShowMessage(r.message);
    return r.Ok() ? 1 : 0;
}

// Gives the library readers the same signature as the fixture's ReadWgsFile. The qualified kuvo::
// name finds the library function declared directly in kuvo rather than this same-named wrapper in
// the unnamed namespace, so the call does not recurse.
int ReadUtmFile(CKuvoDoc& doc, const std::string& path, bool quiet, int meridian) {
    return ReadAsCommand(doc, kuvo::ReadUtmFile, path, quiet, meridian);
}
int ReadCartesianFile(CKuvoDoc& doc, const std::string& path, bool quiet, int meridian) {
    return ReadAsCommand(doc, kuvo::ReadCartesianFile, path, quiet, meridian);
}

// Collapses the export result to 1 or 0 so tests can compare it the same way as the readers'
// results.
int ExportWgsFile(CKuvoDoc& doc, const std::string& path, const ExportOptions& options) {
    return WriteExport(doc, WriteWgsFile, path, options).ok ? 1 : 0;
}

// Earth-centred coordinates of a WGS84 position, from the textbook formula.
void ToXyz(double lat, double lon, double h, double& X, double& Y, double& Z) {
    // WGS84 ellipsoid constants: the semi-major axis in metres and the flattening. e2 is the first
    // eccentricity squared, about 0.00669438.
    const double a = 6378137.0, f = 1 / 298.257223563, e2 = f * (2 - f);
    const double phi = lat * M_PI / 180, lam = lon * M_PI / 180;
    // N is the prime-vertical radius of curvature at the latitude. The tests feed the result
    // (52.5, 13.25, 100 m) back as cartesian input, so the expected geographic answer is known
    // exactly.
    const double N = a / std::sqrt(1 - e2 * std::sin(phi) * std::sin(phi));
    X = (N + h) * std::cos(phi) * std::cos(lam);
    Y = (N + h) * std::cos(phi) * std::sin(lam);
    Z = (N * (1 - e2) + h) * std::sin(phi);
}

// Base fixture. It owns the application state, a temporary folder, a redirected configuration
// folder and the scripted UI that every document in a test shares.
class WgsFiles : public ::testing::Test {
protected:
    oAppState app_;
    void SetUp() override {
        // Settings are kept from being persisted so a test run leaves no settings behind.
        // ReadSettings then loads from the configuration folder that config_ points into the
        // temporary folder.
        app_.persistSettings = false;
        ReadSettings(app_.settings);
    }

    // Writes a file dated 15 March 2024 at noon, local time.
    std::string Write(const std::string& name, const std::string& bytes) {
        const std::string path = tmp_.File(name);
        basetest::WriteBytes(path, bytes);
        std::tm t{};
        // mktime counts tm_year from 1900 and tm_mon from 0, so 124 and 2 give March 2024.
        // tm_isdst -1 lets mktime decide daylight saving itself. The readers date points by the
        // file, so the tests compare point times with fileDay_.
        t.tm_year = 124, t.tm_mon = 2, t.tm_mday = 15, t.tm_hour = 12, t.tm_isdst = -1;
        const utimbuf times{std::mktime(&t), std::mktime(&t)};
        // Sets both the access and the modification time. Every file this helper writes gets the
        // same date, including rewrites of an existing path.
        utime(path.c_str(), &times);
        return path;
    }

    // The points a file gives in a project of `kind`, read without questions.
    // A file that gives none says so.
    std::vector<oPunkt> Read(const std::string& name, const std::string& bytes, int kind = kGeographic) {
        CKuvoDoc doc(app_, ui_);
        doc.project.koorType = static_cast<KoordSystem>(kind);
        const int status = ImportWgsFile(doc, Write(name, bytes));
        // A read that yields points must report success, and one that yields none must report the
        // wrong-kind status. The document's noPoints flag must agree with the empty project in
        // both directions.
        EXPECT_EQ(status, doc.project.Count() > 0 ? kReadOk : kReadWrongKind);
        EXPECT_EQ(doc.lastRead.noPoints, doc.project.Count() == 0);
        return std::vector<oPunkt>(doc.project.Points().begin(), doc.project.Points().end());
    }

    // With `ask` as command 36000 reads the file it is given, its import
    // question included; the command reads with the project's meridian. 1
    // when the file became the document's. Else without the question.
    int ReadWgsFile(CKuvoDoc& doc, const std::string& path, bool ask, bool quiet, int meridian) {
        // Without ask, only the reader runs, with the given meridian and quiet flag.
        if (!ask) return ReadAsCommand(doc, kuvo::ReadWgsFile, path, quiet, meridian);
        // The command ignores the meridian argument and reads with the project's own. Requiring a
        // geographic project keeps that harmless, and the meridian is printed if the expectation
        // fails.
        EXPECT_EQ(doc.project.koorType, kGeographic) << meridian;  // where the command's meridian does not matter
        ui_.files = {path};
        // The command takes the scripted file from the dialog and asks the import-kind question
        // from ui_.answers. Success is judged by whether the document took over the path.
        CmdImportWgsFile(doc);
        return doc.filePath == path ? 1 : 0;
    }

    // tmp_ must be declared before config_, because members are initialised in declaration order
    // and config_ builds its value from tmp_. In reverse order at destruction, the environment is
    // restored before the folder is removed.
    basetest::TempDir tmp_;
    basetest::ScopedEnv config_{"KUVO_CONFIG_DIR", tmp_.File("config")};
    test::ScriptedUi ui_;
    // The day the files are dated, as a Julian value. Point times are compared against it.
    const double fileDay_ = ToJulian(15, 3, 2024, 0);
};

// --- the three notations ------------------------------------------------------

TEST_F(WgsFiles, SinglePointLinesInTheThreeNotations) {
    // Each row gives one input line and the expected latitude, longitude, height, code and name.
    // Six fields are degrees and decimal minutes, eight are degrees, minutes and seconds, and four
    // are decimal degrees. In the six-field notation, labels up to "Hochsitz" go to the code and
    // "Hochsitz2" goes to the name. Worked value: 52 30.5 gives 52 + 30.5/60 = 52.508333…, and 13
    // 20.25 gives 13.3375.
    struct Case {
        const char* line;
        double lat, lon, height;
        const char* code;
        const char* name;
    } cases[] = {
        // degrees and decimal minutes; short labels are codes
        {"P1 52 30.5 13 20.25 45.0", 52.5083333333, 13.3375, 45, "P1", ""},
        {"  P1   52 30.5  13 20.25   45.0  ", 52.5083333333, 13.3375, 45, "P1", ""},
        {"Hochsitz 52 30.5 13 20.25 45.0", 52.5083333333, 13.3375, 45, "Hochsitz", ""},
        {"Hochsitz2 52 30.5 13 20.25 45.0", 52.5083333333, 13.3375, 45, "", "Hochsitz2"},
        // the degree text's "-" makes the whole angle negative
        {"S -52 30.0 -13 15.0 10", -52.5, -13.25, 10, "S", ""},
        {"Null -0 30.0 -0 15.0 10", -0.5, -0.25, 10, "Null", ""},
        {"Abs -52 -30.0 13 -15.0 10", -52.5, 13.25, 10, "Abs", ""},
        // degrees, minutes, seconds; the label is the name
        {"1 52 30 0.0 13 20 15.0 40.0", 52.5, 13.3375, 40, "", "1"},
        {"2 -52 30 36.0 13 20 15.0 40.0", -52.51, 13.3375, 40, "", "2"},
        {"3 52 30 0.0 13 20 15.0 hoch", 52.5, 13.3375, 0, "", "3"},  // no height
        // decimal degrees, latitude first
        {"Pt 52.5 13.25 40", 52.5, 13.25, 40, "", "Pt"},
    };
    // Each case is read alone, with a CRLF line end, into a fresh document. In a geographic
    // project, y holds the latitude and x the longitude.
    for (const Case& c : cases) {
        const std::vector<oPunkt> points = Read("punkte.llh", std::string(c.line) + "\r\n");
        ASSERT_EQ(points.size(), 1u) << c.line;
        const oPunkt& p = points[0];
        EXPECT_NEAR(p.y, c.lat, 1e-9) << c.line;
        EXPECT_NEAR(p.x, c.lon, 1e-9) << c.line;
        EXPECT_FLOAT_EQ(p.height, static_cast<float>(c.height)) << c.line;
        EXPECT_EQ(p.code.str(), c.code) << c.line;
        EXPECT_EQ(p.name.str(), c.name) << c.line;
    }
}

TEST_F(WgsFiles, LinesOfNoNotationAreSkipped) {
    // Only the last line is a point. The comment line is skipped even though it has six fields,
    // wrong field counts are skipped, a non-numeric height in the minutes notation is skipped, and
    // infinite, not-a-number and overflowing values in decimal notation are skipped.
    const std::vector<oPunkt> points = Read("rest.llh",
                                            "# 52 30.5 13 20.25 45.0\r\n"       // comment of six fields
                                            "P1 52 30.5 13 20.25\r\n"           // five fields
                                            "P1 52 30.5 13 20.25 45 1 2 3\r\n"  // nine fields
                                            "P1 52 30.5 13 20.25 hoch\r\n"      // six, not all numbers
                                            "Pt inf 13.25 40\r\n"
                                            "Pt nan 13.25 40\r\n"
                                            "Pt 52.5 13.25 1e999\r\n"
                                            "\r\n"
                                            "P2 52 30.5 13 20.25 45.0\r\n");
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0].code.str(), "P2");
}

// Besides the file date, an imported point takes its type from the settings' defPkt (23 here) and
// fixed values for the other recorded fields: sats and dop 0, solution 2, mode 1, epochs 1 and ref
// -1.
TEST_F(WgsFiles, PointsCarryTheFileDateAndTheImportDefaults) {
    CKuvoDoc doc(app_, ui_);
    doc.project.koorType = kGeographic;
    doc.settings.defPkt = 23;
    ASSERT_EQ(ImportWgsFile(doc, Write("p.llh", "P1 52 30.5 13 20.25 45.0\n")), 1);
    ASSERT_EQ(doc.project.Count(), 1);
    const oPunkt& p = doc.project.Points()[0];
    EXPECT_DOUBLE_EQ(p.time, fileDay_);
    EXPECT_EQ(p.type, 23);
    EXPECT_EQ(p.sats, 0);
    EXPECT_EQ(p.dop, 0);
    EXPECT_EQ(p.solution, 2);
    EXPECT_EQ(p.mode, 1);
    EXPECT_EQ(p.epochs, 1);
    EXPECT_EQ(p.ref, -1);
}

TEST_F(WgsFiles, OverlongLabelsAreCutNotOverflowing) {
    // A 300-character label checks that all three notations cut the label to kNameLength. The
    // label lands in the name, not the code, so its length decides where it goes.
    const std::string label(300, 'L');
    for (const std::string& line :
         {label + " 52 30.5 13 20.25 45.0", label + " 52 30 0.0 13 20 15.0 40.0", label + " 52.5 13.25 40"}) {
        const std::vector<oPunkt> points = Read("lang.llh", line + "\n");
        ASSERT_EQ(points.size(), 1u);
        EXPECT_EQ(points[0].name.str(), std::string(kNameLength, 'L'));
        EXPECT_TRUE(points[0].code.empty());
    }
}

// In Gauss-Krüger and UTM projects, the expected position is the same CTrans conversion the test
// runs itself with the project meridian. The reader leaves the meridian as it was set.
TEST_F(WgsFiles, ProjectedProjectsGetTheProjectionOfTheProjectMeridian) {
    struct Case {
        int kind, meridian;
    } cases[] = {{kGaussKrueger, 9}, {kGaussKrueger, 12}, {kUtm, 9}, {kUtm, 15}};
    for (const Case& c : cases) {
        CKuvoDoc doc(app_, ui_);
        doc.project.koorType = static_cast<KoordSystem>(c.kind);
        doc.project.meridian = c.meridian;
        ASSERT_EQ(ImportWgsFile(doc, Write("p.llh", "Pt 52.5 13.25 40\n")), 1);
        ASSERT_EQ(doc.project.Count(), 1);
        CTrans t(0, c.meridian);
        double x, y, h;
        t.FromWgs84(static_cast<KoordSystem>(c.kind), c.meridian, 52.5, 13.25, 40, x, y, h);
        EXPECT_NEAR(doc.project.Points()[0].x, x, 1e-6);
        EXPECT_NEAR(doc.project.Points()[0].y, y, 1e-6);
        EXPECT_NEAR(doc.project.Points()[0].height, h, 1e-3);
        EXPECT_EQ(doc.project.meridian, c.meridian);
    }
}

// With kAutoMeridian the first point picks the strip, and the same strip is kept for later points.
TEST_F(WgsFiles, AnUnknownMeridianIsFixedByTheFirstPointForTheWholeFile) {
    CKuvoDoc doc(app_, ui_);
    doc.project.koorType = kGaussKrueger;
    doc.project.meridian = kAutoMeridian;
    // 10.4 degrees lies in the 9-degree strip, 13.4 in the 12-degree one.
    ASSERT_EQ(ImportWgsFile(doc, Write("p.llh", "A 52.5 10.4 40\nB 52.5 13.4 40\n")), 1);
    EXPECT_EQ(doc.project.meridian, 9);
    ASSERT_EQ(doc.project.Count(), 2);
    // Dividing the easting by one million leaves the strip prefix, 3 for the 9-degree meridian. B,
    // at 13.4 degrees, is projected into that strip and not its own.
    EXPECT_EQ(static_cast<int>(doc.project.Points()[1].x / 1000000), 3);  // still the 9-degree strip
}

// --- polygon lists -------------------------------------------------------------

// Polygon vertices are moved from Clarke 1866 to WGS84: the longitude stays,
// the latitude moves by a few seconds.
void ExpectVertex(const oPunkt& p, double lat, double lon, const char* name) {
    EXPECT_NEAR(p.x, lon, 1e-12) << name;
    EXPECT_NEAR(p.y, lat, 0.005) << name;
    EXPECT_NE(p.y, lat) << name;
    EXPECT_EQ(p.name.str(), name);
    EXPECT_EQ(p.height, 0) << name;
}

// In a .txt list, each pair is longitude then latitude, and 999.999 999.999 closes a polygon.
// Vertices are named polygon.vertex with polygons counted from 0. Answering the area option also
// switches the Area display setting on.
TEST_F(WgsFiles, TextPolygonListsAreLongitudeFirstAndNumberedByPolygon) {
    CKuvoDoc doc(app_, ui_);
    doc.project.koorType = kGeographic;
    ui_.answers = {2};  // Fläche
    ASSERT_EQ(ReadWgsFile(doc,
                          Write("feld.txt",
                                "8.0 52.0\n8.1 52.0\n8.1 52.1\n"
                                "999.999 999.999\n"
                                "9.0 53.0\n9.1 53.0\n9.1 53.1\n"),
                          true, false, kAutoMeridian),
              1);
    // The kind question is asked exactly once per file.
    EXPECT_EQ(ui_.questions, std::vector<std::string>{kImportAs});
    const auto& pts = doc.project.Points();
    ASSERT_EQ(pts.size(), 6u);
    ExpectVertex(pts[0], 52.0, 8.0, "0.1");
    ExpectVertex(pts[1], 52.0, 8.1, "0.2");
    ExpectVertex(pts[2], 52.1, 8.1, "0.3");
    ExpectVertex(pts[3], 53.0, 9.0, "1.1");
    ExpectVertex(pts[5], 53.1, 9.1, "1.3");
    // 16 marks the first vertex of each area and 0 marks the vertices after it.
    const std::vector<int> types = {16, 0, 0, 16, 0, 0};
    for (std::size_t i = 0; i < types.size(); ++i) EXPECT_EQ(pts[i].type, types[i]) << i;
    EXPECT_TRUE(doc.settings.Area);
}

// Each answer maps the same two-polygon list to its types. Option 1 gives type 1 for every vertex,
// option 2 gives area starts 16 with 0 after them, and option 3 gives line starts 19 with 18 after
// them.
TEST_F(WgsFiles, ImportKindsGiveTheirTypes) {
    struct Case {
        int answer;
        std::vector<int> types;
    } cases[] = {
        {1, {1, 1, 1, 1}},
        {2, {16, 0, 16, 0}},
        {3, {19, 18, 19, 18}},
    };
    for (const Case& c : cases) {
        CKuvoDoc doc(app_, ui_);
        doc.project.koorType = kGeographic;
        ui_.answers = {c.answer};
        ASSERT_EQ(ReadWgsFile(doc, Write("l.txt", "8 52\n8.1 52\n999.999 999.999\n9 53\n9.1 53\n"), true, false,
                              kAutoMeridian),
                  1);
        ASSERT_EQ(doc.project.Count(), 4);
        for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(doc.project.Points()[i].type, c.types[i]) << c.answer;
    }
}

TEST_F(WgsFiles, NumberLinesRenumberAndEndStartsANewRun) {
    CKuvoDoc doc(app_, ui_);
    doc.project.koorType = kGeographic;
    ui_.answers = {3};  // Linie
    // "7" sets the number the next vertices are named by, and "END" starts a new line without
    // renumbering. "12" renumbers without starting a new line, and a three-field line is ignored.
    ASSERT_EQ(ReadWgsFile(doc,
                          Write("l.txt",
                                "7\n8 52\n8.1 52\n"
                                "END\n8.2 52\n"
                                "12\n9 53\n"
                                "1 2 3\n"  // three fields: skipped
                                "9.1 53\n"),
                          true, false, kAutoMeridian),
              1);
    std::vector<std::string> names;
    std::vector<int> types;
    for (const oPunkt& p : doc.project.Points()) names.push_back(p.name.str()), types.push_back(p.type);
    // Vertex numbering continues across END (7.3) and restarts at 1 after a number line (12.1).
    EXPECT_EQ(names, (std::vector<std::string>{"7.1", "7.2", "7.3", "12.1", "12.2"}));
    // A number alone starts no new line; END does.
    EXPECT_EQ(types, (std::vector<int>{19, 18, 19, 18, 18}));
}

TEST_F(WgsFiles, LayerFilesAreLatitudeFirstAndSeparatedBy900) {
    CKuvoDoc doc(app_, ui_);
    doc.project.koorType = kGeographic;
    ui_.answers = {3};
    // In .lay files each pair is latitude then longitude, and a "900" line starts a new run. Runs
    // are named 1, 2 in order; the value after 900 (1, then 0) does not set the number.
    ASSERT_EQ(ReadWgsFile(doc, Write("rand.lay", "900 1\n52.5 13.25\n52.6 13.25\n900 0\n52.7 13.3\n52.8 13.3\n"), true,
                          false, kAutoMeridian),
              1);
    const auto& pts = doc.project.Points();
    ASSERT_EQ(pts.size(), 4u);
    ExpectVertex(pts[0], 52.5, 13.25, "1.1");
    ExpectVertex(pts[2], 52.7, 13.3, "2.1");
    EXPECT_EQ(pts[0].type, 19);
    EXPECT_EQ(pts[1].type, 18);
    EXPECT_EQ(pts[2].type, 19);
    EXPECT_EQ(pts[3].type, 18);
}

TEST_F(WgsFiles, ASinglePointEndsTheLatitudeFirstOrder) {
    // Read without the question: the first pair is taken latitude first. After the single-point
    // line, "13.25 52.6" is taken longitude first, so both pairs end with x 13.25.
    const std::vector<oPunkt> pts = Read("rand.lay", "52.5 13.25\nPt 52.5 13.25 40\n13.25 52.6\n");
    ASSERT_EQ(pts.size(), 3u);
    EXPECT_DOUBLE_EQ(pts[0].x, 13.25);
    EXPECT_DOUBLE_EQ(pts[2].x, 13.25);
    EXPECT_NEAR(pts[2].y, 52.6, 0.005);
}

TEST_F(WgsFiles, GnsmartHeadersStartANewRun) {
    CKuvoDoc doc(app_, ui_);
    doc.project.koorType = kGeographic;
    ui_.answers = {2};
    // Each "count 1 hex" header and the bare "1" line start a new area, and blank lines are passed
    // over. The vertex names keep counting across headers.
    ASSERT_EQ(ReadWgsFile(doc,
                          Write("netz.dat",
                                "3 1 0x258025\r\n52.000000 8.000000\r\n52.000000 8.100000\r\n52.100000 8.100000\r\n\r\n"
                                "2 1 0x258025\r\n53.000000 9.000000\r\n53.000000 9.100000\r\n\r\n"
                                "1\r\n54.0 10.0\r\n"),
                          true, false, kAutoMeridian),
              1);
    std::vector<int> types;
    for (const oPunkt& p : doc.project.Points()) types.push_back(p.type);
    // Each header gives one 16, and the single vertex after "1" is also an area start.
    EXPECT_EQ(types, (std::vector<int>{16, 0, 0, 16, 0, 16}));
    ExpectVertex(doc.project.Points()[3], 53.0, 9.0, "0.4");  // headers do not renumber
}

TEST_F(WgsFiles, PairsThatAreNoNumbersAreNoVertices) {
    // "Feld Nord" and "8.1 abc" give no vertex and use no number, so the two real pairs are 0.1
    // and 0.2.
    const std::vector<oPunkt> pts = Read("feld.txt", "Feld Nord\n8.0 52.0\n8.1 abc\n8.1 52.1\n");
    ASSERT_EQ(pts.size(), 2u);
    ExpectVertex(pts[0], 52.0, 8.0, "0.1");
    ExpectVertex(pts[1], 52.1, 8.1, "0.2");
}

TEST_F(WgsFiles, TwoPointListsLeaveOutEachFirstVertexAndAddTheLabel) {
    CKuvoDoc doc(app_, ui_);
    doc.project.koorType = kGeographic;
    ui_.answers = {2};
    // In a list whose name ends in _2pts.txt, the first line is a label and number lines start
    // numbered polygons. The first vertex of each polygon is left out.
    ASSERT_EQ(ReadWgsFile(doc,
                          Write("schlag_2pts.txt",
                                "Schlag\n"
                                "1\n8.0 52.0\n8.1 52.0\n8.1 52.1\n"
                                "2\n9.0 53.0\n9.1 53.0\n9.1 53.1\n9.0 53.1\n"
                                "3\n7.0 51.0\n7.1 51.0\n7.1 51.1\n7.0 51.1\n"),
                          true, false, kAutoMeridian),
              1);
    const auto& pts = doc.project.Points();
    std::vector<std::string> names;
    std::vector<int> types;
    for (const oPunkt& p : pts) names.push_back(p.name.str()), types.push_back(p.type);
    // Names begin at .2 because each first vertex is dropped. The label comes last, as a text
    // point.
    EXPECT_EQ(names, (std::vector<std::string>{"1.2", "1.3", "2.2", "2.3", "2.4", "3.2", "3.3", "3.4", "Schlag"}));
    EXPECT_EQ(types, (std::vector<int>{16, 0, 16, 0, 0, 16, 0, 0, kTypeText}));
    // The label stands at the first vertex of the first polygon with the most vertices.
    ExpectVertex(pts.back(), 53.0, 9.0, "Schlag");
    EXPECT_TRUE(pts.back().code.empty());
}

TEST_F(WgsFiles, ATwoPointListWithoutVerticesAddsNoLabel) {
    // A label with no vertices adds no label point. The empty-file document keeps its default
    // coordinate kind and still returns the wrong-kind status.
    EXPECT_TRUE(Read("leer_2pts.txt", "Schlag\n").empty());
    // An empty file is reported, as by every reader.
    CKuvoDoc doc(app_, ui_);
    EXPECT_EQ(ImportWgsFile(doc, Write("leer_2pts.txt", "")), kReadWrongKind);
    EXPECT_EQ(doc.project.Count(), 0);
}

TEST_F(WgsFiles, OnlyANameEndingInLowerCase2ptsTxtMakesATwoPointList) {
    const std::string list = "Schlag\n1\n8.0 52.0\n8.1 52.0\n";
    // The lowercase name gives the second vertex plus the label, two points in all.
    EXPECT_EQ(Read("feld_2pts.txt", list).size(), 2u);  // the second vertex and the label
    std::vector<std::string> names;
    // With an uppercase extension the same text is an ordinary list. The label line is skipped and
    // "1" only renumbers, so both vertices appear.
    for (const oPunkt& p : Read("feld_2pts.TXT", list)) names.push_back(p.name.str());
    EXPECT_EQ(names, (std::vector<std::string>{"1.1", "1.2"}));
}

TEST_F(WgsFiles, CancellingTheImportKindChangesNothing) {
    CKuvoDoc doc(app_, ui_);
    doc.project.koorType = kGeographic;
    doc.settings.Area = false;
    doc.project.AddPoint(Pt(8, 52, kTypeSingle));
    // Answer 0 cancels the kind question. The reader reports 0, and the existing point and the
    // Area setting stay as they were.
    ui_.answers = {0};
    EXPECT_EQ(ReadWgsFile(doc, Write("l.txt", "8 52\n"), true, false, kAutoMeridian), 0);
    EXPECT_EQ(doc.project.Count(), 1);
    EXPECT_FALSE(doc.settings.Area);
}

TEST_F(WgsFiles, ReferenceStationListsAreNotAsked) {
    CKuvoDoc doc(app_, ui_);
    doc.project.koorType = kGeographic;
    // A .ref list is read as points without the kind question, even through the command path.
    ASSERT_EQ(ReadWgsFile(doc, Write("stationen.ref", "Pt 52.5 13.25 40\n"), true, false, kAutoMeridian), 1);
    EXPECT_TRUE(ui_.questions.empty());
    EXPECT_EQ(doc.project.Count(), 1);
}

TEST_F(WgsFiles, AFileThatCannotBeOpenedIsReportedUnlessQuiet) {
    CKuvoDoc doc(app_, ui_);
    const std::string missing = tmp_.File("fehlt.llh");
    // Quiet reads of a missing file return 0 and show nothing. The registry imports return -1 and
    // also show nothing. Only the non-quiet reads below each add one cannot-open message.
    EXPECT_EQ(ReadWgsFile(doc, missing, false, true, kAutoMeridian), 0);
    EXPECT_EQ(ReadUtmFile(doc, missing, true, kAutoMeridian), 0);
    EXPECT_EQ(ReadCartesianFile(doc, missing, true, kAutoMeridian), 0);
    EXPECT_TRUE(ui_.messages.empty());
    EXPECT_EQ(ImportWgsFile(doc, missing), -1);
    EXPECT_EQ(ImportUtmFile(doc, missing), -1);
    EXPECT_EQ(ImportCartesianFile(doc, missing), -1);
    EXPECT_TRUE(ui_.messages.empty());
    EXPECT_EQ(ReadWgsFile(doc, missing, false, false, kAutoMeridian), 0);
    EXPECT_EQ(ReadUtmFile(doc, missing, false, kAutoMeridian), 0);
    EXPECT_EQ(ReadCartesianFile(doc, missing, false, kAutoMeridian), 0);
    EXPECT_EQ(ui_.messages, (std::vector<std::string>{kCannotOpen, kCannotOpen, kCannotOpen}));
}

// --- UTM files -------------------------------------------------------------------

TEST_F(WgsFiles, UtmPointsOfAnotherZoneAreReprojectedIntoTheProjectZone) {
    // A project on meridian 15 matches zone 33 of the input, so the point is kept exactly. A
    // project on meridian 9 must reproject it into zone 32.
    struct Case {
        int meridian;
        bool kept;
    } cases[] = {{15, true}, {9, false}};
    for (const Case& c : cases) {
        CKuvoDoc doc(app_, ui_);
        doc.project.koorType = kUtm;
        doc.project.meridian = c.meridian;
        ASSERT_EQ(ImportUtmFile(doc, Write("p.utm", "P1 33400000 5800000 50\n")), 1);
        ASSERT_EQ(doc.project.Count(), 1);
        const oPunkt& p = doc.project.Points()[0];
        EXPECT_EQ(p.name.str(), "P1");
        EXPECT_FLOAT_EQ(p.height, 50);
        if (c.kept) {
            EXPECT_EQ(p.x, 33400000);
            EXPECT_EQ(p.y, 5800000);
            continue;
        }
        EXPECT_EQ(static_cast<int>(p.x / 1000000), 32);
        // Same place on the ground.
        CTrans t(2);
        double lat1, lon1, lat2, lon2, h;
        t.UtmToWgs84(33400000, 5800000, 0, lat1, lon1, h);
        t.UtmToWgs84(p.x, p.y, 0, lat2, lon2, h);
        EXPECT_NEAR(lat1, lat2, 2e-7);  // the series 4.5 degrees off the meridian
        EXPECT_NEAR(lon1, lon2, 2e-7);
    }
}

TEST_F(WgsFiles, UtmPointsInGeographicAndGaussKruegerProjects) {
    CTrans t(2);
    double lat, lon, h;
    // Easting 500000 within zone 32 lies on that zone's central meridian, so a geographic project
    // must get longitude 9.0 exactly. The Gauss-Krüger case is compared with converting that same
    // geographic point.
    t.UtmToWgs84(32500000, 5800000, 50, lat, lon, h);
    {
        CKuvoDoc doc(app_, ui_);
        doc.project.koorType = kGeographic;
        ASSERT_EQ(ImportUtmFile(doc, Write("p.utm", "P1 32500000 5800000 50\n")), 1);
        ASSERT_EQ(doc.project.Count(), 1);
        EXPECT_NEAR(doc.project.Points()[0].x, 9.0, 1e-9);  // on the zone's meridian
        EXPECT_NEAR(doc.project.Points()[0].y, lat, 1e-9);
    }
    {
        CKuvoDoc doc(app_, ui_);
        doc.project.koorType = kGaussKrueger;
        doc.project.meridian = 9;
        ASSERT_EQ(ImportUtmFile(doc, Write("p.utm", "P1 32500000 5800000 50\n")), 1);
        double x, y, hOut;
        CTrans gk(0, 9);
        gk.FromWgs84(kGaussKrueger, 9, lat, lon, 50, x, y, hOut);
        EXPECT_NEAR(doc.project.Points()[0].x, x, 1e-6);
        EXPECT_NEAR(doc.project.Points()[0].y, y, 1e-6);
    }
}

TEST_F(WgsFiles, UtmLinesWithoutHeightOrOfTooFewFields) {
    CKuvoDoc doc(app_, ui_);
    doc.project.koorType = kUtm;
    doc.project.meridian = 9;
    // The comment, the two-field line and the non-numeric northing are skipped. A three-field line
    // is read with height 0, and surrounding spaces are ignored.
    ASSERT_EQ(ImportUtmFile(doc, Write("p.utm",
                                       "# Name Ost Nord\n"
                                       "P1 32500000\n"
                                       "P2 32500000 abc\n"
                                       "   P3   32500100 5800100   \n"
                                       "P4 32500200 5800200 12.5\n")),
              1);
    ASSERT_EQ(doc.project.Count(), 2);
    EXPECT_EQ(doc.project.Points()[0].name.str(), "P3");
    EXPECT_EQ(doc.project.Points()[0].height, 0);
    EXPECT_EQ(doc.project.Points()[0].type, kTypeSingle);
    EXPECT_DOUBLE_EQ(doc.project.Points()[0].time, fileDay_);
    EXPECT_FLOAT_EQ(doc.project.Points()[1].height, 12.5f);
    // Read and recomputed: the extent covers both.
    EXPECT_EQ(doc.project.minX, 32500100);
    EXPECT_EQ(doc.project.maxY, 5800200);
}

TEST_F(WgsFiles, UtmProjectWithoutZoneTakesTheFirstPointsZone) {
    CKuvoDoc doc(app_, ui_);
    doc.project.koorType = kUtm;
    doc.project.meridian = kAutoMeridian;
    // With kAutoMeridian, A's zone 32 sets meridian 9, and B from zone 33 is reprojected into zone
    // 32.
    ASSERT_EQ(ImportUtmFile(doc, Write("p.utm", "A 32600000 5800000\nB 33400000 5800000\n")), 1);
    EXPECT_EQ(doc.project.meridian, 9);
    EXPECT_EQ(doc.project.Points()[0].x, 32600000);
    EXPECT_EQ(static_cast<int>(doc.project.Points()[1].x / 1000000), 32);
}

// --- cartesian and solution files ---------------------------------------------

TEST_F(WgsFiles, CartesianPointsBecomeWgsPositions) {
    double X, Y, Z;
    ToXyz(52.5, 13.25, 100, X, Y, Z);
    // Four decimals of metres are enough for the 1e-9 degree and 1e-3 m tolerances checked below.
    const std::string xyz = StrF("%.4f %.4f %.4f", X, Y, Z);
    CKuvoDoc doc(app_, ui_);
    doc.project.koorType = kGeographic;
    doc.settings.Punkte = false;
    // Both point lines are read, the second with two extra trailing fields. "P3 1 2" has too few
    // fields and is skipped. As in the geographic notation, the short label becomes a code and the
    // nine-character one a name.
    ASSERT_EQ(ImportCartesianFile(doc, Write("p.xyz",
                                             "# Name X Y Z\n"
                                             "P1 " +
                                                 xyz +
                                                 "\n"
                                                 "Station12 " +
                                                 xyz +
                                                 " 0.01 0.01\n"
                                                 "P3 1 2\n")),
              1);
    ASSERT_EQ(doc.project.Count(), 2);
    const oPunkt& p = doc.project.Points()[0];
    EXPECT_NEAR(p.y, 52.5, 1e-9);
    EXPECT_NEAR(p.x, 13.25, 1e-9);
    EXPECT_NEAR(p.height, 100, 1e-3);
    EXPECT_EQ(p.code.str(), "P1");
    EXPECT_EQ(doc.project.Points()[1].name.str(), "Station12");
    EXPECT_TRUE(doc.project.Points()[1].code.empty());
    EXPECT_DOUBLE_EQ(p.time, fileDay_);
    EXPECT_EQ(p.solution, 2);
    // Reading cartesian points switches the Punkte display setting on.
    EXPECT_TRUE(doc.settings.Punkte);
}

TEST_F(WgsFiles, CartesianCoordinatesFarFromTheEarthAreSkipped) {
    double X, Y, Z;
    ToXyz(52.5, 13.25, 100, X, Y, Z);
    const std::vector<oPunkt> pts = [&] {
        CKuvoDoc doc(app_, ui_);
        doc.project.koorType = kGaussKrueger;
        doc.project.meridian = 12;
        // Coordinates far beyond the earth, the origin, and not-a-number or infinite values are
        // all skipped. Only the real position reaches the Gauss-Krüger project.
        EXPECT_EQ(ImportCartesianFile(doc, Write("p.xyz",
                                                 "P 1e12 3e11 5e11\n"
                                                 "Q 0 0 0\n"
                                                 "R 1e308 1e308 1e308\n"
                                                 "S nan 1 1\n"
                                                 "T inf 1 1\n" +
                                                     StrF("OK %.4f %.4f %.4f\n", X, Y, Z))),
                  1);
        return std::vector<oPunkt>(doc.project.Points().begin(), doc.project.Points().end());
    }();
    ASSERT_EQ(pts.size(), 1u);
    EXPECT_EQ(pts[0].code.str(), "OK");
    EXPECT_TRUE(std::isfinite(pts[0].x) && std::isfinite(pts[0].y));
    // The prefix 4 is the strip of the project's 12-degree meridian.
    EXPECT_EQ(static_cast<int>(pts[0].x / 1000000), 4);  // the project's 12-degree strip
}

TEST_F(WgsFiles, SolutionFilesAreReadUpToTheFirstSixFieldLine) {
    double X, Y, Z;
    ToXyz(52.5, 13.25, 100, X, Y, Z);
    const std::string xyz = StrF("%.4f %.4f %.4f", X, Y, Z);
    CKuvoDoc doc(app_, ui_);
    doc.project.koorType = kGeographic;
    // The first line is a heading and is skipped. Lines of four, five and ten fields are read, the
    // eight-field line and comment lines are skipped, and the first six-field line that is not a
    // comment ends reading, so STA5 is never reached.
    ASSERT_EQ(ImportCartesianFile(doc, Write("netz.sol",
                                             "GNNET solution\n"
                                             "STA1 " +
                                                 xyz +
                                                 "\n"
                                                 "STA2 " +
                                                 xyz +
                                                 " 0.002\n"
                                                 "# " +
                                                 xyz +
                                                 "\n"
                                                 "STA3 " +
                                                 xyz +
                                                 " 1 2 3 4 5 6\n"
                                                 "STA4 " +
                                                 xyz +
                                                 " 1 2 3 4\n"     // 8 fields: skipped
                                                 "# 1 2 3 4 5\n"  // six fields, but a comment
                                                 "A B C D E F\n"
                                                 "STA5 " +
                                                 xyz + "\n")),
              1);
    std::vector<std::string> names;
    for (const oPunkt& p : doc.project.Points()) names.push_back(p.name.str());
    EXPECT_EQ(names, (std::vector<std::string>{"STA1", "STA2", "STA3"}));
}

// --- export ------------------------------------------------------------------------

class WgsExport : public WgsFiles {
protected:
    // Writes to one fixed path and returns its bytes. An empty format leaves the option unset, so
    // the writer uses its default.
    std::string Export(CKuvoDoc& doc, const std::string& format) {
        const std::string path = tmp_.File("export.llh");
        ExportOptions options;
        if (!format.empty()) options["format"] = format;
        EXPECT_EQ(ExportWgsFile(doc, path, options), 1) << format;
        return basetest::ReadBytes(path);
    }
};

// Format 1, and the default, write the code if set (else the name, with spaces turned into
// underscores), then DMS latitude and longitude with five-decimal seconds and a three-decimal
// height, each line ending in CRLF. Format 2 drops the label, format 3 writes decimal minutes, and
// format 4 writes latitude as XKOORD and longitude as YKOORD with seven decimals and no height.
TEST_F(WgsExport, TheFourLineFormats) {
    CKuvoDoc doc(app_, ui_);
    doc.project.koorType = kGeographic;
    oPunkt p = Pt(13.3375, 52.5, kTypeSingle, "Name");
    p.code = "P1";
    p.height = 40;
    doc.project.AddPoint(p);
    oPunkt q = Pt(-70.25, -33.5, kTypeSingle, "Turm Ost");
    q.height = -2.5f;
    doc.project.AddPoint(q);
    struct Case {
        const char* format;
        std::string bytes;
    } cases[] = {
        {"1",
         "P1         52 30 00.00000   13 20 15.00000     40.000\r\n"
         "Turm_Ost  -33 30 00.00000  -70 15 00.00000     -2.500\r\n"},
        {"",
         "P1         52 30 00.00000   13 20 15.00000     40.000\r\n"
         "Turm_Ost  -33 30 00.00000  -70 15 00.00000     -2.500\r\n"},
        {"2",
         " 52 30 00.00000   13 20 15.00000     40.000\r\n"
         "-33 30 00.00000  -70 15 00.00000     -2.500\r\n"},
        {"3",
         "P1         52 30.000   13 20.250     40.000\r\n"
         "Turm_Ost  -33 30.000  -70 15.000     -2.500\r\n"},
        {"4",
         "P1       XKOORD=52.5000000 YKOORD=13.3375000\r\n"
         "Turm_Ost XKOORD=-33.5000000 YKOORD=-70.2500000\r\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(Export(doc, c.format), c.bytes) << c.format;
}

TEST_F(WgsExport, SecondsThatWouldReadSixtyCarryIntoTheMinutes) {
    struct Case {
        double lat;
        const char* text;
    } cases[] = {
        {52.9999999, " 52 59 59.99964"},  {52.9999999999, " 53 00 00.00000"}, {52.4999999999, " 52 30 00.00000"},
        {52.99999999, " 52 59 59.99996"}, {-0.5, "-00 30 00.00000"},
    };
    for (const Case& c : cases) {
        CKuvoDoc doc(app_, ui_);
        doc.project.koorType = kGeographic;
        doc.project.AddPoint(Pt(13, c.lat, kTypeSingle, "X"));
        const std::string line = Export(doc, "2");
        // The first 15 characters of a format-2 line are exactly the latitude field.
        EXPECT_EQ(line.substr(0, 15), c.text) << c.lat;
    }
}

TEST_F(WgsExport, AreaStartsAndTypesNineToSixteenAreLeftOut) {
    CKuvoDoc doc(app_, ui_);
    doc.project.koorType = kGeographic;
    // Area starts (16) and types 9 through 12 are left out, so of these eleven points only the
    // seven listed below are written.
    for (int type : {16, 0, 0, 8, 9, 12, 16, 0, 17, 19, 18}) doc.project.AddPoint(Pt(13, 52, type, "T"));
    const std::string text = Export(doc, "4");
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 7);  // 0, 0, 8, 0, 17, 19, 18
}

TEST_F(WgsExport, GaussKruegerPointsComeBackWhereTheyWere) {
    CKuvoDoc doc(app_, ui_);
    doc.project.koorType = kGaussKrueger;
    doc.project.meridian = 9;
    oPunkt a = Pt(3500123.456, 5800456.789, kTypeSingle, "Grenzstein 1");
    a.height = 87.25f;
    oPunkt b = Pt(3501000.0, 5801000.0, kTypeBase);
    b.code = "BS";
    b.height = kNoHeight;
    doc.project.AddPoint(a);
    doc.project.AddPoint(b);
    // The base point's unknown height is written as -9999.000, and its code is written instead of
    // a name.
    const std::string text = Export(doc, "1");
    EXPECT_NE(text.find("-9999.000\r\n"), std::string::npos);  // unknown stays unknown

    CKuvoDoc back(app_, ui_);
    back.project.koorType = kGaussKrueger;
    back.project.meridian = 9;
    // Read back into the same strip, both points must return within 2 mm. The space in the name
    // comes back as an underscore.
    ASSERT_EQ(ImportWgsFile(back, Write("back.llh", text)), 1);
    ASSERT_EQ(back.project.Count(), 2);
    EXPECT_NEAR(back.project.Points()[0].x, a.x, 0.002);
    EXPECT_NEAR(back.project.Points()[0].y, a.y, 0.002);
    EXPECT_NEAR(back.project.Points()[0].height, a.height, 0.002);
    EXPECT_EQ(back.project.Points()[0].name.str(), "Grenzstein_1");
    EXPECT_EQ(back.project.Points()[1].name.str(), "BS");
    EXPECT_NEAR(back.project.Points()[1].x, b.x, 0.002);
}

TEST_F(WgsExport, UnknownFormatsAndEmptyProjectsWriteNothing) {
    CKuvoDoc doc(app_, ui_);
    const std::string path = tmp_.File("x.llh");
    // An empty project fails with the no-points message.
    EXPECT_EQ(ExportWgsFile(doc, path, {}), 0);
    EXPECT_EQ(ui_.messages, std::vector<std::string>{kNoPoints});
    doc.project.AddPoint(Pt(13, 52, kTypeSingle, "X"));
    // Format strings outside 1 to 4, including an explicit empty string (unlike an unset option),
    // fail. No file is created at the path.
    for (const char* bad : {"0", "5", "12", "a", ""}) EXPECT_EQ(ExportWgsFile(doc, path, {{"format", bad}}), 0) << bad;
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(WgsExport, TheWriterSaysWhyItWritesNothing) {
    CFlaeche f;
    f.koorType = kGeographic;
    CStringSink sink;
    // Called directly on a CFlaeche with a string sink, the writer returns its reason as the
    // message instead of showing it.
    oWriteResult r = WriteWgsFile(f, {}, sink);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, kNoPoints);
    f.AddPoint(Pt(13, 52, kTypeSingle, "X"));
    r = WriteWgsFile(f, {{"format", "5"}}, sink);
    EXPECT_FALSE(r.ok);
    // The unknown-format message quotes the given value, and nothing reaches the sink.
    EXPECT_EQ(r.message, "\n\n              Unbekanntes Format \"5\" (1, 2, 3 oder 4) !");
    EXPECT_TRUE(sink.data.empty());
}

TEST_F(WgsExport, AFailedWriteKeepsThePreviousFile) {
    CKuvoDoc doc(app_, ui_);
    doc.project.koorType = kGeographic;
    // 200 points produce more than the 1000-byte file size limit set below, so the write fails
    // partway.
    for (int i = 0; i < 200; ++i) doc.project.AddPoint(Pt(13, 52 + i * 1e-4, kTypeSingle, "Punkt"));
    const std::string path = Write("alt.llh", "alt");
    const std::vector<std::string> before = basetest::FolderEntries(tmp_.Path());
    {
        basetest::ScopedFileSizeLimit limit(1000);
        EXPECT_EQ(ExportWgsFile(doc, path, {}), 0);
    }
    EXPECT_EQ(basetest::ReadBytes(path), "alt");
    // The old content is untouched and the folder holds exactly the same entries, so the partial
    // output did not survive anywhere. The failure is reported once.
    EXPECT_EQ(basetest::FolderEntries(tmp_.Path()), before);  // no temporary file left
    EXPECT_EQ(ui_.messages, std::vector<std::string>{basetest::kCannotWriteFull});
}

// --- the menu commands ------------------------------------------------------------

TEST_F(WgsFiles, ImportCommandAppendsAndRemembersTheFile) {
    CKuvoDoc doc(app_, ui_);
    doc.project.koorType = kGeographic;
    doc.project.AddPoint(Pt(8, 52, kTypeSingle, "alt"));
    doc.project.Recompute(Remeasure::kExtentAndFigures);
    const std::string path = Write("feld.llh", "P1 52 30.5 13 20.25 45.0\nP2 52 30.6 13 20.25 45.0\n");
    ui_.files = {path};
    ui_.answers = {2};
    // The command shows the WGS filter with an empty default name, asks the kind question (answer
    // 2, area) and appends after the existing point.
    CmdImportWgsFile(doc);
    EXPECT_EQ(ui_.filters, std::vector<std::string>{kWgsFilter});
    EXPECT_EQ(ui_.defaultNames, std::vector<std::string>{""});
    ASSERT_EQ(doc.project.Count(), 3);
    EXPECT_EQ(doc.project.Points()[1].type, kTypeNewArea);
    EXPECT_EQ(doc.project.Points()[2].type, kTypeAreaPoint);
    // The import is one history entry. diffStart 1 is the index of the first new point.
    EXPECT_EQ(doc.history.Newest().Count(), 1);
    EXPECT_EQ(doc.project.diffStart, 1);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(doc.filePath, path);
    // The folder is stored with a trailing "/" and the extension without its dot. The view is
    // refreshed once, and areas are recounted after the import.
    EXPECT_EQ(doc.fileFolder, tmp_.Path() + "/");
    EXPECT_EQ(doc.fileExt, "llh");
    EXPECT_EQ(ui_.refreshes, 1);
    EXPECT_EQ(doc.project.areaCount, 1);  // recomputed
}

TEST_F(WgsFiles, ImportCommandsThatEndEarlyChangeNothing) {
    CKuvoDoc doc(app_, ui_);
    doc.project.koorType = kGeographic;
    doc.project.AddPoint(Pt(8, 52, kTypeSingle, "alt"));
    // No scripted file means each dialog is cancelled, and each command returns without touching
    // the document.
    CmdImportWgsFile(doc);  // file dialog cancelled
    CmdImportUtmFile(doc);
    CmdImportCartesianFile(doc);
    ui_.files = {tmp_.File("fehlt.utm")};
    // A missing UTM file gives exactly one cannot-open message, and the document stays unmodified
    // with no file path.
    CmdImportUtmFile(doc);
    EXPECT_EQ(ui_.messages, std::vector<std::string>{kCannotOpen});
    EXPECT_EQ(doc.project.Count(), 1);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_TRUE(doc.filePath.empty());
}

TEST_F(WgsFiles, UtmAndCartesianCommands) {
    double X, Y, Z;
    ToXyz(52.5, 13.25, 100, X, Y, Z);
    CKuvoDoc doc(app_, ui_);
    doc.project.koorType = kUtm;
    doc.project.meridian = 9;
    // The two commands take the scripted files in order, and each sets the document's extension
    // from its file.
    ui_.files = {Write("a.utm", "P1 32500000 5800000 50\n"), Write("b.sol", StrF("S %.3f %.3f %.3f\n", X, Y, Z))};
    CmdImportUtmFile(doc);
    EXPECT_EQ(doc.fileExt, "utm");
    CmdImportCartesianFile(doc);
    EXPECT_EQ(doc.fileExt, "sol");
    EXPECT_EQ(ui_.filters, (std::vector<std::string>{"Koordinatendatei (*.utm)|*.utm|Alle Dateien (*.*)|*.*|",
                                                     "Import Kartesisch (*.xyz)|*.xyz|GNNET (*.sol)|*.sol|Alle "
                                                     "Dateien (*.*)|*.*|"}));
    ASSERT_EQ(doc.project.Count(), 2);
    EXPECT_EQ(doc.project.diffStart, 1);
    EXPECT_EQ(doc.history.Newest().Count(), 1);
    // The cartesian point lands in zone 32 of the UTM project. Neither command asks a question.
    EXPECT_EQ(static_cast<int>(doc.project.Points()[1].x / 1000000), 32);
    EXPECT_TRUE(ui_.questions.empty());
}

TEST_F(WgsExport, ExportCommandAsksForTheFormatThenTheFile) {
    CKuvoDoc doc(app_, ui_);
    doc.project.koorType = kGeographic;
    // With no points the command shows the no-points message for 3 seconds, before any question or
    // dialog.
    CmdExportWgsFile(doc);
    EXPECT_EQ(ui_.messages, std::vector<std::string>{kNoPoints});
    EXPECT_EQ(ui_.messageSeconds, std::vector<int>{3});
    EXPECT_TRUE(ui_.questions.empty());

    doc.project.AddPoint(Pt(13.3375, 52.5, kTypeSingle, "P1"));
    doc.project.titel = "FELD nord";
    const std::string path = tmp_.File("feld.llh");
    ui_.answers = {3};
    ui_.files = {path};
    CmdExportWgsFile(doc);
    ASSERT_EQ(ui_.questions.size(), 1u);
    EXPECT_EQ(ui_.questions[0],
              "1 - Format: Name Breite L\xE4nge H\xF6he\n2 - Format: Breite L\xE4nge H\xF6he\n"
              "3 - Format: Name Breite L\xE4nge H\xF6he (DD MM.mmm)\n4 - Format: Name XKOORD=.. YKOORD=..|1|2|3|4|");
    // The default file name comes from the project title, with "FELD" written as "Feld", plus
    // ".llh".
    EXPECT_EQ(ui_.defaultNames, std::vector<std::string>{"Feld nord.llh"});
    EXPECT_EQ(ui_.filters, std::vector<std::string>{"Korrdinatenliste (*.llh)|*.llh|Alle Dateien (*.*)|*.*|"});
    EXPECT_EQ(basetest::ReadBytes(path), "P1         52 30.000   13 20.250    100.000\r\n");

    // Cancelled question, refused overwrite: the file stays.
    ui_.answers = {0};
    ui_.files = {path};
    CmdExportWgsFile(doc);
    ui_.answers = {1, 2};  // format 1, then "Nein"
    CmdExportWgsFile(doc);
    EXPECT_EQ(basetest::ReadBytes(path), "P1         52 30.000   13 20.250    100.000\r\n");
    EXPECT_EQ(ui_.questions.back(), "\334berschreiben der vorhandenen Datei?|Ja|Nein|");
}

// --- opening as a document -------------------------------------------------------

TEST_F(WgsFiles, OpeningTheFilesAsDocuments) {
    double X, Y, Z;
    ToXyz(52.5, 13.25, 100, X, Y, Z);
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"a.llh", "P1 52 30.5 13 20.25 45.0\n"},         {"a.ref", "P1 52.5 13.25 45.0\n"},
        {"a.utm", "P1 32500000 5800000 50\n"},           {"a.xyz", StrF("P1 %.3f %.3f %.3f\n", X, Y, Z)},
        {"a.sol", StrF("P1 %.3f %.3f %.3f\n", X, Y, Z)},
    };
    for (const Case& c : cases) {
        CKuvoDoc doc(app_, ui_);
        EXPECT_TRUE(doc.OnOpenDocument(Write(c.name, c.bytes))) << c.name;
        EXPECT_EQ(doc.project.Count(), 1) << c.name;
        EXPECT_EQ(doc.project.titel, "a") << c.name;
    }
    EXPECT_TRUE(ui_.questions.empty());
    // For a missing file, opening fails with one cannot-open message, not one from the reader and
    // another from the document.
    for (const char* missing : {"fehlt.llh", "fehlt.utm", "fehlt.xyz"}) {
        ui_.messages.clear();
        CKuvoDoc doc(app_, ui_);
        EXPECT_FALSE(doc.OnOpenDocument(tmp_.File(missing)));
        EXPECT_EQ(ui_.messages, std::vector<std::string>{kCannotOpen}) << missing;  // once, not twice
    }
}

TEST_F(WgsFiles, ReloadReadsTheGrownFileAgain) {
    CKuvoDoc doc(app_, ui_);
    const std::string path = Write("log.llh", "P1 52 30.5 13 20.25 45.0\n");
    ASSERT_TRUE(doc.OnOpenDocument(path));
    // Write gives the rewritten file the same date as the first write, so the remembered file time
    // is cleared for the reload to read the grown file again.
    doc.fileTime = 0;
    Write("log.llh", "P1 52 30.5 13 20.25 45.0\nP2 52 30.6 13 20.25 45.0\n");
    EXPECT_TRUE(doc.ReloadDocument());
    EXPECT_EQ(doc.project.Count(), 2);
}

}  // namespace
}  // namespace kuvo
