/*
 * Tests the OziExplorer waypoint (.wpt) and track (.plt) format at three levels: the reader
 * ReadOzi called on text, reading and writing through the document layer, and the interactive
 * import and export commands. The commands are driven by a ScriptedUi that supplies answers and
 * file names and records questions, filters, default names and messages. Each test gets a fresh
 * temporary folder with the configuration directory inside it, and a document in a chosen
 * coordinate system. Written files are compared byte for byte, and conversions are checked by
 * round trips through CTrans. Where gpsbabel or the real-world samples are present, gpsbabel reads
 * the same files and its positions are compared.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base/DateTime.h"
#include "base/Settings.h"
#include "base/Text.h"
#include "doc/FormatCommands.h"
#include "formats/FormatSupport.h"
#include "formats/Overlay.h"
#include "formats/Ozi.h"
#include "formats/Registry.h"
#include "geodesy/Trans.h"
#include "doc/AppState.h"
#include "doc/KuvoDoc.h"
#include "model/PointTypes.h"
#include "support/Projects.h"
#include "support/RealWorld.h"
#include "support/ScriptedUi.h"
#include "support/External.h"
#include "support/TestFiles.h"

namespace kuvo {
namespace {

using test::Installed;
using test::Shell;

using test::Pt;
using test::ScriptedUi;

// The reader through the document layer, as the import command reads a
// file: the reader's message is shown.
int ReadOziFile(CKuvoDoc& doc, const std::string& path, bool track, bool asArea, int meridian) {
    oReadOptions options = ReadOptionsFor(doc, path);
    options.meridian = meridian;
    // The reader takes the file kind and the geometry from these answers rather than asking: "plt"
    // means a track, and "area" or "line" picks how the read points are linked.
    options.answers["kind"] = track ? "plt" : "wpt";
    options.answers["as"] = asArea ? "area" : "line";
    const oReadResult r = ReadIntoProject(doc, ReadOzi, path, options);
    // The message is shown only when there is one, so a successful read leaves ui_.messages
    // untouched.
    if (!r.message.empty()) doc.Ui().ShowMessage(r.message);
    return r.status;
}

// Opening in the batch program: the kind by the file's extension, read as an area.
int ImportOziFile(CKuvoDoc& doc, const std::string& path) { return ImportFile(doc, *FindFormat("wpt"), path); }

// Collapses the export result to 1 or 0 so tests can compare it with the command layer's success
// value.
int ExportOziFile(CKuvoDoc& doc, const std::string& path, const ExportOptions& options) {
    return WriteExport(doc, WriteOzi, path, options).ok ? 1 : 0;
}

int ExportOverlayFile(CKuvoDoc& doc, const std::string& path, const ExportOptions& options) {
    return WriteExport(doc, WriteOverlay, path, options).ok ? 1 : 0;
}

// The fixed four-line header the writer puts before any waypoint line, with CRLF endings; an
// export with no single points produces exactly this text.
const std::string kWaypointHeader = "OziExplorer Waypoint File Version 1.1\r\nWGS 84\r\nReserved 2\r\ngarmin\r\n";
// The track header ends with the fixed track description line; the point count line follows it, so
// a point with a one-digit count starts kTrackHeader.size() + 3 bytes in.
const std::string kTrackHeader =
    "OziExplorer Track Point File Version 2.1\r\nWGS 84\r\nAltitude is in Feet\r\nReserved 3\r\n"
    "0,2,255,Kuvo-Export                         ,0,0,2,8421376\r\n";
// These refusal texts, leading newlines and blanks included, must match the reader's messages
// exactly, because the tests compare ui_.messages and oReadResult::message with them.
const char* const kNoTrack = "\n\n              Keine OziExplorer Trackdatei !";
const char* const kNoWaypoints = "\n\n              Keine OziExplorer Wegpunktdatei !";
const char* const kNoWgs84 = "\n\n              Kein WGS84 Format !";

// gpsbabel's unicsv output as rows of named columns.
std::vector<std::map<std::string, std::string>> Gpsbabel(const std::string& args) {
    // Standard error is discarded so only gpsbabel's CSV reaches the parser; a missing program
    // yields no lines and therefore no rows.
    std::istringstream in(Shell("gpsbabel " + args + " -o unicsv -F - 2>/dev/null"));
    std::string line;
    std::vector<std::string> names;
    std::vector<std::map<std::string, std::string>> rows;
    while (std::getline(in, line)) {
        // The CR is removed before splitting; otherwise the last column name and value would end
        // in '\r' and lookups by name would fail.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::vector<std::string> fields;
        for (int k = 0; k < FieldCount(line, ','); ++k) fields.push_back(GetField(line, ',', k));
        // The first line holds the column names; every later line becomes one row keyed by those
        // names.
        if (names.empty()) {
            names = fields;
            continue;
        }
        std::map<std::string, std::string> row;
        // Fields beyond the header's columns are dropped, and a short line simply lacks the later
        // keys, so at() on them would throw.
        for (std::size_t k = 0; k < names.size() && k < fields.size(); ++k) row[names[k]] = fields[k];
        rows.push_back(row);
    }
    return rows;
}

// The waypoint of a geographic project at 50.25° N, 9.5° E in the other systems.
struct oSystemCase {
    // label only names the case in SCOPED_TRACE output; koorType and meridian configure the
    // project.
    const char* label;
    int koorType, meridian;
};
// Gauss-Krüger and UTM both use meridian 9, so 9.5° E and 9.7° E fall in the strip or zone around
// that meridian.
constexpr oSystemCase kSystems[] = {
    {"geographic", kGeographic, 0}, {"Gauss-Krueger", kGaussKrueger, 9}, {"UTM", kUtm, 9}};

// Members are built in declaration order, so tmp_ exists before config_ reads its path, and the
// configuration variable is set before SetUp calls ReadSettings.
class OziFormat : public ::testing::Test {
protected:
    oAppState app_;
    void SetUp() override { ReadSettings(app_.settings); }

    // Writes the given bytes unchanged into the temporary folder, so tests control line endings
    // and invalid content exactly.
    std::string Write(const std::string& name, const std::string& content) {
        const std::string path = tmp_.File(name);
        basetest::WriteBytes(path, content);
        return path;
    }
    // The system is set directly on the project, with no conversion of existing points; tests call
    // it on empty documents and add points afterwards.
    std::unique_ptr<CKuvoDoc> NewDoc(int koorType = kGeographic, int meridian = kAutoMeridian) {
        auto doc = std::make_unique<CKuvoDoc>(app_, ui_);
        doc->project.koorType = static_cast<KoordSystem>(koorType);
        doc->project.meridian = meridian;
        return doc;
    }
    // A point at the WGS84 position in the project's system.
    static oPunkt At(const CFlaeche& f, double lat, double lon, int type, const char* code = "") {
        // Converts with height 100, so every point built here carries the projected height that
        // goes with 100 m above WGS84; the writer shows it in feet, as 328.
        CTrans t(0, f.meridian);
        double x, y, h;
        t.FromWgs84(f.koorType, f.meridian, lat, lon, 100, x, y, h);
        oPunkt p = Pt(x, y, type);
        p.code = code;
        return p;
    }
    // EXPECT_EQ rather than ASSERT lets the test go on; a failed export then returns whatever
    // ReadBytes gives for the path.
    std::string Export(CKuvoDoc& doc, const std::string& name, const ExportOptions& options = {}) {
        const std::string path = tmp_.File(name);
        EXPECT_EQ(ExportOziFile(doc, path, options), 1);
        return basetest::ReadBytes(path);
    }
    // The count line is inserted verbatim, so tests can give negative, empty, huge or non-numeric
    // counts; feet=false writes the metres line instead of the feet line.
    std::string Track(const std::string& count, const std::string& points, bool feet = true) {
        return "OziExplorer Track Point File Version 2.1\r\nWGS 84\r\n" +
               std::string(feet ? "Altitude is in Feet" : "Altitude is in Metres") +
               "\r\nReserved 3\r\n0,2,255,x,0,0,2,0\r\n" + count + "\r\n" + points;
    }

    basetest::TempDir tmp_;
    // Redirects KUVO_CONFIG_DIR into the temporary folder for the lifetime of the fixture, so
    // settings read or stored by the commands stay local to the test.
    basetest::ScopedEnv config_{"KUVO_CONFIG_DIR", tmp_.Path() + "/config"};
    ScriptedUi ui_;
};

// --- writing ---------------------------------------------------------------------

TEST_F(OziFormat, WaypointFileHoldsTheSinglePointsInTheirFixedLayout) {
    // Mixes single points with an area and a base point; only the two single points may appear in
    // the waypoint file.
    auto doc = NewDoc();
    CFlaeche& f = doc->project;
    oPunkt p = Pt(9.5, 50.25, kTypeSingle, "M\xFChle");
    p.code = "P1";
    f.AddPoint(p);
    test::AddSquare(f, 9, 50, 0.01);
    f.AddPoint(Pt(9.6, 50.3, kTypeBase));
    // Negative latitude and longitude check the sign and the field widths; height -20 m becomes
    // -66 ft in the second line, since -20 / 0.3048 is -65.6.
    p = Pt(-70.123456, -33.5, kTypeSingle);
    p.height = -20;
    f.AddPoint(p);
    EXPECT_EQ(Export(*doc, "w.wpt"),
              kWaypointHeader +
                  "   1,P1,  50.250000,   9.500000,37882.0000000,70, 1, 3,         0,     65535,, 0, 0,    0,    328,"
                  " 6, 0,17,0,10.0,2,,,\r\n"
                  "   2,, -33.500000, -70.123456,37882.0000000,70, 1, 3,         0,     65535,, 0, 0,    0,    -66,"
                  " 6, 0,17,0,10.0,2,,,\r\n");
}

TEST_F(OziFormat, TrackFileHoldsTheAreasAsSegmentsAndCountsWhatFollows) {
    auto doc = NewDoc();
    CFlaeche& f = doc->project;
    f.AddPoint(Pt(8, 50, kTypeSingle));
    test::AddArea(f, {{9, 50}, {9.1, 50}, {9.1, 50.1}});
    f.AddPoint(Pt(8, 51, kTypeNewLine));
    f.AddPoint(Pt(8, 51.1, kTypeLine));
    test::AddArea(f, {{10, 51}, {10.1, 51}});
    // The third field of each track line is 1 on the first point after a start point and 0 on the
    // rest, which is why 50.0/9.1 and 51.0/10.1 carry 1.
    const std::string text = Export(*doc, "t.plt");
    // 8 project points, 3 of them track points; type 16 starts a segment and is itself left out.
    EXPECT_EQ(text, kTrackHeader +
                        "3\r\n"
                        "  50.000000,   9.100000,1,    328,  0.0000000,   ,    \r\n"
                        "  50.100000,   9.100000,0,    328,  0.0000000,   ,    \r\n"
                        "  51.000000,  10.100000,1,    328,  0.0000000,   ,    \r\n");
}

TEST_F(OziFormat, TrackFileOfAnAreaWithoutStartPointBeginsASegment) {
    auto doc = NewDoc();
    // The area begins with an area point instead of a start point, so no point is dropped: the
    // count is 2 and the first point itself carries the segment flag 1.
    test::AddArea(doc->project, {{9, 50}, {9.1, 50}}, kTypeAreaPoint);
    const std::string text = Export(*doc, "t.plt");
    EXPECT_NE(text.find("2\r\n  50.000000,   9.000000,1,"), std::string::npos) << text;
    EXPECT_NE(text.find("  50.000000,   9.100000,0,"), std::string::npos) << text;
}

// The project's own system decides, not always Gauss-Krüger.
TEST_F(OziFormat, ExportsConvertFromTheProjectsOwnSystem) {
    // For each system, positions are placed with At() and read back from both exported files; an
    // export that assumed Gauss-Krüger would move them far beyond the 1.1e-6 tolerance.
    for (const oSystemCase& s : kSystems) {
        SCOPED_TRACE(s.label);
        auto doc = NewDoc(s.koorType, s.meridian);
        doc->project.AddPoint(At(doc->project, 50.25, 9.7, kTypeSingle, "W"));
        doc->project.AddPoint(At(doc->project, 50.25, 9.7, kTypeNewArea));
        doc->project.AddPoint(At(doc->project, 50.26, 9.71, kTypeAreaPoint));
        const std::string wpt = Export(*doc, "s.wpt");
        // The first waypoint line starts right after the header; fields 2 and 3 are latitude and
        // longitude, written with six decimals, so 1.1e-6 covers rounding.
        const std::string line = wpt.substr(kWaypointHeader.size());
        EXPECT_NEAR(LeadingDouble(GetField(line, ',', 2)), 50.25, 1.1e-6) << line;
        EXPECT_NEAR(LeadingDouble(GetField(line, ',', 3)), 9.7, 1.1e-6) << line;
        const std::string plt = Export(*doc, "s.plt");
        // Skips the header and the one-line count "1\r\n"; the start point is left out, so the
        // first track point is the area point at 50.26/9.71.
        const std::string point = plt.substr(kTrackHeader.size() + 3);
        EXPECT_NEAR(LeadingDouble(GetField(point, ',', 0)), 50.26, 1.1e-6) << plt;
        EXPECT_NEAR(LeadingDouble(GetField(point, ',', 1)), 9.71, 1.1e-6) << plt;
    }
}

TEST_F(OziFormat, KindOptionOverridesTheExtensionAndUnknownKindsAreRefused) {
    auto doc = NewDoc();
    test::AddArea(doc->project, {{9, 50}, {9.1, 50}});
    // A .txt name would give waypoints, but the kind option forces a track; rfind at position 0
    // checks only that the file starts with the track header.
    EXPECT_EQ(Export(*doc, "a.txt", {{"kind", "plt"}}).rfind("OziExplorer Track Point File", 0), 0u);
    EXPECT_EQ(Export(*doc, "a.plt", {{"kind", "wpt"}}), kWaypointHeader);
    // The project has only area points, so a waypoint export is the bare header.
    EXPECT_EQ(Export(*doc, "a.txt"), kWaypointHeader);  // only "plt" is a track
    // An unknown kind is refused before any file is created, and exactly one message is shown.
    EXPECT_EQ(ExportOziFile(*doc, tmp_.File("b.plt"), {{"kind", "track"}}), 0);
    EXPECT_FALSE(std::filesystem::exists(tmp_.File("b.plt")));
    EXPECT_EQ(ui_.messages.size(), 1u);
}

TEST_F(OziFormat, AFailedWriteIsReportedAndLeavesThePreviousFile) {
    auto doc = NewDoc();
    // 200 single points make a waypoint file far larger than the 2048-byte limit set below, so the
    // write must fail partway.
    for (int i = 0; i < 200; ++i) doc->project.AddPoint(Pt(9 + i * 1e-4, 50, kTypeSingle, ""));
    const std::string path = Write("alt.wpt", "the previous file");
    {
        // The limit ends with this block, so the later reads and the directory listing are not
        // affected by it.
        basetest::ScopedFileSizeLimit limit(2048);  // a disk that is full after 2 KiB
        EXPECT_EQ(ExportOziFile(*doc, path, {}), 0);
    }
    // The earlier content surviving shows the writer did not write into the target path directly.
    EXPECT_EQ(basetest::ReadBytes(path), "the previous file");
    EXPECT_EQ(ui_.messages, std::vector<std::string>{basetest::kCannotWriteFull});
    // Any leftover name containing ".alt.wpt" would be the writer's intermediate file for alt.wpt,
    // left behind by the failed write.
    for (const auto& entry : std::filesystem::directory_iterator(tmp_.Path()))
        EXPECT_EQ(entry.path().filename().string().find(".alt.wpt"), std::string::npos) << "temporary file left";
}

// --- reading ---------------------------------------------------------------------

TEST_F(OziFormat, TrackPointsBecomeOneAreaWithTimesAndHeights) {
    auto doc = NewDoc();
    // The existing single point shows that imported points are appended after what the project
    // already has.
    doc->project.AddPoint(Pt(8, 49, kTypeSingle));
    const std::string path = Write("weg.plt", Track("3",
                                                    "  50.000000,   9.000000,1,  328.1,37882.0000000,x,y\r\n"
                                                    "  50.100000,   9.100000,1,-777.0,0.0000000\r\n"
                                                    "  50.200000,   9.200000,0\r\n"));
    // Read as an area with the automatic meridian; 1 is the success status.
    ASSERT_EQ(ReadOziFile(*doc, path, true, true, kAutoMeridian), 1);
    const CFlaeche& f = doc->project;
    // One existing point, one copied start point and three track points give 5.
    ASSERT_EQ(f.Count(), 5);
    // A copy of the first track position starts the new area.
    const int types[] = {kTypeSingle, kTypeNewArea, kTypeAreaPoint, kTypeAreaPoint, kTypeAreaPoint};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(f.Points()[static_cast<std::size_t>(i)].type, types[i]) << i;
    EXPECT_DOUBLE_EQ(f.Points()[1].x, 9.0);
    EXPECT_DOUBLE_EQ(f.Points()[2].y, 50.0);
    // Each read point's code is its position in the file counting from 1, so the third track point
    // gets "3".
    EXPECT_EQ(f.Points()[2].code, "1");
    EXPECT_EQ(f.Points()[4].code, "3");
    // The header says feet, so heights are converted to metres by multiplying with 0.3048;
    // negative heights are converted as well.
    EXPECT_NEAR(f.Points()[2].height, 328.1 * 0.3048, 1e-3);
    EXPECT_NEAR(f.Points()[3].height, -777 * 0.3048, 1e-3);
    EXPECT_DOUBLE_EQ(f.Points()[2].time, 2452900.5);
    // Date 0.0 is OziExplorer's "no date", not 30 December 1899.
    EXPECT_EQ(f.Points()[3].time, 0);
    EXPECT_EQ(f.Points()[4].time, 0);
    // The start copy and the track points alike get these fixed quality values, since the file
    // carries none of them.
    for (int i = 1; i < 5; ++i) {
        const oPunkt& p = f.Points()[static_cast<std::size_t>(i)];
        EXPECT_EQ(p.mode, 1);
        EXPECT_EQ(p.epochs, 1);
        EXPECT_EQ(p.ref, -1);
        EXPECT_EQ(p.sats, 0);
    }
    // areaCount must grow with the start point; the overlay test below relies on the project
    // knowing the area.
    EXPECT_EQ(f.areaCount, 1);
}

TEST_F(OziFormat, TrackIntoAnEmptyProjectStillStartsAnAreaTheProjectKnows) {
    auto doc = NewDoc();
    // Minimal lines with only position, flag, height and date still give points.
    const std::string path = Write("weg.plt", Track("3", "50,9,1,0,0\r\n50,9.01,0,0,0\r\n50.01,9.01,0,0,0\r\n"));
    ASSERT_EQ(ReadOziFile(*doc, path, true, true, kAutoMeridian), 1);
    const CFlaeche& f = doc->project;
    ASSERT_EQ(f.Count(), 4);
    EXPECT_EQ(f.Points()[0].type, kTypeNewArea);
    EXPECT_EQ(f.areaCount, 1);
    // The empty project's title and the document's title both take the file name without its
    // extension.
    EXPECT_EQ(f.titel, "weg");
    EXPECT_EQ(doc->title, "weg");
    // ... so that the overlay export, which walks the areas, writes it.
    ASSERT_EQ(ExportOverlayFile(*doc, tmp_.File("weg.ovl"), {}), 1);
    EXPECT_NE(basetest::ReadBytes(tmp_.File("weg.ovl")).find("Punkte=4\r\n"), std::string::npos);
}

TEST_F(OziFormat, AsLineTheImportedPointsStartANewLine) {
    auto doc = NewDoc();
    // The waypoint lines differ in length; the second has only number, name and position, and
    // still counts.
    const std::string path = Write("l.wpt", kWaypointHeader + "1,A,50,9,,0,1,3,0,65535,,0,0,0,0\r\n2,B,50.1,9.1\r\n");
    // asArea false: the first read point opens a new line and the rest continue it, with no copied
    // start point, so the count stays 2.
    ASSERT_EQ(ReadOziFile(*doc, path, false, false, kAutoMeridian), 1);
    ASSERT_EQ(doc->project.Count(), 2);
    EXPECT_EQ(doc->project.Points()[0].type, kTypeNewLine);
    EXPECT_EQ(doc->project.Points()[1].type, kTypeLine);
}

TEST_F(OziFormat, TrackWithoutTheFeetLineTakesMetres) {
    auto doc = NewDoc();
    // The header's altitude line names metres, so the height is kept as it stands without the feet
    // factor.
    ASSERT_EQ(ReadOziFile(*doc, Write("m.plt", Track("1", "50,9,1,123.5,0\r\n", false)), true, true, kAutoMeridian), 1);
    EXPECT_FLOAT_EQ(doc->project.Points().back().height, 123.5f);
}

// The count line only limits the reading; the file's end ends it as well.
TEST_F(OziFormat, TrackCountLineNeverReadsPastTheFile) {
    // Three points are always present whatever the count line says; the area option is off, so the
    // point count equals the number of lines read.
    const std::string points = "50,9,1,0,0\r\n50.1,9,0,0,0\r\n50.2,9,0,0,0\r\n";
    struct Case {
        const char* count;
        int points;
    } cases[] = {{"999999", 3}, {"2000000000", 3}, {"99999999999999999999", 3}, {"2", 2}, {"0", 0}, {"-1", 0},
                 {"", 0},       {"drei", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        auto doc = NewDoc();
        ASSERT_EQ(ReadOziFile(*doc, Write("c.plt", Track(c.count, points)), true, false, kAutoMeridian),
                  c.points > 0 ? kReadOk : kReadWrongKind);
        EXPECT_EQ(doc->project.Count(), c.points);
    }
}

TEST_F(OziFormat, WrongHeadersAreRefusedWithTheirMessage) {
    struct Case {
        const char* label;
        bool track;
        std::string text;
        const char* message;
    } cases[] = {
        {"waypoints as track", true, kWaypointHeader + "1,A,50,9\r\n", kNoTrack},
        {"track as waypoints", false, kTrackHeader + "1\r\n50,9,1,0,0\r\n", kNoWaypoints},
        {"blank after WGS 84", false,
         "OziExplorer Waypoint File Version 1.1\r\nWGS 84 \r\nReserved 2\r\ngarmin\r\n1,A,50,9\r\n", kNoWgs84},
        {"other datum", true, "OziExplorer Track Point File Version 2.1\r\nPulkovo 1942\r\n", kNoWgs84},
        {"empty", true, "", kNoTrack},
        {"short first line", false, "OziExplorer\r\n", kNoWaypoints},
        {"route file", false, "OziExplorer Route File Version 1.0\r\nWGS 84\r\n", kNoWaypoints},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ui_.messages.clear();
        auto doc = NewDoc();
        EXPECT_EQ(ReadOziFile(*doc, Write("h.txt", c.text), c.track, true, kAutoMeridian), -2);
        EXPECT_EQ(ui_.messages, std::vector<std::string>{c.message});
        EXPECT_EQ(doc->project.Count(), 0);
        EXPECT_TRUE(doc->project.titel.empty());
    }
    auto doc = NewDoc();
    // A file that cannot be opened yields -1 and the open message, distinct from -2 for a file of
    // the wrong kind.
    EXPECT_EQ(ReadOziFile(*doc, tmp_.File("missing.wpt"), false, true, kAutoMeridian), -1);
    EXPECT_EQ(ui_.messages.back(), kMsgCannotOpen);
}

// The reader's result says why a header is refused and on which line.
TEST_F(OziFormat, RefusedHeaderNamesItsLine) {
    struct Case {
        std::string text, kind;
        const char* message;
        std::size_t line;
    } cases[] = {
        {kWaypointHeader, "plt", kNoTrack, 1},
        {kTrackHeader, "wpt", kNoWaypoints, 1},
        {"OziExplorer Waypoint File Version 1.1\r\nWGS 84 \r\n", "wpt", kNoWgs84, 2},
        {"OziExplorer Track Point File Version 2.1\r\n", "plt", kNoWgs84, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // Calls the reader directly on text with a bare CFlaeche, so the result's line field can
        // be checked without any document or UI.
        CFlaeche f;
        oReadOptions options;
        options.answers["kind"] = c.kind;
        const oReadResult r = ReadOzi(c.text, options, f);
        EXPECT_EQ(r.status, kReadWrongKind);
        EXPECT_EQ(r.message, c.message);
        EXPECT_EQ(r.line, c.line);
        EXPECT_EQ(f.Count(), 0);
    }
}

TEST_F(OziFormat, WaypointsTakeTheirNameAsCodeAndFeetAsHeight) {
    auto doc = NewDoc();
    // Fields: number, name, latitude, longitude, date, then further fields up to the height in
    // feet in field 14.
    const std::string path = Write(
        "w.wpt", kWaypointHeader +
                     "1,AVTOST_LANG,  59.084180,  42.281750,40233.4347365, 66, 0, 3,         0,     65535,x, 0, 0,"
                     "    0,    446, 6, 0,17,0,10.0,2,,,\r\n"
                     "2,,-33.5,-70.25\r\n");
    ASSERT_EQ(ReadOziFile(*doc, path, false, true, kAutoMeridian), 1);
    const CFlaeche& f = doc->project;
    // One copied start point plus two waypoints; Points()[0] is the start copy.
    ASSERT_EQ(f.Count(), 3);
    EXPECT_EQ(f.Points()[1].code, "AVTOST");  // the first six characters
    EXPECT_DOUBLE_EQ(f.Points()[1].y, 59.08418);
    EXPECT_DOUBLE_EQ(f.Points()[1].x, 42.28175);
    EXPECT_NEAR(f.Points()[1].height, 446 * 0.3048, 1e-3);
    // The waypoint's date field is not taken over: time stays 0 even though a date is given.
    EXPECT_EQ(f.Points()[1].time, 0);
    // A line with only four fields gives an empty code and height 0.
    EXPECT_EQ(f.Points()[2].code, "");
    EXPECT_DOUBLE_EQ(f.Points()[2].x, -70.25);
    EXPECT_EQ(f.Points()[2].height, 0);
}

// Blank lines, cut lines and nonsense give no point at 0°/0°; long fields
// are cut to what a point holds.
TEST_F(OziFormat, LinesWithoutAPositionAreLeftOut) {
    auto doc = NewDoc();
    const std::string longName(1000, 'N');
    const std::string path = Write("w.wpt", kWaypointHeader + "\r\n1,A\r\n2,B,abc,9\r\n3,C,50,1e300\r\n4,D,95,9\r\n" +
                                                "5," + longName + ",50,9,," + longName + "\r\n\r\n \r\n");
    ASSERT_EQ(ReadOziFile(*doc, path, false, true, kAutoMeridian), 1);
    const CFlaeche& f = doc->project;
    // The one valid waypoint plus its copied start point.
    ASSERT_EQ(f.Count(), 2);
    EXPECT_EQ(f.Points()[1].code, "NNNNNN");
    // Checking every point, the start copy included, shows that no rejected line produced a point
    // at 0/0 or elsewhere.
    for (const oPunkt& p : f.Points()) EXPECT_TRUE(p.x == 9 && p.y == 50) << p.x << " " << p.y << " " << p.code.str();
}

// A line longer than the line reader takes comes in pieces; none of them
// may overrun anything or bring in a position that is not one.
TEST_F(OziFormat, HugeLinesReadWithoutHarm) {
    // 300000 characters exceed the line reader's limit, so each such line arrives in pieces.
    const std::string huge(300000, 'N');
    for (const bool track : {false, true}) {
        auto doc = NewDoc();
        // In the track the second point line has a valid position followed by a huge field, and
        // the third starts with a huge field; in the waypoint file the last line has no line
        // ending.
        const std::string text = track ? Track("5", huge + "\r\n50,9," + huge + "\r\n" + huge + ",1\r\n")
                                       : kWaypointHeader + "1," + huge + ",50,9,," + huge + "\r\n" + huge;
        const int status = ReadOziFile(*doc, Write("huge.txt", text), track, true, kAutoMeridian);
        // Whether any point comes in is left open; the status only has to match it, and every
        // point read must be a real position with a code of at most six characters.
        EXPECT_EQ(status, doc->project.Count() > 0 ? kReadOk : kReadWrongKind);
        for (const oPunkt& p : doc->project.Points()) {
            EXPECT_LE(std::fabs(p.x), 180);
            EXPECT_LE(std::fabs(p.y), 90);
            EXPECT_LE(p.code.size(), 6u);
        }
    }
}

TEST_F(OziFormat, ImportIntoAProjectSystemConverts) {
    for (const oSystemCase& s : kSystems) {
        SCOPED_TRACE(s.label);
        auto doc = NewDoc(s.koorType, s.meridian);
        // The meridian argument goes to the reader's options as the project's own meridian, so the
        // converted point can be turned back with the same CTrans settings.
        ASSERT_EQ(ReadOziFile(*doc, Write("w.wpt", kWaypointHeader + "1,A,50.25,9.7\r\n"), false, true, s.meridian), 1);
        const oPunkt& p = doc->project.Points().back();
        CTrans t(0, s.meridian);
        double lat, lon, h;
        // Converting the stored project coordinates back must give the file's position to 1e-8
        // degrees.
        t.ToWgs84(static_cast<KoordSystem>(s.koorType), s.meridian, p.x, p.y, 0, lat, lon, h);
        EXPECT_NEAR(lat, 50.25, 1e-8);
        EXPECT_NEAR(lon, 9.7, 1e-8);
    }
}

// --- the commands ----------------------------------------------------------------

TEST_F(OziFormat, ImportCommandAsksKindAndZoneThenReadsIntoTheDocument) {
    auto doc = NewDoc(kGaussKrueger);
    // Area starts false so the test can see the import as area switch it on.
    doc->settings.Area = false;
    const std::string path = Write("weg.plt", Track("2", "50,9.1,1,0,0\r\n50.01,9.1,0,0,0\r\n"));
    // The first answer picks the first choice of the import question, the second picks "3" from
    // the Kennziffer choices.
    ui_.answers = {1, 3};  // Fläche, Kennziffer 3
    ui_.files = {path};
    CmdImportOzi(*doc);
    ASSERT_EQ(ui_.questions.size(), 2u);
    EXPECT_EQ(ui_.questions[0], " Import als|Fl\344che|Linie|");
    EXPECT_EQ(ui_.questions[1], "Kennziffer der GK-Koordinaten ?|Auto|2|3|4|");
    EXPECT_EQ(ui_.filters[0],
              "OziExplorer Wegpunkte (*.wpt)|*.wpt|OziExplorer Track (*.plt)|*.plt|Alle Dateien (*.*)|*.*|");
    EXPECT_EQ(ui_.defaultNames[0], "*.wpt");
    // Two track points plus the copied start point.
    ASSERT_EQ(doc->project.Count(), 3);
    // Kennziffer 3 sets the Gauss-Krüger meridian to 9, that is 3 times 3 degrees.
    EXPECT_EQ(doc->project.meridian, 9);
    // A Gauss-Krüger easting begins with the Kennziffer, so dividing by 1e6 leaves 3.
    EXPECT_EQ(static_cast<int>(doc->project.Points()[0].x / 1e6), 3);  // zone digit 3
    EXPECT_TRUE(doc->settings.Area);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(ui_.refreshes, 1);
    // The newest history entry is the state before the import, the empty project, so an undo would
    // remove the whole import.
    EXPECT_EQ(doc->history.Newest().Count(), 0);  // the undo copy holds the project before
    EXPECT_FALSE(doc->project.datum.empty());
    // Reading a .plt file is remembered in the application state, shared by all documents.
    EXPECT_TRUE(app_.ozi.importTrack);

    // The next import opens on tracks; the answer Linie forgets them first.
    ui_.answers = {1, 1};
    CmdImportOzi(*doc);
    EXPECT_EQ(ui_.defaultNames.back(), "*.plt");
    ui_.answers = {2, 1};
    CmdImportOzi(*doc);
    EXPECT_EQ(ui_.defaultNames.back(), "*.wpt");
}

TEST_F(OziFormat, ImportCommandCancelledChangesNothing) {
    // Cancelling the first question, the second question, or the file dialog must each leave the
    // document empty and unmodified.
    for (const std::deque<int>& answers : {std::deque<int>{0}, std::deque<int>{1, 0}, std::deque<int>{2, 1}}) {
        auto doc = NewDoc();
        ui_.answers = answers;
        ui_.files.clear();  // the file dialog is cancelled in the last case
        CmdImportOzi(*doc);
        EXPECT_EQ(doc->project.Count(), 0);
        EXPECT_FALSE(doc->IsModified());
    }
}

// The Kennziffer names a Gauss-Krüger strip; a UTM project keeps its zone.
TEST_F(OziFormat, UtmProjectIgnoresTheKennziffer) {
    auto doc = NewDoc(kUtm);
    // The project is UTM, so the Kennziffer answer must not change the meridian or the zone.
    ui_.answers = {1, 2};  // Kennziffer 2 would be 6°, no UTM meridian
    ui_.files = {Write("w.wpt", kWaypointHeader + "1,A,50.25,9.7\r\n")};
    CmdImportOzi(*doc);
    ASSERT_EQ(doc->project.Count(), 2);
    const oPunkt& p = doc->project.Points()[1];
    // 9.7° E lies in UTM zone 32, and the stored easting carries that zone number in its leading
    // digits.
    EXPECT_EQ(static_cast<int>(p.x / 1e6), 32);
    CTrans t;
    double lat, lon, h;
    t.ToWgs84(kUtm, doc->project.meridian, p.x, p.y, 0, lat, lon, h);
    EXPECT_NEAR(lat, 50.25, 1e-8);
    EXPECT_NEAR(lon, 9.7, 1e-8);
}

TEST_F(OziFormat, WrongFileInTheCommandKeepsTheDocumentUnmodified) {
    auto doc = NewDoc();
    ui_.answers = {1, 1};
    // The .plt extension makes the reader expect a track, hence the track refusal message.
    ui_.files = {Write("x.plt", "nothing of the kind\r\n")};
    CmdImportOzi(*doc);
    EXPECT_EQ(ui_.messages, std::vector<std::string>{kNoTrack});
    // The refused read must not mark the document modified, unlike the successful import above.
    EXPECT_FALSE(doc->IsModified());
}

TEST_F(OziFormat, ExportCommandRemembersTheTrackChoiceForAllDocuments) {
    auto doc = NewDoc();
    // The title is used for the proposed file name: "MEIN feld" is offered as "Mein feld.wpt",
    // with the extension from the remembered choice.
    doc->project.titel = "MEIN feld";
    test::AddArea(doc->project, {{9, 50}, {9.1, 50}});
    // The extension is matched without regard to case, so "a.PLT" writes a track.
    ui_.files = {tmp_.File("a.PLT")};
    CmdExportOzi(*doc);
    EXPECT_EQ(ui_.defaultNames.back(), "Mein feld.wpt");
    EXPECT_EQ(basetest::ReadBytes(tmp_.File("a.PLT")).rfind("OziExplorer Track Point File", 0), 0u);
    EXPECT_TRUE(app_.ozi.exportTrack);

    auto other = NewDoc();
    other->project.AddPoint(Pt(9, 50, kTypeSingle));
    ui_.files = {tmp_.File("b.wpt")};
    CmdExportOzi(*other);
    // A document without title is offered "Export", and the extension follows the track choice
    // remembered from the other document.
    EXPECT_EQ(ui_.defaultNames.back(), "Export.plt");
    EXPECT_EQ(basetest::ReadBytes(tmp_.File("b.wpt")).rfind(kWaypointHeader, 0), 0u);
    EXPECT_FALSE(app_.ozi.exportTrack);

    // An existing file is replaced only after "Ja".
    ui_.files = {tmp_.File("b.wpt")};
    // Answer 2 declines the replace question, so the export stops and the old content stays.
    ui_.answers = {2};
    basetest::WriteBytes(tmp_.File("b.wpt"), "old");
    CmdExportOzi(*other);
    EXPECT_EQ(basetest::ReadBytes(tmp_.File("b.wpt")), "old");
}

// --- other programs and files of other origin ---------------------------------------

TEST_F(OziFormat, GpsbabelReadsOurWaypointAndTrackFiles) {
    if (!Installed("gpsbabel")) GTEST_SKIP() << "gpsbabel is not installed";
    auto doc = NewDoc(kGaussKrueger, 9);
    CFlaeche& f = doc->project;
    const double lats[] = {50.25, 50.2512345, 49.9, 50.0};
    const double lons[] = {9.7, 9.7012345, 8.8, 10.4};
    // Four waypoints, the first named "Eins"; the two areas follow, to be exported only as track
    // points.
    for (int i = 0; i < 4; ++i) f.AddPoint(At(f, lats[i], lons[i], kTypeSingle, i == 0 ? "Eins" : "P"));
    f.AddPoint(At(f, 50.1, 9.1, kTypeNewArea));
    for (int i = 0; i < 3; ++i) f.AddPoint(At(f, 50.1 + 0.001 * i, 9.1, kTypeAreaPoint));
    f.AddPoint(At(f, 50.2, 9.2, kTypeNewArea));
    f.AddPoint(At(f, 50.2, 9.21, kTypeAreaPoint));
    // Both exports go from the same Gauss-Krüger project, so gpsbabel must see the WGS84 positions
    // that At() started from.
    Export(*doc, "g.wpt");
    Export(*doc, "g.plt");

    const auto waypoints = Gpsbabel("-i ozi -f '" + tmp_.File("g.wpt") + "'");
    ASSERT_EQ(waypoints.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(LeadingDouble(waypoints[static_cast<std::size_t>(i)].at("Latitude")), lats[i], 1e-6) << i;
        EXPECT_NEAR(LeadingDouble(waypoints[static_cast<std::size_t>(i)].at("Longitude")), lons[i], 1e-6) << i;
    }
    // unicsv puts the name in quotes, hence the escaped quotes in the expected value.
    EXPECT_EQ(waypoints[0].at("Name"), "\"Eins\"");

    const auto track = Gpsbabel("-i ozi -t -f '" + tmp_.File("g.plt") + "'");
    // Start points are left out: three points of the first area and one of the second give four
    // rows, with 50.2/9.2 missing.
    ASSERT_EQ(track.size(), 4u);
    const double trackLats[] = {50.1, 50.101, 50.102, 50.2}, trackLons[] = {9.1, 9.1, 9.1, 9.21};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(LeadingDouble(track[static_cast<std::size_t>(i)].at("Latitude")), trackLats[i], 1e-6) << i;
        EXPECT_NEAR(LeadingDouble(track[static_cast<std::size_t>(i)].at("Longitude")), trackLons[i], 1e-6) << i;
    }
}

// Each shared sample reads without harm; where our reading rules agree with
// gpsbabel's, the same positions come in (plus the start point of the area).
TEST_F(OziFormat, RealWorldFilesReadLikeGpsbabelWhereTheRulesAgree) {
    struct Sample {
        int result;
        // Area imports add one start copy, so Count() minus one is the number of positions from
        // the file.
        int positions;    // points read, without the area's start point
        const char* why;  // where gpsbabel reads another number
    };
    const std::map<std::string, Sample> samples = {
        {"20040222_full.plt", {1, 630, ""}},  // the header announces 1020
        {"20070813_short.plt", {1, 44, ""}},  // the header announces 2390
        {"brd_n49.plt", {1, 6, ""}},
        {"ozi.rte", {-2, 0, "a route file is none of ours"}},
        {"ozi.wpt", {1, 9, ""}},
        {"ozi1.plt", {1, 11, ""}},
        {"ozi1.wpt", {1, 11, ""}},
        {"ozitracks~gpx.plt", {-2, 0, "its count line says 0; gpsbabel ignores the count"}},
        {"test.plt", {1, 56, ""}},
    };
    const bool gpsbabel = Installed("gpsbabel");
    // The gpsbabel check is made before this skip, so the skip message at the end can still say
    // why positions were not compared.
    KUVO_SKIP_WITHOUT_REALWORLD("ozi");
    const std::string folder = test::RealWorldFolder("ozi");
    int seen = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        const auto it = samples.find(name);
        // Every file in the folder must have an entry, so a new sample cannot pass unchecked.
        ASSERT_NE(it, samples.end()) << "new sample without expectation: " << name;
        const Sample& s = it->second;
        SCOPED_TRACE(name + (s.why[0] ? std::string(": ") + s.why : std::string()));
        ++seen;
        auto doc = NewDoc();
        EXPECT_EQ(ImportOziFile(*doc, entry.path().string()), s.result);
        const int positions = doc->project.Count() == 0 ? 0 : doc->project.Count() - 1;
        EXPECT_EQ(positions, s.positions);
        // Positions are compared only for files read successfully, with no noted disagreement, and
        // only when gpsbabel is installed.
        if (!gpsbabel || s.why[0] || s.result != 1) continue;
        const bool track = entry.path().extension() == ".plt";
        const auto rows =
            Gpsbabel(std::string("-i ozi ") + (track ? "-t " : "") + "-f '" + entry.path().string() + "'");
        ASSERT_EQ(rows.size(), static_cast<std::size_t>(positions));
        for (int i = 0; i < positions; ++i) {
            // i + 1 skips the copied start point at index 0, so point i lines up with gpsbabel's
            // row i.
            const oPunkt& p = doc->project.Points()[static_cast<std::size_t>(i + 1)];
            EXPECT_NEAR(p.y, LeadingDouble(rows[static_cast<std::size_t>(i)].at("Latitude")), 1e-6) << i;
            EXPECT_NEAR(p.x, LeadingDouble(rows[static_cast<std::size_t>(i)].at("Longitude")), 1e-6) << i;
        }
    }
    // Ensures no sample listed above was missing from the folder.
    EXPECT_EQ(seen, static_cast<int>(samples.size()));
    // Skips only after all reading checks have run, so the samples are still tested without
    // gpsbabel.
    if (!gpsbabel) GTEST_SKIP() << "gpsbabel is not installed: positions not compared";
}

}  // namespace
}  // namespace kuvo
