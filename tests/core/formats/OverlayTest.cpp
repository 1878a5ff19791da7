/*
 * Tests the overlay (.ovl) format's writer, reader, and import and export commands, all driven
 * through a document. The fixture builds documents in a chosen coordinate system and fills their
 * project with points. Export tests write to a temporary file, read the bytes back and compare the
 * CRLF-separated key=value blocks. Read tests write crafted files and check the points, types,
 * names and titles that come back. Command tests script the UI through ScriptedUi: they preset
 * answers, file names and dialog values, then inspect the questions, file filters, messages and
 * status texts it recorded.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/Settings.h"
#include "base/Text.h"
#include "doc/FormatCommands.h"
#include "formats/FormatSupport.h"
#include "formats/Overlay.h"
#include "geodesy/Trans.h"
#include "doc/AppState.h"
#include "doc/KuvoDoc.h"
#include "model/PointTypes.h"
#include "support/Projects.h"
#include "support/DocumentTest.h"
#include "support/ScriptedUi.h"
#include "support/TestFiles.h"

namespace kuvo {
namespace {

using test::Pt;
using test::ScriptedUi;

// The writer through the document layer, with the document's overlay values
// where the options give none, as the export took them.
int ExportOverlayFile(CKuvoDoc& doc, const std::string& path, const ExportOptions& options) {
    ExportOptions all = OverlayOptions(doc.overlayProperties);
    // Each option the caller passes replaces the document value of the same key. Passing only
    // {"colour","3"} still exports every other value the document holds.
    for (const auto& [name, value] : options) all[name] = value;
    // The write result is reduced to 1 on success and 0 on failure, and the tests compare against
    // those two values.
    return WriteExport(doc, WriteOverlay, path, all).ok ? 1 : 0;
}

// The reader through the document layer, as the import command reads a file.
int ReadOverlayFile(CKuvoDoc& doc, const std::string& path, int meridian, bool asArea) {
    oReadOptions options = ReadOptionsFor(doc, path);
    options.meridian = meridian;
    // The kind is filled in ahead as "area" or "line", the same two kinds the import command's
    // question offers.
    options.answers["as"] = asArea ? "area" : "line";
    const oReadResult r = ReadIntoProject(doc, ReadOverlay, path, options);
    // Any message from the read goes to the scripted UI, so tests can check it in ui_.messages;
    // the returned status is compared with 1, kReadOk or kReadWrongKind.
    if (!r.message.empty()) doc.Ui().ShowMessage(r.message);
    return r.status;
}

// Builds the expected closing [Overlay] and [MapLage] sections. Only the symbol count and the
// centre latitude and longitude vary; the centre is printed with eight decimals, like the
// coordinates in the blocks.
std::string Trailer(int symbols, double lat, double lon) {
    return StrF(
        "[Overlay]\r\nSymbols=%d\r\n[MapLage]\r\nMapName=Top. Karte 1 : 50 000 Nieders.\r\nDimmFc=100\r\n"
        "ZoomFc=100\r\nCenterLat=%.8lf\r\nCenterLong=%.8lf\r\nRefColor=255\r\nRefRad=58\r\nRefLine=6\r\n"
        "RefOn=0\r\n",
        symbols, lat, lon);
}

std::size_t Count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    // The search resumes one character after each hit, so overlapping matches count: "aa" is found
    // twice in "aaa".
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

class OverlayFormat : public test::DocumentTest {
protected:
    // defPkt is set to 1 so points read from symbol blocks get type 1, unless a test changes it,
    // as the read test with 20 does.
    std::unique_ptr<CKuvoDoc> NewDoc(int koorType = kGeographic, int meridian = kAutoMeridian) {
        auto doc = std::make_unique<CKuvoDoc>(app_, ui_);
        doc->project.koorType = static_cast<KoordSystem>(koorType);
        doc->project.meridian = meridian;
        doc->settings.defPkt = 1;
        return doc;
    }
    std::string Export(CKuvoDoc& doc, const ExportOptions& options = {}) {
        // Every export goes to the same "out.ovl", which is the file the read-back tests open
        // afterwards.
        const std::string path = tmp_.File("out.ovl");
        EXPECT_EQ(ExportOverlayFile(doc, path, options), 1);
        return basetest::ReadBytes(path);
    }
    // Two single points and a triangle in a geographic project.
    static void Fill(CFlaeche& f) {
        // In a geographic project, x holds the longitude and y the latitude, which is why XKoord
        // comes out as 9.5 and YKoord as 50.25.
        f.AddPoint(Pt(9.5, 50.25, kTypeSingle, "Eins"));
        f.AddPoint(Pt(9.6, 50.35, kTypeSingle, "Zwei"));
        test::AddArea(f, {{9, 50}, {9.01, 50}, {9.01, 50.01}});
        f.Recompute(Remeasure::kExtentAndFigures);
    }
    static oPunkt At(const CFlaeche& f, double lat, double lon, int type) {
        // Converts a WGS84 latitude and longitude into the project's own system and meridian. The
        // same spot can thus be placed in geographic, Gauss-Krüger or UTM projects. The height
        // result is dropped.
        CTrans t(0, f.meridian);
        double x, y, h;
        t.FromWgs84(f.koorType, f.meridian, lat, lon, 0, x, y, h);
        return Pt(x, y, type);
    }
};

// --- writing ---------------------------------------------------------------------

TEST_F(OverlayFormat, ExportWritesSymbolsThenAreasThenTheTrailer) {
    auto doc = NewDoc();
    Fill(doc->project);
    // Each of the two single points becomes a Typ=5 block, and the triangle becomes a Typ=4 block
    // with Punkte=3. The trailer's centre is the mean of all five positions: latitude 250.61/5 =
    // 50.122 and longitude 46.12/5 = 9.224.
    const std::string expected =
        "[Symbol 1]\r\nTyp=5\r\nWidth=10\r\nHeight=10\r\nCol=1\r\nZoom=1\r\nSize=1\r\nArea=1\r\n"
        "XKoord=9.50000000\r\nYKoord=50.25000000\r\n"
        "[Symbol 2]\r\nTyp=5\r\nWidth=10\r\nHeight=10\r\nCol=1\r\nZoom=1\r\nSize=1\r\nArea=1\r\n"
        "XKoord=9.60000000\r\nYKoord=50.35000000\r\n"
        "[Symbol 3]\r\nTyp=4\r\nArt=1\r\nCol=1\r\nZoom=1\r\nSize=1\r\nArea=1\r\nPunkte=3\r\n"
        "XKoord0=9.00000000\r\nYKoord0=50.00000000\r\nXKoord1=9.01000000\r\nYKoord1=50.00000000\r\n"
        "XKoord2=9.01000000\r\nYKoord2=50.01000000\r\n" +
        Trailer(3, (50.25 + 50.35 + 50 + 50 + 50.01) / 5, (9.5 + 9.6 + 9 + 9.01 + 9.01) / 5);
    EXPECT_EQ(Export(*doc), expected);
}

TEST_F(OverlayFormat, TheEightValuesShapeTheBlocks) {
    // Each case pairs options with the start of the block expected for the two single points and
    // for the one area. Symbol 7 adds Dir=90. Size sets both Width and Height. Colour and zoom
    // reach both kinds of block. Linewidth lands in Size. Symbolfill and areafill fill the Area
    // line of their own kind. Polygons 0 turns the area's Typ=4 into Typ=3.
    struct Case {
        ExportOptions options;
        std::string symbol, area;
    } cases[] = {
        {{{"symbol", "7"}},
         "Typ=7\r\nDir=90\r\nWidth=10\r\nHeight=10\r\nCol=1\r\nZoom=1\r\nSize=1\r\nArea=1\r\nXKoord=",
         "Typ=4\r\nArt=1\r\nCol=1\r\nZoom=1\r\nSize=1\r\nArea=1\r\nPunkte="},
        {{{"symbol", "6"}, {"colour", "3"}, {"size", "12"}, {"zoom", "2"}},
         "Typ=6\r\nWidth=12\r\nHeight=12\r\nCol=3\r\nZoom=2\r\nSize=1\r\nArea=1\r\nXKoord=",
         "Typ=4\r\nArt=1\r\nCol=3\r\nZoom=2\r\nSize=1\r\nArea=1\r\nPunkte="},
        {{{"linewidth", "4"}, {"symbolfill", "5"}, {"areafill", "7"}, {"polygons", "0"}},
         "Typ=5\r\nWidth=10\r\nHeight=10\r\nCol=1\r\nZoom=1\r\nSize=4\r\nArea=5\r\nXKoord=",
         "Typ=3\r\nArt=1\r\nCol=1\r\nZoom=1\r\nSize=4\r\nArea=7\r\nPunkte="},
    };
    for (const Case& c : cases) {
        auto doc = NewDoc();
        Fill(doc->project);
        const std::string text = Export(*doc, c.options);
        EXPECT_EQ(Count(text, c.symbol), 2u) << text;
        EXPECT_EQ(Count(text, c.area), 1u) << text;
        // Dir=90 must appear once per single point with symbol 7 and nowhere otherwise.
        EXPECT_EQ(Count(text, "Dir=90"), c.symbol.find("Dir=90") != std::string::npos ? 2u : 0u);
    }
}

TEST_F(OverlayFormat, UnknownOptionValuesAreRefused) {
    // Each case is refused: a symbol outside the accepted ones, text where a number belongs, an
    // empty size, a size with a unit, and a size too large to parse.
    const ExportOptions cases[] = {{{"symbol", "4"}},    {{"symbol", "x"}},        {{"colour", "7"}},   {{"zoom", "0"}},
                                   {{"linewidth", "6"}}, {{"areafill", "9"}},      {{"polygons", "2"}}, {{"size", ""}},
                                   {{"size", "12px"}},   {{"size", "99999999999"}}};
    for (const ExportOptions& options : cases) {
        SCOPED_TRACE(options.begin()->first + "=" + options.begin()->second);
        // Messages are cleared per case so each case sees exactly its own one message.
        ui_.messages.clear();
        auto doc = NewDoc();
        Fill(doc->project);
        EXPECT_EQ(ExportOverlayFile(*doc, tmp_.File("bad.ovl"), options), 0);
        EXPECT_EQ(ui_.messages.size(), 1u);
        // The refusal comes before anything is written, so no file is left behind.
        EXPECT_FALSE(std::filesystem::exists(tmp_.File("bad.ovl")));
    }
}

// The import reads exactly as many pairs as "Punkte=" announces, so the
// count is that of the pairs written: the start point and the area points,
// not the single points, hole points or other points inside the area.
TEST_F(OverlayFormat, PunkteCountsThePairsActuallyWritten) {
    auto doc = NewDoc();
    CFlaeche& f = doc->project;
    // The first area encloses a single point and a base point in its run of points and also has a
    // hole. These stay out of its Punkte count.
    f.AddPoint(Pt(9, 50, kTypeNewArea));
    f.AddPoint(Pt(9.01, 50, kTypeAreaPoint));
    f.AddPoint(Pt(9.005, 50.002, kTypeSingle));
    f.AddPoint(Pt(9.006, 50.003, kTypeBase));
    f.AddPoint(Pt(9.01, 50.01, kTypeAreaPoint));
    f.AddPoint(Pt(9, 50.01, kTypeAreaPoint));
    test::AddHole(f, {{9.002, 50.002}, {9.004, 50.002}, {9.004, 50.004}});
    test::AddSquare(f, 10, 51, 0.01);
    f.Recompute(Remeasure::kExtentAndFigures);
    ASSERT_EQ(f.areaCount, 2);
    const std::string text = Export(*doc);
    // 5 area vertices: start, three area points, the copy after the hole.
    EXPECT_NE(text.find("Punkte=5\r\nXKoord0=9.00000000\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("XKoord4=9.00000000\r\nYKoord4=50.01000000\r\n[Symbol 3]"), std::string::npos) << text;
    EXPECT_EQ(text.find("XKoord5="), std::string::npos);
    // The second square gives four pairs, and Symbols=3 counts the two areas plus the single
    // point.
    EXPECT_NE(text.find("Punkte=4\r\n"), std::string::npos);
    EXPECT_NE(text.find("Symbols=3\r\n"), std::string::npos);

    // Read back, every block gives what it announced.
    auto back = NewDoc();
    ASSERT_EQ(ReadOverlayFile(*back, tmp_.File("out.ovl"), kAutoMeridian, true), 1);
    // Reading back gives 1 single + 5 + 4 area points; the hole is not read back as points of its
    // own.
    EXPECT_EQ(back->project.Count(), 1 + 5 + 4);
    EXPECT_EQ(back->project.areaCount, 2);
}

// Later recordings and imports must be appended, not spliced into the last area.
TEST_F(OverlayFormat, ExportLeavesTheWholeProjectSelected) {
    // Run once with the whole project (0) and once with the first area selected (1). In both runs,
    // the command must leave selectedArea at 0, the range over all points and the whole area.
    for (const int selected : {0, 1}) {
        auto doc = NewDoc();
        CFlaeche& f = doc->project;
        test::AddSquare(f, 9, 50, 0.01);
        test::AddSquare(f, 10, 50, 0.02);
        f.Recompute(Remeasure::kExtentAndFigures);
        const double whole = f.area;
        f.SelectArea(selected);
        f.Recompute(Remeasure::kFigures);
        // ui_.files supplies the name the scripted file dialog returns.
        ui_.files = {tmp_.File(StrF("out%d.ovl", selected))};
        CmdExportOverlay(*doc);
        EXPECT_EQ(f.selectedArea, 0);
        EXPECT_EQ(f.rangeFirst, 0);
        EXPECT_EQ(f.rangeLast, f.Count() - 1);
        EXPECT_DOUBLE_EQ(f.area, whole);
        f.AddPoint(Pt(11, 50, kTypeSingle));
        // The new point must land at the end of the list, not inside the last area.
        EXPECT_EQ(f.Points().back().x, 11);
    }
}

// The project's own system decides, not always Gauss-Krüger.
TEST_F(OverlayFormat, ExportConvertsFromTheProjectsOwnSystem) {
    struct Case {
        const char* label;
        int koorType, meridian;
    } cases[] = {{"geographic", kGeographic, 0}, {"Gauss-Krueger", kGaussKrueger, 9}, {"UTM", kUtm, 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto doc = NewDoc(c.koorType, c.meridian);
        CFlaeche& f = doc->project;
        f.AddPoint(At(f, 50.25, 9.7, kTypeSingle));
        f.AddPoint(At(f, 50.3, 9.8, kTypeNewArea));
        f.AddPoint(At(f, 50.31, 9.8, kTypeAreaPoint));
        f.AddPoint(At(f, 50.31, 9.81, kTypeAreaPoint));
        f.Recompute(Remeasure::kExtentAndFigures);
        const std::string text = Export(*doc);
        const auto value = [&](const std::string& key) {
            // The leading newline and the trailing "=" make "XKoord" match only the single point's
            // key, not "XKoord0". The offset key.size() + 2 skips that newline and the "=". A
            // missing key yields 0.0, which then fails the check.
            const std::size_t at = text.find("\n" + key + "=");
            return at == std::string::npos ? 0.0 : LeadingDouble(std::string_view(text).substr(at + key.size() + 2));
        };
        EXPECT_NEAR(value("XKoord"), 9.7, 1e-7);
        EXPECT_NEAR(value("YKoord"), 50.25, 1e-7);
        // XKoord2 and YKoord2 are the area's third vertex, placed at 50.31/9.81.
        EXPECT_NEAR(value("XKoord2"), 9.81, 1e-7);
        EXPECT_NEAR(value("YKoord2"), 50.31, 1e-7);
    }
}

// Without a single point or an area there is no centre to give: no file.
TEST_F(OverlayFormat, NothingToWriteIsRefusedWithoutAFile) {
    auto doc = NewDoc();
    // Only line points and a base point: with no single point and no area, the export is refused.
    doc->project.AddPoint(Pt(9, 50, kTypeNewLine));
    doc->project.AddPoint(Pt(9.1, 50, kTypeLine));
    doc->project.AddPoint(Pt(9.1, 50, kTypeBase));
    doc->project.Recompute(Remeasure::kExtentAndFigures);
    EXPECT_EQ(ExportOverlayFile(*doc, tmp_.File("leer.ovl"), {}), 0);
    EXPECT_EQ(ui_.messages, std::vector<std::string>{kMsgNoPoints});
    EXPECT_FALSE(std::filesystem::exists(tmp_.File("leer.ovl")));

    // The command says so before the file dialog.
    ui_.messages.clear();
    CmdExportOverlay(*doc);
    EXPECT_EQ(ui_.messages, std::vector<std::string>{kMsgNoPoints});
    // No filter was recorded, so no file dialog was shown.
    EXPECT_TRUE(ui_.filters.empty());
}

TEST_F(OverlayFormat, AFailedWriteIsReportedAndLeavesThePreviousFile) {
    auto doc = NewDoc();
    // A hundred single points make the output larger than the 2048-byte limit set below.
    for (int i = 0; i < 100; ++i) doc->project.AddPoint(Pt(9 + i * 1e-4, 50, kTypeSingle));
    const std::string path = Write("alt.ovl", "the previous file");
    {
        // The limit is scoped to this block, so it is lifted again before the file is read for the
        // check.
        basetest::ScopedFileSizeLimit limit(2048);
        EXPECT_EQ(ExportOverlayFile(*doc, path, {}), 0);
    }
    EXPECT_EQ(basetest::ReadBytes(path), "the previous file");
    EXPECT_EQ(ui_.messages, std::vector<std::string>{basetest::kCannotWriteFull});
}

// The dialog takes any whole number as the symbol size; the export writes it.
TEST_F(OverlayFormat, ExportCommandWritesAnySymbolSizeTheDialogTakes) {
    auto doc = NewDoc();
    Fill(doc->project);
    // The eight dialog values are, in order, symbol, colour, size, zoom, linewidth, symbolfill,
    // areafill and polygons, as the Width, Col, Size and Area lines in the dialog test show. Here
    // the size is 2000000.
    ui_.overlaySet = {{5, 1, 2000000, 1, 1, 1, 1, 1}};
    ui_.files = {tmp_.File("gross.ovl")};
    CmdExportOverlay(*doc);
    EXPECT_TRUE(ui_.messages.empty());
    EXPECT_EQ(Count(basetest::ReadBytes(tmp_.File("gross.ovl")), "Width=2000000\r\nHeight=2000000\r\n"), 2u);
}

// --- reading ---------------------------------------------------------------------

TEST_F(OverlayFormat, PolygonBlockBecomesAnAreaNamedByTheFile) {
    auto doc = NewDoc();
    doc->project.AddPoint(Pt(8, 49, kTypeSingle));
    // The third pair is keyed XKoord12, and that point is named "12". The Typ=2 block gives no
    // point. Typ=6 and Typ=5 both become single points of type defPkt, named by their running
    // number 1 and 2.
    const std::string path = Write("Acker.ovl",
                                   "[Symbol 1]\r\nTyp=4\r\nCol=1\r\nPunkte=3\r\nXKoord0=9.0\r\nYKoord0=50.0\r\n"
                                   "XKoord1=9.01\r\nYKoord1=50.0\r\nXKoord12=9.01\r\nYKoord12=50.01\r\n"
                                   "[Symbol 2]\r\nTyp=6\r\nWidth=10\r\nXKoord=9.5\r\nYKoord=50.5\r\n"
                                   "[Symbol 3]\r\nTyp=2\r\nXKoord=1\r\nYKoord=1\r\n"
                                   "[Symbol 4]\r\nTyp=5\r\nXKoord=9.6\r\nYKoord=50.6\r\n[Overlay]\r\nSymbols=4\r\n");
    doc->settings.defPkt = 20;
    ASSERT_EQ(ReadOverlayFile(*doc, path, kAutoMeridian, true), 1);
    const CFlaeche& f = doc->project;
    // Six points: the one already in the project, three area points and two single points.
    ASSERT_EQ(f.Count(), 6);
    struct Expect {
        int type;
        const char* code;
        const char* name;
        double x, y;
    } expected[] = {{kTypeNewArea, "0", "Acker", 9.0, 50.0},
                    {kTypeAreaPoint, "", "1", 9.01, 50.0},
                    {kTypeAreaPoint, "", "12", 9.01, 50.01},
                    {20, "", "1", 9.5, 50.5},
                    {20, "", "2", 9.6, 50.6}};
    for (int i = 0; i < 5; ++i) {
        // The i + 1 skips the point that was in the project before the read.
        const oPunkt& p = f.Points()[static_cast<std::size_t>(i + 1)];
        const Expect& e = expected[i];
        EXPECT_EQ(p.type, e.type) << i;
        EXPECT_EQ(p.code.str(), e.code) << i;
        EXPECT_EQ(p.name.str(), e.name) << i;
        EXPECT_DOUBLE_EQ(p.x, e.x) << i;
        EXPECT_DOUBLE_EQ(p.y, e.y) << i;
        EXPECT_EQ(p.mode, 1);
        EXPECT_EQ(p.epochs, 1);
        EXPECT_EQ(p.ref, -1);
        EXPECT_EQ(p.time, 0);
    }
    EXPECT_EQ(f.areaCount, 1);
    EXPECT_FALSE(f.datum.empty());
    EXPECT_TRUE(f.titel.empty());  // the project had points
}

TEST_F(OverlayFormat, LineBlocksAsLinesAndEmptyProjectTakesTheFileName) {
    auto doc = NewDoc();
    const std::string path = Write("Weg.ovl",
                                   "[Symbol 1]\r\nTyp=3\r\nPunkte=2\r\nXKoord0=9\r\nYKoord0=50\r\n"
                                   "XKoord1=9.1\r\nYKoord1=50\r\n");
    // Passing false reads Typ=3 blocks as a line: a NewLine point followed by Line points.
    ASSERT_EQ(ReadOverlayFile(*doc, path, kAutoMeridian, false), 1);
    ASSERT_EQ(doc->project.Count(), 2);
    EXPECT_EQ(doc->project.Points()[0].type, kTypeNewLine);
    EXPECT_EQ(doc->project.Points()[1].type, kTypeLine);
    // The project was empty, so both the project title and the document title take the file stem.
    EXPECT_EQ(doc->project.titel, "Weg");
    EXPECT_EQ(doc->title, "Weg");
}

// A count never makes the reader run past the file, and short keys or
// missing numbers give no point at 0°/0°.
TEST_F(OverlayFormat, HostileCountsAndKeysReadWithoutHarm) {
    struct Case {
        const char* label;
        std::string body;
        int points;
    } cases[] = {
        {"huge count", "Punkte=2000000000\r\nXKoord0=9\r\nYKoord0=50\r\nXKoord1=9.1\r\nYKoord1=50\r\n", 2},
        {"huge count, odd end", "Punkte=2000000000\r\nXKoord0=9\r\nYKoord0=50\r\nXKoord1=9.1\r\n", 1},
        {"beyond long long", "Punkte=999999999999999999999\r\nXKoord0=9\r\nYKoord0=50\r\n", 1},
        {"negative count", "Punkte=-1\r\nXKoord0=9\r\nYKoord0=50\r\n", 0},
        {"no count", "XKoord0=9\r\nYKoord0=50\r\n", 0},
        {"short key", "Punkte=1\r\nXK=9\r\nYK=50\r\n", 1},
        {"no equals", "Punkte=2\r\nXKoord0\r\nYKoord0\r\nXKoord1=9\r\nYKoord1=50\r\n", 1},
        {"no numbers", "Punkte=2\r\nXKoord0=abc\r\nYKoord0=50\r\nXKoord1=9\r\nYKoord1=95\r\n", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto doc = NewDoc();
        // A file without a point says so.
        ASSERT_EQ(ReadOverlayFile(*doc, Write("h.ovl", "[Symbol 1]\r\nTyp=4\r\n" + c.body), kAutoMeridian, true),
                  c.points > 0 ? kReadOk : kReadWrongKind);
        EXPECT_EQ(doc->project.Count(), c.points);
        for (const oPunkt& p : doc->project.Points()) {
            // Every point read sits at 9 or 9.1 and at 50, so no missing number turns into a point
            // at 0°/0°.
            EXPECT_TRUE(p.x == 9 || p.x == 9.1);
            EXPECT_EQ(p.y, 50);
        }
        if (doc->project.Count() > 0) {
            EXPECT_EQ(doc->project.Points()[0].type, kTypeNewArea);
        }
    }
    // A key of 200000 characters gives no point, and any point code stays within nine characters.
    const std::string huge(200000, 'K');
    auto doc = NewDoc();
    ASSERT_EQ(
        ReadOverlayFile(*doc, Write("k.ovl", "[Symbol 1]\r\nTyp=4\r\nPunkte=1\r\nXKoord" + huge + "=9\r\nY=50\r\n"),
                        kAutoMeridian, true),
        kReadWrongKind);
    for (const oPunkt& p : doc->project.Points()) EXPECT_LE(p.code.size(), 9u);
}

TEST_F(OverlayFormat, OwnExportReadsBackToTheSamePositions) {
    // A Gauss-Krüger project on meridian 9 is written and read back on the same meridian.
    auto doc = NewDoc(kGaussKrueger, 9);
    CFlaeche& f = doc->project;
    f.AddPoint(At(f, 50.25, 9.7, kTypeSingle));
    f.AddPoint(At(f, 50.3, 9.8, kTypeNewArea));
    f.AddPoint(At(f, 50.31, 9.8, kTypeAreaPoint));
    f.AddPoint(At(f, 50.31, 9.81, kTypeAreaPoint));
    f.Recompute(Remeasure::kExtentAndFigures);
    Export(*doc);
    auto back = NewDoc(kGaussKrueger, 9);
    ASSERT_EQ(ReadOverlayFile(*back, tmp_.File("out.ovl"), 9, true), 1);
    ASSERT_EQ(back->project.Count(), 4);
    // In the file's order: the symbols first, then the areas.
    const int types[] = {kTypeSingle, kTypeNewArea, kTypeAreaPoint, kTypeAreaPoint};
    for (int i = 0; i < 4; ++i) {
        const oPunkt& p = back->project.Points()[static_cast<std::size_t>(i)];
        const oPunkt& o = f.Points()[static_cast<std::size_t>(i)];
        EXPECT_EQ(p.type, types[i]);
        EXPECT_NEAR(p.x, o.x, 0.01) << i;  // eight decimals of a degree: about a millimetre
        EXPECT_NEAR(p.y, o.y, 0.01) << i;
    }
}

// The reader keeps the window responsive without texts of its own; the
// status bar shows only the project's count of points loaded.
TEST_F(OverlayFormat, ReadingManySymbolsShowsOnlyThePointsLoaded) {
    std::string text;
    // All 2500 blocks reuse the header "[Symbol 1]", and each is still read as a point of its own.
    for (int i = 0; i < 2500; ++i) text += "[Symbol 1]\r\nTyp=5\r\nXKoord=9.1\r\nYKoord=50\r\n";
    auto doc = NewDoc();
    ASSERT_EQ(ReadOverlayFile(*doc, Write("viele.ovl", text), kAutoMeridian, true), 1);
    EXPECT_EQ(doc->project.Count(), 2500);
    // One status every thousand points loaded, and none for the last 500.
    EXPECT_EQ(ui_.statuses, (std::vector<std::string>{"1000 Punkte geladen", "2000 Punkte geladen"}));
}

// --- the commands ----------------------------------------------------------------

TEST_F(OverlayFormat, ImportCommandAsksZoneFileAndKind) {
    const std::string path = Write("Feld.ovl",
                                   "[Symbol 1]\r\nTyp=4\r\nPunkte=2\r\nXKoord0=9.1\r\nYKoord0=50\r\n"
                                   "XKoord1=9.2\r\nYKoord1=50\r\n");
    struct Case {
        std::deque<int> answers;
        int first, following;
        bool area, line;
    } cases[] = {{{3, 1}, kTypeNewArea, kTypeAreaPoint, true, false},
                 {{3, 2}, kTypeNewLine, kTypeLine, false, true},
                 {{3, 0}, kTypeNewLine, kTypeLine, false, true}};  // cancel reads as lines
    for (const Case& c : cases) {
        auto doc = NewDoc(kGaussKrueger);
        // Both flags start false, so the checks below show the import setting the flag for the
        // kind it read.
        doc->settings.Area = doc->settings.Linie = false;
        ui_.questions.clear();
        ui_.answers = c.answers;
        ui_.files = {path};
        CmdImportOverlay(*doc);
        ASSERT_EQ(ui_.questions.size(), 2u);
        EXPECT_EQ(ui_.questions[0], "Kennziffer der Koordinaten ?|Auto|2|3|4|");
        EXPECT_EQ(ui_.questions[1], " Import als|Fl\344che|Linie|");
        EXPECT_EQ(ui_.filters.back(), "Overlay (*.ovl)|*.ovl|Alle Dateien (*.*)|*.*|");
        ASSERT_EQ(doc->project.Count(), 2);
        EXPECT_EQ(doc->project.Points()[0].type, c.first);
        EXPECT_EQ(doc->project.Points()[1].type, c.following);
        EXPECT_EQ(doc->project.meridian, 9);  // Kennziffer 3
        // The easting's whole millions are the zone number, 3 for meridian 9.
        EXPECT_EQ(static_cast<int>(doc->project.Points()[0].x / 1e6), 3);
        EXPECT_EQ(doc->settings.Area, c.area);
        EXPECT_EQ(doc->settings.Linie, c.line);
        EXPECT_TRUE(doc->IsModified());
        EXPECT_EQ(doc->title, "Feld");
    }
}

TEST_F(OverlayFormat, ImportCommandWithAKnownMeridianAsksNoZone) {
    auto doc = NewDoc(kGaussKrueger, 12);
    ui_.answers = {1};
    ui_.files = {Write("f.ovl", "[Symbol 1]\r\nTyp=5\r\nXKoord=9.1\r\nYKoord=50\r\n")};
    CmdImportOverlay(*doc);
    // The project already has meridian 12, so only the kind question is asked, and the easting's
    // millions give zone 4.
    ASSERT_EQ(ui_.questions.size(), 1u);
    ASSERT_EQ(doc->project.Count(), 1);
    EXPECT_EQ(static_cast<int>(doc->project.Points()[0].x / 1e6), 4);

    // Cancelling the zone question ends the command.
    auto other = NewDoc(kGaussKrueger);
    ui_.answers = {0};
    ui_.files = {Write("g.ovl", "")};
    CmdImportOverlay(*other);
    EXPECT_FALSE(other->IsModified());
    // The file name is still unused: a cancelled zone question stops before the file dialog.
    EXPECT_EQ(ui_.files.size(), 1u);  // no file dialog
}

TEST_F(OverlayFormat, ExportCommandKeepsTheDialogValuesInTheDocument) {
    auto doc = NewDoc();
    Fill(doc->project);
    ui_.overlaySet = {{7, 2, 14, 2, 3, 4, 5, 0}};
    ui_.files = {tmp_.File("a.ovl")};
    CmdExportOverlay(*doc);
    ASSERT_EQ(ui_.overlayShown.size(), 1u);
    // The first dialog opens with the values {5, 1, 10, 1, 1, 1, 1, 1}, which produce the blocks
    // of the first export test.
    EXPECT_EQ(ui_.overlayShown[0], (std::vector<int>{5, 1, 10, 1, 1, 1, 1, 1}));
    const std::string text = basetest::ReadBytes(tmp_.File("a.ovl"));
    EXPECT_EQ(Count(text, "Typ=7\r\nDir=90\r\nWidth=14\r\nHeight=14\r\nCol=2\r\nZoom=2\r\nSize=3\r\nArea=4\r\n"), 2u);
    EXPECT_EQ(Count(text, "Typ=3\r\nArt=1\r\nCol=2\r\nZoom=2\r\nSize=3\r\nArea=5\r\n"), 1u);
    EXPECT_EQ(ui_.defaultNames[0], "Overlay.ovl");

    // The next export starts from them; cancelling the dialog writes nothing.
    ui_.overlayOk = false;
    ui_.files = {tmp_.File("b.ovl")};
    CmdExportOverlay(*doc);
    // The second dialog opens with the values entered the first time, kept in the document.
    EXPECT_EQ(ui_.overlayShown[1], (std::vector<int>{7, 2, 14, 2, 3, 4, 5, 0}));
    EXPECT_FALSE(std::filesystem::exists(tmp_.File("b.ovl")));
    EXPECT_EQ(ui_.filters.size(), 1u);
}

}  // namespace
}  // namespace kuvo
