// The tag scanners of GPX, KML and LOC files read markup as XML means it:
// what stands in a comment, a CDATA section or a processing instruction is
// no element, and an element name with a prefix bound to the format's
// namespace is that element.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/TagScan.h"
#include "formats/Gpx.h"
#include "formats/Kml.h"
#include "formats/Loc.h"
#include "geodesy/Trans.h"
#include "model/Flaeche.h"

namespace kuvo {
namespace {

struct oDocumentCase {
    const char* what;
    ReaderFn reader;
    std::string bytes;
    std::vector<std::string> labels;  // code or name of each point read, in order
};

const std::string kGpx11 = "http://www.topografix.com/GPX/1/1";
const std::string kKml22 = "http://www.opengis.net/kml/2.2";
const std::string kLocHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<loc version=\"1.0\">\n";

std::string Placemark(const std::string& name, const std::string& prefix = "") {
    const std::string p = prefix.empty() ? "" : prefix + ":";
    return "<" + p + "Placemark><" + p + "name>" + name + "</" + p + "name><" + p + "Point><" + p +
           "coordinates>9.5,50.5</" + p + "coordinates></" + p + "Point></" + p + "Placemark>\n";
}

// Builds one LOC waypoint: the id appears once as the attribute of name and once inside a CDATA
// text "Cache <id>". The LOC case expects the bare id as the label.
std::string Cache(const std::string& id) {
    return "<waypoint>\n<name id=\"" + id + "\"><![CDATA[Cache " + id +
           "]]></name>\n<coord lat=\"50.5\" lon=\"9.5\"/>\n"
           "</waypoint>\n";
}

// Reads one case into a fresh geographic area and returns a label for each point, in order: its
// name, or its code where the name is empty. Every reader gets the same options with extension
// "loc". A non-empty message fails the case even when the read reports Ok, so a document that was
// read only in part counts as a failure.
std::vector<std::string> Read(const oDocumentCase& c) {
    CFlaeche f;
    f.koorType = kGeographic;
    oReadOptions options;
    options.fileExtension = "loc";
    const oReadResult r = c.reader(c.bytes, options, f);
    EXPECT_TRUE(r.Ok()) << r.message;
    EXPECT_TRUE(r.message.empty()) << r.message;  // whole, not cut
    std::vector<std::string> labels;
    // The unnamed GPX track points in the prefixed case come out through this fallback, as the
    // codes "2" and "3".
    for (const oPunkt& p : f.Points()) labels.push_back(p.name.empty() ? p.code.str() : p.name.str());
    return labels;
}

// Each case hides a decoy element (a commented-out point, markup inside CDATA, a processing
// instruction, or a foreign prefix) next to one real element. A case passes only if the labels
// list the real element alone.
TEST(MarkupReaders, CommentsCdataAndInstructionsHoldNoElementsPrefixesBoundToTheFormatDo) {
    const std::vector<oDocumentCase> cases = {
        {"GPX: a waypoint commented out",
         ReadGpx,
         "<gpx>\n<!-- <wpt lat=\"1\" lon=\"1\"><name>alt</name></wpt> -->\n"
         "<wpt lat=\"50\" lon=\"9\"><name>neu</name></wpt>\n</gpx>\n",
         {"neu"}},
        {"GPX: a comment over several lines",
         ReadGpx,
         "<?xml version=\"1.0\"?>\n<gpx>\n<!--\n<trk><trkseg>\n<trkpt lat=\"1\" lon=\"1\"/>\n</trkseg></trk>\n-->\n"
         "<wpt lat=\"50\" lon=\"9\"><name>neu</name></wpt>\n</gpx>\n",
         {"neu"}},
        {"GPX: markup inside a CDATA section",
         ReadGpx,
         "<gpx>\n<wpt lat=\"50\" lon=\"9\"><name>A</name><desc><![CDATA[<wpt lat=\"1\" lon=\"1\"/> & "
         "</wpt>]]></desc></wpt>\n"
         "</gpx>\n",
         {"<wpt lat=\"1\" lon=\"1\"/> & </wpt>"}},  // the section names the point, as written
        {"GPX: a processing instruction",
         ReadGpx,
         "<gpx>\n<?editor <wpt lat=\"1\" lon=\"1\"/> ?>\n<wpt lat=\"50\" lon=\"9\"><name>neu</name></wpt>\n</gpx>\n",
         {"neu"}},
        {"GPX: every element with the prefix of its namespace",
         ReadGpx,
         "<?xml version=\"1.0\"?>\n<gpx:gpx xmlns:gpx=\"" + kGpx11 +
             "\" version=\"1.1\">\n"
             "<gpx:wpt lat=\"50\" lon=\"9\"><gpx:name>P1</gpx:name></gpx:wpt>\n"
             "<gpx:trk><gpx:trkseg><gpx:trkpt lat=\"50.1\" lon=\"9\"/><gpx:trkpt lat=\"50.2\" "
             "lon=\"9\"/></gpx:trkseg></gpx:trk>\n"
             "</gpx:gpx>\n",
         {"P1", "2", "3"}},
        {"GPX: a prefix of another namespace is another element",
         ReadGpx,
         "<gpx xmlns=\"" + kGpx11 +
             "\" xmlns:x=\"http://example.com/x\">\n<x:wpt lat=\"1\" lon=\"1\"/>\n"
             "<wpt lat=\"50\" lon=\"9\"><name>neu</name></wpt>\n</gpx>\n",
         {"neu"}},
        {"KML: a placemark commented out",
         ReadKml,
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<kml xmlns=\"" + kKml22 + "\">\n<Document>\n<!--\n" +
             Placemark("alt") + "-->\n" + Placemark("neu") + "</Document>\n</kml>\n",
         {"neu"}},
        {"KML: a placemark inside a description's CDATA",
         ReadKml,
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<kml xmlns=\"" + kKml22 +
             "\">\n<Document>\n"
             "<Placemark><name>neu</name><description><![CDATA[" +
             Placemark("alt") +
             "]]></description><Point><coordinates>9.5,50.5</coordinates></Point></Placemark>\n</Document>\n</kml>\n",
         {"neu"}},
        {"KML: every element with the prefix of its namespace",
         ReadKml,
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<kml:kml xmlns:kml=\"" + kKml22 + "\">\n<kml:Document>\n" +
             Placemark("P1", "kml") + "</kml:Document>\n</kml:kml>\n",
         {"P1"}},
        {"LOC: a cache commented out",
         ReadLoc,
         kLocHead + "<!--\n" + Cache("GC0001") + "-->\n" + Cache("GC0002") + "</loc>\n",
         {"GC0002"}},
    };
    // SCOPED_TRACE adds the case's description to any failure inside the loop. Without it, the ten
    // cases could not be told apart.
    for (const oDocumentCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Read(c), c.labels);
    }
}

// ScannableMarkup takes the text, the namespace beginnings whose prefixes it removes, and a
// storage string it may write into. The tests below show that every change keeps each newline in
// place. Line numbers therefore still match the file.
TEST(MarkupReaders, TheScannedTextKeepsItsLinesAndIsNotCopiedWithoutNeed) {
    std::string storage;
    const std::string plain = "<gpx>\n<wpt lat=\"1\" lon=\"2\"/>\n</gpx>\n";
    // When there is nothing to change, the result points into the input itself and nothing is
    // copied.
    EXPECT_EQ(ScannableMarkup(plain, {"http://www.topografix.com/GPX/"}, storage).data(), plain.data());
    // An XML declaration alone does not send the result into storage: declarations of the form
    // "<?xml...?>" are kept, as the stylesheet case below also shows.
    EXPECT_EQ(ScannableMarkup("<?xml version=\"1.0\"?>\n<gpx/>", {}, storage).data() == storage.data(), false);

    // In each pair, "out" is what the scanner is expected to see for "in". Comments and processing
    // instructions keep their delimiters, and their content becomes spaces except for newlines.
    // For "<?pi <wpt/> ?>", the ten characters "pi <wpt/> " become ten spaces. An unclosed comment
    // is blanked to the end of the text. Inside CDATA, "<" turns into "&lt;", so no tag can be
    // found there. An unclosed CDATA section stays as written. The prefix p is bound to "urn:x:1",
    // which begins with "urn:x:", so it is removed from element names. Its xmlns attribute stays.
    // The unbound q:b keeps its prefix.
    const struct {
        std::string in, out;
    } cases[] = {
        {"a<!-- x\ny -->b", "a<!--  \n  -->b"},
        {"a<!-- never closed\n<wpt/>", "a<!--             \n      "},
        {"<?pi <wpt/> ?>\n<?xml-stylesheet href=\"a\"?>", "<?          ?>\n<?xml-stylesheet href=\"a\"?>"},
        {"<![CDATA[a<b]]><c/>", "<![CDATA[a&lt;b]]><c/>"},
        {"<![CDATA[never closed <wpt/>", "<![CDATA[never closed <wpt/>"},
        {"<p:a xmlns:p=\"urn:x:1\"><p:b/></p:a><q:b/>", "<a xmlns:p=\"urn:x:1\"><b/></a><q:b/>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(ScannableMarkup(c.in, {"urn:x:"}, storage), c.out);
    }
    // CdataText turns "&lt;" back into "<", undoing the escape made inside CDATA sections. It does
    // this for every occurrence, including one at the very end.
    EXPECT_EQ(CdataText("a&lt;b&lt;"), "a<b<");
}

}  // namespace
}  // namespace kuvo
