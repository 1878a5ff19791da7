/*
 * Tests the KML reader and writer as the document layer uses them: text is composed with Kml and
 * PointPlacemark, written to a temporary file and read into a fresh document, or a filled project
 * is exported and parsed again with pugixml. ImportKml and ExportKml take the same path as the
 * import and export commands, so the reader's status and message reach the scripted user interface
 * ui_. That interface is shared by the fixture and collects messages, questions, file filters and
 * default names, so tests clear or replace it between cases. The tests cover finding the root
 * element, splitting coordinate tuples, keywords on monitoring pages and in geocache icons, cut
 * files, the exported markup, round trips, and counts from gpsbabel and ogrinfo when those tools
 * are installed.
 */
#include "formats/Kml.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "base/DateTime.h"
#include "base/Settings.h"
#include "base/Text.h"
#include "formats/FormatSupport.h"
#include "geodesy/Trans.h"
#include "doc/AppState.h"
#include "doc/FormatCommands.h"
#include "doc/KuvoDoc.h"
#include "formats/Registry.h"
#include "model/PointTypes.h"
#include "support/Projects.h"
#include "support/RealWorld.h"
#include "support/CutFiles.h"
#include "support/DocumentTest.h"
#include "support/ScriptedUi.h"
#include "support/External.h"
#include "support/TestFiles.h"

namespace kuvo {
namespace {

using test::Installed;
using test::Shell;

using test::CutMessage;
using test::LastLine;
using test::Pt;
using test::ScriptedUi;

// The reader through the document layer, as the import command reads a
// file: the reader's message is shown.
int ImportKml(CKuvoDoc& doc, const std::string& path) {
    // The read options come from the document and the path, so the project's coordinate system and
    // meridian decide how positions are stored. The statuses these tests expect are 1 for a file
    // that was read, -1 for one that cannot be opened and -2 for one refused as not KML.
    const oReadResult r = ReadIntoProject(doc, ReadKml, path, ReadOptionsFor(doc, path));
    // A message is shown only when the reader gives one: a whole file leaves ui_.messages empty,
    // while a refused or cut file leaves exactly one entry, which the tests compare.
    if (!r.message.empty()) doc.Ui().ShowMessage(r.message);
    return r.status;
}

// The export without questions, with the document's display settings.
int ExportKml(CKuvoDoc& doc, const std::string& path, const ExportOptions& options) {
    // The format is looked up in the registry by its extension and dereferenced without a check,
    // so the kml format must be registered; success maps to 1 and failure to 0, matching the
    // integer results of ImportKml.
    return ExportFile(doc, *FindFormat("kml"), path, options).ok ? 1 : 0;
}

// Input files start with this declaration and a line feed; the export is expected to write the
// same declaration ending in a carriage return and line feed.
const char* const kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
// The refusal text is compared byte for byte, including its leading line breaks and blanks.
const char* const kNoKml = "\n\n              Keine KML Datei !";

// A KML document named "Test" around the given placemarks.
std::string Kml(const std::string& body) {
    // The document name "Test" is what the reading tests expect to find as the project title.
    return std::string(kDeclaration) +
           "<kml xmlns=\"http://www.opengis.net/kml/2.2\">\n<Document>\n<name>Test</name>\n" + body +
           "</Document>\n</kml>\n";
}

std::string PointPlacemark(const std::string& name, const std::string& coordinates,
                           const std::string& description = "") {
    // The description element is written only for a non-empty description, so keyword tests with
    // an empty text get a placemark without one.
    return "<Placemark>\n<name>" + name + "</name>\n" +
           (description.empty() ? "" : "<description>" + description + "</description>\n") + "<Point>\n<coordinates>" +
           coordinates + "</coordinates>\n</Point>\n</Placemark>\n";
}

// Counts occurrences that may overlap, because each search resumes one byte after the previous
// hit: "aa" occurs twice in "aaa".
std::size_t Count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// Fixture for every test here; app_, ui_, tmp_ and Write come from DocumentTest.
class KmlFormat : public test::DocumentTest {
protected:
    // The integer parameters let callers pass the system constants directly; the default is a
    // geographic project with an automatic meridian, which leaves read positions in degrees.
    std::unique_ptr<CKuvoDoc> NewDoc(int koorType = kGeographic, int meridian = kAutoMeridian) {
        auto doc = std::make_unique<CKuvoDoc>(app_, ui_);
        doc->project.koorType = static_cast<KoordSystem>(koorType);
        doc->project.meridian = meridian;
        return doc;
    }
    // Reads the text as a KML file into a fresh geographic document.
    std::unique_ptr<CKuvoDoc> Read(const std::string& content, int expected = 1) {
        // EXPECT_EQ rather than ASSERT lets loops over cases go on after a wrong status, and the
        // document is returned even for a refused file so callers can check that it stayed empty.
        auto doc = NewDoc();
        EXPECT_EQ(ImportKml(*doc, Write("in.kml", content)), expected);
        return doc;
    }
    std::string Export(CKuvoDoc& doc, const ExportOptions& options = {}) {
        // Each export goes to the same out.kml and overwrites the last one; the raw bytes are
        // returned so tests can check the encoding and line ends as well as parse the markup.
        const std::string path = tmp_.File("out.kml");
        EXPECT_EQ(ExportKml(doc, path, options), 1);
        return basetest::ReadBytes(path);
    }

    // A geographic project with every kind of point the export treats.
    void FillProject(CFlaeche& f) {
        // Points are added in this order: four single-type points, the first area with its hole,
        // the second area, then a two-point line; the export test expects placemarks only for the
        // first single point, the type 20 point, both areas and the line.
        f.AddPoint(Pt(9.5, 50.25, kTypeSingle, "M\xFChle"));
        // A type 20 point with a code but no name; the export names its placemark after the code.
        oPunkt cache = Pt(9.6, 50.35, 20);
        cache.code = "GC12345";
        f.AddPoint(cache);
        f.AddPoint(Pt(9.7, 50.45, kTypeText, "Notiz"));
        f.AddPoint(Pt(9.8, 50.55, kTypeBase, "Basis"));
        test::AddArea(f, {{9, 50}, {9.01, 50}, {9.01, 50.01}, {9, 50.01}});
        // Index 4 is the first area's start point, after the four single points, and its name
        // names the area's placemark.
        f.Edit(4)->name = "Acker";
        // The hole is added after the outer ring and comes back as an inner boundary of the same
        // polygon.
        test::AddHole(f, {{9.002, 50.002}, {9.004, 50.002}, {9.004, 50.004}});
        test::AddArea(f, {{9.1, 50}, {9.11, 50}, {9.11, 50.01}});
        // The second area has three points, so Count() - 3 is its start, which gets the name
        // "Wiese", while the last point's name is cleared.
        f.Edit(f.Count() - 1)->name = "";
        f.Edit(f.Count() - 3)->name = "Wiese";
        f.AddPoint(Pt(8.9, 49.9, kTypeNewLine, "Weg"));
        f.AddPoint(Pt(8.95, 49.95, kTypeLine, "Weg"));
        f.titel = "Schlag M\xFChlenweg";
        f.datum = "02.03.2024";
        // Recomputes extent and figures so area counts are current before anything is exported.
        f.Recompute(Remeasure::kExtentAndFigures);
    }
};

// --- reading -----------------------------------------------------------------

TEST_F(KmlFormat, ReadsFilesWhoseKmlElementFollowsWithinTheFirstLines) {
    // The same body follows each head, so only the part before and including the root element
    // decides whether the file is taken.
    const std::string body = "<Document>\n" + PointPlacemark("P", "9,50") + "</Document>\n</kml>\n";
    struct Case {
        std::string head;
        int result;
    } cases[] = {
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<kml>\n", 1},
        {"<?xml version='1.0' encoding='utf-8'?>\n<kml>\n", 1},
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?><kml>\n", 1},
        {"\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<kml>\n", 1},  // byte order mark
        // Real files: other declarations, comments before the root, none at all.
        {"<?xml version=\"1.0\"?>\n<kml>\n", 1},
        {"<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<kml>\n", 1},
        {"<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<kml>\n", 1},
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- comment -->\n<kml>\n", 1},
        {"<kml>\n", 1},
        {"Dies ist keine KML-Datei\n<kml>\n", -2},
        {"<?xml version=\"1.0\"?>\n" + std::string(60, '\n') + "<kml>\n", -2},  // no root near the start
        {"<?xml version=\"1.0\"?>\n<gpx>\n", -2},
        {"", -2},
    };
    // ui_ keeps messages across reads, so each case starts with an empty list before checking for
    // none or for exactly the refusal.
    for (const Case& c : cases) {
        ui_.messages.clear();
        auto doc = Read(c.head + body, c.result);
        // A refused file adds nothing; a taken one adds the single placemark.
        EXPECT_EQ(doc->project.Count(), c.result == 1 ? 1 : 0) << c.head;
        if (c.result == 1)
            EXPECT_TRUE(ui_.messages.empty()) << c.head;
        else
            EXPECT_EQ(ui_.messages, std::vector<std::string>{kNoKml}) << c.head;
    }

    // A path that does not exist gives -1 and the cannot-open message instead of the refusal.
    ui_.messages.clear();
    auto doc = NewDoc();
    EXPECT_EQ(ImportKml(*doc, tmp_.File("missing.kml")), -1);
    EXPECT_EQ(ui_.messages, std::vector<std::string>{kMsgCannotOpen});
}

// The reader on bytes: a refused file says why and where the reader gave up
// looking for the root element, and leaves the project empty.
TEST_F(KmlFormat, RefusedFileGivesTheMessageAndTheLineOfTheSearchsEnd) {
    // Calls the reader directly on text, without a file, so the result's status, message and line
    // can be checked.
    CFlaeche f;
    f.koorType = kGeographic;
    const std::string text =
        "<?xml version=\"1.0\"?>\n" + std::string(60, '\n') + "<kml>\n" + PointPlacemark("P", "9,50") + "</kml>\n";
    const oReadResult r = ReadKml(text, oReadOptions{}, f);
    EXPECT_EQ(r.status, kReadWrongKind);
    EXPECT_EQ(r.message, kNoKml);
    EXPECT_EQ(r.line, 50u);
    EXPECT_EQ(f.Count(), 0);
}

// Point, line and polygon placemarks in one document, read in order into one project.
TEST_F(KmlFormat, ReadsPointLineAndPolygonPlacemarksWithTheirTypes) {
    const std::string body = PointPlacemark("Brunnen", "9.5,50.25,123.5") +
                             "<Placemark>\n<name>Weg</name>\n<LineString>\n<coordinates>\n"
                             "   9.1,50.1,10\n\t9.2,50.2\n9.3,50.3,30\n</coordinates>\n</LineString>\n</Placemark>\n"
                             "<Placemark>\n<name>Acker</name>\n<Polygon><outerBoundaryIs><LinearRing><coordinates>\n"
                             "9,50,1 9.01,50,2 9.01,50.01,3 9,50.01,4 9,50,1\n"
                             "</coordinates></LinearRing></outerBoundaryIs></Polygon>\n</Placemark>\n";
    auto doc = NewDoc();
    // Point placemarks take this default point type, as the first expected row shows.
    doc->settings.defPkt = 20;
    // Each point's time must fall between the two clocks read around the import.
    const double before = NowJulian();
    ASSERT_EQ(ImportKml(*doc, Write("feld.kml", Kml(body))), 1);
    const double after = NowJulian();
    const CFlaeche& f = doc->project;
    EXPECT_EQ(f.titel, "Test");
    // The project date is the file's date as FileDateText gives it.
    EXPECT_EQ(f.datum, FileDateText(tmp_.File("feld.kml")));

    // One row per expected point, in file order: a line's first tuple gets the new-line type and
    // later ones the line type, a tuple without a height reads as 0, and the ring's repeated
    // closing vertex is dropped, so five tuples give four area points.
    struct Want {
        int type;
        const char* name;
        double x, y, height;
    } want[] = {
        {20, "Brunnen", 9.5, 50.25, 123.5},  // the default point type
        {kTypeNewLine, "Weg", 9.1, 50.1, 10},
        {kTypeLine, "Weg", 9.2, 50.2, 0},
        {kTypeLine, "Weg", 9.3, 50.3, 30},
        // A ring closed by its first vertex holds it once.
        {kTypeNewArea, "Acker", 9, 50, 1},
        {kTypeAreaPoint, "Acker", 9.01, 50, 2},
        {kTypeAreaPoint, "Acker", 9.01, 50.01, 3},
        {kTypeAreaPoint, "Acker", 9, 50.01, 4},
    };
    // Eight points from three placemarks: one, three and four.
    ASSERT_EQ(f.Count(), static_cast<int>(std::size(want)));
    for (int i = 0; i < f.Count(); ++i) {
        const oPunkt& p = f.Points()[static_cast<std::size_t>(i)];
        SCOPED_TRACE(i);
        EXPECT_EQ(p.type, want[i].type);
        EXPECT_EQ(p.name, want[i].name);
        EXPECT_EQ(p.code, "");
        EXPECT_DOUBLE_EQ(p.x, want[i].x);
        EXPECT_DOUBLE_EQ(p.y, want[i].y);
        EXPECT_FLOAT_EQ(p.height, static_cast<float>(want[i].height));
        EXPECT_EQ(p.sats, 0);
        EXPECT_EQ(p.solution, 0);
        EXPECT_EQ(p.dop, 0);
        EXPECT_EQ(p.mode, 1);
        EXPECT_EQ(p.epochs, 1);
        EXPECT_EQ(p.ref, -1);
        // Every point carries the time of the import.
        EXPECT_GE(p.time, before);
        EXPECT_LE(p.time, after);
    }
    // One area and one line are counted after the import.
    EXPECT_EQ(f.areaCount, 1);
    EXPECT_EQ(f.lineCount, 1);
}

// Each case is the text inside a line's coordinates element, end tag included, followed by a point
// placemark that shows the reader goes on after the line.
TEST_F(KmlFormat, TuplesOfLinesAreSplitAtBlanksAndTheOneTouchingTheEndTagIsNotTaken) {
    struct Case {
        std::string coordinates;
        std::vector<double> xs;
    } cases[] = {
        {"1,2,0 3,4,0 </coordinates>", {1, 3}},
        {"1,2,0   3,4,0</coordinates>", {1}},  // no blank before the end tag
        {"\n1,2,0\n3,4,0</coordinates>", {1}},
        {"\n1,2,0\n3,4,0\n</coordinates>", {1, 3}},
        {"1,2,3\t4,5,6</coordinates>", {}},    // tabs do not separate tuples
        {"1,2,3\t4,5,6 </coordinates>", {1}},  // ... so this is one tuple
        // Tuples without both numbers are skipped, never put at 0/0.
        {"5 abc,def ,7 1,2 x </coordinates>", {1}},
        {"</coordinates>", {}},
    };
    // Only line points are collected, so xs holds the x of each tuple that was taken from the
    // line.
    for (const Case& c : cases) {
        auto doc = Read(Kml("<Placemark>\n<name>L</name>\n<LineString>\n<coordinates>" + c.coordinates +
                            "\n</LineString>\n</Placemark>\n" + PointPlacemark("Danach", "7,8")));
        std::vector<double> xs;
        for (const oPunkt& p : doc->project.Points())
            if (p.type == kTypeLine || p.type == kTypeNewLine) xs.push_back(p.x);
        EXPECT_EQ(xs, c.xs) << c.coordinates;
        ASSERT_GE(doc->project.Count(), 1);
        // The following placemark is always read, whatever the line's coordinates held.
        EXPECT_EQ(doc->project.Points().back().name, "Danach") << c.coordinates;
        if (!xs.empty()) {
            // When any tuple was taken, the first one starts the line.
            EXPECT_EQ(doc->project.Points()[0].type, kTypeNewLine) << c.coordinates;
        }
    }
}

// Each of the first six placemarks lacks a usable position: no geometry, an unclosed coordinates
// element, empty or non-numeric coordinates, one number only, or an empty element.
TEST_F(KmlFormat, PlacemarksWithoutAPositionAreSkippedAndKeepTheirNameToThemselves) {
    const std::vector<std::string> placemarks = {
        "<Placemark>\n<name>Ohne</name>\n<description>nichts</description>\n</Placemark>\n",
        "<Placemark>\n<name>Offen</name>\n<Point>\n<coordinates>9.1,50.1\n</Point>\n</Placemark>\n",
        PointPlacemark("Leer", ""),
        PointPlacemark("Kaputt", "abc"),
        PointPlacemark("Halb", "9.5"),
        "<Placemark>\n<LineString>\n<coordinates />\n</LineString>\n</Placemark>\n",
        "<Placemark>\n<Point>\n<coordinates>9.7,50.7</coordinates>\n</Point>\n</Placemark>\n",
        PointPlacemark("Echt", "9.6,50.6,5"),
    };
    std::string body;
    for (const std::string& p : placemarks) body += p;
    // As written with line breaks and as one line of markup.
    std::string oneLine = Kml(body);
    for (char& c : oneLine)
        if (c == '\n') c = ' ';
    for (const std::string& file : {Kml(body), oneLine}) {
        auto doc = Read(file);
        const CFlaeche& f = doc->project;
        // Only the two placemarks with both numbers give points.
        ASSERT_EQ(f.Count(), 2);
        // The unnamed point does not take the name of a skipped placemark before it.
        EXPECT_EQ(f.Points()[0].name, "");
        EXPECT_DOUBLE_EQ(f.Points()[0].x, 9.7);
        EXPECT_DOUBLE_EQ(f.Points()[0].y, 50.7);
        EXPECT_EQ(f.Points()[1].name, "Echt");
        EXPECT_DOUBLE_EQ(f.Points()[1].x, 9.6);
        EXPECT_FLOAT_EQ(f.Points()[1].height, 5);
    }
}

// Each case pairs a name as written in the file with the code page bytes it must read as; the
// document name is set to the same text to check the title.
TEST_F(KmlFormat, NamesComeIntoTheCodePageWithoutLosingLettersAndAreCutTo80) {
    struct Case {
        std::string written, read;
    } cases[] = {
        {"Gr\xC3\xB6\xC3\237e", "Gr\xF6\337e"},
        {"\xC3\x84rger \xC3\x96l \xC3\234ber", "\xC4rger \xD6l \334ber"},
        {"\xE2\x80\x9EZitat\xE2\x80\x9C \xE2\x82\xAC", "\x84Zitat\x93 \x80"},
        {"Feld &amp; Wiese &lt;1&gt; &#246;&#x00FC;", "Feld & Wiese <1> \xF6\xFC"},
        {"\xE6\x97\xA5\xE6\x9C\xAC", "??"},  // no such letters in the code page
        {"M\xFChle", "M\xFChle"},            // older files wrote code page bytes
        {std::string(100, 'x'), std::string(80, 'x')},
        {std::string(79, 'x') + "\xC3\xA4\xC3\xB6", std::string(79, 'x') + "\xE4"},
    };
    for (const Case& c : cases) {
        auto doc = Read(std::string(kDeclaration) + "<kml>\n<Document>\n<name>" + c.written + "</name>\n" +
                        PointPlacemark(c.written, "9,50") + "</Document>\n</kml>\n");
        ASSERT_EQ(doc->project.Count(), 1);
        EXPECT_EQ(doc->project.Points()[0].name.str(), c.read);
        // The title is compared only for names shorter than 80 bytes.
        if (c.read.size() < 80) {
            EXPECT_EQ(doc->project.titel, c.read);
        }
    }
}

TEST_F(KmlFormat, PositionsComeInTheProjectsSystemAndFixAnAutomaticMeridian) {
    // The first point at 9.5 degrees east sets the automatic meridian to 9; the second at 10.6
    // degrees is projected with the same meridian.
    const std::string file =
        Write("p.kml", Kml(PointPlacemark("A", "9.5,50.25,100") + PointPlacemark("B", "10.6,50.3,0")));
    for (int kind : {kGaussKrueger, kUtm}) {
        auto doc = NewDoc(kind, kAutoMeridian);
        ASSERT_EQ(ImportKml(*doc, file), 1);
        ASSERT_EQ(doc->project.Count(), 2);
        EXPECT_EQ(doc->project.meridian, 9);
        // One transformation for the file: the second point stays in the first one's zone.
        CTrans trans(0, doc->project.meridian);
        for (int i = 0; i < 2; ++i) {
            const double lon = i == 0 ? 9.5 : 10.6, lat = i == 0 ? 50.25 : 50.3, h = i == 0 ? 100 : 0;
            double x, y, hOut;
            trans.FromWgs84(static_cast<KoordSystem>(kind), doc->project.meridian, lat, lon, h, x, y, hOut);
            EXPECT_NEAR(doc->project.Points()[i].x, x, 1e-6) << kind;
            EXPECT_NEAR(doc->project.Points()[i].y, y, 1e-6) << kind;
            // Heights are compared to a millimetre, positions to a micrometre.
            EXPECT_NEAR(doc->project.Points()[i].height, hOut, 1e-3) << kind;
        }
    }
    // A fixed meridian is kept: with 12, the Gauss-Krueger easting's millions digit is 12 / 3 = 4.
    auto gk = NewDoc(kGaussKrueger, 12);
    ASSERT_EQ(ImportKml(*gk, file), 1);
    EXPECT_EQ(gk->project.meridian, 12);
    EXPECT_EQ(std::trunc(gk->project.Points()[0].x / 1e6), 4);  // zone 4
}

// Each case gives the expected title and the number of placemarks, all named P.
TEST_F(KmlFormat, DocumentAndFolderNamesBecomeTheTitle) {
    const std::string head = std::string(kDeclaration) + "<kml>\n";
    const std::string p = PointPlacemark("P", "9,50");
    struct Case {
        std::string file, titel;
        int points;
    } cases[] = {
        {Kml(p), "Test", 1},
        // The last document or folder name stays.
        {head + "<Document>\n<name>Doc</name>\n" + p + "<Folder>\n<name>Ordner</name>\n" + p + "</Folder>\n" +
             "<Folder>\n" + p + "</Folder>\n</Document>\n</kml>\n",
         "Ordner", 3},
        // The document name must stand within three lines of the kml line.
        {head + "<Document>\n<open>1</open>\n<visibility>1</visibility>\n<name>Zu weit</name>\n" + p +
             "</Document>\n</kml>\n",
         "", 1},
        // A first placemark with attributes right after the kml line is read, not passed over.
        {head + "<Placemark id=\"a\">\n<name>P</name>\n<Point>\n<coordinates>9,50</coordinates>\n</Point>\n"
                "</Placemark>\n</kml>\n",
         "", 1},
    };
    for (const Case& c : cases) {
        auto doc = Read(c.file);
        EXPECT_EQ(doc->project.titel, c.titel) << c.file;
        ASSERT_EQ(doc->project.Count(), c.points) << c.file;
        for (const oPunkt& pt : doc->project.Points()) EXPECT_EQ(pt.name, "P");
    }
}

// --- monitoring pages and geocaches ---------------------------------------------

struct KeywordCase {
    // The placemark's name, which also picks monitor entries and the HA_ prefix.
    const char* name;
    // The placemark's description, searched for the keywords.
    std::string description;
    // The expected point type; -1 means the placemark gives no point.
    int type;  // -1: not added
    // The expected solution value; the last two fields default to zero for cases without satellite
    // or dop text.
    int solution;
    int sats = 0;
    float dop = 0;
};

TEST_F(KmlFormat, RoverPagesGiveQualitySymbolsSatellitesAndDop) {
    // Wraps a quality pair in the markup of a rover page.
    const auto quality = [](const std::string& q) {
        return "Best / Last Quality: <font face=\"Arial\">" + q + "</font>";
    };
    // In these rows the number after the slash picks the symbol: 0 and 1 give 33, 2 and 5 give 34,
    // 4 gives 35, and 3 or a missing number give 36. With the HA_ prefix, 2 / 4 gives 40 and 2 / 1
    // gives 38, five above the plain symbols.
    const KeywordCase cases[] = {
        {"R1", quality("4 / 0"), 33, 0},
        {"R2", quality("4 / 1"), 33, 0},
        {"R3", quality("1 / 2"), 34, 1},
        {"R4", quality("1 / 5"), 34, 1},
        {"R5", quality("2 / 4"), 35, 2},
        {"R6", quality("4 / 3"), 36, 0},  // an unknown quality
        {"R7", quality("4"), 36, 0},      // too short to hold one
        {"R8", "Best / Last Quality:", 36, 0},
        {"HA_R9", quality("2 / 4"), 40, 2},  // the triangle of the same colour
        {"HA_R10", quality("2 / 1"), 38, 0},
        {"R11", "#SVs:    <font face=\"Arial\">12</font> HDOP:    <font face=\"Arial\">0.8</font>", 1, 0, 12, 0.8f},
        {"R12", "#SVs:    HDOP:    ", 1, 0, 0, 0},
        // Station-page keywords mean nothing on rover pages.
        {"R13", "Status: fix", 1, 0},
        {"R14", "GeoppRefStyle", 1, 0},
        // Monitor entries are no points.
        {"NTRIP-Monitor", quality("2 / 4"), -1, 0},
        {"ZS_ADV Nord", "", -1, 0},
        {"Rover lgn-test", "", -1, 0},
        {"ZS_ZEBL03", "", -1, 0},
    };
    for (const KeywordCase& c : cases) {
        ui_.messages.clear();
        // A page of monitor entries only holds no point: the project stays as it was.
        auto doc = Read(std::string(kDeclaration) +
                            "<kml>\n<Document>\n<name>Monitor</name>\n<Folder>\n<name>Rovers</name>\n" +
                            PointPlacemark(c.name, "9,50", c.description) + "</Folder>\n</Document>\n</kml>\n",
                        c.type < 0 ? kReadWrongKind : kReadOk);
        if (c.type < 0) {
            EXPECT_EQ(doc->project.Count(), 0) << c.name;
            EXPECT_EQ(doc->project.titel, "") << c.name;
            continue;
        }
        EXPECT_EQ(doc->project.titel, "Rovers");
        ASSERT_EQ(doc->project.Count(), 1) << c.name;
        const oPunkt& p = doc->project.Points()[0];
        EXPECT_EQ(p.type, c.type) << c.name;
        EXPECT_EQ(p.solution, c.solution) << c.name;
        EXPECT_EQ(p.sats, c.sats) << c.name;
        EXPECT_FLOAT_EQ(p.dop, c.dop) << c.name;
    }
}

TEST_F(KmlFormat, StationPagesGiveFixStatesAndLeaveReferenceStationsOut) {
    // The satellite number is taken only after the keyword plus 13 blanks; a single blank, as in
    // S3, gives 0.
    const std::string sats = "Satelliten:" + std::string(13, ' ');
    // Status words map as the rows show: the word for a fixed solution 35, float 34, GPS 33, any
    // other 36. A fix state number counts only with the rover style keyword, and the reference
    // style keyword keeps the station out.
    const KeywordCase cases[] = {
        {"S1", sats + "9", 1, 0, 9},
        {"S2", "Satelliten:", 1, 0, 0},  // nothing after the keyword
        {"S3", "Satelliten: 7", 1, 0, 0},
        {"S4", "Status: fix", 35, 2},
        {"S5", "Status: float", 34, 1},
        {"S6", "Status: GPS", 33, 0},
        {"S7", "Status: ?", 36, 0},
        {"S8", "Fix state: 4 - RTK with fixed Ambiguities, GeoppRovStyle", 35, 2},
        {"S9", "Fix state: 5 - Float RTK, GeoppRovStyle", 34, 1},
        {"S10", "Fix state: 2 - Differential GPS, GeoppRovStyle", 33, 0},
        {"S11", "GeoppRovStyle", 33, 0},  // no fix state: unknown
        {"S12", "Fix state: 4 - RTK with fixed Ambiguities", 1, 0},
        {"S13", "GeoppRefStyle", -1, 0},
        // A reference station of the official survey stays out too.
        {"S14", "GeoppRefStyle Hoheitliche Vermessung", -1, 0},
        {"S15", "Status: fix Hoheitliche Vermessung", 40, 2},
        {"S16", "Hoheitliche Vermessung", 1, 0},
        // Rover-page keywords mean nothing here.
        {"S17", "Best / Last Quality: <font face=\"Arial\">2 / 4</font>", 1, 0},
    };
    for (const KeywordCase& c : cases) {
        auto doc = Read(Kml(PointPlacemark(c.name, "9,50", c.description)), c.type < 0 ? kReadWrongKind : kReadOk);
        if (c.type < 0) {
            EXPECT_EQ(doc->project.Count(), 0) << c.name;
            continue;
        }
        ASSERT_EQ(doc->project.Count(), 1) << c.name;
        const oPunkt& p = doc->project.Points()[0];
        EXPECT_EQ(p.type, c.type) << c.name;
        EXPECT_EQ(p.solution, c.solution) << c.name;
        EXPECT_EQ(p.sats, c.sats) << c.name;
    }
}

TEST_F(KmlFormat, KeywordsAtTheEndOfTheTextReadNothingBeyondIt) {
    // Each tail ends the file right after a keyword, with no end tags; the point is still taken
    // and its satellite count stays 0.
    for (const std::string tail : {"Satelliten:", "Satelliten:  12", "Status:", "Fix state:", "#SVs:    "}) {
        auto doc = Read(Kml("<Placemark><name>S</name><Point><coordinates>9,50</coordinates>" + tail));
        ASSERT_EQ(doc->project.Count(), 1) << tail;
        EXPECT_EQ(doc->project.Points()[0].sats, 0) << tail;
    }
}

TEST_F(KmlFormat, GeocacheIconsTypeThePoint) {
    // The icon's address sits in the placemark's style before its point.
    const std::string icon = "<Style><IconStyle><Icon><href>";
    struct Case {
        std::string address;
        int type;
    } cases[] = {
        {"http://www.geocaching.com/images/kml/traditional.png", 20},
        {"http://www.geocaching.com/images/kml/multy.png", 21},
        {"https://www.geocaching.com/images/kml/unknown.png", 22},
        {"http://www.geocaching.com/images/event.png", 24},
        {"http://www.geocaching.com/images/kml/whereigo.png", 28},
        {"http://www.geocaching.com/images/kml/mega.png", 30},
        {"http://www.geocaching.com/images/kml/my.png", 31},
        {"http://www.geocaching.com/images/kml/own.png", 32},
        {"http://www.geocaching.com/images/kml/other.png", 1},
        {"http://example.com/images/kml/traditional.png", 1},
    };
    for (const Case& c : cases) {
        auto doc = Read(Kml("<Placemark>\n<name>GC1</name>\n" + icon + c.address +
                            "</href></Icon></IconStyle></Style>\n<Point><coordinates>9,50</coordinates></Point>\n"
                            "</Placemark>\n"));
        ASSERT_EQ(doc->project.Count(), 1);
        EXPECT_EQ(doc->project.Points()[0].type, c.type) << c.address;
    }
    // Lines take no symbol from their description and are added whatever their name.
    auto doc =
        Read(Kml("<Placemark>\n<name>ZS_ADV Linie</name>\n<description>GeoppRefStyle</description>\n"
                 "<LineString><coordinates>1,2 3,4 </coordinates></LineString>\n</Placemark>\n"));
    // A line placemark whose name and description would mark a monitor entry or reference station
    // on a point still gives both its vertices.
    ASSERT_EQ(doc->project.Count(), 2);
    EXPECT_EQ(doc->project.Points()[0].type, kTypeNewLine);
}

// --- robustness --------------------------------------------------------------------

TEST_F(KmlFormat, LongLinesOfMarkupAndCoordinatesAreReadCompletely) {
    // One line of markup, with a line string far longer than the line
    // reader's pieces: no tuple may be split where a piece ends.
    const int tuples = 20000, placemarks = 500;
    // The whole file is one line: 500 point placemarks and a line of 20000 tuples.
    std::string file = std::string(kDeclaration) + "<kml><Document><name>Eine Zeile</name>";
    for (int i = 0; i < placemarks; ++i)
        file += StrF("<Placemark><name>P%d</name><Point><coordinates>%.6f,50.5,%d</coordinates></Point></Placemark>", i,
                     9 + i * 1e-4, i);
    file += "<Placemark><name>Spur</name><LineString><coordinates>";
    for (int i = 0; i < tuples; ++i) file += StrF("%.7f,%.7f,%d ", 8 + i * 1e-6, 49 + i * 1e-6, i % 1000);
    file += "</coordinates></LineString></Placemark></Document></kml>";
    // The file must be several times longer than the reader's piece length for the test to cover
    // tuples lying across piece ends.
    ASSERT_GT(file.size(), 4 * kMaxLineLength);

    auto doc = Read(file);
    const CFlaeche& f = doc->project;
    EXPECT_EQ(f.titel, "Eine Zeile");
    // Every placemark and every tuple must come back.
    ASSERT_EQ(f.Count(), placemarks + tuples);
    for (int i = 0; i < placemarks; ++i) {
        EXPECT_EQ(f.Points()[static_cast<std::size_t>(i)].name, StrF("P%d", i));
        EXPECT_NEAR(f.Points()[static_cast<std::size_t>(i)].x, 9 + i * 1e-4, 1e-9);
    }
    int wrong = 0;
    // Mismatches are counted rather than reported one by one, so a failure gives one message
    // instead of up to 20000.
    for (int i = 0; i < tuples; ++i) {
        const oPunkt& p = f.Points()[static_cast<std::size_t>(placemarks + i)];
        // Line tuples have heights 0 to 999; the first tuple starts the line and the rest continue
        // it.
        if (std::fabs(p.x - (8 + i * 1e-6)) > 1e-9 || std::fabs(p.y - (49 + i * 1e-6)) > 1e-9 ||
            p.height != static_cast<float>(i % 1000) || p.type != (i == 0 ? kTypeNewLine : kTypeLine))
            ++wrong;
    }
    EXPECT_EQ(wrong, 0);
}

TEST_F(KmlFormat, AFileEndingInsideAPlacemarkKeepsWhatCameBefore) {
    // Two point placemarks and a two-tuple line; every cut of this text is read.
    const std::string whole = Kml(PointPlacemark("A", "9,50") + PointPlacemark("B", "9.1,50.1") +
                                  "<Placemark>\n<name>C</name>\n<LineString>\n<coordinates>\n1,2\n3,4\n"
                                  "</coordinates>\n</LineString>\n</Placemark>\n");
    // Every cut of the file reads without harm; the finished placemarks stay.
    for (std::size_t cut = 0; cut < whole.size(); cut += 7) {
        auto doc = NewDoc();
        const int result = ImportKml(*doc, Write("cut.kml", whole.substr(0, cut)));
        // A cut before the root is found is refused with -2; any later cut reads with 1.
        EXPECT_TRUE(result == 1 || result == -2) << cut;
        EXPECT_LE(doc->project.Count(), 4) << cut;
        // No point may have a position other than those in the file.
        for (const oPunkt& p : doc->project.Points()) EXPECT_TRUE(p.x == 9 || p.x == 9.1 || p.x == 1 || p.x == 3);
    }
    // Ending after the line's first tuple leaves the unfinished line out, so only A and B stay.
    auto doc = Read(whole.substr(0, whole.find("3,4")));
    EXPECT_EQ(doc->project.Count(), 2);
}

// A file cut off keeps what was read and says so, with the line it ends on;
// a whole file says nothing.
TEST_F(KmlFormat, ACutFileKeepsItsPointsAndSaysWhereItEnds) {
    // Every cut case starts with this head: declaration, root, document and point A.
    const std::string head =
        std::string(kDeclaration) + "<kml>\n<Document>\n<name>Test</name>\n" + PointPlacemark("A", "9,50");
    const struct {
        const char* what;
        std::string text;
        int points;
        bool cut;
    } cases[] = {
        {"whole", Kml(PointPlacemark("A", "9,50") + PointPlacemark("B", "9.1,50.1")), 2, false},
        {"root end tag with a blank", head + "</Document>\n</kml >", 1, false},
        {"root end tag with a namespace prefix",
         std::string(kDeclaration) + "<kml:kml xmlns:kml=\"http://www.opengis.net/kml/2.2\">\n</kml:kml>\n", 0, false},
        {"inside a placemark's name", head + "<Placemark>\n<name>B", 1, true},
        {"inside a line's coordinates", head + "<Placemark>\n<name>C</name>\n<LineString>\n<coordinates>\n1,2\n3,4\n",
         1, true},
        {"before a placemark's end tag",
         head + "<Placemark>\n<name>B</name>\n<Point>\n<coordinates>9.1,50.1</coordinates>\n", 2, true},
        {"before the document's end", head, 1, true},
        {"before the root end tag", head + "</Document>\n", 1, true},
        {"inside the root end tag", head + "</Document>\n</km", 1, true},
        {"right after the root start tag", std::string(kDeclaration) + "<kml>\n", 0, true},
    };
    for (const auto& c : cases) {
        CFlaeche f;
        f.koorType = kGeographic;
        const oReadResult r = ReadKml(c.text, oReadOptions{}, f);
        // A cut file is never refused: the status is ok and only the message and line tell of the
        // cut.
        EXPECT_EQ(r.status, kReadOk) << c.what;
        EXPECT_EQ(f.Count(), c.points) << c.what;
        EXPECT_EQ(r.message, c.cut ? CutMessage(c.points) : "") << c.what;
        EXPECT_EQ(r.line, c.cut ? LastLine(c.text) : 0u) << c.what;
    }

    // Appended to a project: the points of this file are counted.
    CFlaeche f;
    f.koorType = kGeographic;
    f.AddPoint(Pt(9, 50, kTypeSingle, "alt"));
    EXPECT_EQ(ReadKml(head, oReadOptions{}, f).message, CutMessage(1));
    EXPECT_EQ(f.Count(), 2);
}

// Samples of other programs: whole, they read without a note; their first
// 100 bytes or their first half are refused or read with it, never silently.
TEST_F(KmlFormat, CutSamplesOfOtherProgramsAreNeverReadSilently) {
    // The test is skipped when the real-world kml samples are absent; at least 15 samples must be
    // checked.
    KUVO_SKIP_WITHOUT_REALWORLD("kml");
    EXPECT_GE(test::ExpectCutSamplesNeverReadSilently("kml", ReadKml, kNoKml), 15);
}

// Opening and the import command show the note; the points before the cut stay.
TEST_F(KmlFormat, OpeningOrImportingACutFileShowsTheNote) {
    // The file ends inside the second placemark's name, so only A can be read.
    const std::string cut = Write("cut.kml", std::string(kDeclaration) + "<kml>\n<Document>\n<name>Test</name>\n" +
                                                 PointPlacemark("A", "9.5,50.25") + "<Placemark>\n<name>B");
    {
        ScriptedUi ui;
        CKuvoDoc doc(app_, ui);
        // Opening shows the cut note once and keeps the point before the cut.
        ASSERT_TRUE(doc.OnOpenDocument(cut));
        EXPECT_EQ(doc.project.Count(), 1);
        EXPECT_EQ(ui.messages, std::vector<std::string>{CutMessage(1)});
    }
    ScriptedUi ui;
    ui.files = {cut};
    CKuvoDoc doc(app_, ui);
    // A Gauss-Krueger project with a fixed meridian, so the import asks no meridian question and
    // the only message is the cut note.
    doc.project.koorType = kGaussKrueger;
    doc.project.meridian = 9;
    doc.project.AddPoint(Pt(3500000, 5600000, kTypeSingle, "alt"));
    CmdImportKml(doc);
    // The old point plus the one point read.
    EXPECT_EQ(doc.project.Count(), 2);
    EXPECT_EQ(ui.messages, std::vector<std::string>{CutMessage(1)});
    // The import marks the document modified and records kml as its file extension.
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(doc.fileExt, "kml");
}

TEST_F(KmlFormat, NonsenseNumbersGiveNoPoints) {
    // A Gauss-Krueger project, so each position is transformed out of degrees.
    auto doc = NewDoc(kGaussKrueger, 9);
    // A longitude that is not a number, a latitude and a height of 1e300, then a good point.
    const std::string body = PointPlacemark("Nan", "nan,50") + PointPlacemark("Pol", "9,1e300") +
                             PointPlacemark("Hoch", "9,50,1e300") + PointPlacemark("Gut", "9,50");
    ASSERT_EQ(ImportKml(*doc, Write("n.kml", Kml(body))), 1);
    // Whatever points are kept have finite coordinates and a height below a million in magnitude.
    for (const oPunkt& p : doc->project.Points()) {
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.height)) << p.name.str();
        EXPECT_LT(std::fabs(p.height), 1e6) << p.name.str();
    }
    ASSERT_GE(doc->project.Count(), 1);
    // The good point comes last and is always kept.
    EXPECT_EQ(doc->project.Points().back().name, "Gut");
}

// The shared sample files: each opens, and where the reading rules agree
// with gpsbabel's the point count is the same.
TEST_F(KmlFormat, RealWorldFilesOpenAndCountLikeGpsbabelWhereTheRulesAgree) {
    // kAll compares with gpsbabel's waypoints, track points and route points together, kWaypoints
    // with its waypoints only, and kNone skips the comparison.
    enum Compare { kAll, kWaypoints, kNone };
    struct Sample {
        int result;
        int points;
        Compare compare;
        // The reason is shown in the trace when the counts differ.
        const char* why;  // where the counts differ
    };
    // One entry per sample file: the expected status, the point count and how to compare with
    // gpsbabel.
    const std::map<std::string, Sample> samples = {
        {"Placemark-Track-1.kml", {-2, 0, kNone, "a KML 2.3 Track holds no coordinates element"}},
        {"badcoords.kml", {-2, 0, kNone, "the one tuple without blanks runs into the end tag"}},
        {"gnis-ak-first-101.kml", {1, 101, kAll, ""}},
        {"google_ext.kml", {-2, 0, kNone, "gx:Track holds no coordinates element"}},
        {"gxmultitrack.kml", {1, 2, kWaypoints, "gx:Track holds no coordinates element"}},
        {"inline_style.kml", {1, 26, kNone, "the last tuple of each line runs into the end tag"}},
        {"kml_with_space_content_in_coordinates.kml", {-2, 0, kNone, "gpsbabel makes a point of nothing"}},
        {"kmlsamples.kml", {1, 174, kNone, "a ring closed by its first vertex holds it once"}},
        {"multigeometry.kml", {1, 4, kAll, ""}},
        {"old_schema_example.kml", {-2, 0, kAll, ""}},
        {"opentracks.kml", {-2, 0, kNone, "gx:MultiTrack holds no coordinates element"}},
        {"selfclosing.kml", {-2, 0, kNone, "gpsbabel makes a point of an empty element"}},
        {"shared-stylemap.kml", {1, 1, kAll, ""}},
        {"skydrop.kml", {1, 1329, kAll, ""}},
        {"tab_separated_coord_triplet.kml",
         {-2, 0, kNone, "a tab separates no tuples; the one tuple runs into the end tag"}},
    };
    const bool gpsbabel = Installed("gpsbabel");
    // The check is defined before the skip so that each sample gets the same checks.
    const auto check = [&](const std::string& path, const std::string& label, const Sample& s) {
        SCOPED_TRACE(label + (s.why[0] ? std::string(": ") + s.why : std::string()));
        ui_.messages.clear();
        auto doc = NewDoc();
        EXPECT_EQ(ImportKml(*doc, path), s.result);
        EXPECT_EQ(doc->project.Count(), s.points);
        if (!gpsbabel || s.compare == kNone) return;
        // gpsbabel converts the sample to GPX on standard output, and its point elements are
        // counted.
        const std::string gpx = Shell("gpsbabel -i kml -f '" + path + "' -o gpx -F - 2>/dev/null");
        std::size_t expected = Count(gpx, "<wpt ");
        if (s.compare == kAll) expected += Count(gpx, "<trkpt ") + Count(gpx, "<rtept ");
        EXPECT_EQ(static_cast<std::size_t>(doc->project.Count()), expected);
    };
    KUVO_SKIP_WITHOUT_REALWORLD("kml");
    const std::string folder = test::RealWorldFolder("kml");
    int seen = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        // Only files with the kml extension are samples.
        if (entry.path().extension() != ".kml") continue;
        ++seen;
        const auto it = samples.find(name);
        // A new sample without an entry fails, so every file in the folder has a stated
        // expectation.
        ASSERT_NE(it, samples.end()) << "new sample without expectation: " << name;
        check(entry.path().string(), name, it->second);
    }
    // Every entry must have had a file, so a removed sample is noticed too.
    EXPECT_EQ(seen, static_cast<int>(samples.size()));
    // The skip comes last, so the status and count checks still run without gpsbabel.
    if (!gpsbabel) GTEST_SKIP() << "gpsbabel is not installed: counts not compared";
}

// --- writing --------------------------------------------------------------------

TEST_F(KmlFormat, ExportWritesUtf8StylesPointsAreasAndLinesInOrder) {
    auto doc = NewDoc();
    FillProject(doc->project);
    const std::string text = Export(*doc);
    // The export starts with the declaration and a carriage return and line feed.
    ASSERT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n", 0), 0u);
    // A code page name is written as its UTF-8 bytes.
    EXPECT_NE(text.find("<name>M\xC3\xBChle</name>"), std::string::npos);  // UTF-8, as declared

    pugi::xml_document xml;
    ASSERT_TRUE(xml.load_string(text.c_str()));
    const pugi::xml_node kml = xml.child("kml");
    // The export writes the 2.1 namespace and the schema instance namespace.
    EXPECT_STREQ(kml.attribute("xmlns").value(), "http://earth.google.com/kml/2.1");
    EXPECT_STREQ(kml.attribute("xmlns:xsi").value(), "http://www.w3.org/2001/XMLSchema-instance");
    const pugi::xml_node document = kml.child("Document");
    std::vector<std::string> children;
    // Each child is listed by element name and either its id or, for placemarks, its name, so
    // order and content are checked together.
    for (const pugi::xml_node c : document.children()) {
        std::string id = c.attribute("id").value();
        if (std::string(c.name()) == "Placemark") id = c.child_value("name");
        children.push_back(std::string(c.name()) + (id.empty() ? "" : " " + id));
    }
    // The document name, seven styles, then single points, areas and the line; the text and base
    // points of FillProject give no placemark.
    EXPECT_EQ(children,
              (std::vector<std::string>{"name", "Style waypoint_blue", "Style waypoint_red", "Style waypoint_green",
                                        "Style waypoint_yellow", "Style transPoly1", "Style transPoly2",
                                        "Style lineStyle", "Placemark M\xC3\xBChle", "Placemark GC12345",
                                        "Placemark Acker", "Placemark Wiese", "Placemark Weg"}));
    EXPECT_STREQ(document.child_value("name"), "Schlag M\xC3\xBChlenweg");

    const pugi::xml_node blue = document.find_child_by_attribute("Style", "id", "waypoint_blue");
    EXPECT_STREQ(blue.child("IconStyle").child_value("colorMode"), "normal");
    EXPECT_STREQ(blue.child("IconStyle").child_value("scale"), "1.0");
    EXPECT_STREQ(blue.child("IconStyle").child("Icon").child_value("href"), "Icon/Keyhole_blue.png");

    // Area colours: line colour and the per-area fill, red and blue swapped.
    const oSettings& s = doc->settings;
    // Both area styles share a half-transparent line colour; the fill comes from AreaColour,
    // indexed by the area when FlVario is set and 0 otherwise.
    for (int n = 1; n <= 2; ++n) {
        const pugi::xml_node style = document.find_child_by_attribute("Style", "id", StrF("transPoly%d", n).c_str());
        EXPECT_STREQ(style.child("LineStyle").child_value("width"), "1.0");
        EXPECT_EQ(style.child("LineStyle").child_value("color"), StrF("7d%06x", s.ColLine));
        EXPECT_EQ(style.child("PolyStyle").child_value("color"),
                  StrF("7d%06x", AreaColour(s.ColFlaeche, s.FlVario ? n - 1 : 0, true)));
    }
    const pugi::xml_node lineStyle = document.find_child_by_attribute("Style", "id", "lineStyle").child("LineStyle");
    // The line style is opaque and its width is LineBright.
    EXPECT_EQ(lineStyle.child_value("color"), StrF("ff%06x", s.ColLine));
    EXPECT_EQ(lineStyle.child_value("width"), StrF("%d", s.LineBright));

    // The first placemark is the single point: blue, without description, its height written with
    // six decimals.
    const pugi::xml_node mill = document.child("Placemark");
    EXPECT_STREQ(mill.child_value("styleUrl"), "#waypoint_blue");
    EXPECT_FALSE(mill.child("description"));
    EXPECT_STREQ(mill.child("Point").child_value("coordinates"), "9.500000,50.250000,100.000000");

    // The area is two siblings on, past the type 20 point's placemark.
    pugi::xml_node area = mill.next_sibling().next_sibling();
    EXPECT_STREQ(area.child_value("visibility"), "1");
    EXPECT_STREQ(area.child_value("styleUrl"), "#transPoly1");
    // On the ground, not a wall standing on it; the ring closed by its first
    // vertex, the corner's copy after the hole once; the hole an inner
    // boundary; heights in whole metres.
    EXPECT_FALSE(area.child("Polygon").child("extrude"));
    EXPECT_STREQ(area.child("Polygon").child_value("tessellate"), "1");
    EXPECT_STREQ(area.child("Polygon").child_value("altitudeMode"), "clampToGround");
    EXPECT_STREQ(area.child("Polygon").child("outerBoundaryIs").child("LinearRing").child_value("coordinates"),
                 "\n9.000000,50.000000,100\n9.010000,50.000000,100\n9.010000,50.010000,100\n9.000000,50.010000,100\n"
                 "9.000000,50.000000,100\n");
    EXPECT_STREQ(area.child("Polygon").child("innerBoundaryIs").child("LinearRing").child_value("coordinates"),
                 "\n9.002000,50.002000,100\n9.004000,50.002000,100\n9.004000,50.004000,100\n9.002000,50.002000,100\n");
    EXPECT_FALSE(area.child("Polygon").child("innerBoundaryIs").next_sibling("innerBoundaryIs"));
    area = area.next_sibling();
    EXPECT_STREQ(area.child_value("styleUrl"), "#transPoly2");

    // The line placemark carries a label element in a GPX overlay namespace and is tessellated.
    const pugi::xml_node line = area.next_sibling();
    EXPECT_STREQ(line.child("label").attribute("xmlns").value(), "http://www.topografix.com/GPX/gpx_overlay/0/3");
    EXPECT_STREQ(line.child_value("styleUrl"), "#lineStyle");
    EXPECT_STREQ(line.child("LineString").child_value("coordinates"),
                 "\n8.900000,49.900000,100\n8.950000,49.950000,100\n");
    EXPECT_STREQ(line.child("LineString").child_value("tessellate"), "1");

    // With one colour for all areas both get the first.
    doc->settings.FlVario = false;
    pugi::xml_document plain;
    ASSERT_TRUE(plain.load_string(Export(*doc).c_str()));
    const pugi::xml_node second =
        plain.child("kml").child("Document").find_child_by_attribute("Style", "id", "transPoly2");
    EXPECT_EQ(second.child("PolyStyle").child_value("color"), StrF("7d%06x", AreaColour(s.ColFlaeche, 0, true)));
}

TEST_F(KmlFormat, SaposModeMarksStationsByReceiverMake) {
    auto doc = NewDoc();
    // Each row gives the satellite count stored in a point and the style and description the sapos
    // mode writes for it.
    const struct {
        int sats;
        const char* style;
        const char* description;
    } makes[] = {{12, "#waypoint_green", "Topcon"}, {30, "#waypoint_red", "Leica"},
                 {21, "#waypoint_yellow", "Javad"}, {3, "#waypoint_yellow", "Septentrio"},
                 {1, "#waypoint_blue", "Trimble"},  {7, "#waypoint_blue", ""}};
    for (const auto& m : makes) {
        // Point names come from the satellite count, such as "S12".
        oPunkt p = Pt(9, 50, kTypeSingle, StrF("S%d", m.sats).c_str());
        p.sats = m.sats;
        doc->project.AddPoint(p);
    }
    // The date shows up as the document description in sapos mode.
    doc->project.datum = "02.03.2024";
    pugi::xml_document xml;
    // Options are passed as key and value pairs; "mode" set to "sapos" names the document and adds
    // descriptions.
    ASSERT_TRUE(xml.load_string(Export(*doc, {{"mode", "sapos"}}).c_str()));
    const pugi::xml_node document = xml.child("kml").child("Document");
    EXPECT_STREQ(document.child_value("name"), "SAPOS Deutschland");
    EXPECT_STREQ(document.child_value("description"), "Stand: 02.03.2024");
    pugi::xml_node pm = document.child("Placemark");
    for (const auto& m : makes) {
        ASSERT_TRUE(pm);
        EXPECT_STREQ(pm.child_value("styleUrl"), m.style) << m.sats;
        EXPECT_STREQ(pm.child_value("description"), m.description) << m.sats;
        // The description follows name and style as third child; without one the Point element is
        // third.
        EXPECT_EQ(std::string(pm.first_child().next_sibling().next_sibling().name()),
                  m.description[0] ? "description" : "Point");
        pm = pm.next_sibling("Placemark");
    }

    // Normal mode: all blue, no descriptions.
    ASSERT_TRUE(xml.load_string(Export(*doc, {{"mode", "normal"}}).c_str()));
    for (const pugi::xml_node p : xml.child("kml").child("Document").children("Placemark")) {
        EXPECT_STREQ(p.child_value("styleUrl"), "#waypoint_blue");
        EXPECT_FALSE(p.child("description"));
    }
    EXPECT_FALSE(xml.child("kml").child("Document").child("description"));
}

TEST_F(KmlFormat, AreaAndLineRunsNeedTheirStartPoint) {
    auto doc = NewDoc();
    CFlaeche& f = doc->project;
    // Area points before any start point belong to no area and are lost.
    f.AddPoint(Pt(1, 1, kTypeAreaPoint));
    f.AddPoint(Pt(1, 2, kTypeAreaPoint));
    f.AddPoint(Pt(1, 3, kTypeLine));
    f.AddPoint(Pt(2, 1, kTypeSingle, "E"));
    pugi::xml_document xml;
    ASSERT_TRUE(xml.load_string(Export(*doc).c_str()));
    std::size_t placemarks = 0;
    for (const pugi::xml_node p : xml.child("kml").child("Document").children("Placemark")) {
        ++placemarks;
        // Every placemark written holds a Point.
        EXPECT_TRUE(p.child("Point")) << "no empty area or line placemark";
    }
    EXPECT_EQ(placemarks, 1u);

    // A project without area and line points writes no area or line placemark.
    auto single = NewDoc();
    single->project.AddPoint(Pt(2, 1, kTypeSingle, "E"));
    const std::string text = Export(*single);
    EXPECT_EQ(Count(text, "<Placemark>"), 1u);
    EXPECT_EQ(text.find("<Polygon"), std::string::npos);
    EXPECT_EQ(text.find("<LineString"), std::string::npos);
}

TEST_F(KmlFormat, UnknownHeightsAreWrittenAsZero) {
    // A Gauss-Krueger project, so positions are transformed to degrees for the file.
    auto doc = NewDoc(kGaussKrueger, 9);
    oPunkt p = Pt(3500000, 5600000, kTypeSingle, "P");
    // kNoHeight stands for an unknown height; -10000 on the area points is written as zero too.
    p.height = kNoHeight;
    doc->project.AddPoint(p);
    oPunkt a = Pt(3500000, 5600000, kTypeNewArea, "F");
    a.height = -10000;
    doc->project.AddPoint(a);
    a.type = kTypeAreaPoint;
    a.x += 100;
    doc->project.AddPoint(a);
    pugi::xml_document xml;
    ASSERT_TRUE(xml.load_string(Export(*doc).c_str()));
    const pugi::xml_node document = xml.child("kml").child("Document");
    const std::string point = document.child("Placemark").child("Point").child_value("coordinates");
    // The point's coordinates end with a height of zero written with six decimals.
    EXPECT_EQ(point.substr(point.rfind(',')), ",0.000000");
    const std::string ring = document.child("Placemark")
                                 .next_sibling()
                                 .child("Polygon")
                                 .child("outerBoundaryIs")
                                 .child("LinearRing")
                                 .child_value("coordinates");
    // Two area points plus the closing copy of the first give three vertices with height 0.
    EXPECT_EQ(Count(ring, ",0\n"), 3u) << ring;  // closed by the first again
}

TEST_F(KmlFormat, HeightsOnlyWhenAskedFor) {
    auto doc = NewDoc();
    FillProject(doc->project);
    pugi::xml_document xml;
    // With "heights" set to "absolute" each geometry gets that altitude mode and no tessellate
    // element.
    ASSERT_TRUE(xml.load_string(Export(*doc, {{"heights", "absolute"}}).c_str()));
    const pugi::xml_node document = xml.child("kml").child("Document");
    int placemarks = 0;
    for (const pugi::xml_node pm : document.children("Placemark")) {
        ++placemarks;
        const pugi::xml_node geometry = pm.child("Point")     ? pm.child("Point")
                                        : pm.child("Polygon") ? pm.child("Polygon")
                                                              : pm.child("LineString");
        EXPECT_STREQ(geometry.child_value("altitudeMode"), "absolute") << pm.child_value("name");
        EXPECT_FALSE(geometry.child("tessellate"));
    }
    // Five placemarks, as in the plain export of FillProject.
    EXPECT_EQ(placemarks, 5);
    std::string path = tmp_.File("x.kml");
    // An unknown value for "heights" makes the export fail.
    EXPECT_EQ(ExportKml(*doc, path, {{"heights", "oben"}}), 0);
}

TEST_F(KmlFormat, AFieldWithItsHolesComesBackFromItsOwnFile) {
    // Written and read again: the same points, types and area, holes and all.
    auto doc = NewDoc(kGaussKrueger, 9);
    CFlaeche& f = doc->project;
    test::AddSquare(f, 3512000, 5800000, 150);
    // Every point is named "Feld", so the area keeps that name.
    f.EditPoints([&](oPunkt& p) { p.name = "Feld"; });
    // The first square gets two holes, a square and a triangle, and a second square follows.
    test::AddHole(f, {{3512040, 5800040}, {3512060, 5800040}, {3512060, 5800060}, {3512040, 5800060}});
    test::AddHole(f, {{3512100, 5800100}, {3512120, 5800100}, {3512110, 5800120}});
    test::AddSquare(f, 3513000, 5800000, 50);
    f.Recompute(Remeasure::kExtentAndFigures);
    const std::string path = tmp_.File("feld.kml");
    ASSERT_EQ(ExportKml(*doc, path, {}), 1);

    auto back = NewDoc(kGaussKrueger, 9);
    ASSERT_EQ(ImportKml(*back, path), 1);
    const CFlaeche& g = back->project;
    ASSERT_EQ(g.Count(), f.Count());
    for (int i = 0; i < f.Count(); ++i) {
        const oPunkt& a = f.Points()[static_cast<std::size_t>(i)];
        const oPunkt& b = g.Points()[static_cast<std::size_t>(i)];
        EXPECT_EQ(b.type, a.type) << i;
        // Six decimals of a degree keep positions within a tenth of a metre.
        EXPECT_NEAR(b.x, a.x, 0.1) << i;  // six decimals of a degree
        EXPECT_NEAR(b.y, a.y, 0.1) << i;
    }
    EXPECT_EQ(g.areaCount, 2);
    // Both holes come back as subtractions of the first area.
    EXPECT_EQ(g.subtractionCount, 2);
    EXPECT_NEAR(g.area, f.area, 10);
}

TEST_F(KmlFormat, AFailedWriteIsReportedAndKeepsThePreviousFile) {
    auto doc = NewDoc();
    FillProject(doc->project);
    const std::string path = tmp_.File("alt.kml");
    basetest::WriteBytes(path, "alte Datei");
    {
        // While the limit is active, writing more than 200 bytes fails, so the export fails
        // partway.
        basetest::ScopedFileSizeLimit limit(200);
        EXPECT_EQ(ExportKml(*doc, path, {}), 0);
    }
    // The previous file stays as it was, and only the full-disk message is shown.
    EXPECT_EQ(basetest::ReadBytes(path), "alte Datei");
    EXPECT_EQ(ui_.messages, std::vector<std::string>{basetest::kCannotWriteFull});
    // No temporary file is left beside the target; config belongs to the fixture's folder.
    for (const std::string& name : basetest::FolderEntries(tmp_.Path()))
        EXPECT_TRUE(name == "alt.kml" || name == "config") << "left behind: " << name;

    ui_.messages.clear();
    // A target in a folder that does not exist gives its own message.
    EXPECT_EQ(ExportKml(*doc, tmp_.File("kein/ordner/x.kml"), {}), 0);
    EXPECT_EQ(ui_.messages, std::vector<std::string>{basetest::kCannotWriteNoFolder});

    ui_.messages.clear();
    // An empty project gives the no-points message and creates no file.
    auto empty = NewDoc();
    EXPECT_EQ(ExportKml(*empty, tmp_.File("leer.kml"), {}), 0);
    EXPECT_EQ(ui_.messages, std::vector<std::string>{kMsgNoPoints});
    EXPECT_FALSE(std::filesystem::exists(tmp_.File("leer.kml")));
}

TEST_F(KmlFormat, ExportReadsBackWithTheKeptPointsAndNames) {
    auto doc = NewDoc(kGaussKrueger, 9);
    CFlaeche& f = doc->project;
    test::AddSquare(f, 3500000 - 50, 5800000, 100);
    // The area's start point carries the name its placemark gets.
    f.Edit(0)->name = "Gro\337e \304cker";
    test::AddHole(f, {{3499960, 5800010}, {3499980, 5800010}, {3499980, 5800030}});
    f.AddPoint(Pt(3499000, 5800000, kTypeNewLine, "Weg"));
    f.AddPoint(Pt(3499000, 5800500, kTypeLine, "Weg"));
    // A name with an ampersand and angle brackets must survive the round trip as entities.
    f.AddPoint(Pt(3500000, 5800050, kTypeSingle, "M\xFChle & <Bach>"));
    // A type 20 point with a code and no name; its placemark is named after the code.
    oPunkt cache = Pt(3500010, 5800060, 21);
    cache.code = "GC777";
    f.AddPoint(cache);
    // The title holds code page bytes and must come back the same.
    f.titel = "Schlag \x84M\xFChlenweg\x93";
    f.Recompute(Remeasure::kExtentAndFigures);
    const std::string path = tmp_.File("rund.kml");
    ASSERT_EQ(ExportKml(*doc, path, {}), 1);

    auto back = NewDoc(kGaussKrueger, 9);
    ASSERT_EQ(ImportKml(*back, path), 1);
    const CFlaeche& g = back->project;
    EXPECT_EQ(g.titel, f.titel);
    // Every point comes back, the hole too; single points come first, then
    // areas, then lines.
    std::vector<oPunkt> kept;
    // The expected order after reading back: single points and types from 20 up, then area and
    // hole points, then line points.
    for (const oPunkt& p : f.Points())
        if (p.type == kTypeSingle || p.type >= 20) kept.push_back(p);
    for (const oPunkt& p : f.Points())
        if (p.type == kTypeNewArea || p.type == kTypeAreaPoint || p.type == kTypeSubtraction) kept.push_back(p);
    for (const oPunkt& p : f.Points())
        if (p.type == kTypeNewLine || p.type == kTypeLine) kept.push_back(p);
    ASSERT_EQ(g.Count(), static_cast<int>(kept.size()));
    for (std::size_t i = 0; i < kept.size(); ++i) {
        const oPunkt& want = kept[i];
        const oPunkt& got = g.Points()[i];
        SCOPED_TRACE(i);
        // Six decimals of a degree: about 0.1 m.
        EXPECT_NEAR(got.x, want.x, 0.1);
        EXPECT_NEAR(got.y, want.y, 0.12);
        // Single points carry their height with six decimals; ring and line vertices only in whole
        // metres, so they may be off by half a metre.
        EXPECT_NEAR(got.height, want.height, want.type == kTypeSingle || want.type >= 20 ? 0.01 : 0.51);
        const bool single = want.type == kTypeSingle || want.type >= 20;
        // Single points come back with the default point type; area and line points keep theirs.
        EXPECT_EQ(got.type, single ? back->settings.defPkt : want.type);
        // Named after their start.
        if (want.type == kTypeAreaPoint || want.type == kTypeLine || want.type == kTypeSubtraction) continue;
        // A point without a name comes back named after its code.
        EXPECT_EQ(got.name.str(), want.name.empty() ? want.code.str() : want.name.str());
    }
    EXPECT_EQ(g.areaCount, 1);
    EXPECT_EQ(g.subtractionCount, 1);
    EXPECT_EQ(g.lineCount, 1);
    // The hole triangle has legs of 20 m, 200 square metres; the upper bound checks that it is
    // taken off the area.
    EXPECT_NEAR(back->project.area, f.area, 25);  // vertices move by up to 0.1 m
    EXPECT_LT(back->project.area, 9900);
}

TEST_F(KmlFormat, OtherProgramsReadTheExport) {
    // Each tool is used only if it is installed; with neither the test is skipped.
    const bool gpsbabel = Installed("gpsbabel"), ogr = Installed("ogrinfo");
    if (!gpsbabel && !ogr) GTEST_SKIP() << "neither gpsbabel nor ogrinfo is installed";
    auto doc = NewDoc(kGaussKrueger, 9);
    CFlaeche& f = doc->project;
    test::AddSquare(f, 3500000 - 50, 5800000, 100);
    test::AddSquare(f, 3501000, 5800000, 80);
    f.AddPoint(Pt(3499000, 5800000, kTypeNewLine, "Weg"));
    // The line's later points have no names; only the start names the placemark.
    f.AddPoint(Pt(3499000, 5800500, kTypeLine));
    f.AddPoint(Pt(3499300, 5800700, kTypeLine));
    f.AddPoint(Pt(3500000, 5800050, kTypeSingle, "M\xFChle & Co"));
    f.AddPoint(Pt(3500100, 5800150, 20, "Cache"));
    f.Recompute(Remeasure::kExtentAndFigures);
    const std::string path = tmp_.File("andere.kml");
    ASSERT_EQ(ExportKml(*doc, path, {}), 1);

    // WGS84 of every exported point, as the export computes it.
    CFromProject from(f);
    std::vector<std::array<double, 2>> singles, tracks;
    std::array<double, 2> ringStart{};
    for (std::size_t i = 0; i < f.Points().size(); ++i) {
        const oPunkt& p = f.Points()[i];
        double lat, lon, h;
        from.Convert(p.x, p.y, p.height, lat, lon, h);
        (p.type == kTypeSingle || p.type >= 20 ? singles : tracks).push_back({lat, lon});
        if (p.type == kTypeNewArea) ringStart = {lat, lon};
        // A ring closes with its first vertex.
        const bool areaEnds = i + 1 == f.Points().size() || f.Points()[i + 1].type != kTypeAreaPoint;
        if ((p.type == kTypeAreaPoint || p.type == kTypeNewArea) && areaEnds) tracks.push_back(ringStart);
    }

    if (gpsbabel) {
        // Runs gpsbabel to unicsv, checks the header, and reads latitude and longitude from the
        // second and third columns of each row.
        const auto rows = [&](const std::string& flags) {
            std::vector<std::array<double, 2>> out;
            std::istringstream csv(Shell("gpsbabel " + flags + " -i kml -f '" + path + "' -o unicsv -F - 2>&1"));
            std::string line;
            std::getline(csv, line);
            EXPECT_EQ(line.rfind("No,Latitude,Longitude", 0), 0u) << line;
            while (std::getline(csv, line))
                out.push_back({LeadingDouble(GetField(line, ',', 1)), LeadingDouble(GetField(line, ',', 2))});
            return out;
        };
        // Without flags only waypoints are listed; with -t the tracks, which hold the area rings
        // and the line.
        const auto wpt = rows("");
        ASSERT_EQ(wpt.size(), singles.size());
        for (std::size_t i = 0; i < wpt.size(); ++i) {
            EXPECT_NEAR(wpt[i][0], singles[i][0], 1e-6);
            EXPECT_NEAR(wpt[i][1], singles[i][1], 1e-6);
        }
        const auto trk = rows("-t");
        ASSERT_EQ(trk.size(), tracks.size());
        for (std::size_t i = 0; i < trk.size(); ++i) {
            EXPECT_NEAR(trk[i][0], tracks[i][0], 1e-6) << i;
            EXPECT_NEAR(trk[i][1], tracks[i][1], 1e-6) << i;
        }
        // gpsbabel must read the ampersand in the name as a plain character.
        const std::string names = Shell("gpsbabel -i kml -f '" + path + "' -o unicsv -F - 2>&1");
        EXPECT_NE(names.find("M\xC3\xBChle & Co"), std::string::npos) << names;
    }
    if (ogr) {
        const std::string out = Shell("ogrinfo -al '" + path + "' 2>&1");
        // ogrinfo sees five features: two points, two polygons and one line, all with heights.
        EXPECT_NE(out.find("Feature Count: 5"), std::string::npos) << out;
        EXPECT_EQ(Count(out, "  POINT Z ("), 2u) << out;
        EXPECT_EQ(Count(out, "  POLYGON Z (("), 2u) << out;
        EXPECT_EQ(Count(out, "  LINESTRING Z ("), 1u) << out;
        EXPECT_NE(out.find("Name (String) = M\xC3\xBChle & Co"), std::string::npos) << out;
        // The first point's coordinates follow the 11 characters of the "  POINT Z (" prefix,
        // longitude first.
        const std::size_t at = out.find("  POINT Z (");
        ASSERT_NE(at, std::string::npos);
        std::istringstream xy(out.substr(at + 11));
        double lon = 0, lat = 0;
        xy >> lon >> lat;
        EXPECT_NEAR(lon, singles[0][1], 1e-6);
        EXPECT_NEAR(lat, singles[0][0], 1e-6);
    }
}

TEST_F(KmlFormat, AStrictReaderSeesTheHoleAndMeasuresTheSameArea) {
    if (!Installed("ogrinfo")) GTEST_SKIP() << "ogrinfo is not installed";
    auto doc = NewDoc(kGaussKrueger, 9);
    CFlaeche& f = doc->project;
    test::AddArea(f,
                  {{3512000, 5800000}, {3512060, 5799997}, {3512150, 5800002}, {3512149, 5800141}, {3512002, 5800138}});
    f.titel = "Feld";
    test::AddHole(f, {{3512040, 5800040}, {3512060, 5800040}, {3512060, 5800060}, {3512040, 5800060}});
    f.Recompute(Remeasure::kExtentAndFigures);
    const std::string path = tmp_.File("loch.kml");
    ASSERT_EQ(ExportKml(*doc, path, {}), 1);

    // GDAL's planar area in UTM zone 32 against the program's, read from the
    // same file into a UTM project of that zone (whose areas are divided by
    // the square of the scale 0.9996).
    const std::string out = Shell("ogrinfo '" + path +
                                  "' -dialect SQLite -sql \"SELECT ST_NumInteriorRing(geometry) "
                                  "AS holes, ST_Area(ST_Transform(SetSRID(geometry, 4326), 32632)) AS planar FROM "
                                  "Feld WHERE ST_GeometryType(geometry) LIKE 'POLYGON%'\" 2>&1");
    // The values follow their labels, which are 18 and 16 characters long.
    const std::size_t holes = out.find("holes (Integer) = "), planar = out.find("planar (Real) = ");
    ASSERT_NE(holes, std::string::npos) << out;
    ASSERT_NE(planar, std::string::npos) << out;
    // The strict reader must see exactly one interior ring.
    EXPECT_EQ(LeadingInt(std::string_view(out).substr(holes + 18)), 1);
    // Read back into a UTM project with meridian 9, so the program measures in the same zone as
    // the SQL transform.
    auto back = NewDoc(kUtm, 9);
    ASSERT_EQ(ImportKml(*back, path), 1);
    back->project.Recompute(Remeasure::kExtentAndFigures);
    EXPECT_NEAR(LeadingDouble(std::string_view(out).substr(planar + 16)), back->project.area * 0.9996 * 0.9996, 0.01);
    EXPECT_NEAR(back->project.area, f.area, 10);  // the same field, a tenth of a metre per vertex away
}

// --- commands --------------------------------------------------------------------

TEST_F(KmlFormat, ExportCommandAsksForFileOverwriteAndDescriptions) {
    auto doc = NewDoc();
    FillProject(doc->project);
    const std::string path = tmp_.File("karte.kml");
    // Each case says whether the file exists first, the scripted answers, and whether the file was
    // written, in sapos mode and with heights.
    struct Case {
        bool exists;
        std::deque<int> answers;
        bool written, sapos, heights;
    } cases[] = {
        {false, {2, 1}, true, true, false},   {false, {1, 2}, true, false, true},
        {false, {0, 0}, true, false, false},  // cancelling the questions: normal mode on the ground
        {true, {1, 2, 1}, true, true, false}, {true, {2}, false, false, false},  // no overwrite
    };
    for (const Case& c : cases) {
        std::filesystem::remove(path);
        if (c.exists) basetest::WriteBytes(path, "alt");
        // A fresh scripted interface per case, so the checked questions and filters belong to this
        // run only.
        ui_ = ScriptedUi();
        ui_.files = {path};
        ui_.answers = c.answers;
        CmdExportKml(*doc);
        ASSERT_EQ(ui_.filters.size(), 1u);
        EXPECT_EQ(ui_.filters[0], "Google KML (*.kml)|*.kml|Alle Dateien (*.*)|*.*|");
        EXPECT_EQ(ui_.defaultNames[0], "Schlag m\xFChlenweg");
        const std::string text = basetest::ReadBytes(path);
        EXPECT_EQ(text != "alt", c.written);
        if (c.written) {
            EXPECT_EQ(text.find("SAPOS Deutschland") != std::string::npos, c.sapos);
            EXPECT_EQ(text.find("<altitudeMode>absolute</altitudeMode>") != std::string::npos, c.heights);
            // The description question comes second to last and the height question last.
            ASSERT_GE(ui_.questions.size(), 2u);
            EXPECT_EQ(ui_.questions[ui_.questions.size() - 2], "Beschreibungen der Punkte?|ohne|SAPOS|");
            EXPECT_EQ(ui_.questions.back(), "H\xF6hen der Punkte?|am Boden|mit H\xF6hen|");
        }
    }

    // An empty project gives the no-points message before any file dialog.
    auto empty = NewDoc();
    ui_ = ScriptedUi();
    ui_.files = {path};
    CmdExportKml(*empty);
    EXPECT_EQ(ui_.messages, std::vector<std::string>{kMsgNoPoints});
    EXPECT_TRUE(ui_.filters.empty());
}

TEST_F(KmlFormat, ImportCommandAppendsAndBecomesTheReloadSource) {
    const std::string path = Write("neu.kml", Kml(PointPlacemark("A", "9.5,50.25") + PointPlacemark("B", "9.6,50.3")));
    auto doc = NewDoc(kGaussKrueger, 9);
    doc->project.AddPoint(Pt(3500000, 5600000, kTypeSingle, "alt"));
    // The import switches point display back on.
    doc->settings.Punkte = false;
    ui_.files = {path};
    CmdImportKml(*doc);
    // A fixed meridian means no meridian question before the file dialog.
    EXPECT_TRUE(ui_.questions.empty());  // the meridian is known
    ASSERT_EQ(ui_.filters.size(), 1u);
    EXPECT_EQ(ui_.filters[0], "Import/Konvert KML (*.kml)|*.kml|Alle Dateien (*.*)|*.*|");
    EXPECT_EQ(ui_.defaultNames[0], "*.kml");
    EXPECT_EQ(doc->project.Count(), 3);
    // The undo copy holds the project as it was before, with its one point.
    EXPECT_EQ(doc->history.Newest().Count(), 1);
    // diffStart is the index of the first imported point, after the old one.
    EXPECT_EQ(doc->project.diffStart, 1);
    // The imported file becomes the document's path for reloading.
    EXPECT_EQ(doc->filePath, path);
    EXPECT_EQ(doc->fileExt, "kml");
    EXPECT_FALSE(doc->fileFolder.empty());
    EXPECT_TRUE(doc->IsModified());
    EXPECT_TRUE(doc->settings.Punkte);
    EXPECT_GE(ui_.refreshes, 1);

    // An automatic meridian: the question is asked, its answer changes nothing.
    auto autoDoc = NewDoc(kGaussKrueger, kAutoMeridian);
    ui_ = ScriptedUi();
    ui_.answers = {4};  // "4" would be 12 degrees
    ui_.files = {path};
    CmdImportKml(*autoDoc);
    // The question is asked for an automatic meridian, but the file sets the meridian to 9
    // whatever the answer.
    EXPECT_EQ(ui_.questions, std::vector<std::string>{"Kennziffer der Koordinaten ?|Auto|2|3|4|"});
    EXPECT_EQ(autoDoc->project.Count(), 2);
    EXPECT_EQ(autoDoc->project.meridian, 9);

    // Cancelling the question ends the command before the file dialog.
    auto cancelled = NewDoc(kGaussKrueger, kAutoMeridian);
    // No scripted answers cancel the question, and the command stops before the file dialog.
    ui_ = ScriptedUi();
    ui_.files = {path};
    CmdImportKml(*cancelled);
    EXPECT_TRUE(ui_.filters.empty());
    EXPECT_EQ(cancelled->project.Count(), 0);

    // A file that is no KML changes nothing but the undo copy.
    auto failed = NewDoc(kGaussKrueger, 9);
    ui_ = ScriptedUi();
    // A file that is not KML shows the refusal and leaves the document unmodified, with no
    // extension recorded.
    ui_.files = {Write("text.kml", "kein KML")};
    CmdImportKml(*failed);
    EXPECT_EQ(ui_.messages, std::vector<std::string>{kNoKml});
    EXPECT_FALSE(failed->IsModified());
    EXPECT_TRUE(failed->fileExt.empty());
}

TEST_F(KmlFormat, OpensAsADocumentAndReloadsWhatWasAdded) {
    const std::string path = Write("spur.kml", Kml(PointPlacemark("A", "9.5,50.25")));
    CKuvoDoc doc(app_, ui_);
    // Opening reads the file as a document, with the document name as title.
    ASSERT_TRUE(doc.OnOpenDocument(path));
    EXPECT_EQ(doc.project.Count(), 1);
    EXPECT_EQ(doc.project.titel, "Test");
    EXPECT_EQ(doc.fileExt, "kml");

    basetest::WriteBytes(path, Kml(PointPlacemark("A", "9.5,50.25") + PointPlacemark("B", "9.6,50.3")));
    // The file time is moved 5 seconds on so the reload sees a changed file.
    const auto later = std::filesystem::last_write_time(path) + std::chrono::seconds(5);
    std::filesystem::last_write_time(path, later);
    ASSERT_TRUE(doc.ReloadDocument());
    // The reload reads the file again and now holds both placemarks.
    ASSERT_EQ(doc.project.Count(), 2);
    EXPECT_EQ(doc.project.Points()[1].name, "B");

    // Without a document name the file name becomes the title.
    const std::string nameless =
        Write("ohne-name.kml", std::string(kDeclaration) + "<kml>\n" + PointPlacemark("A", "9,50") + "</kml>\n");
    CKuvoDoc second(app_, ui_);
    ASSERT_TRUE(second.OnOpenDocument(nameless));
    // The title is the file name without its extension.
    EXPECT_EQ(second.project.titel, "ohne-name");
}

}  // namespace
}  // namespace kuvo
