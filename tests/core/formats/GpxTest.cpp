/*
 * Tests the GPX reader and writer of the project model. Reads go through ReadGpx either on bare
 * bytes (ReadBytes) or through the document layer (ReadGpxFile, ImportGpxFile, the import
 * command), so status codes, messages, titles and undo copies are checked as well as points.
 * Writes go through ExportGpxFile and the export command, and the output is parsed back with
 * pugixml, with this reader, and with gpsbabel and ogrinfo when they are installed. The GpxFile
 * fixture makes documents that share DocumentTest's app_ and ui_. GpxExport adds a sample field of
 * points, areas and a line, and Gpx, Wpt and Trkpt build input texts from pieces.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "base/CodePage.h"
#include "base/DateTime.h"
#include "doc/FormatCommands.h"
#include "formats/FormatSupport.h"
#include "formats/Gpx.h"
#include "formats/Registry.h"
#include "geodesy/Trans.h"
#include "doc/AppState.h"
#include "doc/KuvoDoc.h"
#include "model/PointTypes.h"
#include "model/ProjectFile.h"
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

using test::AddSquare;
using test::CutMessage;
using test::LastLine;
using test::Pt;
using test::ScriptedUi;

// The reader through the document layer, as the import command reads a
// file: the reader's message is shown.
int ReadGpxFile(CKuvoDoc& doc, const std::string& path, int meridian) {
    // The meridian is set after ReadOptionsFor, so the caller's value is the one the reader gets,
    // whatever ReadOptionsFor chose.
    oReadOptions options = ReadOptionsFor(doc, path);
    options.meridian = meridian;
    const oReadResult r = ReadIntoProject(doc, ReadGpx, path, options);
    // Only a non-empty message reaches the UI, so a clean read leaves ui.messages empty; the
    // header test relies on that.
    if (!r.message.empty()) doc.Ui().ShowMessage(r.message);
    // The tests below expect 1 for a good read, -1 when the file cannot be opened and -2 when it
    // is not GPX.
    return r.status;
}

// Opening and reloading.
int ImportGpxFile(CKuvoDoc& doc, const std::string& path) { return ImportFile(doc, *FindFormat("gpx"), path); }

int ExportGpxFile(CKuvoDoc& doc, const std::string& path, const ExportOptions& options) {
    // Reduces the write result to 1 or 0 so it can be compared as the menu code's status.
    return WriteExport(doc, WriteGpx, path, options).ok ? 1 : 0;
}

// The exact texts the UI must receive, leading line breaks and spacing included; the tests compare
// whole strings.
const std::string kCannotOpen = "\n\n              Kann Datei nicht \366ffnen !";
const std::string kNoGpx = "\n\n              Keine GPX Datei !";
// An XML declaration and an open root element with no end tag. Gpx closes it. Cut-file tests use
// kHead alone, and its length bounds the cuts that may be refused.
const std::string kHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gpx version=\"1.1\" creator=\"Test\">\n";

std::string Gpx(const std::string& body) { return kHead + body + "</gpx>\n"; }

// The reader on bytes, into a geographic project.
oReadResult ReadBytes(const std::string& text, CFlaeche& f) {
    // With a geographic project the positions are not converted: x holds the longitude and y the
    // latitude.
    f.koorType = kGeographic;
    return ReadGpx(text, oReadOptions{}, f);
}

// pos replaces the whole attribute text, so a test can drop an attribute, break its number or
// leave it unfinished.
std::string Wpt(const std::string& inner, const std::string& pos = "lat=\"50.5\" lon=\"9.5\"") {
    return "<wpt " + pos + ">\n" + inner + "</wpt>\n";
}

std::string Trkpt(double lat, double lon, const std::string& inner = "") {
    char buf[128];
    // Six decimals, so 50.1 is written as 50.100000; two values of this size fit easily in 128
    // bytes.
    std::snprintf(buf, sizeof buf, "<trkpt lat=\"%.6f\" lon=\"%.6f\">", lat, lon);
    return buf + inner + "</trkpt>\n";
}

struct LatLon {
    double lat, lon;
};

// Positions gpsbabel reads: -w waypoints, -t track points.
std::vector<LatLon> GpsbabelPositions(const std::string& path, const char* kind) {
    // Shell returns the command's output; unicsv rows go to stdout and gpsbabel's errors are
    // discarded.
    std::istringstream in(
        Shell(std::string("gpsbabel ") + kind + " -i gpx -f '" + path + "' -o unicsv -F - 2>/dev/null"));
    std::vector<LatLon> out;
    std::string line;
    // The first row is the column header and holds no position.
    std::getline(in, line);  // "No,Latitude,Longitude,..."
    while (std::getline(in, line)) {
        LatLon p{};
        // %*d skips the point number; a row whose next two fields are not numbers is dropped
        // rather than counted.
        if (std::sscanf(line.c_str(), "%*d,%lf,%lf", &p.lat, &p.lon) == 2) out.push_back(p);
    }
    return out;
}

class GpxFile : public test::DocumentTest {
protected:
    // A fresh geographic document: positions arrive unchanged.
    std::unique_ptr<CKuvoDoc> Doc(int koorType = kGeographic, int meridian = kAutoMeridian) {
        // Every document made here shares the fixture's app_ and ui_, so messages and statuses
        // from several documents in one test add up in ui_.
        auto doc = std::make_unique<CKuvoDoc>(app_, ui_);
        doc->project.koorType = static_cast<KoordSystem>(koorType);
        doc->project.meridian = meridian;
        return doc;
    }

    // Reads a GPX text into a fresh geographic document.
    std::unique_ptr<CKuvoDoc> Read(const std::string& content, int expected = 1) {
        auto doc = Doc();
        // Each call writes in.gpx again; the read happens right away, so reusing the file name is
        // harmless.
        EXPECT_EQ(ReadGpxFile(*doc, Write("in.gpx", content), kAutoMeridian), expected);
        return doc;
    }
};

// --- reading -------------------------------------------------------------------

TEST_F(GpxFile, GeocacheGetsItsCodeTitleAndCacheKind) {
    // The description has the form "title by owner, kind (difficulty/terrain)". Only the title
    // before " by " becomes the name, and the two-byte UTF-8 letter becomes one code-page byte.
    const auto doc =
        Read(Gpx(Wpt("<name>GC1A2B3</name>\n<desc>Alte M\xC3\xBChle by Finder, Traditional Cache (1/2)</desc>\n"
                     "<type>Geocache|Traditional Cache</type>\n")));
    ASSERT_EQ(doc->project.Count(), 1);
    const oPunkt& p = doc->project.Points()[0];
    EXPECT_EQ(p.code, "GC1A2B3");
    EXPECT_EQ(p.name, "Alte M\xFChle");
    // 20 is the number for a traditional cache, the base of the cache kinds 20 to 28 below.
    EXPECT_EQ(p.type, 20);
    EXPECT_DOUBLE_EQ(p.x, 9.5);
    EXPECT_DOUBLE_EQ(p.y, 50.5);
    EXPECT_EQ(p.mode, 1);
    EXPECT_EQ(p.epochs, 1);
    EXPECT_EQ(p.ref, -1);
}

// The type text is searched for kind words in table order, and the first one found decides. "Cache
// In Trash Out Event" contains both "Trash" and "Event" and gives 24. A plain "Geocache" gives 20,
// and a type without "Geocache" keeps the default 1.
TEST_F(GpxFile, CacheKindIsTheFirstWordOfTheTableFound) {
    const struct {
        const char* type;
        int expected;
    } cases[] = {
        {"<type>Geocache|Multi-cache</type>", 21},
        {"<type>Geocache|Unknown Cache</type>", 22},
        {"<type>Geocache|Earthcache</type>", 23},
        {"<type>Geocache|Mega-Event Cache</type>", 24},
        {"<type>Geocache|Cache In Trash Out Event</type>", 24},  // "Event" is tested before "Trash"
        {"<type>Geocache|Virtual Cache</type>", 25},
        {"<type>Geocache|Letterbox Hybrid</type>", 26},
        {"<type>Geocache|Webcam Cache</type>", 27},
        {"<type>Geocache|Wherigo Cache</type>", 28},
        {"<type>Geocache</type>", 20},
        {"<type>Waypoint|Reference Point</type>", 1},  // not a cache: the default point type
    };
    for (const auto& c : cases) {
        const auto doc = Read(Gpx(Wpt(std::string("<name>GC12345</name>\n") + c.type + "\n")));
        ASSERT_EQ(doc->project.Count(), 1) << c.type;
        EXPECT_EQ(doc->project.Points()[0].type, c.expected) << c.type;
    }
}

// A <name> of up to 8 letters becomes the code and leaves the name empty. A longer one becomes the
// name, cut to 80 letters, and the code is then the running number "1" of this first point.
TEST_F(GpxFile, ShortNamesBecomeCodesLongOnesNames) {
    const struct {
        std::string element;
        std::string code, name;
    } cases[] = {
        {"<name>ABCDEFGH</name>", "ABCDEFGH", ""},     // 8 characters: a code, not numbered
        {"<name>ABCDEFGHI</name>", "1", "ABCDEFGHI"},  // 9 characters: a name
        {"<name>" + std::string(120, 'n') + "</name>", "1", std::string(80, 'n')},
        // Without its end tag the name runs to the end of the element.
        {"<name>" + std::string(120, 'o'), "1", std::string(80, 'o')},
        {"<name>" + std::string(7, 'x') + "\xC3\xA4</name>", std::string(7, 'x') + "\xE4", ""},  // counted as letters
    };
    // Each case is read into a fresh document, so the running number starts at 1 every time.
    for (const auto& c : cases) {
        const auto doc = Read(Gpx(Wpt(c.element + "\n")));
        ASSERT_EQ(doc->project.Count(), 1) << c.element;
        EXPECT_EQ(doc->project.Points()[0].code, c.code) << c.element;
        EXPECT_EQ(doc->project.Points()[0].name, c.name) << c.element;
    }
}

// Names are turned into the project's single-byte code page. Entities are resolved, characters
// outside the code page become '?', and bytes that are not valid UTF-8 are kept as they are.
TEST_F(GpxFile, NamesKeepEveryLetterOfTheCodePage) {
    const struct {
        std::string inFile, expected;
    } cases[] = {
        {"\xC3\x84rger \xC3\x96l \xC3\234ber Stra\xC3\237e", "\xC4rger \xD6l \334ber Stra\337e"},
        {"Fisch &amp; Chips &lt;neu&gt;", "Fisch & Chips <neu>"},
        {"\xE2\x80\x9EZitat\xE2\x80\x9C \xE2\x82\xAC 5", "\x84Zitat\x93 \x80 5"},
        {"Caf&#233; &#x263A; \xE6\x97\xA5 Ende", "Caf\xE9 ? ? Ende"},  // beyond the code page: '?'
        // Files of older versions hold code page 1252 despite their declaration.
        {"Gr\xF6\337e M\xFChle", "Gr\xF6\337e M\xFChle"},
    };
    for (const auto& c : cases) {
        const auto doc = Read(Gpx(Wpt("<name>" + c.inFile + "</name>\n")));
        ASSERT_EQ(doc->project.Count(), 1) << c.inFile;
        EXPECT_EQ(doc->project.Points()[0].name.str(), c.expected) << c.inFile;
    }
}

// A <desc> without a <name> supplies the name from the text before " by ". When a name exists, a
// <desc> in date form gives the time instead. A name taken from the description is cut to 79
// letters, one fewer than a <name> keeps.
TEST_F(GpxFile, DescriptionNamesAPointWithoutNameOrGivesItsTime) {
    auto doc = Read(Gpx(Wpt("<desc>Waldrand am s\xC3\274dlichen Hang by Someone</desc>\n") +
                        Wpt("<name>Grenzstein 12</name>\n<desc>15-MAI-24 12:34:56</desc>\n") +
                        Wpt("<desc>" + std::string(100, 'd') + "</desc>\n")));
    ASSERT_EQ(doc->project.Count(), 3);
    EXPECT_EQ(doc->project.Points()[0].name, "Waldrand am s\374dlichen Hang");
    EXPECT_EQ(doc->project.Points()[1].name, "Grenzstein 12");
    EXPECT_EQ(FormatDateTime(doc->project.Points()[1].time), "15.05.2024_12:34:56");
    EXPECT_EQ(doc->project.Points()[2].name, std::string(79, 'd'));
}

// Text in a CDATA section is the name whatever its length, even "LOOKOUT" with 7 letters, and its
// '&' stays literal. It is cut to 80 letters, and without "]]" it runs to the end of the element.
TEST_F(GpxFile, CdataSectionNamesThePointUpToItsEnd) {
    const struct {
        std::string element, name;
    } cases[] = {
        {"<name><![CDATA[LOOKOUT]]></name>\n<desc><![CDATA[Lookout Rock]]></desc>", "LOOKOUT"},
        {"<name><![CDATA[Blue Hills \xC3\234bersicht & mehr]]></name>", "Blue Hills \334bersicht & mehr"},
        {"<name><![CDATA[" + std::string(100, 'c') + "]]></name>", std::string(80, 'c')},
        {"<name><![CDATA[offen", "offen"},  // no "]]": to the end of the element
    };
    // The first case also has a CDATA <desc>, but the name still comes from <name>.
    for (const auto& c : cases) {
        const auto doc = Read(Gpx(Wpt(c.element + "\n")));
        ASSERT_EQ(doc->project.Count(), 1) << c.element;
        EXPECT_EQ(doc->project.Points()[0].name.str(), c.name) << c.element;
    }
}

// An event cache's name is its <time> date, YYYY-MM-DD, then ", " and the title. The prefix is 12
// characters, so a 90-letter title keeps 80 - 12 = 68 letters.
TEST_F(GpxFile, EventNameStartsWithItsDate) {
    const auto doc =
        Read(Gpx(Wpt("<time>2024-06-01T18:00:00Z</time>\n<name>GC9EV01</name>\n<desc>Sommerfest by Team</desc>\n"
                     "<type>Geocache|Event Cache</type>\n") +
                 Wpt("<time>2024-06-01T18:00:00Z</time>\n<name>GC9EV02</name>\n<desc>" + std::string(90, 'e') +
                     " by Team</desc>\n<type>Geocache|Event Cache</type>\n")));
    ASSERT_EQ(doc->project.Count(), 2);
    EXPECT_EQ(doc->project.Points()[0].type, 24);
    EXPECT_EQ(doc->project.Points()[0].name, "2024-06-01, Sommerfest");
    EXPECT_EQ(doc->project.Points()[1].name, "2024-06-01, " + std::string(68, 'e'));  // cut to 80
}

// Waypoints whose names begin with a parking word are dropped, but a cache is kept even if its
// description mentions parking. Of four elements, two points remain.
TEST_F(GpxFile, ParkingWaypointsAreLeftOutUnlessSymbolsOrCaches) {
    const auto doc = Read(Gpx(Wpt("<name>Parking Waldweg</name>\n") + Wpt("<name>Parkplatz Nord</name>\n") +
                              Wpt("<name>GC4PARK</name>\n<desc>Parking Lot Cache by X</desc>\n"
                                  "<type>Geocache|Traditional Cache</type>\n") +
                              "<trk><trkseg>" + Trkpt(50.1, 9.1) + "</trkseg></trk>\n"));
    ASSERT_EQ(doc->project.Count(), 2);
    EXPECT_EQ(doc->project.Points()[0].name, "Parking Lot Cache");
    EXPECT_EQ(doc->project.Points()[0].type, 20);
    EXPECT_EQ(doc->project.Points()[1].type, kTypeNewLine);
    // The code is the count of points added so far, plus one, not the element's place in the file:
    // the dropped parking waypoints do not count.
    EXPECT_EQ(doc->project.Points()[1].code, "2");  // numbered by the points added
}

// Type 19 starts a line, 18 continues it, and 1 is a waypoint. A second <trkseg> in the same <trk>
// continues the line, while each new <trk> starts a new one.
TEST_F(GpxFile, TracksBecomeLinesAndSegmentsDoNotBreakThem) {
    const auto doc =
        Read(Gpx("<trk>\n<trkseg>\n" + Trkpt(50.0, 9.0) + Trkpt(50.1, 9.1) + "</trkseg>\n<trkseg>\n" +
                 Trkpt(50.2, 9.2) + "</trkseg>\n</trk>\n<trk><name>B</name><trkseg>\n" + Trkpt(51.0, 10.0) +
                 Trkpt(51.1, 10.1) + "</trkseg></trk>\n" + Wpt("<name>Zwischenpunkt</name>\n") + "<trk><trkseg>" +
                 Trkpt(52.0, 11.0) + "</trkseg></trk>\n"));
    // One entry per point in file order: track A with three points, track B with two, the
    // waypoint, and the last track's single point.
    const std::vector<int> types = {19, 18, 18, 19, 18, 1, 19};
    ASSERT_EQ(doc->project.Count(), static_cast<int>(types.size()));
    for (std::size_t i = 0; i < types.size(); ++i) {
        const oPunkt& p = doc->project.Points()[i];
        EXPECT_EQ(p.type, types[i]) << i;
        // Track points get their running number as code and height 0 when they have no <ele>.
        if (p.type != 1) {
            EXPECT_EQ(p.code, std::to_string(i + 1)) << i;
            EXPECT_EQ(p.height, 0) << i;
        }
    }
    EXPECT_DOUBLE_EQ(doc->project.Points()[2].y, 50.2);
    EXPECT_DOUBLE_EQ(doc->project.Points()[2].x, 9.2);

    // Track points without a <trk> still start a line of their own, not
    // one the project ends with.
    auto more = Doc();
    // The project already ends in an open line. The appended <trkseg> without a <trk> must start
    // its own line rather than extend that one.
    more->project.AddPoint(Pt(8, 49, kTypeNewLine));
    more->project.AddPoint(Pt(8, 49.1, kTypeLine));
    ASSERT_EQ(ReadGpxFile(*more, Write("seg.gpx", Gpx("<trkseg>" + Trkpt(50, 9) + Trkpt(50.1, 9) + "</trkseg>\n")),
                          kAutoMeridian),
              1);
    ASSERT_EQ(more->project.Count(), 4);
    EXPECT_EQ(more->project.Points()[2].type, kTypeNewLine);
    EXPECT_EQ(more->project.Points()[3].type, kTypeLine);
}

// Self-closing <wpt/> and <trkpt/> elements must be read, with nothing between tags to lean on.
TEST_F(GpxFile, OneLineFilesAndSelfClosingWaypointsAreRead) {
    // Markup without line breaks, as some programs write it.
    const auto doc = Read(kHead +
                          "<wpt lat=\"3\" lon=\"4\"/><wpt lat=\"5\" lon=\"6\"><name>Zweiter Punkt</name></wpt>"
                          "<trk><trkseg><trkpt lat=\"7\" lon=\"8\"/><trkpt lat=\"9\" lon=\"10\"></trkpt>"
                          "</trkseg></trk><trk><trkseg><trkpt lat=\"11\" lon=\"12\"></trkpt></trkseg></trk></gpx>");
    ASSERT_EQ(doc->project.Count(), 5);
    // Each row is x (longitude), y (latitude) and type, matching the lat/lon pairs in the markup
    // swapped.
    const double expected[][3] = {{4, 3, 1}, {6, 5, 1}, {8, 7, 19}, {10, 9, 18}, {12, 11, 19}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_DOUBLE_EQ(doc->project.Points()[i].x, expected[i][0]) << i;
        EXPECT_DOUBLE_EQ(doc->project.Points()[i].y, expected[i][1]) << i;
        EXPECT_EQ(doc->project.Points()[i].type, expected[i][2]) << i;
    }
    EXPECT_EQ(doc->project.Points()[1].name, "Zweiter Punkt");
}

// Dropped: a waypoint without lat, with an unparsable lat, with lat 95 beyond the 90-degree range,
// with no attributes, and with "lat=" and no value at the end of the tag. Track points missing
// either coordinate are dropped too.
TEST_F(GpxFile, ElementsWithoutAPositionAreLeftOut) {
    const auto doc = Read(
        Gpx(Wpt("<name>ohne Breite</name>\n", "lon=\"9.5\"") +
            Wpt("<name>kaputte Zahl</name>\n", "lat=\"abc\" lon=\"9.5\"") +
            Wpt("<name>zu weit</name>\n", "lat=\"95\" lon=\"9.5\"") + Wpt("<name>ohne alles</name>\n", "") +
            Wpt("<name>Breite am Ende</name>\n", "lon=\"9.5\" lat=") + "<trk><trkseg>\n<trkpt lat=\"50.3\"></trkpt>\n" +
            Trkpt(50.4, 9.4) + "<trkpt lon=\"9.6\"></trkpt>\n" + Trkpt(50.5, 9.5) + "</trkseg></trk>\n"));
    ASSERT_EQ(doc->project.Count(), 2);
    // The track starts at its first point that has a position.
    EXPECT_EQ(doc->project.Points()[0].type, kTypeNewLine);
    EXPECT_DOUBLE_EQ(doc->project.Points()[0].y, 50.4);
    EXPECT_EQ(doc->project.Points()[1].type, kTypeLine);
    EXPECT_DOUBLE_EQ(doc->project.Points()[1].y, 50.5);
}

// Track point times keep fractional seconds, accept a blank after 'T' and ignore a zone offset. A
// bare year or an empty <time> gives 0, and a point without <time> does not inherit its
// neighbour's.
TEST_F(GpxFile, TimesAreReadInBothFormsAndNeverTakenFromAnotherPoint) {
    const auto doc = Read(Gpx(
        "<trk><trkseg>\n" + Trkpt(50, 9, "<time>2024-05-01T12:34:56.5Z</time>") + Trkpt(50, 9) +  // no time of its own
        Trkpt(50, 9, "<time>2024-05-01T 12:34:56Z</time>") + Trkpt(50, 9, "<time>2024-05-01T12:34:56+02:00</time>") +
        Trkpt(50, 9, "<time>2024</time>") + Trkpt(50, 9, "<time>") + "</trkseg></trk>\n" +
        Wpt("<time>2002-08-15T07:08:09.75-07:00</time>\n<name>Zeitpunkt</name>\n") +
        Wpt("<time>2002-08-15T 07:08:09Z</time>\n<name>Zeitpunkt</name>\n")));
    ASSERT_EQ(doc->project.Count(), 8);
    const auto& pts = doc->project.Points();
    // HoursOf(12, 34, 56.5) keeps the half second that the text carries on a track point.
    EXPECT_NEAR(pts[0].time, ToJulian(1, 5, 2024, HoursOf(12, 34, 56.5)), 1e-8);
    EXPECT_EQ(pts[1].time, 0);
    EXPECT_EQ(FormatDateTime(pts[2].time), "01.05.2024_12:34:56");
    EXPECT_EQ(FormatDateTime(pts[3].time), "01.05.2024_12:34:56");  // the offset is not applied
    EXPECT_EQ(pts[4].time, 0);
    EXPECT_EQ(pts[5].time, 0);
    // The waypoint's .75 s and its -07:00 offset are both dropped, leaving 07:08:09.
    EXPECT_EQ(FormatDateTime(pts[6].time), "15.08.2002_07:08:09");  // waypoints: whole seconds
    EXPECT_NEAR(pts[6].time, ToJulian(15, 8, 2002, HoursOf(7, 8, 9)), 1e-8);
    // The same time written with a blank after 'T' reads to the identical value.
    EXPECT_EQ(pts[7].time, pts[6].time);
}

// Accepted headers: CRLF line ends, no declaration or no encoding, a byte-order mark, single
// quotes, a bare root, a comment, a stylesheet instruction, or a root tag broken over lines.
// Refused: a first line that is not markup, a different root element, a <gpx> only after twelve
// extra blank lines, and an empty file.
TEST_F(GpxFile, HeaderFormsThatAreAcceptedOrRefused) {
    const std::string body = "<wpt lat=\"1\" lon=\"2\"><name>Punkt</name></wpt>\n</gpx>\n";
    const struct {
        std::string head;
        int result;
    } cases[] = {
        {"<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<gpx version=\"1.1\">\r\n",
         1},  // own export
        {"<?xml version=\"1.0\"?>\n<gpx>\n", 1},
        {"\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?><gpx creator=\"x\" version=\"1.1\">", 1},
        {"<?xml version='1.0' encoding='UTF-8'?>\n<gpx version='1.1'>\n", 1},
        {"<gpx version=\"1.0\" creator=\"...\">\n", 1},
        {"<?xml version=\"1.0\"?>\n<!-- GPX sample -->\n<gpx creator=\"E\">\n", 1},
        {"<?xml version=\"1.0\" standalone=\"yes\"?>\n<?xml-stylesheet type=\"text/xsl\" href=\"d.xsl\"?>\n<gpx\n", 1},
        {"Name;Breite;L\xE4nge\n<gpx>\n", -2},
        {"<?xml version=\"1.0\"?>\n<kml xmlns=\"http://www.opengis.net/kml/2.2\">\n", -2},
        {"<?xml version=\"1.0\"?>\n" + std::string(12, '\n') + "<gpx>\n", -2},  // not near the start
        {"", -2},
    };
    // A UI per case, so each case's message list starts empty.
    for (const auto& c : cases) {
        ScriptedUi ui;
        CKuvoDoc doc(app_, ui);
        doc.project.koorType = kGeographic;
        EXPECT_EQ(ReadGpxFile(doc, Write("h.gpx", c.head + body), kAutoMeridian), c.result) << c.head;
        // A refused file adds no points: the count is 1 only for accepted headers.
        EXPECT_EQ(doc.project.Count(), c.result == 1 ? 1 : 0) << c.head;
        EXPECT_EQ(ui.messages, c.result == 1 ? std::vector<std::string>{} : std::vector<std::string>{kNoGpx}) << c.head;
    }
    ScriptedUi ui;
    CKuvoDoc doc(app_, ui);
    // The path does not exist, so the result is -1 with the cannot-open text rather than the
    // not-GPX one.
    EXPECT_EQ(ReadGpxFile(doc, tmp_.File("fehlt.gpx"), kAutoMeridian), -1);
    EXPECT_EQ(ui.messages, std::vector<std::string>{kCannotOpen});
}

// In each cut, the complete waypoint before it survives and the unfinished element adds nothing:
// no point for an unfinished name, start tag or attribute.
TEST_F(GpxFile, AFileEndingInsideAnElementKeepsThePointsBefore) {
    for (const std::string cut :
         {"<wpt lat=\"52\" lon=\"10\">\n<name>unvollst", "<trkpt lat=\"52\" lon=\"10\"", "<wpt lat"}) {
        const auto doc = Read(kHead + Wpt("<name>vollst\xC3\xA4ndig</name>\n") + cut);
        ASSERT_EQ(doc->project.Count(), 1) << cut;
        EXPECT_EQ(doc->project.Points()[0].name, "vollst\xE4ndig");
    }
}

// A file cut off keeps what was read and says so, with the line it ends on;
// a whole file says nothing.
TEST_F(GpxFile, ACutFileKeepsItsPointsAndSaysWhereItEnds) {
    // Each case gives the points expected and whether the end is missing. "</gpx >" with a blank
    // and a final "</gpx>" without a newline count as whole. A file whose tracks are closed but
    // whose root end tag is missing, or whose root end tag is cut ("</gp"), counts as cut.
    const std::string waypoint = Wpt("<name>vollst\xC3\xA4ndig</name>\n");
    const struct {
        const char* what;
        std::string text;
        int points;
        bool cut;
    } cases[] = {
        {"whole", Gpx(waypoint + "<trk><trkseg>\n" + Trkpt(50, 9) + "</trkseg></trk>\n"), 2, false},
        {"root end tag with a blank", kHead + waypoint + "</gpx >", 1, false},
        {"root end tag on a line of its own without a line end", kHead + waypoint + "</gpx>", 1, false},
        {"empty root in one tag", "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" creator=\"x\"/>\n", 0, false},
        {"inside a waypoint's name", kHead + waypoint + "<wpt lat=\"52\" lon=\"10\">\n<name>unvollst", 1, true},
        {"inside a track point's start tag", kHead + "<trk><trkseg>\n" + Trkpt(50, 9) + "<trkpt lat=\"52\" lon=\"10\"",
         1, true},
        {"inside a waypoint's start tag", kHead + waypoint + "<wpt lat", 1, true},
        {"before the root end tag", kHead + waypoint + waypoint, 2, true},
        {"after the track's end", kHead + "<trk><trkseg>\n" + Trkpt(50, 9) + "</trkseg></trk>\n", 1, true},
        {"inside the root end tag", kHead + waypoint + "</gp", 1, true},
        {"right after the root start tag", kHead, 0, true},
    };
    for (const auto& c : cases) {
        CFlaeche f;
        const oReadResult r = ReadBytes(c.text, f);
        // Cut or not, the status is kReadOk: a cut never turns into a failure.
        EXPECT_EQ(r.status, kReadOk) << c.what;
        EXPECT_EQ(f.Count(), c.points) << c.what;
        EXPECT_EQ(r.message, c.cut ? CutMessage(c.points) : "") << c.what;
        // For a cut file, line reports the last line of the text; for a whole one it stays 0.
        EXPECT_EQ(r.line, c.cut ? LastLine(c.text) : 0u) << c.what;
    }

    // Appended to a project: the points of this file are counted.
    CFlaeche f;
    f.AddPoint(Pt(9, 50, kTypeSingle, "alt"));
    const oReadResult r = ReadBytes(kHead + waypoint + waypoint, f);
    EXPECT_EQ(f.Count(), 3);
    // The note counts only the 2 points of this file, not the 3 now in the project.
    EXPECT_EQ(r.message, CutMessage(2));
}

// Wherever a file is cut, it is refused or read with the note, until its
// root element has ended.
TEST_F(GpxFile, EveryCutOfAFileIsRefusedOrSaysSo) {
    // The complete text holds 4 points: two waypoints and two track points. Every prefix of it is
    // read, from empty to whole.
    const std::string whole = Gpx(Wpt("<name>Punkt eins</name>\n") + "<trk><trkseg>\n" + Trkpt(50, 9) + Trkpt(50.1, 9) +
                                  "</trkseg></trk>\n" + Wpt("<name>Punkt zwei</name>\n", "lat=\"51\" lon=\"10\""));
    // The index just past "</gpx>"; only prefixes this long or longer hold the root's end tag,
    // plus possibly the final newline.
    const std::size_t rootEnd = whole.find("</gpx>") + 6;
    for (std::size_t cut = 0; cut <= whole.size(); ++cut) {
        CFlaeche f;
        const oReadResult r = ReadBytes(whole.substr(0, cut), f);
        // A refusal is allowed only while the prefix is shorter than the header, that is before
        // the root start tag is complete.
        if (r.status == kReadWrongKind) {
            EXPECT_LT(cut, kHead.size()) << cut;
            continue;
        }
        ASSERT_EQ(r.status, kReadOk) << cut;
        // Before the root end, the note must name exactly the points read so far; from it on,
        // nothing.
        EXPECT_EQ(r.message, cut < rootEnd ? CutMessage(f.Count()) : "") << cut;
        if (cut >= rootEnd) {
            EXPECT_EQ(f.Count(), 4) << cut;
        }
    }
}

// Samples of other programs: whole, they read without a note; their first
// 100 bytes or their first half are refused or read with it, never silently.
TEST_F(GpxFile, CutSamplesOfOtherProgramsAreNeverReadSilently) {
    KUVO_SKIP_WITHOUT_REALWORLD("gpx");
    // The helper returns the number of sample files checked; at least 19 must be present.
    EXPECT_GE(test::ExpectCutSamplesNeverReadSilently("gpx", ReadGpx, kNoGpx), 19);
}

// Opening and importing show the note as opening a cut project file does;
// reloading a file that is still being written does not stop the user.
TEST_F(GpxFile, OpeningOrImportingACutFileShowsTheNoteLikeACutProjectFile) {
    // A Gauss-Krüger project of 3 points is saved and its last 10 bytes removed, to get the note a
    // cut project file gives when opened.
    CFlaeche project = test::Project(kGaussKrueger);
    project.meridian = 9;
    for (int i = 0; i < 3; ++i) project.AddPoint(Pt(3500000 + i, 5800000, kTypeSingle, "P"));
    const std::string prj = tmp_.File("feld.prj");
    oSettings display;
    ASSERT_EQ(WriteProject(project, prj, 4.2f, display), 1);
    const std::string prjBytes = basetest::ReadBytes(prj);
    basetest::WriteBytes(prj, prjBytes.substr(0, prjBytes.size() - 10));
    {
        ScriptedUi ui;
        CKuvoDoc doc(app_, ui);
        ASSERT_TRUE(doc.OnOpenDocument(prj));
        // The project-file note, built by the same CutMessage, is the form the GPX note must
        // match.
        EXPECT_EQ(ui.messages, std::vector<std::string>{CutMessage(doc.project.Count())});
    }

    // One waypoint and an open track with one point: 2 points, and no end tags at all.
    const std::string body = Wpt("<name>erster</name>\n") + "<trk><trkseg>\n" + Trkpt(50, 9);
    const std::string cut = Write("cut.gpx", kHead + body);
    {
        ScriptedUi ui;
        CKuvoDoc doc(app_, ui);
        ASSERT_TRUE(doc.OnOpenDocument(cut));
        EXPECT_EQ(doc.project.Count(), 2);
        EXPECT_EQ(ui.messages, std::vector<std::string>{CutMessage(2)});
        // The document keeps the read's result, including the last line of the cut file.
        EXPECT_EQ(doc.lastRead.line, LastLine(kHead + body));

        // A logger writing the file: reloading reads on without the dialog.
        basetest::WriteBytes(cut, kHead + body + Trkpt(50.1, 9));
        // Moves the file's write time 5 s forward, as a logger appending to the file would.
        std::filesystem::last_write_time(cut, std::filesystem::last_write_time(cut) + std::chrono::seconds(5));
        ASSERT_TRUE(doc.ReloadDocument());
        EXPECT_EQ(doc.project.Count(), 3);
        // The reload reads the third point, but the UI still holds only the note from opening.
        EXPECT_EQ(ui.messages.size(), 1u);
    }
    {
        ScriptedUi ui;
        ui.files = {cut};
        CKuvoDoc doc(app_, ui);
        doc.project.koorType = kGaussKrueger;
        doc.project.meridian = 9;
        doc.project.AddPoint(Pt(3500000, 5800000, kTypeSingle, "alt"));
        CmdImportGpx(doc);
        // Appending into a project that already has a point: 1 old plus the 3 points now in the
        // file.
        EXPECT_EQ(doc.project.Count(), 1 + 3);
        // The note counts the 3 points of the file, not the project's 4.
        EXPECT_EQ(ui.messages, std::vector<std::string>{CutMessage(3)});
        EXPECT_TRUE(doc.IsModified());
        EXPECT_EQ(doc.fileExt, "gpx");
    }
}

// One waypoint at 50.0 N 9.7 E with height 123.5 is read into each system. The expected position
// comes from CTrans with the same meridian.
TEST_F(GpxFile, PositionsAreConvertedIntoTheProjectsSystem) {
    const std::string file =
        Write("p.gpx", Gpx(Wpt("<ele>123.5</ele>\n<name>Kirchturm</name>\n", "lat=\"50.000000\" lon=\"9.700000\"")));
    struct Case {
        int koorType;
        int meridian;
    } cases[] = {
        {kGaussKrueger, kAutoMeridian}, {kGaussKrueger, 12}, {kUtm, kAutoMeridian}, {kGeographic, kAutoMeridian}};
    for (const Case& c : cases) {
        // The document starts without a meridian; the meridian passed to the reader decides the
        // zone.
        auto doc = Doc(c.koorType, kAutoMeridian);
        ASSERT_EQ(ReadGpxFile(*doc, file, c.meridian), 1);
        ASSERT_EQ(doc->project.Count(), 1);
        CTrans t(0, c.meridian);
        double x = 0, y = 0, h = 0;
        t.FromWgs84(static_cast<KoordSystem>(c.koorType), c.meridian, 50.0, 9.7, 123.5, x, y, h);
        const oPunkt& p = doc->project.Points()[0];
        EXPECT_NEAR(p.x, x, 1e-6) << c.koorType << "/" << c.meridian;
        EXPECT_NEAR(p.y, y, 1e-6) << c.koorType << "/" << c.meridian;
        EXPECT_FLOAT_EQ(p.height, 123.5f);  // as the file gives it
        // A project without meridian takes the one the conversion used.
        if (c.koorType != kGeographic) {
            // At 9.7 E both automatic choices give meridian 9: the nearest multiple of 3 for
            // Gauss-Krüger, and the centre of the 6-degree zone from 6 to 12 E for UTM. A given 12
            // is kept.
            EXPECT_EQ(doc->project.meridian, c.meridian == 12 ? 12 : 9);
        }
    }
}

TEST_F(GpxFile, ReadingReportsProgressAndNamesAnEmptyProject) {
    std::string body = "<trk><trkseg>\n";
    // 120 track points stepping 1e-4 degrees north.
    for (int i = 0; i < 120; ++i) body += Trkpt(50 + i * 1e-4, 9);
    auto doc = Doc();
    const std::string path = Write("Feldrand.Nord.gpx", Gpx(body + "</trkseg></trk>\n"));
    ASSERT_EQ(ReadGpxFile(*doc, path, kAutoMeridian), 1);
    EXPECT_EQ(doc->project.Count(), 120);
    // The first report comes early, the next only after 100 ms.
    EXPECT_EQ(ui_.statuses, (std::vector<std::string>{"64 Punkte gelesen"}));
    // The title is the file name without its last extension: "Feldrand.Nord.gpx" gives
    // "Feldrand.Nord", and the inner dot stays.
    EXPECT_EQ(doc->project.titel, "Feldrand.Nord");
    EXPECT_EQ(doc->title, "Feldrand.Nord");
    EXPECT_EQ(doc->project.datum, FileDateText(path));
    // writing is cleared again once the read ends.
    EXPECT_FALSE(app_.writing);

    doc->project.titel = "Schlag 7";
    // A title already set is not replaced, and the second read doubles the count to 240.
    ASSERT_EQ(ReadGpxFile(*doc, path, kAutoMeridian), 1);  // appends, keeps the title
    EXPECT_EQ(doc->project.Count(), 240);
    EXPECT_EQ(doc->project.titel, "Schlag 7");
}

// Every sample file from other programs opens; the point count is what
// gpsbabel reads as waypoints and track points, less what this reader leaves
// out on purpose.
TEST_F(GpxFile, SampleFilesOfOtherProgramsOpenWithGpsbabelsPointCount) {
    // The expected count comes from gpsbabel, so without it there is nothing to compare.
    if (!Installed("gpsbabel")) GTEST_SKIP() << "gpsbabel is not installed";
    KUVO_SKIP_WITHOUT_REALWORLD("gpx");
    const std::string folder = test::RealWorldFolder("gpx");
    // Waypoints named "Parking..." that are neither caches nor symbols are
    // left out. Route points (<rtept>) are not read at all, so the routes of
    // basecamp, bounds-test, expertgps, holux, test and the gpx1.x samples
    // do not count.
    const std::map<std::string, int> leftOut = {{"garmin_symbols.gpx", 1}, {"expertgps.gpx", 1}};
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string path = entry.path().string();
        if (entry.path().extension() != ".gpx") continue;
        ++files;
        const std::string name = entry.path().filename().string();
        // gpsbabel's waypoints plus track points, minus the points this reader drops, per file.
        const int expected =
            static_cast<int>(GpsbabelPositions(path, "-w").size() + GpsbabelPositions(path, "-t").size()) -
            (leftOut.count(name) ? leftOut.at(name) : 0);
        ScriptedUi ui;
        CKuvoDoc doc(app_, ui);
        doc.project.koorType = kGeographic;
        // A file without points (empty.gpx) says so.
        EXPECT_EQ(ImportGpxFile(doc, path), expected > 0 ? kReadOk : kReadWrongKind) << path;
        EXPECT_EQ(doc.project.Count(), expected) << path;
        for (const oPunkt& p : doc.project.Points()) {
            // The project is geographic, so each point must lie within ±180 longitude and ±90
            // latitude and carry a code or a name.
            ASSERT_TRUE(std::fabs(p.x) <= 180 && std::fabs(p.y) <= 90) << path;
            ASSERT_NE(p.code.size() + p.name.size(), 0u) << path;
        }
    }
    EXPECT_GE(files, 19);
}

// --- writing -------------------------------------------------------------------

class GpxExport : public GpxFile {
protected:
    // A geographic project: what is written is what the project holds.
    std::unique_ptr<CKuvoDoc> Field() {
        // A geographic field of 13 points: a single point, a base station, a 4-vertex area, a
        // 2-point line, a 3-vertex area, a cache with height 0, and a type-44 point without
        // height.
        auto doc = Doc(kGeographic);
        CFlaeche& f = doc->project;
        f.AddPoint(Pt(9.10, 50.10, kTypeSingle, "Gr\xF6\337e & <Ecke>"));
        f.AddPoint(Pt(9.11, 50.11, kTypeBase, "Basis"));
        test::AddArea(f, {{9.0, 50.0}, {9.001, 50.0}, {9.001, 50.001}, {9.0, 50.001}});
        f.AddPoint(Pt(9.2, 50.2, kTypeNewLine, "Weg"));
        f.AddPoint(Pt(9.21, 50.21, kTypeLine));
        test::AddArea(f, {{9.3, 50.3}, {9.301, 50.3}, {9.301, 50.301}});
        oPunkt cache = Pt(9.4, 50.4, 20);
        cache.code = "GC12345";
        cache.height = 0;
        f.AddPoint(cache);
        oPunkt unknown = Pt(9.5, 50.5, 44, "Hinweis");
        unknown.height = kNoHeight;
        f.AddPoint(unknown);
        // Index 3 is the first area's second vertex and gets a time; index 4, its third vertex,
        // loses its height.
        f.Edit(3)->time = ToJulian(1, 5, 2024, HoursOf(12, 34, 56));
        f.Edit(4)->height = kNoHeight;
        // Recomputes extent and figures so the areas are complete before export.
        f.Recompute(Remeasure::kExtentAndFigures);
        return doc;
    }

    std::string Export(CKuvoDoc& doc, const std::string& name = "out.gpx") {
        const std::string path = tmp_.File(name);
        // Default options; a failure is recorded, but the path is returned anyway.
        EXPECT_EQ(ExportGpxFile(doc, path, {}), 1);
        return path;
    }
};

TEST_F(GpxExport, WritesWaypointsAndEveryAreaAndLineAsATrack) {
    auto doc = Field();
    const std::string bytes = basetest::ReadBytes(Export(*doc));
    // The export starts with a declaration that has standalone="yes" and a CRLF, the header form
    // the reader accepts.
    EXPECT_EQ(bytes.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n", 0), 0u);
    EXPECT_TRUE(IsValidUtf8(bytes));

    pugi::xml_document xml;
    ASSERT_TRUE(xml.load_string(bytes.c_str()));
    const pugi::xml_node gpx = xml.child("gpx");
    EXPECT_STREQ(gpx.attribute("version").value(), "1.1");
    const pugi::xml_node bounds = gpx.first_child();
    EXPECT_STREQ(bounds.name(), "bounds");
    // Around the written points only: the text point "Hinweis" is written
    // and counts, the base station is not and does not.
    EXPECT_STREQ(bounds.attribute("minlat").value(), "50.000000");
    EXPECT_STREQ(bounds.attribute("minlon").value(), "9.000000");
    EXPECT_STREQ(bounds.attribute("maxlat").value(), "50.500000");
    EXPECT_STREQ(bounds.attribute("maxlon").value(), "9.500000");

    // Single points and types from 20 on, in project order.
    std::vector<std::string> names, eles;
    for (pugi::xml_node w : gpx.children("wpt")) {
        names.push_back(w.child_value("name"));
        eles.push_back(w.child("ele") ? w.child_value("ele") : "-");
    }
    // The code-page name is written as UTF-8, and "&" and "<...>" survive because pugixml reads
    // them back from their escaped form.
    EXPECT_EQ(names, (std::vector<std::string>{"Gr\xC3\xB6\xC3\237e & <Ecke>", "GC12345", "Hinweis"}));
    // A waypoint's height has six decimals, and heights of 0 or unknown give no <ele>.
    EXPECT_EQ(eles, (std::vector<std::string>{"100.000000", "-", "-"}));  // 0 and unknown heights: no ele
    EXPECT_STREQ(gpx.child("wpt").attribute("lat").value(), "50.100000");
    EXPECT_STREQ(gpx.child("wpt").attribute("lon").value(), "9.100000");

    // Each area a closed track of its ring, the line a track of its own.
    std::vector<std::string> layout;
    for (pugi::xml_node trk : gpx.children("trk")) {
        std::string item;
        for (pugi::xml_node n : trk.children()) {
            std::string part = n.name();
            if (part == "number" || part == "name") part += "=" + std::string(n.child_value());
            if (part == "trkseg")
                part +=
                    "(" + std::to_string(std::distance(n.children("trkpt").begin(), n.children("trkpt").end())) + ")";
            item += part + " ";
        }
        layout.push_back(item);
    }
    // Each area becomes a track with a number and extensions. Its segment repeats the first vertex
    // to close the ring: 4 + 1 = 5 and 3 + 1 = 4 points. The line takes its first point's name,
    // gets number 3, no extensions, and keeps its 2 points.
    EXPECT_EQ(layout, (std::vector<std::string>{"number=1 extensions trkseg(5) ", "number=2 extensions trkseg(4) ",
                                                "name=Weg number=3 trkseg(2) "}));
    const pugi::xml_node trk = gpx.child("trk");
    // The first track's label element carries the overlay namespace.
    EXPECT_STREQ(trk.child("extensions").child("label").attribute("xmlns").value(),
                 "http://www.topografix.com/GPX/gpx_overlay/0/3");
    const pugi::xml_node start = trk.child("trkseg").first_child();
    EXPECT_STREQ(start.attribute("lat").value(), "50.000000");
    EXPECT_STREQ(start.attribute("lon").value(), "9.000000");
    const pugi::xml_node second = start.next_sibling();
    EXPECT_STREQ(second.attribute("lat").value(), "50.000000");
    EXPECT_STREQ(second.attribute("lon").value(), "9.001000");
    // A track point's height has two decimals, unlike a waypoint's six.
    EXPECT_STREQ(second.child_value("ele"), "100.00");
    EXPECT_STREQ(second.child_value("time"), "2024-05-01T12:34:56Z");
    // The third vertex had its height set to unknown and no time of its own, so it gets neither
    // element.
    EXPECT_FALSE(second.next_sibling().child("ele"));  // unknown height
    EXPECT_FALSE(second.next_sibling().child("time"));
    // The ring is closed by repeating the first vertex at 50.0 N 9.0 E.
    const pugi::xml_node closing = trk.child("trkseg").last_child();
    EXPECT_STREQ(closing.attribute("lat").value(), "50.000000");
    EXPECT_STREQ(closing.attribute("lon").value(), "9.000000");
}

TEST_F(GpxExport, AnAreaALineOrNothingWrittenWithoutSinglePoints) {
    auto doc = Doc(kGeographic);
    // A square area alone: no waypoints, but a track and bounds.
    AddSquare(doc->project, 9.0, 50.0, 0.001);
    const std::string bytes = basetest::ReadBytes(Export(*doc));
    pugi::xml_document xml;
    ASSERT_TRUE(xml.load_string(bytes.c_str()));
    EXPECT_TRUE(xml.child("gpx").child("bounds"));
    EXPECT_FALSE(xml.child("gpx").child("wpt"));
    EXPECT_TRUE(xml.child("gpx").child("trk"));

    // Nothing but a line: its track (a recording used to give an empty file).
    auto lines = Doc(kGeographic);
    lines->project.AddPoint(Pt(9, 50, kTypeNewLine, "Spur"));
    lines->project.AddPoint(Pt(9.1, 50, kTypeLine));
    pugi::xml_document line;
    ASSERT_TRUE(line.load_string(basetest::ReadBytes(Export(*lines, "lines.gpx")).c_str()));
    // The track's name comes from the line's first point.
    EXPECT_STREQ(line.child("gpx").child("trk").child_value("name"), "Spur");
    EXPECT_EQ(std::distance(line.child("gpx").child("trk").child("trkseg").children("trkpt").begin(),
                            line.child("gpx").child("trk").child("trkseg").children("trkpt").end()),
              2);
    EXPECT_FALSE(line.child("gpx").child("wpt"));

    // Nothing the format takes: said, and no file.
    auto bases = Doc(kGeographic);
    bases->project.AddPoint(Pt(9, 50, kTypeBase, "Basis"));
    // A project with only a base station has nothing GPX takes: the export returns 0, shows a
    // message and creates no file.
    EXPECT_EQ(ExportGpxFile(*bases, tmp_.File("basis.gpx"), {}), 0);
    ASSERT_EQ(ui_.messages.size(), 1u);
    EXPECT_EQ(ui_.messages[0].rfind("\n\n     Keine Punkte f\xFCr GPX: es nimmt Einzelpunkte", 0), 0u)
        << ui_.messages[0];
    EXPECT_FALSE(std::filesystem::exists(tmp_.File("basis.gpx")));
    // What is left out is said too.
    ui_.statuses.clear();
    Export(*Field(), "mit-basis.gpx");
    // The Field project has 13 points; only the base station is not written.
    EXPECT_NE(std::find(ui_.statuses.begin(), ui_.statuses.end(),
                        "1 von 13 Punkten nicht geschrieben (es nimmt Einzelpunkte und Symbole als Wegpunkte, "
                        "Fl\344chen und Linien als Tracks auf)"),
              ui_.statuses.end());
}

// The export starts from the project's own system, not always Gauss-KrÃ¼ger.
TEST_F(GpxExport, ConvertsFromTheProjectsOwnSystem) {
    // The same point near 50.0 N 9.7 E, given in each system. Gauss-Krüger's easting 3550166.7
    // carries zone digit 3 for meridian 9, and UTM's carries zone number 32 in front. The
    // geographic case is the position itself.
    const struct {
        int koorType, meridian;
        double x, y;
    } cases[] = {
        {kUtm, 9, 32550166.7, 5538865.5},         {kUtm, kAutoMeridian, 32550166.7, 5538865.5},
        {kGaussKrueger, 9, 3550166.7, 5540865.5}, {kGaussKrueger, kAutoMeridian, 3550166.7, 5540865.5},
        {kGeographic, kAutoMeridian, 9.7, 50.0},
    };
    for (const auto& c : cases) {
        auto doc = Doc(c.koorType, c.meridian);
        doc->project.AddPoint(Pt(c.x, c.y, kTypeSingle, "Messpunkt"));
        pugi::xml_document xml;
        ASSERT_TRUE(xml.load_string(basetest::ReadBytes(Export(*doc)).c_str()));
        CTrans t;
        double lat, lon, h;
        // The expected latitude and longitude come from CTrans with height 100; the next two
        // checks confirm they are near 50.0 N 9.7 E.
        t.ToWgs84(static_cast<KoordSystem>(c.koorType), c.meridian, c.x, c.y, 100, lat, lon, h);
        const pugi::xml_node w = xml.child("gpx").child("wpt");
        EXPECT_NEAR(w.attribute("lat").as_double(), lat, 1e-6) << c.koorType;
        EXPECT_NEAR(w.attribute("lon").as_double(), lon, 1e-6) << c.koorType;
        EXPECT_NEAR(w.attribute("lat").as_double(), 50.0, 0.05) << c.koorType;
        EXPECT_NEAR(w.attribute("lon").as_double(), 9.7, 0.05) << c.koorType;
    }
}

// A Gauss-Krüger project several degrees wide: its grid rectangle is no
// rectangle of latitude and longitude, and the bounds must still hold every
// point written.
TEST_F(GpxExport, BoundsHoldEveryWrittenPointOfAWideProject) {
    auto doc = Doc(kGaussKrueger, 9);
    CFlaeche& f = doc->project;
    // About 3.5 degrees of longitude on either side of the meridian, from 47 to 55 degrees north.
    f.AddPoint(Pt(3250000, 5210000, kTypeSingle, "S\374dwest"));
    f.AddPoint(Pt(3750000, 6090000, kTypeSingle, "Nordost"));
    f.AddPoint(Pt(3500000, 5650000, 20, "Mitte"));
    test::AddArea(f, {{3250000, 6090000}, {3260000, 6090000}, {3750000, 5210000}, {3740000, 5210000}});
    f.AddPoint(Pt(3100000, 5650000, kTypeNewLine, "Weg"));
    // The line's ends are 400 km either side of the central easting at the same northing. In
    // longitude they spread more than 6 degrees, as the check below requires.
    f.AddPoint(Pt(3900000, 5650000, kTypeLine));
    f.Recompute(Remeasure::kExtentAndFigures);

    pugi::xml_document xml;
    ASSERT_TRUE(xml.load_string(basetest::ReadBytes(Export(*doc)).c_str()));
    const pugi::xml_node gpx = xml.child("gpx");
    const pugi::xml_node bounds = gpx.first_child();
    ASSERT_STREQ(bounds.name(), "bounds");
    const double minLat = bounds.attribute("minlat").as_double(), maxLat = bounds.attribute("maxlat").as_double();
    const double minLon = bounds.attribute("minlon").as_double(), maxLon = bounds.attribute("maxlon").as_double();
    EXPECT_GT(maxLon - minLon, 6);

    std::vector<pugi::xml_node> written;
    for (pugi::xml_node w : gpx.children("wpt")) written.push_back(w);
    for (pugi::xml_node trk : gpx.children("trk"))
        for (pugi::xml_node seg : trk.children("trkseg"))
            for (pugi::xml_node t : seg.children("trkpt")) written.push_back(t);
    // 3 waypoints (two singles and the type-20 point), the area's 4 vertices plus its closing one,
    // and the line's 2 points.
    ASSERT_EQ(written.size(), 3u + 5u + 2u);  // the area's ring closed, the line
    double lowLat = 90, highLat = -90, lowLon = 180, highLon = -180;
    for (const pugi::xml_node& n : written) {
        const double lat = n.attribute("lat").as_double(), lon = n.attribute("lon").as_double();
        EXPECT_TRUE(lat >= minLat && lat <= maxLat && lon >= minLon && lon <= maxLon)
            << n.attribute("lat").value() << " " << n.attribute("lon").value();
        lowLat = std::min(lowLat, lat), highLat = std::max(highLat, lat);
        lowLon = std::min(lowLon, lon), highLon = std::max(highLon, lon);
    }
    // And no wider than the points: each side touches one.
    EXPECT_EQ(minLat, lowLat);
    EXPECT_EQ(maxLat, highLat);
    EXPECT_EQ(minLon, lowLon);
    EXPECT_EQ(maxLon, highLon);
}

TEST_F(GpxExport, OwnFileReadsBackWithNamesTimesAndPositions) {
    auto doc = Field();
    const std::string path = Export(*doc);
    const auto back = Doc(kGeographic);
    ASSERT_EQ(ReadGpxFile(*back, path, kAutoMeridian), 1);
    const CFlaeche& f = back->project;
    // Waypoints come back with the default type; each track as a line: the
    // two areas' closed rings and the line.
    ASSERT_EQ(f.Count(), 3 + 5 + 4 + 2);
    EXPECT_EQ(f.Points()[0].name, "Gr\xF6\337e & <Ecke>");
    EXPECT_EQ(f.Points()[0].type, 1);
    // The default point height written as <ele> comes back as 100.
    EXPECT_FLOAT_EQ(f.Points()[0].height, 100);
    EXPECT_EQ(f.Points()[1].code, "GC12345");
    EXPECT_EQ(f.Points()[2].name, "");  // "Hinweis" is shorter than 9 letters
    EXPECT_EQ(f.Points()[2].code, "Hinweis");
    // Each track starts with 19 and continues with 18: the 5-point ring, the 4-point ring, then
    // the line.
    const std::vector<int> types = {19, 18, 18, 18, 18, 19, 18, 18, 18, 19, 18};
    for (int i = 0; i < 11; ++i) EXPECT_EQ(f.Points()[3 + i].type, types[i]) << i;
    // Index 4 is the first ring's second point, the vertex that was given a time.
    EXPECT_EQ(FormatDateTime(f.Points()[4].time), "01.05.2024_12:34:56");
    EXPECT_EQ(f.Points()[5].time, 0);
    EXPECT_NEAR(f.Points()[4].x, 9.001, 1e-9);
    EXPECT_NEAR(f.Points()[4].y, 50.0, 1e-9);
    // Index 12 is the line's first point: 3 waypoints plus 5 plus 4 ring points come before it.
    EXPECT_NEAR(f.Points()[12].x, 9.2, 1e-9);  // the line
}

TEST_F(GpxExport, AFailedWriteIsReportedAndKeepsTheOldFile) {
    auto doc = Field();
    const std::string path = tmp_.File("alt.gpx");
    basetest::WriteBytes(path, "alter Inhalt");
    const std::vector<std::string> before = basetest::FolderEntries(tmp_.Path());
    {
        // A 100-byte file size limit makes the write fail partway; the limit ends with the block.
        basetest::ScopedFileSizeLimit limit(100);
        EXPECT_EQ(ExportGpxFile(*doc, path, {}), 0);
    }
    // The file already there keeps its old bytes, and only the disk-full message is shown.
    EXPECT_EQ(basetest::ReadBytes(path), "alter Inhalt");
    EXPECT_EQ(ui_.messages, std::vector<std::string>{basetest::kCannotWriteFull});
    EXPECT_EQ(basetest::FolderEntries(tmp_.Path()), before);  // no temporary file left

    // A path in a folder that does not exist also returns 0 and adds a second message.
    EXPECT_EQ(ExportGpxFile(*doc, tmp_.File("kein/ordner/x.gpx"), {}), 0);
    EXPECT_EQ(ui_.messages.size(), 2u);
}

TEST_F(GpxExport, IndependentReadersSeeOurPointsWhereWePutThem) {
    // A Gauss-Krüger project, meridian 9: three single points and two squares, exported and read
    // by outside tools.
    auto doc = Doc(kGaussKrueger, 9);
    CFlaeche& f = doc->project;
    for (int i = 0; i < 3; ++i) f.AddPoint(Pt(3500000 + i * 250, 5800000 + i * 100, kTypeSingle, "Grenzstein"));
    AddSquare(f, 3501000, 5801000, 100);
    AddSquare(f, 3502000, 5801000, 50);
    const std::string path = Export(*doc);

    // Expected positions come from the project's own conversion to WGS84.
    CFromProject toWgs(f);
    std::vector<LatLon> waypoints, trackpoints;
    LatLon ringStart{};
    for (std::size_t i = 0; i < f.Points().size(); ++i) {
        const oPunkt& p = f.Points()[i];
        double lat, lon, h;
        toWgs.Convert(p.x, p.y, p.height, lat, lon, h);
        if (p.type == kTypeSingle) waypoints.push_back({lat, lon});
        if (p.type == kTypeNewArea) ringStart = {lat, lon};
        if (p.type == kTypeAreaPoint || p.type == kTypeNewArea) trackpoints.push_back({lat, lon});
        // Each ring closed by its first vertex.
        if (p.type == kTypeAreaPoint && (i + 1 == f.Points().size() || f.Points()[i + 1].type != kTypeAreaPoint))
            trackpoints.push_back(ringStart);
    }
    const auto same = [](const std::vector<LatLon>& got, const std::vector<LatLon>& want, const char* what) {
        ASSERT_EQ(got.size(), want.size()) << what;
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].lat, want[i].lat, 1e-6) << what << i;
            EXPECT_NEAR(got[i].lon, want[i].lon, 1e-6) << what << i;
        }
    };

    if (Installed("gpsbabel")) {
        same(GpsbabelPositions(path, "-w"), waypoints, "gpsbabel waypoints");
        same(GpsbabelPositions(path, "-t"), trackpoints, "gpsbabel track points");
    }
    if (Installed("ogrinfo")) {
        // ogrinfo must report the 3 waypoints and 10 track points, which are two squares of 4
        // vertices plus 1 closing point each.
        const std::string summary = Shell("ogrinfo -al -so '" + path + "' 2>&1");
        EXPECT_NE(summary.find("Layer name: waypoints\nGeometry: Point\nFeature Count: 3\n"), std::string::npos)
            << summary;
        EXPECT_NE(summary.find("Layer name: track_points\nGeometry: Point\nFeature Count: 10\n"), std::string::npos)
            << summary;
        for (const auto& [layer, want] :
             {std::pair{"waypoints", &waypoints}, std::pair{"track_points", &trackpoints}}) {
            // ogrinfo prints "POINT (lon lat", so longitude is scanned first.
            std::istringstream in(Shell("ogrinfo -q '" + path + "' " + layer + " 2>&1"));
            std::vector<LatLon> got;
            for (std::string line; std::getline(in, line);) {
                LatLon p{};
                if (std::sscanf(line.c_str(), " POINT (%lf %lf", &p.lon, &p.lat) == 2) got.push_back(p);
            }
            same(got, *want, layer);
        }
    }
    // The skip comes last, after whichever tools exist have been checked.
    if (!Installed("gpsbabel") && !Installed("ogrinfo")) GTEST_SKIP() << "neither gpsbabel nor ogrinfo is installed";
}

TEST(GpxTime, WrittenAsIso8601AndReadBack) {
    // 3.999 s is written as 03: seconds are cut, not rounded.
    const double jd = ToJulian(9, 3, 2021, HoursOf(7, 5, 3.999));
    EXPECT_EQ(GpxTimeText(jd), "2021-03-09T07:05:03Z");
    // Yet 59.99999 s carries into the next second and rolls the date into the next year. A value
    // this close to a whole second counts as that second.
    EXPECT_EQ(GpxTimeText(ToJulian(31, 12, 1999, HoursOf(23, 59, 59.99999))), "2000-01-01T00:00:00Z");
    // Reading the text back gives the cut time, 07:05:03.
    EXPECT_NEAR(ParseGpxTime(GpxTimeText(jd), true), ToJulian(9, 3, 2021, HoursOf(7, 5, 3)), 1e-8);
}

// --- the menu commands -------------------------------------------------------

TEST_F(GpxFile, ImportCommandAsksForTheMeridianAndKeepsAnUndoCopy) {
    const std::string path =
        Write("track.gpx", Gpx("<trk><trkseg>" + Trkpt(50.0, 9.7) + Trkpt(50.1, 9.8) + "</trkseg></trk>\n"));
    const struct {
        int answer;
        int meridian;  // of the project afterwards; 0: the command ended
    } cases[] = {{1, 9}, {2, 6}, {3, 9}, {4, 12}, {0, 0}};
    for (const auto& c : cases) {
        ScriptedUi ui;
        ui.answers = {c.answer};
        ui.files = {path};
        CKuvoDoc doc(app_, ui);
        doc.project.koorType = kGaussKrueger;
        doc.project.AddPoint(Pt(3500000, 5800000, kTypeSingle, "alt"));
        doc.project.meridian = kAutoMeridian;
        doc.project.diffStart = 0;
        CmdImportGpx(doc);
        // The project has no meridian, so the command asks for the zone digit exactly once.
        ASSERT_EQ(ui.questions.size(), 1u);
        EXPECT_EQ(ui.questions[0], "Kennziffer der GK-Koordinaten ?|Auto|2|3|4|");
        if (c.meridian == 0) {
            // A cancel ends the command before the file dialog and leaves the project as it was.
            EXPECT_TRUE(ui.filters.empty());  // no file dialog
            EXPECT_EQ(doc.project.Count(), 1);
            EXPECT_FALSE(doc.IsModified());
            continue;
        }
        EXPECT_EQ(ui.filters, std::vector<std::string>{"Import/Konvert GPX (*.gpx)|*.gpx|Alle Dateien (*.*)|*.*|"});
        EXPECT_EQ(doc.project.Count(), 3);
        EXPECT_EQ(doc.project.meridian, c.meridian) << c.answer;
        // The easting's millions digit is the zone digit, meridian / 3: 6 gives 2, 9 gives 3, 12
        // gives 4.
        EXPECT_EQ(static_cast<int>(doc.project.Points()[1].x / 1e6), c.meridian / 3) << c.answer;  // zone digit
        // The undo copy holds the project as it was before the import: its one old point.
        EXPECT_EQ(doc.history.Newest().Count(), 1);
        // diffStart becomes 1, the point count before the import, which is where the imported
        // points begin.
        EXPECT_EQ(doc.project.diffStart, 1);
        EXPECT_EQ(doc.filePath, path);
        EXPECT_EQ(doc.fileExt, "gpx");
        EXPECT_FALSE(doc.fileFolder.empty());
        EXPECT_TRUE(doc.IsModified());
        EXPECT_TRUE(doc.settings.Punkte);
        EXPECT_EQ(ui.refreshes, 1);
    }

    // A project with a meridian is not asked; a file that is no GPX changes nothing but the undo copy.
    ScriptedUi ui;
    // A file with the right extension but text that is not GPX.
    ui.files = {Write("liste.gpx", "Punkt;1;2\n")};
    CKuvoDoc doc(app_, ui);
    doc.project.koorType = kGaussKrueger;
    doc.project.meridian = 9;
    doc.project.AddPoint(Pt(3500000, 5800000, kTypeSingle, "alt"));
    CmdImportGpx(doc);
    EXPECT_TRUE(ui.questions.empty());
    EXPECT_EQ(ui.messages, std::vector<std::string>{kNoGpx});
    EXPECT_EQ(doc.project.Count(), 1);
    EXPECT_FALSE(doc.IsModified());
    // A refused import records no file path.
    EXPECT_TRUE(doc.filePath.empty());
}

TEST_F(GpxExport, ExportCommandOffersTheTitleAndAsksBeforeOverwriting) {
    auto doc = Field();
    doc->project.titel = "SCHLAG Nord";
    const std::string path = tmp_.File("vorhanden.gpx");
    basetest::WriteBytes(path, "alt");
    ui_.files = {path, path};
    // The first export answers the overwrite question with 2 and keeps the old file; the second
    // answers 1 and writes it.
    ui_.answers = {2, 1};  // "Nein", then "Ja"
    CmdExportGpx(*doc);
    EXPECT_EQ(basetest::ReadBytes(path), "alt");
    CmdExportGpx(*doc);
    EXPECT_NE(basetest::ReadBytes(path).find("<gpx"), std::string::npos);
    // The offered name comes from the title with only its first letter in capitals: "SCHLAG Nord"
    // becomes "Schlag nord.gpx".
    EXPECT_EQ(ui_.defaultNames[0], "Schlag nord.gpx");
    EXPECT_EQ(ui_.filters[0], "GPS eXchange (*.gpx)|*.gpx|Alle Dateien (*.*)|*.*|");
    // The overwrite question is asked on each of the two exports.
    EXPECT_EQ(ui_.questions.size(), 2u);

    auto empty = Doc();
    // An empty project gives a message instead of a file dialog.
    CmdExportGpx(*empty);
    EXPECT_EQ(ui_.messages.back(), "\n\n\nKeine Punkte vorhanden!");
}

}  // namespace
}  // namespace kuvo
