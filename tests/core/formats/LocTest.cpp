/*
 * Checks the LOC geocache import: each cache read from the XML lines becomes a point whose code is
 * the cache id. Where the id can name a file, the import also writes an OziExplorer waypoint file
 * beside the LOC file. Cache and Loc build files in the layout the reader expects, the fixture
 * keeps them two levels down a temporary folder, and NewDoc makes documents with a known default
 * point type. The tests cover ids, descriptions, coordinates, the overwrite question, links, the
 * XML declaration and the project's zone. They then check the waypoint files with gpsbabel and
 * read shared sample files.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdio>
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
#include "formats/Loc.h"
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

namespace fs = std::filesystem;
using test::ScriptedUi;

// Reading a LOC file as the batch program opens it: the caches' waypoint
// files are written as by the import command.
int ImportLoc(CKuvoDoc& doc, const std::string& path) { return ImportFile(doc, *FindFormat("loc"), path); }

// The only first line the reader accepts; other declarations give -2 and kNoLoc.
const std::string kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
// The four CRLF-ended header lines every waypoint file begins with.
const std::string kWaypointHeader = "OziExplorer Waypoint File Version 1.1\r\nWGS 84\r\nReserved 2\r\ngarmin\r\n";
const char* const kNoLoc = "\n\n              Keine GeoCaching Datei !";
// %d takes the number of caches left without a file, filled in by StrF.
const char* const kWithoutFile =
    "\n\n   F\xFCr %d Cache(s) mit ung\xFCltiger Kennung\n   wurde keine Wegpunktdatei geschrieben !";

// A cache as the usual files lay it out: the name element with id and CDATA
// on the waypoint line or the next one, the coordinates on the line after.
std::string Cache(const std::string& id, const std::string& lat, const std::string& lon, const std::string& name,
                  bool ownLine = false) {
    // ownLine puts the name element on the line after <waypoint>; the coordinates always follow on
    // the next line.
    const std::string nameElement = "<name id=\"" + id + "\"><![CDATA[" + name + "]]></name>";
    return std::string("<waypoint>") + (ownLine ? "\r\n" : "") + nameElement + "\r\n<coord lat=\"" + lat + "\" lon=\"" +
           lon + "\"/>\r\n<type>Geocache</type>\r\n</waypoint>\r\n";
}

std::string Loc(const std::string& caches) {
    return kDeclaration + "\r\n<loc version=\"1.0\" src=\"Groundspeak\">\r\n" + caches + "</loc>\r\n";
}

class LocFormat : public ::testing::Test {
protected:
    oAppState app_;
    void SetUp() override { ReadSettings(app_.settings); }

    std::string Write(const std::string& name, const std::string& content) {
        const std::string path = dir_ + "/" + name;
        basetest::WriteBytes(path, content);
        return path;
    }
    std::unique_ptr<CKuvoDoc> NewDoc(int koorType = kGeographic, int meridian = kAutoMeridian) {
        auto doc = std::make_unique<CKuvoDoc>(app_, ui_);
        doc->project.koorType = static_cast<KoordSystem>(koorType);
        doc->project.meridian = meridian;
        // defPkt 20 becomes the type of every imported point, checked as 20 below.
        doc->settings.defPkt = 20;
        return doc;
    }
    // Only .wpt files, sorted, so comparisons do not depend on directory order.
    std::vector<std::string> WaypointFiles() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_))
            if (e.path().extension() == ".wpt") names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    basetest::TempDir tmp_;
    basetest::ScopedEnv config_{"KUVO_CONFIG_DIR", tmp_.Path() + "/config"};
    // The LOC files lie two levels down, so that escapes would show.
    const std::string dir_ = [this] {
        fs::create_directories(tmp_.Path() + "/a/b");
        return tmp_.Path() + "/a/b";
    }();
    ScriptedUi ui_;
};

TEST_F(LocFormat, ThreeCachesGiveThreePointsAndThreeWaypointFiles) {
    auto doc = NewDoc();
    // Taken before the import so each point's time can be bounded on both sides.
    const double before = NowJulian();
    const std::string path =
        Write("caches.loc", Loc(Cache("GC1A37", "36.090683", "-86.679550", "The Troll by a182pilot & Family") +
                                Cache("GCEBB", "35.972033", "-87.134700", "Mountain Bike Heaven", true) +
                                Cache("OC5952", "48.85968", "9.18740", "Schatzinsel")));
    ASSERT_EQ(ImportLoc(*doc, path), 1);
    const CFlaeche& f = doc->project;
    ASSERT_EQ(f.Count(), 3);
    const char* codes[] = {"GC1A37", "GCEBB", "OC5952"};
    for (int i = 0; i < 3; ++i) {
        const oPunkt& p = f.Points()[static_cast<std::size_t>(i)];
        EXPECT_EQ(p.code.str(), codes[i]);
        EXPECT_TRUE(p.name.empty());
        EXPECT_EQ(p.type, 20);  // defPkt
        EXPECT_EQ(p.height, 0);
        EXPECT_EQ(p.mode, 1);
        EXPECT_EQ(p.epochs, 1);
        EXPECT_EQ(p.ref, -1);
        // Each point's time lies between the start and the end of the import, with a small slack
        // at the end.
        EXPECT_GE(p.time, before);
        EXPECT_LE(p.time, NowJulian() + 1e-5);
    }
    // y holds the latitude and x the longitude.
    EXPECT_DOUBLE_EQ(f.Points()[0].y, 36.090683);
    EXPECT_DOUBLE_EQ(f.Points()[0].x, -86.67955);
    // The empty project takes the LOC file's name without extension as its title.
    EXPECT_EQ(f.titel, "caches");
    EXPECT_EQ(WaypointFiles(), (std::vector<std::string>{"GC1A37.wpt", "GCEBB.wpt", "OC5952.wpt"}));
    // The single waypoint line holds index 1, the id, latitude and longitude with six decimals,
    // then fixed fields and the description.
    EXPECT_EQ(basetest::ReadBytes(dir_ + "/GC1A37.wpt"),
              kWaypointHeader +
                  "   1,GC1A37,  36.090683, -86.679550,37882.0000000,83, 1, 3,         0,     65535,"
                  "The Troll by a182pilot & Family, 0, 0,    0,      0, 6, 0,17,0,10.0,2,,,\r\n");
    EXPECT_TRUE(ui_.messages.empty());
}

// The description goes into one field of one line, in the code page of the
// waypoint files, without the end of the CDATA section.
TEST_F(LocFormat, DescriptionIsTheCdataTextMadeSafeForTheCommaFields) {
    auto doc = NewDoc();
    const std::string path =
        Write("d.loc", Loc(Cache("GC1", "50", "9", "New Park, New Cache") +
                           Cache("GC2", "50", "9", "R\xC3\xB6merstra\xC3\237e\tNord") +
                           "<waypoint><name id=\"GC3\"><![CDATA[ohne Ende\r\n<coord lat=\"50\" lon=\"9\"/>\r\n"));
    ASSERT_EQ(ImportLoc(*doc, path), 1);
    // Skips the header and checks the line still has 24 comma fields, so no comma of the
    // description added one; then returns the description field.
    const auto field = [&](const std::string& id) {
        const std::string text = basetest::ReadBytes(dir_ + "/" + id + ".wpt");
        const std::string line = text.substr(kWaypointHeader.size());
        EXPECT_EQ(FieldCount(line, ','), 24) << line;
        return GetField(line, ',', 10);
    };
    // The comma becomes another byte, so the description stays one field.
    EXPECT_EQ(field("GC1"), "New Park\xD1 New Cache");
    // The UTF-8 letters become single bytes, and the tab becomes a blank.
    EXPECT_EQ(field("GC2"), "R\xF6merstra\337e Nord");
    // Without "]]>" the description ends at the end of its line.
    EXPECT_EQ(field("GC3"), "ohne Ende");
}

TEST_F(LocFormat, AnIdThatCouldLeaveTheFolderGetsItsPointButNoFile) {
    auto doc = NewDoc();
    const std::string path =
        Write("bad.loc", Loc(Cache("../../x", "50", "9", "up") + Cache("/tmp/x", "50.1", "9", "abs") +
                             Cache("../x", "50.2", "9", "near") + Cache("a b", "50.3", "9", "blank") +
                             Cache("", "50.4", "9", "empty") + Cache("GC_o-k", "50.5", "9", "fine")));
    // Every path under the temporary folder, sorted for set_difference.
    const auto snapshot = [&] {
        std::vector<std::string> all;
        for (const auto& e : fs::recursive_directory_iterator(tmp_.Path())) all.push_back(e.path().string());
        std::sort(all.begin(), all.end());
        return all;
    };
    const auto before = snapshot();
    ASSERT_EQ(ImportLoc(*doc, path), 1);
    ASSERT_EQ(doc->project.Count(), 6);
    // The code keeps only six characters of "../../x".
    EXPECT_EQ(doc->project.Points()[0].code, "../../");
    EXPECT_EQ(doc->project.Points()[1].code, "/tmp/x");
    // An empty id still gives a point, with an empty code.
    EXPECT_EQ(doc->project.Points()[4].code, "");
    // Only the good id wrote a file, and nothing appeared anywhere else.
    auto after = snapshot();
    std::vector<std::string> added;
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::back_inserter(added));
    // Only the safe id added anything, in dir_ itself.
    EXPECT_EQ(added, std::vector<std::string>{dir_ + "/GC_o-k.wpt"});
    EXPECT_FALSE(fs::exists("/tmp/x.wpt"));
    // Told once, for all of them.
    EXPECT_EQ(ui_.messages, std::vector<std::string>{StrF(kWithoutFile, 5)});
}

// Every cache's file, also one whose id cannot name a file, goes to the
// caller, who may stop the reading with the caches so far kept.
TEST_F(LocFormat, ReaderHandsEachCachesFileToTheCallerWhoMayStop) {
    const std::string text =
        Loc(Cache("GC1", "50", "9", "eins") + Cache("../x", "51", "9", "zwei") + Cache("GC3", "52", "9", "drei"));
    CFlaeche f;
    f.koorType = kGeographic;
    std::vector<std::string> ids;
    // The callback gets each cache's waypoint bytes after its point is added; returning false
    // stops the reading.
    const oReadResult r = ReadLocCaches(text, oReadOptions{}, f, [&](const oCacheFile& cache) {
        ids.push_back(cache.id);
        EXPECT_EQ(cache.bytes.substr(0, kWaypointHeader.size()), kWaypointHeader);
        EXPECT_EQ(f.Count(), static_cast<int>(ids.size()));  // the cache's point is in
        // True after the first cache, false after the second, so the third is never read.
        return ids.size() < 2;
    });
    EXPECT_TRUE(r.Ok());
    // "../x" reaches the callback though it cannot name a file; what to do with it is left to the
    // caller.
    EXPECT_EQ(ids, (std::vector<std::string>{"GC1", "../x"}));
    // Stopping is not an error: the result is Ok and the two points stay.
    EXPECT_EQ(f.Count(), 2);
}

TEST_F(LocFormat, CacheIdsAreCheckedForTheirCharactersAndLength) {
    struct Case {
        const char* id;
        bool safe;
    } cases[] = {{"GC1A37", true},   {"a", true},      {"_-_-_-", true}, {"", false},
                 {"GC1A377", false}, {"../", false},   {"a/b", false},   {"a.b", false},
                 {"a b", false},     {"G\xC4", false}, {"x\\y", false},  {"%s", false}};
    // The cases accept one to six ASCII letters, digits, '_' and '-'; they refuse seven
    // characters, slashes, backslashes, dots, blanks, non-ASCII bytes and '%'.
    for (const Case& c : cases) EXPECT_EQ(IsSafeCacheId(c.id), c.safe) << c.id;
}

// Ids run to their closing quote; longer ones are cut to six characters.
TEST_F(LocFormat, IdEndsAtItsQuoteAndHasAtMostSixCharacters) {
    auto doc = NewDoc();
    const std::string path =
        Write("i.loc", Loc(Cache("GC1BKP3", "50", "9", "seven") + Cache("GC1", "50", "9", "three") +
                           "<waypoint><name id='W1'><![CDATA[x]]></name>\r\n<coord lat=\"1\" lon=\"2\"/>\r\n"
                           "<waypoint><name id=\r\n<coord lat=\"1\" lon=\"2\"/>\r\n"
                           "<waypoint><name id=\"\r\n<coord lat=\"1\" lon=\"2\"/>\r\n"
                           "<waypoint>\r\n"));
    // Five points, though the bare <waypoint> at the end adds none.
    ASSERT_EQ(ImportLoc(*doc, path), 1);
    ASSERT_EQ(doc->project.Count(), 5);
    // "GC1BKP3" is cut to six characters; a single quote ends "W1" too; an id= without a quote, or
    // with an unclosed one, gives an empty code.
    const char* codes[] = {"GC1BKP", "GC1", "W1", "", ""};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(doc->project.Points()[static_cast<std::size_t>(i)].code.str(), codes[i]) << i;
    // Empty codes write no file; the cut id names its file GC1BKP.wpt.
    EXPECT_EQ(WaypointFiles(), (std::vector<std::string>{"GC1.wpt", "GC1BKP.wpt", "W1.wpt"}));
}

// A cache written on one line keeps its own position; the next line belongs
// to the next cache.
TEST_F(LocFormat, CachesOnALineEachKeepTheirOwnPosition) {
    auto doc = NewDoc();
    const std::string path =
        Write("l.loc",
              Loc("<waypoint><name id=\"GC1\"><![CDATA[a]]></name><coord lat=\"50.1\" lon=\"9.1\"/></waypoint>\r\n"
                  "<waypoint><name id=\"GC2\"><![CDATA[b]]></name><coord lat=\"50.2\" lon=\"9.2\"/></waypoint>\r\n"));
    ASSERT_EQ(ImportLoc(*doc, path), 1);
    ASSERT_EQ(doc->project.Count(), 2);
    EXPECT_EQ(doc->project.Points()[0].code, "GC1");
    EXPECT_DOUBLE_EQ(doc->project.Points()[0].y, 50.1);
    EXPECT_EQ(doc->project.Points()[1].code, "GC2");
    EXPECT_DOUBLE_EQ(doc->project.Points()[1].x, 9.2);
    // The waypoint line has the first cache's coordinates, not those of the cache on the next
    // line.
    EXPECT_NE(basetest::ReadBytes(dir_ + "/GC1.wpt").find(",GC1,  50.100000,   9.100000,"), std::string::npos);
}

// A cache without both coordinates is not placed on the previous cache
// (nor, the first one, on whatever the memory held).
TEST_F(LocFormat, CacheWithoutBothCoordinatesIsLeftOut) {
    auto doc = NewDoc();
    // GC1 has an empty latitude, GC2 none, GC3 a longitude that is not a number and GC4 a latitude
    // of 91, past 90; only GC5 is complete.
    const std::string path = Write(
        "c.loc",
        Loc(Cache("GC1", "", "9", "") + "<waypoint><name id=\"GC2\"><![CDATA[x]]></name>\r\n<coord lon=\"9\"/>\r\n" +
            Cache("GC3", "50", "abc", "") + Cache("GC4", "91", "9", "") + Cache("GC5", "50.5", "9.5", "")));
    ASSERT_EQ(ImportLoc(*doc, path), 1);
    // Neither a point nor a file for the four incomplete caches.
    ASSERT_EQ(doc->project.Count(), 1);
    EXPECT_EQ(doc->project.Points()[0].code, "GC5");
    EXPECT_EQ(WaypointFiles(), std::vector<std::string>{"GC5.wpt"});
}

TEST_F(LocFormat, ExistingWaypointFileIsReplacedOnlyAfterJa) {
    const std::string path = Write("e.loc", Loc(Cache("GC1", "50", "9", "eins") + Cache("GC2", "51", "9", "zwei") +
                                                Cache("GC3", "52", "9", "drei")));
    basetest::WriteBytes(dir_ + "/GC1.wpt", "alt 1");
    basetest::WriteBytes(dir_ + "/GC2.wpt", "alt 2");
    auto doc = NewDoc();
    // GC3 has no file yet, so only two questions are asked.
    ui_.answers = {2, 1};  // GC1: Nein, GC2: Ja
    ASSERT_EQ(ImportLoc(*doc, path), 1);
    EXPECT_EQ(doc->project.Count(), 3);  // the cache answered "Nein" is still a point
    ASSERT_EQ(ui_.questions.size(), 2u);
    EXPECT_EQ(ui_.questions[0], "\334berschreiben der vorhandenen\nDatei 'GC1.wpt'?|Ja|Nein|");
    // Refused: the old content is kept, though the cache's point was added.
    EXPECT_EQ(basetest::ReadBytes(dir_ + "/GC1.wpt"), "alt 1");
    EXPECT_NE(basetest::ReadBytes(dir_ + "/GC2.wpt").find(",GC2,"), std::string::npos);
    EXPECT_TRUE(fs::exists(dir_ + "/GC3.wpt"));
}

TEST_F(LocFormat, CancelAtTheOverwriteQuestionEndsTheImportKeepingItsPoints) {
    const std::string path =
        Write("e.loc", Loc(Cache("GC1", "50", "9", "") + Cache("GC2", "51", "9", "") + Cache("GC3", "52", "9", "")));
    basetest::WriteBytes(dir_ + "/GC2.wpt", "alt");
    auto doc = NewDoc();
    // 0 cancels at GC2's question: GC1 and GC2 are already points, and GC3 is never read.
    ui_.answers = {0};
    ui_.files = {path};
    CmdImportLoc(*doc);
    EXPECT_EQ(doc->project.Count(), 2);
    EXPECT_EQ(basetest::ReadBytes(dir_ + "/GC2.wpt"), "alt");
    EXPECT_FALSE(fs::exists(dir_ + "/GC3.wpt"));
    // The command still refreshes once and marks the document modified.
    EXPECT_EQ(ui_.refreshes, 1);
    EXPECT_TRUE(doc->IsModified());
}

// A link (or anything but a regular file) of the waypoint file's name is
// never written through.
TEST_F(LocFormat, LinkOfTheWaypointFileNameIsNotFollowed) {
    const std::string outside = tmp_.File("outside.txt");
    basetest::WriteBytes(outside, "keep me");
    // GC1 is a link to an existing file, GC2 a link to a missing one, and GC3 a directory; answers
    // are ready for three questions.
    fs::create_symlink(outside, dir_ + "/GC1.wpt");
    fs::create_symlink(tmp_.File("missing.txt"), dir_ + "/GC2.wpt");
    fs::create_directory(dir_ + "/GC3.wpt");
    auto doc = NewDoc();
    ui_.answers = {1, 1, 1};
    ASSERT_EQ(ImportLoc(*doc, Write("l.loc", Loc(Cache("GC1", "50", "9", "") + Cache("GC2", "51", "9", "") +
                                                 Cache("GC3", "52", "9", "")))),
              1);
    EXPECT_EQ(doc->project.Count(), 3);
    // The link's target keeps its content, and the dangling link's target is not created.
    EXPECT_EQ(basetest::ReadBytes(outside), "keep me");
    EXPECT_TRUE(fs::is_symlink(dir_ + "/GC1.wpt"));
    EXPECT_TRUE(fs::is_symlink(dir_ + "/GC2.wpt"));
    EXPECT_FALSE(fs::exists(tmp_.File("missing.txt")));
    EXPECT_TRUE(fs::is_directory(dir_ + "/GC3.wpt"));
    // None of them was treated as a file to replace: no question was asked, and all three points
    // were added.
    EXPECT_TRUE(ui_.questions.empty());
}

TEST_F(LocFormat, OtherFirstLinesAreRefused) {
    struct Case {
        const char* label;
        std::string first;
    } cases[] = {{"no encoding", "<?xml version=\"1.0\"?><loc version=\"1.0\">"},
                 {"ISO-8859-1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"},
                 {"standalone", "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"},
                 {"empty", ""},
                 {"short", "<?xml"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ui_.messages.clear();
        auto doc = NewDoc();
        // The empty case writes an empty file.
        const std::string text = c.first.empty() ? std::string() : c.first + "\r\n" + Cache("GC1", "50", "9", "");
        // Each case gives -2 and the single message with no points; after all cases there are no
        // waypoint files.
        EXPECT_EQ(ImportLoc(*doc, Write("f.loc", text)), -2);
        EXPECT_EQ(ui_.messages, std::vector<std::string>{kNoLoc});
        EXPECT_EQ(doc->project.Count(), 0);
    }
    EXPECT_TRUE(WaypointFiles().empty());
}

TEST_F(LocFormat, CommandWithAnotherExtensionReadsNothingButRecomputes) {
    auto doc = NewDoc();
    // A LOC body under another extension: the command reads nothing and shows no message, yet
    // marks the document modified and refreshes.
    ui_.files = {Write("caches.xml", Loc(Cache("GC1", "50", "9", "")))};
    CmdImportLoc(*doc);
    EXPECT_EQ(doc->project.Count(), 0);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(ui_.refreshes, 1);
    EXPECT_TRUE(WaypointFiles().empty());
    EXPECT_TRUE(ui_.messages.empty());
}

TEST_F(LocFormat, CommandSwitchesPointsOnAndTakesTheUndoCopy) {
    auto doc = NewDoc();
    // Switched off so the command's switching points on is seen.
    doc->settings.Punkte = false;
    doc->project.AddPoint(test::Pt(8, 49, kTypeSingle));
    doc->project.titel = "Alt";
    ui_.files = {Write("caches.loc", Loc(Cache("GC1", "50", "9", "")))};
    CmdImportLoc(*doc);
    EXPECT_TRUE(doc->settings.Punkte);
    ASSERT_EQ(ui_.filters.size(), 1u);
    EXPECT_EQ(ui_.filters[0], "Import/Konvert LOC (*.loc)|*.loc|Alle Dateien (*.*)|*.*|");
    EXPECT_EQ(ui_.defaultNames[0], "*.loc");
    // The undo copy holds the project before the import, with its one point.
    EXPECT_EQ(doc->history.Newest().Count(), 1);
    EXPECT_EQ(doc->project.Count(), 2);
    EXPECT_EQ(doc->project.titel, "Alt");  // only an empty project takes the file's name
    EXPECT_TRUE(doc->IsModified());

    // A missing file gives kMsgCannotOpen, and the other document stays unmodified.
    ui_.files = {dir_ + "/missing.loc"};
    auto other = NewDoc();
    CmdImportLoc(*other);
    EXPECT_EQ(ui_.messages.back(), kMsgCannotOpen);
    EXPECT_FALSE(other->IsModified());
}

// The caches keep to the project's zone rather than the first cache's.
TEST_F(LocFormat, CachesLandInTheProjectsZone) {
    // Gauss-Krüger on meridian 9; GC1 at 13.5 east would fall in another zone on its own.
    auto doc = NewDoc(kGaussKrueger, 9);
    ASSERT_EQ(ImportLoc(*doc, Write("z.loc", Loc(Cache("GC1", "50.5", "13.5", "") + Cache("GC2", "50.5", "9.5", "")))),
              1);
    ASSERT_EQ(doc->project.Count(), 2);
    for (const oPunkt& p : doc->project.Points()) {
        // Every x has 3 as its whole millions, the project's zone, and converts back to latitude
        // 50.5.
        EXPECT_EQ(static_cast<int>(p.x / 1e6), 3);
        CTrans t;
        double lat, lon, h;
        t.ToWgs84(kGaussKrueger, 9, p.x, p.y, 0, lat, lon, h);
        EXPECT_NEAR(lat, 50.5, 1e-6);
    }
    // UTM with the automatic meridian: the cache at 13.5 east gives zone 33 and sets the meridian
    // to 15.
    auto utm = NewDoc(kUtm);
    ASSERT_EQ(ImportLoc(*utm, Write("u.loc", Loc(Cache("GC1", "50.5", "13.5", "")))), 1);
    EXPECT_EQ(static_cast<int>(utm->project.Points()[0].x / 1e6), 33);
    EXPECT_EQ(utm->project.meridian, 15);
}

TEST_F(LocFormat, GpsbabelReadsTheWaypointFilesOfTheCaches) {
    if (!Installed("gpsbabel")) GTEST_SKIP() << "gpsbabel is not installed";
    auto doc = NewDoc();
    struct Expect {
        const char* id;
        double lat, lon;
    } caches[] = {{"GC1A37", 36.090683, -86.67955}, {"OC5952", 48.8596812, 9.1874}, {"GCS", -33.9, 151.2}};
    std::string body;
    // Seven-decimal coordinates and a description containing a comma.
    for (const Expect& c : caches) body += Cache(c.id, StrF("%.7f", c.lat), StrF("%.7f", c.lon), "Cache, mit Komma");
    ASSERT_EQ(ImportLoc(*doc, Write("g.loc", Loc(body))), 1);
    for (const Expect& c : caches) {
        SCOPED_TRACE(c.id);
        // gpsbabel reads the waypoint file as ozi and writes CSV with a header line to standard
        // output; its errors are discarded.
        const std::string csv = Shell("gpsbabel -i ozi -f '" + dir_ + "/" + c.id + ".wpt' -o unicsv -F - 2>/dev/null");
        std::istringstream in(csv);
        std::string header, row, extra;
        std::getline(in, header);
        std::getline(in, row);
        // Only one data row follows the header.
        EXPECT_FALSE(std::getline(in, extra) && !extra.empty()) << csv;  // one waypoint
        ASSERT_EQ(GetField(header, ',', 1), "Latitude") << csv;
        // LeadingDouble reads the number at the start of the field.
        EXPECT_NEAR(LeadingDouble(GetField(row, ',', 1)), c.lat, 1e-6);
        EXPECT_NEAR(LeadingDouble(GetField(row, ',', 2)), c.lon, 1e-6);
        EXPECT_EQ(GetField(row, ',', 3), std::string("\"") + c.id + "\"");
        // The comma of the description did not shift the columns after it.
        EXPECT_EQ(GetField(row, ',', 4), "0.0") << row;
        EXPECT_EQ(GetField(row, ',', 6), "\"83\"") << row;
    }
}

// The shared samples, copied to a scratch folder because a cache read from
// them would write its waypoint file beside the LOC file.
TEST_F(LocFormat, RealWorldFilesReadWithoutHarm) {
    struct Sample {
        int result;
        int points;
        const char* why;  // what the line rules make of it, where gpsbabel reads more
    };
    // Each sample's import result and point count, with the reason shown in the trace.
    const std::map<std::string, Sample> samples = {
        {"easygps.loc", {-2, 0, "a binary file of another program; gpsbabel reads none either"}},
        {"gc1bkp3_loc.loc", {-2, 0, "the coordinates stand two lines below the id (gpsbabel: 1)"}},
        {"geocaching.loc", {-2, 0, "declaration without encoding (gpsbabel: 9)"}},
        {"oc5952_loc.loc", {-2, 0, "declaration with standalone (gpsbabel: 1)"}},
        {"pathaway-geo.loc", {-2, 0, "declaration without encoding (gpsbabel: 8)"}},
        {"texas-d35-water-noelvis.loc", {-2, 0, "declaration names ISO-8859-1 (gpsbabel: 20)"}},
        {"waymarking_loc.loc", {-2, 0, "declaration names ISO-8859-1 (gpsbabel: 1)"}},
    };
    // Their caches with the declaration the reader expects: every point read
    // sits where the file puts the cache of its id.
    const std::map<std::string, int> withDeclaration = {
        {"oc5952_loc.loc", 1}, {"pathaway-geo.loc", 9}, {"waymarking_loc.loc", 1}, {"geocaching.loc", 1}};
    // Finds the cache's id, then the key after it, and reads the number five characters on, past
    // lat=" or lon="; where either is missing it returns -999, so the comparison fails.
    const auto where = [](const std::string& content, const std::string& code, const char* key) {
        const std::size_t id = content.find("id=\"" + code);
        const std::size_t at = id == std::string::npos ? id : content.find(key, id);
        return at == std::string::npos ? -999.0 : LeadingDouble(std::string_view(content).substr(at + 5));
    };
    // Skips when the samples are absent.
    KUVO_SKIP_WITHOUT_REALWORLD("loc");
    const std::string folder = test::RealWorldFolder("loc");
    int seen = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        const auto it = samples.find(name);
        // A sample without an entry in the table stops the test.
        ASSERT_NE(it, samples.end()) << "new sample without expectation: " << name;
        SCOPED_TRACE(name + ": " + it->second.why);
        ++seen;
        const std::string content = basetest::ReadBytes(entry.path().string());
        auto doc = NewDoc();
        // Written into dir_ first, so the waypoint files land in the scratch folder, not beside
        // the shared samples.
        EXPECT_EQ(ImportLoc(*doc, Write(name, content)), it->second.result);
        EXPECT_EQ(doc->project.Count(), it->second.points);
        if (const auto w = withDeclaration.find(name); w != withDeclaration.end()) {
            // geocaching.loc is a single line of 2,300 bytes, which the line
            // reader hands over in pieces of about 1,000 bytes; only the
            // first cache of the first piece is read (gpsbabel: 9).
            const std::size_t end = content.find("?>");
            // Replaces everything up to "?>" with the expected declaration and keeps the rest.
            const std::string fixed = kDeclaration + "\r\n" + content.substr(end + 2);
            auto again = NewDoc();
            EXPECT_EQ(ImportLoc(*again, Write("fixed-" + name, fixed)), 1);
            EXPECT_EQ(again->project.Count(), w->second);
            for (const oPunkt& p : again->project.Points()) {
                // Each point read sits where the original file puts the cache of its id.
                EXPECT_DOUBLE_EQ(p.y, where(content, p.code.str(), "lat=")) << p.code.str();
                EXPECT_DOUBLE_EQ(p.x, where(content, p.code.str(), "lon=")) << p.code.str();
            }
        }
    }
    // Every listed sample was found.
    EXPECT_EQ(seen, static_cast<int>(samples.size()));
}

}  // namespace
}  // namespace kuvo
