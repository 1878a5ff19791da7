// What the GPX and KML exports write, byte for byte, and that strict XML
// parsers take it.
#include <gtest/gtest.h>

#include <expat.h>

#include <string>
#include <string_view>
#include <vector>

#include "base/DateTime.h"
#include "formats/FormatIo.h"
#include "formats/Gpx.h"
#include "formats/Kml.h"
#include "model/Flaeche.h"
#include "model/PointTypes.h"
#include "support/Projects.h"

namespace kuvo {
namespace {

using test::Pt;

// Pairs each XML writer with a label for failure messages, so the looping tests below run the same
// checks on both formats.
struct oXmlExport {
    const char* name;
    // Called as writer(project, options, sink) and returns an oWriteResult; the tests pass default
    // options as {}.
    WriterFn writer;
};
// A writer added here goes through both looping tests, which then expect its file to parse
// strictly and its last <name> element to hold the point name.
constexpr oXmlExport kXmlExports[] = {{"gpx", WriteGpx}, {"kml", WriteKml}};

// Writes with default options into an in-memory sink. A failed write is only a non-fatal
// expectation carrying the writer's message, and the bytes are returned anyway, so a byte-for-byte
// comparison still shows what was produced.
std::string Written(WriterFn writer, const CFlaeche& f) {
    CStringSink sink;
    const oWriteResult r = writer(f, {}, sink);
    EXPECT_TRUE(r.ok) << r.message;
    return sink.data;
}

// What a strict XML 1.0 parser makes of a document: the error, or the texts
// of its <name> elements.
struct oStrictRead {
    std::string error;
    std::vector<std::string> names;
};
// Parses the whole buffer in one XML_Parse call marked final, so a document that ends early is an
// error just like one with a forbidden character. With nullptr as encoding, expat takes the
// encoding from the declaration, which is UTF-8 in both exports.
oStrictRead StrictRead(const std::string& bytes) {
    // The callbacks are captureless lambdas, which convert to the plain function pointers expat
    // takes; they reach this state only through the user-data pointer, so it must outlive the
    // parse, as a local does here.
    struct oState {
        oStrictRead result;
        bool inName = false;
    } state;
    XML_Parser parser = XML_ParserCreate(nullptr);
    XML_SetUserData(parser, &state);
    XML_SetElementHandler(
        parser,
        [](void* data, const XML_Char* name, const XML_Char**) {
            auto* s = static_cast<oState*>(data);
            // Every start tag sets or clears the flag, so text is gathered only while the
            // innermost open element is <name>. The parser does no namespace processing, so the
            // name arrives exactly as written.
            s->inName = std::string_view(name) == "name";
            // The entry is added at the start tag, so an empty <name></name> still counts, with an
            // empty text.
            if (s->inName) s->result.names.emplace_back();
        },
        [](void* data, const XML_Char*) { static_cast<oState*>(data)->inName = false; });
    // expat may deliver one element's text in several pieces, for example split around an entity
    // reference such as &lt;, so each piece is appended to the newest entry instead of replacing
    // it.
    XML_SetCharacterDataHandler(parser, [](void* data, const XML_Char* text, int size) {
        auto* s = static_cast<oState*>(data);
        // The text is not null-terminated; size is its length in bytes.
        if (s->inName) s->result.names.back().append(text, static_cast<std::size_t>(size));
    });
    // On failure the message holds expat's line number and error text, which the test output shows
    // beside the format name.
    if (XML_Parse(parser, bytes.data(), static_cast<int>(bytes.size()), XML_TRUE) != XML_STATUS_OK)
        state.result.error = "line " + std::to_string(XML_GetCurrentLineNumber(parser)) + ": " +
                             XML_ErrorString(XML_GetErrorCode(parser));
    // Freed only after the error has been read, because the error queries need the live parser.
    XML_ParserFree(parser);
    return state.result;
}

// Names holding control bytes, as a receiver or a pasted text leaves them,
// used to be written as "&#27;", which XML 1.0 forbids: globe viewers and
// strict parsers refused the whole file. The bytes are dropped now.
TEST(XmlExport, NamesWithControlBytesGiveFilesThatStrictParsersRead) {
    // name is the text stored with the point. read is what the parser must return once the writer
    // has dropped the bytes XML 1.0 forbids and turned the rest into UTF-8. Tab is allowed and
    // must survive, and the last case checks that &, <, > and quotes come back unchanged after
    // escaping.
    const struct {
        const char* name;
        const char* read;
    } cases[] = {
        {"Punkt\001eins", "Punkteins"},
        {"Esc\x1B[0m Ende", "Esc[0m Ende"},
        {"Ende\x1F", "Ende"},
        {"\x02\x03\x04\x05\x06\x07\x08\x0B\x0C\x0E\x0F\x10\x11\x12\x13\x14\x15\x16\x17\x18\x19\x1A\x1C\x1D\x1E", ""},
        {"mit\tTab", "mit\tTab"},
        {"Gr\xF6\337e & <Ecke> \"S\374d\"", "Gr\xC3\xB6\xC3\237e & <Ecke> \"S\xC3\274d\""},
    };
    for (const oXmlExport& format : kXmlExports) {
        for (const auto& c : cases) {
            // A fresh project for each case keeps the point the only named element, apart from the
            // document name the KML writer adds.
            CFlaeche f = test::Project(kGeographic);
            // Pt takes longitude first and latitude second (9.1 comes out as lon, 50.1 as lat in
            // the pinned files). A single point is written as a waypoint in GPX and as a Point
            // placemark in KML.
            f.AddPoint(Pt(9.1, 50.1, kTypeSingle, c.name));
            // Brings the extent and figures up to date before writing, as the project builder
            // below also does.
            f.Recompute(Remeasure::kExtentAndFigures);
            const oStrictRead read = StrictRead(Written(format.writer, f));
            // An empty error means the whole file parsed; the expected text in the message tells
            // which case failed.
            EXPECT_EQ(read.error, "") << format.name << " " << c.read;
            // KML names its document first.
            ASSERT_FALSE(read.names.empty()) << format.name;
            EXPECT_EQ(read.names.back(), c.read) << format.name;
        }
    }
}

// Without points both writers fail with kMsgNoPoints and put nothing into the sink, not even the
// XML declaration.
TEST(XmlExport, AnEmptyProjectWritesNothing) {
    for (const oXmlExport& format : kXmlExports) {
        // The project is never recomputed; a bare project is enough for the writers to find no
        // points.
        const CFlaeche f = test::Project(kGeographic);
        CStringSink sink;
        const oWriteResult r = format.writer(f, {}, sink);
        EXPECT_FALSE(r.ok) << format.name;
        EXPECT_EQ(r.message, kMsgNoPoints) << format.name;
        EXPECT_EQ(sink.data, "") << format.name;
    }
}

// Single points, two areas (the first with a hole, which is not exported),
// a line and a cache, in a geographic project. The files are pinned byte
// for byte: layout, escaping and number formats stay as earlier versions
// wrote them, so that comparing an old export with a new one shows only
// changes of the data.
CFlaeche MixedProject() {
    // The title appears only in the KML file, as the document name with & escaped; the GPX file
    // has no element for it.
    CFlaeche f = test::Project(kGeographic);
    f.titel = "Feld & Weg";
    f.AddPoint(Pt(9.1, 50.1, kTypeSingle, "Brunnen <Nord>"));
    // Both files close the ring by repeating the first corner after the last one.
    test::AddArea(f, {{9.0, 50.0}, {9.001, 50.0}, {9.001, 50.001}, {9.0, 50.001}});
    // Count() - 1 is the corner just added, the fourth. Only that track point gets a <time>
    // element, which shows that ToJulian takes day, month, year and then the time of day.
    f.Edit(f.Count() - 1)->time = ToJulian(1, 5, 2024, HoursOf(12, 34, 56));
    // Four back from the end is the first corner of that area. Its name becomes the name of the
    // area's track in GPX and of its placemark in KML, with the code page byte written as two
    // UTF-8 bytes.
    f.Edit(f.Points().size() - 4)->name = "Acker \"S\374d\"";
    // In the pinned bytes the hole comes out as a second trkseg of the first track in GPX and as
    // innerBoundaryIs in KML, closed like the outer ring.
    test::AddHole(f, {{9.0002, 50.0002}, {9.0004, 50.0002}, {9.0004, 50.0004}});
    // kTypeNewLine starts a line and kTypeLine continues it. Although it is added before the
    // second area, the line is written after both areas: as track number 3 in GPX and as the last
    // placemark, a LineString, in KML.
    f.AddPoint(Pt(9.2, 50.2, kTypeNewLine, "Weg"));
    f.AddPoint(Pt(9.21, 50.2105, kTypeLine));
    // Three corners and no name: GPX writes this track without <name>, and KML writes an empty
    // <name></name>.
    test::AddArea(f, {{9.3, 50.3}, {9.301, 50.3}, {9.301, 50.301}});
    // The third corner loses its height: GPX writes that track point without <ele>, and KML writes
    // its height as 0.
    f.Edit(f.Count() - 1)->height = kNoHeight;
    // A point of type 20 with a code; both files name its waypoint by the code.
    oPunkt cache = Pt(9.4, 50.4, 20);
    cache.code = "GC12345";
    // A height of 0 leaves out <ele> in the GPX waypoint, while KML writes 0.000000.
    cache.height = 0;
    f.AddPoint(cache);
    // Recomputed after every change; the GPX bounds then span from the first area's corner at
    // 50.0/9.0 to the cache at 50.4/9.4.
    f.Recompute(Remeasure::kExtentAndFigures);
    return f;
}

// GPX lines end in CR LF and indent by two spaces. Waypoints come before tracks, and tracks are
// numbered from 1. Waypoint heights have six decimals and track point heights two. A ring's
// repeated closing point carries neither height nor time.
TEST(XmlExport, GpxOfAreasHolesAndLinesIsWrittenByteForByte) {
    EXPECT_EQ(Written(WriteGpx, MixedProject()),
              "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
              "<gpx version=\"1.1\">\r\n"
              "  <bounds minlat=\"50.000000\" minlon=\"9.000000\" maxlat=\"50.400000\" maxlon=\"9.400000\" />\r\n"
              "  <wpt lat=\"50.100000\" lon=\"9.100000\">\r\n"
              "    <ele>100.000000</ele>\r\n"
              "    <name>Brunnen &lt;Nord&gt;</name>\r\n"
              "  </wpt>\r\n"
              "  <wpt lat=\"50.400000\" lon=\"9.400000\">\r\n"
              "    <name>GC12345</name>\r\n"
              "  </wpt>\r\n"
              "  <trk>\r\n"
              "    <name>Acker \"S\303\274d\"</name>\r\n"
              "    <number>1</number>\r\n"
              "    <extensions>\r\n"
              "      <label xmlns=\"http://www.topografix.com/GPX/gpx_overlay/0/3\" />\r\n"
              "    </extensions>\r\n"
              "    <trkseg>\r\n"
              "      <trkpt lat=\"50.000000\" lon=\"9.000000\">\r\n"
              "        <ele>100.00</ele>\r\n"
              "      </trkpt>\r\n"
              "      <trkpt lat=\"50.000000\" lon=\"9.001000\">\r\n"
              "        <ele>100.00</ele>\r\n"
              "      </trkpt>\r\n"
              "      <trkpt lat=\"50.001000\" lon=\"9.001000\">\r\n"
              "        <ele>100.00</ele>\r\n"
              "      </trkpt>\r\n"
              "      <trkpt lat=\"50.001000\" lon=\"9.000000\">\r\n"
              "        <ele>100.00</ele>\r\n"
              "        <time>2024-05-01T12:34:56Z</time>\r\n"
              "      </trkpt>\r\n"
              "      <trkpt lat=\"50.000000\" lon=\"9.000000\" />\r\n"
              "    </trkseg>\r\n"
              "    <trkseg>\r\n"
              "      <trkpt lat=\"50.000200\" lon=\"9.000200\">\r\n"
              "        <ele>100.00</ele>\r\n"
              "      </trkpt>\r\n"
              "      <trkpt lat=\"50.000200\" lon=\"9.000400\">\r\n"
              "        <ele>100.00</ele>\r\n"
              "      </trkpt>\r\n"
              "      <trkpt lat=\"50.000400\" lon=\"9.000400\">\r\n"
              "        <ele>100.00</ele>\r\n"
              "      </trkpt>\r\n"
              "      <trkpt lat=\"50.000200\" lon=\"9.000200\" />\r\n"
              "    </trkseg>\r\n"
              "  </trk>\r\n"
              "  <trk>\r\n"
              "    <number>2</number>\r\n"
              "    <extensions>\r\n"
              "      <label xmlns=\"http://www.topografix.com/GPX/gpx_overlay/0/3\" />\r\n"
              "    </extensions>\r\n"
              "    <trkseg>\r\n"
              "      <trkpt lat=\"50.300000\" lon=\"9.300000\">\r\n"
              "        <ele>100.00</ele>\r\n"
              "      </trkpt>\r\n"
              "      <trkpt lat=\"50.300000\" lon=\"9.301000\">\r\n"
              "        <ele>100.00</ele>\r\n"
              "      </trkpt>\r\n"
              "      <trkpt lat=\"50.301000\" lon=\"9.301000\" />\r\n"
              "      <trkpt lat=\"50.300000\" lon=\"9.300000\" />\r\n"
              "    </trkseg>\r\n"
              "  </trk>\r\n"
              "  <trk>\r\n"
              "    <name>Weg</name>\r\n"
              "    <number>3</number>\r\n"
              "    <trkseg>\r\n"
              "      <trkpt lat=\"50.200000\" lon=\"9.200000\">\r\n"
              "        <ele>100.00</ele>\r\n"
              "      </trkpt>\r\n"
              "      <trkpt lat=\"50.210500\" lon=\"9.210000\">\r\n"
              "        <ele>100.00</ele>\r\n"
              "      </trkpt>\r\n"
              "    </trkseg>\r\n"
              "  </trk>\r\n"
              "</gpx>\r\n");
}

// Only the KML declaration ends in CR LF; the rest uses LF and tab indents. Fixed style blocks
// come before the placemarks: the first area uses transPoly1 and the second transPoly2. Ring and
// line coordinates stand one per line as longitude, latitude and a whole-number height.
TEST(XmlExport, KmlOfAreasHolesAndLinesIsWrittenByteForByte) {
    EXPECT_EQ(
        Written(WriteKml, MixedProject()),
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
        "<kml xmlns=\"http://earth.google.com/kml/2.1\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n"
        "\t<Document>\n"
        "\t\t<name>Feld &amp; Weg</name>\n"
        "\t\t<Style id=\"waypoint_blue\">\n"
        "\t\t\t<IconStyle>\n"
        "\t\t\t\t<colorMode>normal</colorMode>\n"
        "\t\t\t\t<scale>1.0</scale>\n"
        "\t\t\t\t<Icon>\n"
        "\t\t\t\t\t<href>Icon/Keyhole_blue.png</href>\n"
        "\t\t\t\t</Icon>\n"
        "\t\t\t</IconStyle>\n"
        "\t\t</Style>\n"
        "\t\t<Style id=\"waypoint_red\">\n"
        "\t\t\t<IconStyle>\n"
        "\t\t\t\t<colorMode>normal</colorMode>\n"
        "\t\t\t\t<scale>1.0</scale>\n"
        "\t\t\t\t<Icon>\n"
        "\t\t\t\t\t<href>Icon/Keyhole_red.png</href>\n"
        "\t\t\t\t</Icon>\n"
        "\t\t\t</IconStyle>\n"
        "\t\t</Style>\n"
        "\t\t<Style id=\"waypoint_green\">\n"
        "\t\t\t<IconStyle>\n"
        "\t\t\t\t<colorMode>normal</colorMode>\n"
        "\t\t\t\t<scale>1.0</scale>\n"
        "\t\t\t\t<Icon>\n"
        "\t\t\t\t\t<href>Icon/Keyhole_green.png</href>\n"
        "\t\t\t\t</Icon>\n"
        "\t\t\t</IconStyle>\n"
        "\t\t</Style>\n"
        "\t\t<Style id=\"waypoint_yellow\">\n"
        "\t\t\t<IconStyle>\n"
        "\t\t\t\t<colorMode>normal</colorMode>\n"
        "\t\t\t\t<scale>1.0</scale>\n"
        "\t\t\t\t<Icon>\n"
        "\t\t\t\t\t<href>Icon/Keyhole_yellow.png</href>\n"
        "\t\t\t\t</Icon>\n"
        "\t\t\t</IconStyle>\n"
        "\t\t</Style>\n"
        "\t\t<Style id=\"transPoly1\">\n"
        "\t\t\t<LineStyle>\n"
        "\t\t\t\t<width>1.0</width>\n"
        "\t\t\t\t<color>7d000000</color>\n"
        "\t\t\t</LineStyle>\n"
        "\t\t\t<PolyStyle>\n"
        "\t\t\t\t<color>7dff0000</color>\n"
        "\t\t\t</PolyStyle>\n"
        "\t\t</Style>\n"
        "\t\t<Style id=\"transPoly2\">\n"
        "\t\t\t<LineStyle>\n"
        "\t\t\t\t<width>1.0</width>\n"
        "\t\t\t\t<color>7d000000</color>\n"
        "\t\t\t</LineStyle>\n"
        "\t\t\t<PolyStyle>\n"
        "\t\t\t\t<color>7def0000</color>\n"
        "\t\t\t</PolyStyle>\n"
        "\t\t</Style>\n"
        "\t\t<Style id=\"lineStyle\">\n"
        "\t\t\t<LineStyle>\n"
        "\t\t\t\t<color>ff000000</color>\n"
        "\t\t\t\t<width>2</width>\n"
        "\t\t\t</LineStyle>\n"
        "\t\t</Style>\n"
        "\t\t<Placemark>\n"
        "\t\t\t<name>Brunnen &lt;Nord&gt;</name>\n"
        "\t\t\t<styleUrl>#waypoint_blue</styleUrl>\n"
        "\t\t\t<Point>\n"
        "\t\t\t\t<coordinates>9.100000,50.100000,100.000000</coordinates>\n"
        "\t\t\t</Point>\n"
        "\t\t</Placemark>\n"
        "\t\t<Placemark>\n"
        "\t\t\t<name>GC12345</name>\n"
        "\t\t\t<styleUrl>#waypoint_blue</styleUrl>\n"
        "\t\t\t<Point>\n"
        "\t\t\t\t<coordinates>9.400000,50.400000,0.000000</coordinates>\n"
        "\t\t\t</Point>\n"
        "\t\t</Placemark>\n"
        "\t\t<Placemark>\n"
        "\t\t\t<name>Acker \"S\303\274d\"</name>\n"
        "\t\t\t<visibility>1</visibility>\n"
        "\t\t\t<styleUrl>#transPoly1</styleUrl>\n"
        "\t\t\t<Polygon>\n"
        "\t\t\t\t<tessellate>1</tessellate>\n"
        "\t\t\t\t<altitudeMode>clampToGround</altitudeMode>\n"
        "\t\t\t\t<outerBoundaryIs>\n"
        "\t\t\t\t\t<LinearRing>\n"
        "\t\t\t\t\t\t<coordinates>\n"
        "9.000000,50.000000,100\n"
        "9.001000,50.000000,100\n"
        "9.001000,50.001000,100\n"
        "9.000000,50.001000,100\n"
        "9.000000,50.000000,100\n"
        "</coordinates>\n"
        "\t\t\t\t\t</LinearRing>\n"
        "\t\t\t\t</outerBoundaryIs>\n"
        "\t\t\t\t<innerBoundaryIs>\n"
        "\t\t\t\t\t<LinearRing>\n"
        "\t\t\t\t\t\t<coordinates>\n"
        "9.000200,50.000200,100\n"
        "9.000400,50.000200,100\n"
        "9.000400,50.000400,100\n"
        "9.000200,50.000200,100\n"
        "</coordinates>\n"
        "\t\t\t\t\t</LinearRing>\n"
        "\t\t\t\t</innerBoundaryIs>\n"
        "\t\t\t</Polygon>\n"
        "\t\t</Placemark>\n"
        "\t\t<Placemark>\n"
        "\t\t\t<name></name>\n"
        "\t\t\t<visibility>1</visibility>\n"
        "\t\t\t<styleUrl>#transPoly2</styleUrl>\n"
        "\t\t\t<Polygon>\n"
        "\t\t\t\t<tessellate>1</tessellate>\n"
        "\t\t\t\t<altitudeMode>clampToGround</altitudeMode>\n"
        "\t\t\t\t<outerBoundaryIs>\n"
        "\t\t\t\t\t<LinearRing>\n"
        "\t\t\t\t\t\t<coordinates>\n"
        "9.300000,50.300000,100\n"
        "9.301000,50.300000,100\n"
        "9.301000,50.301000,0\n"
        "9.300000,50.300000,100\n"
        "</coordinates>\n"
        "\t\t\t\t\t</LinearRing>\n"
        "\t\t\t\t</outerBoundaryIs>\n"
        "\t\t\t</Polygon>\n"
        "\t\t</Placemark>\n"
        "\t\t<Placemark>\n"
        "\t\t\t<label xmlns=\"http://www.topografix.com/GPX/gpx_overlay/0/3\" />\n"
        "\t\t\t<name>Weg</name>\n"
        "\t\t\t<styleUrl>#lineStyle</styleUrl>\n"
        "\t\t\t<LineString>\n"
        "\t\t\t\t<tessellate>1</tessellate>\n"
        "\t\t\t\t<coordinates>\n"
        "9.200000,50.200000,100\n"
        "9.210000,50.210500,100\n"
        "</coordinates>\n"
        "\t\t\t</LineString>\n"
        "\t\t</Placemark>\n"
        "\t</Document>\n"
        "</kml>\n");
}

}  // namespace
}  // namespace kuvo
