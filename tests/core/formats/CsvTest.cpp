/*
 * Checks how semicolon-separated point lists are read into a document and written back out. The
 * lists covered are plain label;longitude;latitude lines, reference-station lines, the program's
 * own metre lists with zone digits, and CheckInit lines with earth-centred coordinates. Each case
 * builds a fresh CKuvoDoc on the shared app_ and scripted ui_, writes its list to a temporary file
 * and reads it through RunImport, passing the answers the import command would ask for. As a
 * result, ui_ records every message, status, question and dialog that a path produces. Export
 * cases write a project of mixed point kinds in the own and expertgps flavours and compare the
 * bytes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base/DateTime.h"
#include "base/Text.h"
#include "doc/FormatCommands.h"
#include "formats/Csv.h"
#include "formats/FormatSupport.h"
#include "formats/Registry.h"
#include "geodesy/Trans.h"
#include "doc/AppState.h"
#include "doc/KuvoDoc.h"
#include "model/PointTypes.h"
#include "model/ProjectFile.h"
#include "support/Projects.h"
#include "support/RealWorld.h"
#include "support/DocumentTest.h"
#include "support/ScriptedUi.h"
#include "support/External.h"
#include "support/TestFiles.h"

namespace kuvo {
namespace {

using test::Installed;
using test::Shell;

using test::AddSquare;
using test::Pt;
using test::ScriptedUi;

// What the lines of a point list become ("Import als").
constexpr int kCsvAsPoints = 1, kCsvAsArea = 2, kCsvAsLine = 3;

// The reader through the document layer, as the import command reads a
// list: the project recomputed, the views refreshed, the document
// modified; a file that cannot be opened is reported.
int ReadCsv(CKuvoDoc& doc, const std::string& path, int kind) {
    // The answer under "as" stands in for the kind question of the import command. Any kind other
    // than area or line reads as "punkte", so an unexpected kind value imports plain points.
    oReadOptions options = ReadOptionsFor(doc, path);
    options.answers["as"] = kind == kCsvAsArea ? "flaeche" : kind == kCsvAsLine ? "linie" : "punkte";
    // reloadSource false keeps the list from becoming the document's reload source. The command
    // test checks this through the unchanged diffStart and filePath. The bool from RunImport
    // becomes 1 or 0 so tests can compare counts of successful reads.
    return RunImport(doc, kuvo::ReadCsv, path, options, {.reloadSource = false}) ? 1 : 0;
}

// highestStatus is passed as the "status" answer. With 4, CheckInit lines whose trailing status
// code is 5 are dropped, while codes 0 to 4 and lines with no status are kept. The filter test
// traces this case by case.
int ReadCheckInit(CKuvoDoc& doc, const std::string& path, int highestStatus) {
    oReadOptions options = ReadOptionsFor(doc, path);
    options.answers["status"] = std::to_string(highestStatus);
    return RunImport(doc, kuvo::ReadCheckInit, path, options, {.reloadSource = false}) ? 1 : 0;
}

// Opening a list as a document.
int ImportCsv(CKuvoDoc& doc, const std::string& path) { return ImportFile(doc, *FindFormat("csv"), path); }

// The export as the menu commands write once the file is chosen; they say
// that there are no points for three seconds.
int ExportCsv(CKuvoDoc& doc, const std::string& path, const ExportOptions& options) {
    // The empty check comes before any write, so an empty project leaves no file behind. The
    // no-points test checks that the target does not exist afterwards.
    if (doc.project.Count() == 0) {
        // The 3 is the number of seconds the message stays, recorded in ui_.messageSeconds.
        doc.Ui().ShowMessage(kMsgNoPoints, 3);
        return 0;
    }
    // Only the ok flag of the write result is kept; the failing cases look at ui_.messages for the
    // reason.
    return WriteExport(doc, WriteCsv, path, options).ok ? 1 : 0;
}

// These texts are compared byte for byte with ui_.messages, so the leading line breaks and spaces
// are part of what the UI receives.
const std::string kCannotOpen = "\n\n              Kann Datei nicht \366ffnen !";
const std::string kCannotWrite = "\n\n              Kann Datei nicht schreiben !";
const std::string kNoPoints = "\n\n\nKeine Punkte vorhanden!";
// The filter as the file dialog receives it: description and pattern pairs, each part ended by
// '|'.
const std::string kCsvFilter = "CSV-Datei (*.csv)|*.csv|Alle Dateien (*.*)|*.*|";

// A reference-station list line: date;time;stream;3;sats;5;6;name;8;9;lat;lon;rest.
std::string Station(const std::string& stream, const std::string& name, const std::string& rest = "",
                    const std::string& sats = "7", const std::string& date = "01.02.2024",
                    const std::string& time = "12:34:56", const std::string& field3 = "RTCM3") {
    // The fixed coordinates are latitude then longitude with decimal commas. rest follows the
    // longitude directly, so a rest of ";LEI;GPS" adds fields after it. The line ends in CRLF like
    // the other test lists.
    return date + ";" + time + ";" + stream + ";" + field3 + ";" + sats + ";DE;Land;" + name + ";Betreiber;Netz;" +
           "52,38712;9,71243" + rest + "\r\n";
}

// Earth-centred coordinates of a WGS84 position.
void Xyz(double lat, double lon, double h, double& X, double& Y, double& Z) {
    // CTrans set to WGS84 turns latitude, longitude and height into X, Y, Z. The CheckInit tests
    // then know the position their X;Y;Z should give back.
    CTrans t;
    t.UseWgs84();
    t.GeoToXyz(lat, lon, h, X, Y, Z);
}

// A CheckInit line: label;date;time;state;sats;dop;5 more;X;Y;Z[;status],
// numbers with decimal commas.
std::string Check(const std::string& label, const std::string& status, double X, double Y, double Z,
                  const std::string& sats = "12", const std::string& dop = "1,3") {
    // Four decimals, then every '.' in the joined text becomes ',', so the three numbers carry
    // decimal commas like the CheckInit files.
    std::string xyz = StrF("%.4f;%.4f;%.4f", X, Y, Z);
    std::replace(xyz.begin(), xyz.end(), '.', ',');
    // Label, date, time, state, satellites, dop and five filler fields come before X, so X is the
    // twelfth field and Z the fourteenth.
    std::string line = label + ";01.02.2024;10:00:00;FIX;" + sats + ";" + dop + ";a;b;c;d;e;" + xyz;
    // An empty status leaves the field out altogether. The filter test uses that line ("Sohne") to
    // show that such lines pass every limit.
    if (!status.empty()) line += ";" + status;
    return line + "\r\n";
}

class CsvImport : public test::DocumentTest {
protected:
    // Each call gives a separate document with a reset project of the given system and meridian.
    // settings.defPkt is the type plain list points receive; the import-kind test sets it to 2 and
    // expects type 2.
    std::unique_ptr<CKuvoDoc> Doc(int kind, int meridian = kAutoMeridian) {
        auto doc = std::make_unique<CKuvoDoc>(app_, ui_);
        doc->project.Reset();
        doc->project.koorType = static_cast<KoordSystem>(kind);
        doc->project.meridian = meridian;
        doc->settings.defPkt = 1;
        return doc;
    }
    // The points a file gives as Punkte in a geographic project; `read` 0
    // for a file that gives none.
    std::unique_ptr<CKuvoDoc> Read(const std::string& content, int kind = kCsvAsPoints, int read = 1) {
        auto doc = Doc(kGeographic);
        // EXPECT instead of ASSERT so the document still comes back on a mismatch and the caller's
        // count check reports the rest.
        EXPECT_EQ(ReadCsv(*doc, Write("liste.csv", content), kind), read);
        return doc;
    }
};

TEST_F(CsvImport, SimpleLineGivesAPointWithItsLabelAndDecimalCommaNumbers) {
    // The second line has a fourth field, which becomes its height; the first has none and keeps
    // height 0.
    const auto doc = Read("P1;13,5;52,25\r\nP2;13,75;52,5;34,5\r\n");
    const CFlaeche& f = doc->project;
    ASSERT_EQ(f.Count(), 2);
    const oPunkt& p = f.Points()[0];
    // In a simple line the first field is the label and goes to code; name stays empty.
    EXPECT_EQ(p.code.str(), "P1");
    EXPECT_EQ(p.name.str(), "");
    EXPECT_DOUBLE_EQ(p.x, 13.5);
    EXPECT_DOUBLE_EQ(p.y, 52.25);
    EXPECT_EQ(p.height, 0);  // a list without heights
    EXPECT_EQ(p.type, kTypeSingle);
    EXPECT_EQ(p.sats, 0);
    EXPECT_EQ(p.dop, 0);
    EXPECT_EQ(p.time, 0);
    // solution 2, mode 1, epochs 1 and ref -1 are what an imported point receives when the line
    // says nothing of them.
    EXPECT_EQ(p.solution, 2);
    EXPECT_EQ(p.mode, 1);
    EXPECT_EQ(p.epochs, 1);
    EXPECT_EQ(p.ref, -1);
    EXPECT_DOUBLE_EQ(f.Points()[1].x, 13.75);
    EXPECT_DOUBLE_EQ(f.Points()[1].y, 52.5);
    EXPECT_FLOAT_EQ(f.Points()[1].height, 34.5f);
}

TEST_F(CsvImport, WhichSimpleLinesGiveAPoint) {
    struct Case {
        const char* line;
        bool added;
        const char* code;
        float height;
    } cases[] = {
        {"P1;13,5;52,25", true, "P1", 0},
        {"P1;13.5;52.25;12.5", true, "P1", 12.5f},  // decimal points are read as well
        {"P1;13,5;90", true, "P1", 0},              // the poles belong to the range
        {"P1;13,5;-90", true, "P1", 0},
        {"P1;13,5;95", false, "", 0},  // beyond the pole
        {"P1;13,5;-90,5", false, "", 0},
        {"P1;0;52,25", false, "", 0},  // no longitude
        {"P1;13,5;0", false, "", 0},   // no latitude
        {"P1;13,5", false, "", 0},     // too few parts
        {"P1;abc;52,25", false, "", 0},
        {"P1;13,5;52,25;", true, "P1", 0},  // an empty part at the end is skipped
        {";13,5;52,25;45", true, "", 45},   // a line without label keeps its columns
        {";13,5", false, "", 0},
        {"P1;;13,5;52,25", false, "", 0},  // an inner empty field keeps its place
        {"Grenzstein12;13,5;52,25", true, "Grenzste", 0},
        {"P1;13,5;52,25;hoch", true, "P1", 0},
        {"P1;13,5;52,25;1e300", true, "P1", 1e9f},  // a height the record cannot hold
        {"", false, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // A fresh document per row, so no point of an earlier row can be counted.
        const auto doc = Read(std::string(c.line) + "\r\n", kCsvAsPoints, c.added ? 1 : 0);
        ASSERT_EQ(doc->project.Count(), c.added ? 1 : 0);
        if (!c.added) continue;
        EXPECT_EQ(doc->project.Points()[0].code.str(), c.code);
        EXPECT_FLOAT_EQ(doc->project.Points()[0].height, c.height);
    }
}

TEST_F(CsvImport, LabelsAndNamesOfAnyLengthAreCut) {
    // The 5000-character label must be cut to an 8-character code. The same text as a station name
    // must be cut to 79 characters. The line of 200000 'B's and the bare label line hold no
    // separator and give no point, which leaves exactly two points.
    const std::string longText(5000, 'A');
    const auto doc = Read(longText + ";13,5;52,25\r\n" + Station("NTRIP", longText) + std::string(200000, 'B') +
                          "\r\n" + longText + "\r\n");
    const CFlaeche& f = doc->project;
    ASSERT_EQ(f.Count(), 2);
    EXPECT_EQ(f.Points()[0].code.str(), std::string(8, 'A'));
    EXPECT_EQ(f.Points()[1].name.str(), std::string(79, 'A'));
    EXPECT_EQ(f.Points()[1].code.str(), "");
}

TEST_F(CsvImport, PositionsAreConvertedIntoTheDocumentsSystem) {
    // The second point lies in the next zone; it stays in the zone of the
    // first, or of the project when the project has one.
    const std::string list = "A;9,5;52,1;34,5\r\nB;13,6;52,2;40\r\n";
    struct Case {
        int kind, meridian, expectedMeridian;
    } cases[] = {
        {kGaussKrueger, kAutoMeridian, 9},
        {kGaussKrueger, 12, 12},
        {kUtm, kAutoMeridian, 9},
        {kUtm, 15, 15},
    };
    for (const Case& c : cases) {
        // One number tells the case in a failure trace: kind times 1000 plus the meridian.
        SCOPED_TRACE(c.kind * 1000 + c.meridian);
        auto doc = Doc(c.kind, c.meridian);
        ASSERT_EQ(ReadCsv(*doc, Write("liste.csv", list), kCsvAsPoints), 1);
        const CFlaeche& f = doc->project;
        ASSERT_EQ(f.Count(), 2);
        EXPECT_EQ(f.meridian, c.expectedMeridian);
        // Longitudes are the x values and latitudes the y values in a geographic list.
        const double lats[] = {52.1, 52.2}, lons[] = {9.5, 13.6}, heights[] = {34.5, 40};
        for (int i = 0; i < 2; ++i) {
            CTrans t;
            double x, y, h;
            // Reference easting and northing computed with the meridian the project ends up with,
            // not the one of the point's own zone.
            ASSERT_TRUE(t.FromWgs84(static_cast<KoordSystem>(c.kind), c.expectedMeridian, lats[i], lons[i], heights[i],
                                    x, y, h));
            EXPECT_NEAR(f.Points()[i].x, x, 1e-6) << i;
            EXPECT_NEAR(f.Points()[i].y, y, 1e-6) << i;
            // Back to the position read, to the centimetre even outside the zone.
            double lat, lon;
            // Converting the stored coordinates back must give the list's degrees within 1e-6.
            // This holds for B too, which lies outside the meridian-9 zone.
            t.ToWgs84(static_cast<KoordSystem>(c.kind), c.expectedMeridian, f.Points()[i].x, f.Points()[i].y,
                      heights[i], lat, lon, h);
            EXPECT_NEAR(lat, lats[i], 1e-6) << i;
            EXPECT_NEAR(lon, lons[i], 1e-6) << i;
        }
        EXPECT_FLOAT_EQ(f.Points()[0].height, 34.5f);  // heights stay as the list gives them
    }
}

// The program's own list holds the project's metres: Gauss-Kr\xFCger or UTM
// eastings with their zone digits. Into a project of that system and zone
// they stand as they are (an empty project takes the zone); into another
// they are converted, heights with them.
TEST_F(CsvImport, OwnListsInMetresAreKnownByTheirZoneDigits) {
    struct Case {
        const char* line;
        int listKind;
        int kind, meridian, expectedMeridian;
        bool exact;
    } cases[] = {
        {"P1;3500123,456;5800000,789;12,5;Flp;0;0,0", kGaussKrueger, kGaussKrueger, kAutoMeridian, 9, true},
        {"P1;3500123,456;5800000,789;12,5;Flp;0;0,0", kGaussKrueger, kGaussKrueger, 9, 9, true},
        {";3500123,456;5800000,789;12,5;;0;0,0", kGaussKrueger, kGaussKrueger, 12, 12, false},
        {"P1;3500123,456;5800000,789;12,5;Flp;0;0,0", kGaussKrueger, kGeographic, kAutoMeridian, 0, false},
        {"P1;32500123,456;5800000,789;12,5;Ezp;0;0,0", kUtm, kUtm, kAutoMeridian, 9, true},
        {"P1;32500123,456;5800000,789;12,5;Ezp;0;0,0", kUtm, kGaussKrueger, 9, 9, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.line) + " into " + std::to_string(c.kind));
        auto doc = Doc(c.kind, c.meridian);
        ASSERT_EQ(ReadCsv(*doc, Write("liste.csv", std::string(c.line) + "\r\n"), kCsvAsPoints), 1);
        const CFlaeche& f = doc->project;
        ASSERT_EQ(f.Count(), 1);
        EXPECT_EQ(f.meridian, c.expectedMeridian);
        // The list numbers as the line writes them; exact rows must store these same doubles.
        const double listX = c.listKind == kUtm ? 32500123.456 : 3500123.456, listY = 5800000.789;
        if (c.exact) {
            EXPECT_EQ(f.Points()[0].x, listX);
            EXPECT_EQ(f.Points()[0].y, listY);
            EXPECT_FLOAT_EQ(f.Points()[0].height, 12.5f);
            continue;
        }
        CTrans t;
        double lat, lon, h, x, y, hOut;
        // The expected value goes through WGS84: the list system at meridian 9 to degrees, then
        // into the project's system at the meridian it took. The height is converted with the
        // position.
        t.ToWgs84(static_cast<KoordSystem>(c.listKind), 9, listX, listY, 12.5, lat, lon, h);
        ASSERT_TRUE(t.FromWgs84(static_cast<KoordSystem>(c.kind), f.meridian, lat, lon, h, x, y, hOut));
        EXPECT_NEAR(f.Points()[0].x, x, 1e-6);
        EXPECT_NEAR(f.Points()[0].y, y, 1e-6);
        EXPECT_NEAR(f.Points()[0].height, hOut, 1e-3);
    }
    // Numbers too large for degrees that are no easting with zone digits,
    // or a northing that is none, give no point.
    for (const char* line : {"P1;500123,4;5800000,7", "P1;3500123,4;-5800000,7", "P1;3500123,4;0", "P1;3e9;5800000"}) {
        SCOPED_TRACE(line);
        auto doc = Doc(kGaussKrueger);
        EXPECT_EQ(ReadCsv(*doc, Write("liste.csv", std::string(line) + "\r\n"), kCsvAsPoints), 0);
        EXPECT_EQ(doc->project.Count(), 0);
    }
}

TEST_F(CsvImport, ImportKindDecidesThePointTypes) {
    // Three points, so the first and the following ones can be told apart.
    const std::string list = "A;9,5;52,1\r\nB;9,6;52,1\r\nC;9,6;52,2\r\n";
    struct Case {
        int kind, defPkt;
        int types[3];
    } cases[] = {
        {kCsvAsPoints, 2, {2, 2, 2}},
        {kCsvAsArea, 2, {kTypeNewArea, kTypeAreaPoint, kTypeAreaPoint}},
        {kCsvAsLine, 2, {kTypeNewLine, kTypeLine, kTypeLine}},
    };
    for (const Case& c : cases) {
        auto doc = Doc(kGeographic);
        doc->settings.defPkt = c.defPkt;
        ASSERT_EQ(ReadCsv(*doc, Write("liste.csv", list), c.kind), 1);
        ASSERT_EQ(doc->project.Count(), 3);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(doc->project.Points()[i].type, c.types[i]) << c.kind << " " << i;
    }
    auto doc = Doc(kGeographic);
    ASSERT_EQ(ReadCsv(*doc, Write("liste.csv", list), kCsvAsArea), 1);
    // One list read as area gives exactly one area in the project.
    EXPECT_EQ(doc->project.areaCount, 1);
}

TEST_F(CsvImport, StationsAreMarkedByStreamMakeAndOperator) {
    struct Case {
        std::string line;
        int type;
        float dop;
    } cases[] = {
        {Station("NTRIP", "SAPOS Hannover", ";LEI;GPS"), 36, 0.5f},
        {Station("NTRIP2", "SAPOS Hannover", ";SEP;GPS"), 36, 1.5f},
        {Station("NTRIP", "SAPOS Hannover", ";NOV;"), 36, 2.0f},
        {Station("NTRIP", "SAPOS Hannover", ";JAV;"), 36, 4.5f},
        {Station("NTRIP", "SAPOS Hannover", ";JPS;"), 36, 4.5f},
        {Station("NTRIP", "SAPOS Hannover", ";SOK;"), 36, 5.0f},
        {Station("NTRIP", "SAPOS Hannover", ";TOP;"), 36, 6.0f},
        {Station("NTRIP", "SAPOS Hannover", ";TPS;"), 36, 6.0f},
        {Station("NTRIP", "SAPOS Hannover", ";TRM;LEI;"), 36, 0.5f},  // the table's order decides, not the line's
        {Station("NTRIP", "SAPOS Hannover", ";TRM;x"), 36, 3.2f},
        {Station("NTRIP", "SAPOS Hannover", ";unbekannt"), 36, 0.0f},
        {Station("GSM", "SAPOS Hannover", ";LEI;"), 33, 0.0f},  // makes only for streams
        {Station("RTK", "SAPOS Hannover", ";LEI;"), kTypeSingle, 0.0f},
        {Station("NTRIP", "Wasser- und Schifffahrtsamt Emden", ";LEI;"), 41, 0.5f},
        {Station("NTRIP", "Bundesamt f\xFCr Seeschifffahrt und Hydrographie", ""), 41, 0.0f},
        {Station("GSM", "NLWKN - Betriebsstelle Norden", ""), 38, 0.0f},
        {Station("SSR", "SAPOS Hannover", ";LEI;"), 48, 0.5f},
        {Station("NTRIP", "SAPOS Hannover", ";LEI;", "7", "01.02.2024", "12:34:56", "SSR-Dienst"), 48, 0.5f},
        {Station("RTK", "SAPOS Hannover", ";SSR"), 48, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const auto doc = Read(c.line);
        ASSERT_EQ(doc->project.Count(), 1);
        const oPunkt& p = doc->project.Points()[0];
        EXPECT_EQ(p.type, c.type);
        EXPECT_FLOAT_EQ(p.dop, c.dop);
        // Every row keeps the fifth field's 7 as its satellite count, whatever type and dop it
        // gets.
        EXPECT_EQ(p.sats, 7);
    }
}

TEST_F(CsvImport, StationListWithDecimalCommasAndEmptyFields) {
    // Empty fields keep their place, also in a run of them.
    const auto doc = Read(
        "Datum;Zeit;Art;Format;Hersteller;Land;Bundesland;Name;Betreiber;Netz;Breite;L\xE4nge\r\n"
        "01.02.2024;12:34:56;NTRIP;;3;;;SAPOS Hannover Nord;;;52,38712;9,71243;LEI;\r\n"
        "02.02.2024;23:00:01;GSM;RTCM2;1;DE;NI;Wasser- und Schifffahrtsamt Emden;WSV;;53,36601;7,20623\r\n"
        "03.02.2024;00:00:00;NTRIP;RTCM3;2;DE;NI;Zu kurz;WSV;Netz;52,1\r\n");  // no longitude
    const CFlaeche& f = doc->project;
    ASSERT_EQ(f.Count(), 2);
    const oPunkt& a = f.Points()[0];
    // Spaces in a station name become underscores.
    EXPECT_EQ(a.name.str(), "SAPOS_Hannover_Nord");
    EXPECT_EQ(a.code.str(), "");
    // In station lines the latitude comes before the longitude, but it still lands in y and the
    // longitude in x.
    EXPECT_DOUBLE_EQ(a.y, 52.38712);
    EXPECT_DOUBLE_EQ(a.x, 9.71243);
    EXPECT_EQ(a.height, 0);
    EXPECT_EQ(a.type, 36);
    EXPECT_EQ(a.sats, 3);
    EXPECT_FLOAT_EQ(a.dop, 0.5f);
    // The date and time fields are combined into one time value; FormatDateTime joins them with an
    // underscore.
    EXPECT_EQ(FormatDateTime(a.time), "01.02.2024_12:34:56");
    const oPunkt& b = f.Points()[1];
    EXPECT_EQ(b.name.str(), "Wasser-_und_Schifffahrtsamt_Emden");
    EXPECT_EQ(b.type, 38);
    EXPECT_EQ(b.sats, 1);
    EXPECT_EQ(FormatDateTime(b.time), "02.02.2024_23:00:01");
}

TEST_F(CsvImport, StationListAsAreaOrLineIgnoresStreamsMakesAndSatellites) {
    // Three stations with different streams and make codes, so any trace of them in the points
    // would show.
    const std::string list = Station("NTRIP", "A", ";LEI;") + Station("GSM", "B", ";SSR;") +
                             Station("NTRIP", "Wasser- und Schifffahrtsamt C", ";TPS;");
    for (int kind : {kCsvAsArea, kCsvAsLine}) {
        const auto doc = Read(list, kind);
        ASSERT_EQ(doc->project.Count(), 3);
        const int first = kind == kCsvAsArea ? kTypeNewArea : kTypeNewLine;
        const int following = kind == kCsvAsArea ? kTypeAreaPoint : kTypeLine;
        for (int i = 0; i < 3; ++i) {
            const oPunkt& p = doc->project.Points()[i];
            EXPECT_EQ(p.type, i == 0 ? first : following) << i;
            // Read as area or line, satellites and dop stay 0 and the type follows the figure. The
            // time is still read.
            EXPECT_EQ(p.sats, 0) << i;
            EXPECT_EQ(p.dop, 0) << i;
            EXPECT_EQ(FormatDateTime(p.time), "01.02.2024_12:34:56") << i;
        }
        EXPECT_EQ(doc->project.Points()[2].name.str(), "Wasser-_und_Schifffahrtsamt_C");
    }
}

TEST_F(CsvImport, ShortDateAndTimeFieldsAreReadOnlyAsFarAsTheyGo) {
    struct Case {
        const char* date;
        const char* time;
        const char* expected;  // "" = no time
    } cases[] = {
        {"01.02.2024", "12:34:56", "01.02.2024_12:34:56"},
        {"01.02.2024", "12", "01.02.2024_12:00:00"},
        {"01.02.2024", "12:3", "01.02.2024_12:03:00"},
        {"1.1", "12:00:00", ""},  // no month where it should stand
        {"x", "x", ""},
        {"99.99.9999", "12:00:00", ""},  // no calendar day
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date);
        const auto doc = Read(Station("NTRIP", "A", "", "7", c.date, c.time));
        ASSERT_EQ(doc->project.Count(), 1);
        const double t = doc->project.Points()[0].time;
        if (std::string(c.expected).empty())
            EXPECT_EQ(t, 0);
        else
            EXPECT_EQ(FormatDateTime(t), c.expected);
    }
    // Numbers beyond any calendar are not read past the range of an int.
    const auto doc = Read(Station("NTRIP", "A", "", "99999999999999999999", "01.02.99999999999999999999",
                                  "99999999999999999999:99999999999999999999"));
    ASSERT_EQ(doc->project.Count(), 1);
    EXPECT_TRUE(std::isfinite(doc->project.Points()[0].time));
    EXPECT_EQ(doc->project.Points()[0].sats, INT_MAX);
}

TEST_F(CsvImport, ReadingReportsProgressEveryTenPointsAndMarksTheDocument) {
    std::string list = "Name;L\xE4nge;Breite\r\n";
    // Twenty-five points after a heading, 26 lines in all. Progress appears at 0, 10 and 20
    // points, and the closing status counts the heading as the one unreadable line.
    for (int i = 0; i < 25; ++i) list += StrF("P%d;9,%d;52,5\r\n", i, i + 1);
    // With points already shown, no status about switching them on comes between the progress
    // lines.
    app_.settings.Punkte = true;  // the points are shown: no switch to announce
    const auto doc = Read(list);
    EXPECT_EQ(doc->project.Count(), 25);
    // The heading is the one line that gave nothing.
    EXPECT_EQ(ui_.statuses, (std::vector<std::string>{"0 Punkte gelesen", "10 Punkte gelesen", "20 Punkte gelesen",
                                                      "1 von 26 Zeilen nicht lesbar"}));
    EXPECT_TRUE(doc->IsModified());
    EXPECT_GE(ui_.refreshes, 1);
    // app_.writing holds reloads back only while reading and must be cleared once the read ends.
    EXPECT_FALSE(app_.writing);  // reloads are held back only while reading
}

TEST_F(CsvImport, AFileThatCannotBeOpenedIsReportedByTheCommandOnly) {
    auto doc = Doc(kGeographic);
    doc->project.AddPoint(Pt(9.5, 52.1, kTypeSingle));
    // A missing file gives 0 and the cannot-open message, and the point already in the project
    // stays.
    EXPECT_EQ(ReadCsv(*doc, tmp_.File("fehlt.csv"), kCsvAsPoints), 0);
    EXPECT_EQ(ui_.messages, std::vector<std::string>{kCannotOpen});
    EXPECT_EQ(doc->project.Count(), 1);
    EXPECT_EQ(ImportCsv(*doc, tmp_.File("fehlt.csv")), -1);  // opening reports it itself
    // Opening the missing file gives -1 and adds nothing to ui_.messages, which keeps its single
    // entry.
    EXPECT_EQ(ui_.messages.size(), 1u);
}

// A list opened as a document is no project file: closing it must ask to save.
TEST_F(CsvImport, OpenedListIsAModifiedDocument) {
    CKuvoDoc doc(app_, ui_);
    // The list goes through OnOpenDocument as a whole file, not through the import command.
    ASSERT_TRUE(doc.OnOpenDocument(Write("liste.csv", "A;9,5;52,1\r\nB;9,6;52,1\r\n")));
    EXPECT_EQ(doc.project.Count(), 2);
    EXPECT_TRUE(doc.IsModified());
}

TEST_F(CsvImport, ImportCommandAsksForTheKindAndKeepsAnUndoCopy) {
    const std::string path = Write("liste.csv", "A;9,5;52,1\r\nB;9,6;52,1\r\nC;9,6;52,2\r\n");
    auto doc = Doc(kGeographic);
    doc->project.AddPoint(Pt(9.4, 52.0, kTypeSingle));
    doc->project.diffStart = 1;
    doc->filePath = "/anderswo/alt.gpx";
    doc->settings.Area = false;
    // Answer 2 picks the second option after the question text, Fl\344che, so the imported lines
    // form an area.
    ui_.answers = {2};
    ui_.files = {path};
    CmdImportCsv(*doc);
    ASSERT_EQ(ui_.questions.size(), 1u);
    EXPECT_EQ(ui_.questions[0], " Import als|Punkte|Fl\344che|Linie|");
    EXPECT_EQ(ui_.filters, std::vector<std::string>{kCsvFilter});
    EXPECT_EQ(ui_.defaultNames, std::vector<std::string>{"*.csv"});
    ASSERT_EQ(doc->project.Count(), 4);
    // Index 1 is the first imported point, after the one already there; it opens the area.
    EXPECT_EQ(doc->project.Points()[1].type, kTypeNewArea);
    EXPECT_EQ(doc->project.areaCount, 1);
    EXPECT_TRUE(doc->settings.Area);  // what was imported is shown
    // The undo copy holds the project as it was before the import: the one old point.
    EXPECT_EQ(doc->history.Newest().Count(), 1);
    EXPECT_EQ(doc->project.diffStart, 1);  // not a reload source
    EXPECT_EQ(doc->filePath, "/anderswo/alt.gpx");
    EXPECT_TRUE(doc->IsModified());

    // Cancelled at the question or at the file dialog: nothing happens.
    for (int answer : {0, 1}) {
        auto other = Doc(kGeographic);
        other->project.AddPoint(Pt(9.4, 52.0, kTypeSingle));
        ui_.answers = {answer};
        ui_.files.clear();
        CmdImportCsv(*other);
        EXPECT_EQ(other->project.Count(), 1);
        EXPECT_EQ(other->history.Newest().Count(), 0);
        EXPECT_FALSE(other->IsModified());
    }
}

TEST_F(CsvImport, CheckInitLinesBecomeGaussKruegerAreaPoints) {
    double X, Y, Z;
    // Xyz gives the earth-centred coordinates of a known WGS84 position, so the expected
    // Gauss-Kr\xFCger values can be computed independently.
    Xyz(52.1, 9.6, 120.0, X, Y, Z);
    const std::string path = Write("check.csv", Check("P17-Pruefung", "0", X, Y, Z));
    auto doc = Doc(kGaussKrueger);
    ASSERT_EQ(ReadCheckInit(*doc, path, 4), 1);
    const CFlaeche& f = doc->project;
    ASSERT_EQ(f.Count(), 1);
    const oPunkt& p = f.Points()[0];
    CTrans t;
    double x, y, hB, latB, lonB;
    // Wgs84ToGk also gives the height on the Bessel ellipsoid, hB, which the point must carry
    // instead of the WGS84 height.
    t.Wgs84ToGk(52.1, 9.6, 120.0, x, y, hB, latB, lonB);
    EXPECT_NEAR(p.x, x, 0.001);
    EXPECT_NEAR(p.y, y, 0.001);
    EXPECT_NEAR(p.height, hB, 0.001);     // Bessel ellipsoidal height
    EXPECT_GT(std::fabs(hB - 120.0), 1);  // which is not the WGS84 one
    EXPECT_EQ(f.meridian, 9);
    // The CheckInit label is cut to 8 characters like list labels: "P17-Pruefung" becomes
    // "P17-Prue".
    EXPECT_EQ(p.code.str(), "P17-Prue");
    EXPECT_EQ(p.type, kTypeAreaPoint);
    EXPECT_EQ(p.sats, 12);
    EXPECT_FLOAT_EQ(p.dop, 1.3f);
    EXPECT_EQ(p.solution, 2);
    EXPECT_EQ(p.mode, 1);
    EXPECT_EQ(p.epochs, 1);
    // The date and time fields of a CheckInit line do not set the point's time; it stays 0.
    EXPECT_EQ(p.time, 0);
    EXPECT_EQ(p.ref, -1);
    EXPECT_TRUE(doc->IsModified());
}

TEST_F(CsvImport, CheckInitFilterTakesStatusCodesUpToItsLimit) {
    double X, Y, Z;
    Xyz(52.1, 9.6, 120.0, X, Y, Z);
    const std::string path =
        Write("check.csv", Check("S0", "0", X, Y, Z) + Check("S2", "2", X, Y, Z) + Check("S3", "3", X, Y, Z) +
                               Check("S4", "4", X, Y, Z) + Check("S5", "5", X, Y, Z) + Check("Sohne", "", X, Y, Z));
    struct Case {
        int answer;
        std::vector<std::string> codes;
    } cases[] = {
        {1, {"S0", "S2", "S3", "S4", "Sohne"}},  // Alle
        {2, {"S0", "S2", "S3", "Sohne"}},        // Fehl.Init
        {3, {"S0", "Sohne"}},                    // Pos.Fehler
    };
    for (const Case& c : cases) {
        auto doc = Doc(kGaussKrueger);
        ui_.answers = {c.answer};
        ui_.files = {path};
        // questions is cleared per answer so each pass must ask its filter question exactly once.
        ui_.questions.clear();
        CmdImportCheckInit(*doc);
        EXPECT_EQ(ui_.questions, std::vector<std::string>{"Filtern der Daten ?|Alle|Fehl.Init|Pos.Fehler|"});
        std::vector<std::string> codes;
        for (const oPunkt& p : doc->project.Points()) codes.push_back(p.code.str());
        EXPECT_EQ(codes, c.codes) << c.answer;
    }
}

TEST_F(CsvImport, CheckInitSkipsLinesWithoutUsableCoordinates) {
    double X, Y, Z;
    Xyz(52.1, 9.6, 120.0, X, Y, Z);
    const std::string path =
        Write("check.csv", Check("Null", "0", 0, Y, Z) + Check("Fern", "0", 1e12, 3e11, 5e11) +
                               Check("Unendl", "0", 1e308, 1e308, 1e308) +
                               "Kurz;01.02.2024;10:00:00;FIX;12;1,3;a;b;c;d;e;3800000;600000\r\n" +  // no Z
                               "Kopfzeile;ohne;Zahlen\r\n\r\n" + Check("Gut", "0", X, Y, Z, "x", "y"));
    auto doc = Doc(kGaussKrueger);
    ASSERT_EQ(ReadCheckInit(*doc, path, 4), 1);
    ASSERT_EQ(doc->project.Count(), 1);
    const oPunkt& p = doc->project.Points()[0];
    EXPECT_EQ(p.code.str(), "Gut");
    // Fields that hold no number leave satellites and dop at 0 without dropping the line.
    EXPECT_EQ(p.sats, 0);  // fields without numbers
    EXPECT_EQ(p.dop, 0);
}

TEST_F(CsvImport, CheckInitCommandReportsAFileThatCannotBeOpenedAndLeavesNoStep) {
    auto doc = Doc(kGaussKrueger);
    doc->project.AddPoint(Pt(3500000, 5800000, kTypeSingle));
    // Answer 0 cancels at the filter question, before any file dialog opens.
    ui_.answers = {0};
    CmdImportCheckInit(*doc);
    EXPECT_TRUE(ui_.filters.empty());  // cancelled at the question
    EXPECT_EQ(doc->history.Newest().Count(), 0);

    // Answer 1 reaches the dialog, which returns a missing file. The message follows, and there is
    // no undo step and no change.
    ui_.answers = {1};
    ui_.files = {tmp_.File("fehlt.csv")};
    CmdImportCheckInit(*doc);
    EXPECT_EQ(ui_.filters, std::vector<std::string>{kCsvFilter});
    EXPECT_EQ(ui_.defaultNames, std::vector<std::string>{"*.csv"});
    EXPECT_EQ(ui_.messages, std::vector<std::string>{kCannotOpen});
    EXPECT_FALSE(doc->history.CanUndo());
    EXPECT_EQ(doc->project.Count(), 1);
    EXPECT_FALSE(doc->IsModified());
}

// Files of other programs: comma-separated lists with headers, none of
// them with a semicolon. Our lists are split at semicolons only, so every
// line is one field and gives no point, where gpsbabel's unicsv reads the
// columns by their header names. The files must open as empty projects,
// without a crash or a hang.
// Lists of other programs separate by commas: opening one says what a list
// must hold and leaves nothing to save.
TEST_F(CsvImport, SampleFilesOfOtherProgramsSayTheyHoldNoPoint) {
    KUVO_SKIP_WITHOUT_REALWORLD("csv");
    const std::string folder = test::RealWorldFolder("csv");
    int files = 0;
    // Each sample file in the folder is opened as a document of its own, with messages cleared so
    // exactly one message must come from it.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string path = entry.path().string();
        SCOPED_TRACE(path);
        ++files;
        CKuvoDoc doc(app_, ui_);
        ui_.messages.clear();
        // OnOpenDocument fails, and lastRead.noPoints says why: no line gave a point.
        EXPECT_FALSE(doc.OnOpenDocument(path));
        EXPECT_TRUE(doc.lastRead.noPoints);
        ASSERT_EQ(ui_.messages.size(), 1u);
        EXPECT_NE(ui_.messages[0].find("Keine Punkte in der Datei: erwartet werden Zeilen 'Name;L\xE4nge;Breite;"),
                  std::string::npos);
        EXPECT_EQ(doc.project.Count(), 0);
        EXPECT_FALSE(doc.IsModified());
        // The premise of the test: the sample holds no semicolon at all, so every line is a single
        // field.
        EXPECT_EQ(basetest::ReadBytes(path).find(';'), std::string::npos);
    }
    // Guards against an empty or missing folder passing silently.
    EXPECT_GE(files, 10);
}

// Where our rules and gpsbabel's agree: gpsbabel reads each sample with its
// header and writes the points in our layout, label;longitude;latitude;height;
// we must read the same number of points at the same places.
TEST_F(CsvImport, SampleFilesInOurLayoutGiveGpsbabelsPoints) {
    KUVO_SKIP_WITHOUT_REALWORLD("csv");
    const std::string folder = test::RealWorldFolder("csv");
    if (!Installed("gpsbabel")) GTEST_SKIP() << "gpsbabel is not installed";
    // An xcsv style for gpsbabel: semicolon-separated fields and newline-ended records. BADCHARS
    // keeps semicolons out of the values. The columns are short name, decimal longitude, decimal
    // latitude and altitude in metres.
    const std::string style = Write("kuvo.style",
                                    "FIELD_DELIMITER SEMICOLON\nRECORD_DELIMITER NEWLINE\nBADCHARS SEMICOLON\n"
                                    "OFIELD SHORTNAME, \"\", \"%s\"\nOFIELD LON_DECIMAL, \"\", \"%.6f\"\n"
                                    "OFIELD LAT_DECIMAL, \"\", \"%.6f\"\nOFIELD ALT_METERS, \"\", \"%.1f\"\n");
    int compared = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string path = entry.path().string();
        SCOPED_TRACE(path);
        const std::string out = tmp_.File("gpsbabel.csv");
        // Old output is removed so that only what gpsbabel writes for this sample is read.
        std::filesystem::remove(out);
        // gpsbabel refuses some samples (bad dates, spurious commas); those
        // give nothing to compare.
        if (std::system(
                ("gpsbabel -i unicsv -f '" + path + "' -o xcsv,style='" + style + "' -F '" + out + "' >/dev/null 2>&1")
                    .c_str()) != 0)
            continue;
        std::istringstream lines(basetest::ReadBytes(out));
        std::vector<std::pair<double, double>> expected;  // lon, lat
        for (std::string line; std::getline(lines, line);) {
            // Field 0 is the short name, so fields 1 and 2 are longitude and latitude.
            const std::string lon = GetField(line, ';', 1), lat = GetField(line, ';', 2);
            expected.emplace_back(std::strtod(lon.c_str(), nullptr), std::strtod(lat.c_str(), nullptr));
        }
        // A sample from which gpsbabel wrote no point would give ReadCsv a return of 0; it is
        // skipped instead of failing.
        if (expected.empty()) continue;
        auto doc = Doc(kGeographic);
        ASSERT_EQ(ReadCsv(*doc, out, kCsvAsPoints), 1);
        ASSERT_EQ(doc->project.Count(), static_cast<int>(expected.size()));
        for (std::size_t i = 0; i < expected.size(); ++i) {
            // Both sides read the same six-decimal text, so the values must agree to 1e-9.
            EXPECT_NEAR(doc->project.Points()[i].x, expected[i].first, 1e-9) << i;
            EXPECT_NEAR(doc->project.Points()[i].y, expected[i].second, 1e-9) << i;
        }
        ++compared;
    }
    // At least four samples must have been compared, or the test proves little.
    EXPECT_GE(compared, 4);
}

// --- exports --------------------------------------------------------------------

class CsvExport : public CsvImport {
protected:
    // A Gauss-Krüger project with points of every kind the list knows.
    std::unique_ptr<CKuvoDoc> Field() {
        // A Gauss-Kr\xFCger project at meridian 12 with eight points. The list writes only area,
        // single, subtraction and base points.
        auto doc = Doc(kGaussKrueger, 12);
        CFlaeche& f = doc->project;
        // A label with a dot, to show that the list writes the dot as a comma.
        oPunkt a = Pt(4512345.678, 5812345.1, kTypeAreaPoint, "P.1");
        a.height = 45.25f, a.sats = 12, a.dop = 1.5f;
        oPunkt e = Pt(4512400, 5812400, kTypeSingle);
        e.code = "E7", e.height = 0;
        oPunkt h = Pt(4512410.5, 5812410.25, kTypeSubtraction, "H1");
        h.height = -1.5f, h.sats = 5, h.dop = 0.8f;
        oPunkt b = Pt(4512420, 5812420, kTypeBase, "Basis Nord");
        b.height = 100, b.sats = 9, b.dop = 2;
        f.AddPoint(Pt(4512300, 5812300, kTypeNewArea, "Start"));
        f.AddPoint(a);
        f.AddPoint(e);
        f.AddPoint(h);
        f.AddPoint(Pt(4512500, 5812500, kTypeText, "Hinweis"));
        f.AddPoint(b);
        f.AddPoint(Pt(4512600, 5812600, kTypeNewLine, "Weg"));
        f.AddPoint(Pt(4512700, 5812600, kTypeLine, "Weg"));
        return doc;
    }
};

TEST_F(CsvExport, ListHasDecimalCommasAndThePointKindsOnly) {
    const auto doc = Field();
    const std::string path = tmp_.File("feld.csv");
    ASSERT_EQ(ExportCsv(*doc, path, {}), 1);
    EXPECT_EQ(basetest::ReadBytes(path),
              "P,1;4512345,678;5812345,100;45,250;Flp;12;1,5\r\n"
              "E7;4512400,000;5812400,000;0,000;Ezp;0;0,0\r\n"
              "H1;4512410,500;5812410,250;-1,500;Abz1;5;0,8\r\n"
              "Basis Nord;4512420,000;5812420,000;100,000;;9;2,0\r\n");
    EXPECT_TRUE(ui_.messages.empty());
    // What has no row is said.
    int leftOut = 0;
    // Counts the points whose type compares above kTypeSubtraction, the same way the closing
    // status is expected to count them.
    for (const oPunkt& p : doc->project.Points()) leftOut += p.type > kTypeSubtraction;
    ASSERT_GT(leftOut, 0);
    EXPECT_EQ(ui_.statuses.back(),
              StrF("%d von %d Punkten nicht geschrieben (es nimmt ", leftOut, doc->project.Count()) +
                  "Fl\344chen-, Einzel-, Basis- und Abzugspunkte, keine Linien, Symbole und "
                  "Fl\344chenanf\xE4nge auf)");
    // The project is written, not changed.
    EXPECT_EQ(doc->project.Points()[1].x, 4512345.678);
    EXPECT_EQ(doc->project.Points()[1].name.str(), "P.1");
}

TEST_F(CsvExport, ExpertGpsNumbersEveryPointAndConvertsFromTheProjectsSystem) {
    // The same three WGS84 positions stored in each system; the third point
    // is a text and leaves its number out.
    const double lats[] = {52.1, 52.2, 52.15, 52.3}, lons[] = {9.5, 9.6, 9.55, 9.7}, hs[] = {100, 120.5, 0, -3};
    const int types[] = {kTypeSingle, kTypeAreaPoint, kTypeText, kTypeSubtraction};
    // Rows are the point's 1-based position in the project, latitude and longitude with five
    // decimals, and height with one decimal, all with decimal points. The text at position 3 is
    // missing.
    const std::string expected = "1,52.10000,9.50000,100.0\r\n2,52.20000,9.60000,120.5\r\n4,52.30000,9.70000,-3.0\r\n";
    for (const int kind : {kGeographic, kGaussKrueger, kUtm}) {
        SCOPED_TRACE(kind);
        auto doc = Doc(kind, kind == kGeographic ? kAutoMeridian : 9);
        CTrans t;
        for (int i = 0; i < 4; ++i) {
            double x, y, h;
            // The stored coordinates come from WGS84 at meridian 9 for every kind, matching the
            // meridian the project was given.
            ASSERT_TRUE(t.FromWgs84(static_cast<KoordSystem>(kind), 9, lats[i], lons[i], hs[i], x, y, h));
            oPunkt p = Pt(x, y, types[i]);
            p.height = static_cast<float>(h);
            doc->project.AddPoint(p);
        }
        const std::string path = tmp_.File("expert.csv");
        ASSERT_EQ(ExportCsv(*doc, path, {{"flavour", "expertgps"}}), 1);
        EXPECT_EQ(basetest::ReadBytes(path), expected);
    }
}

TEST_F(CsvExport, AFailedWriteIsReportedAndKeepsTheOldFile) {
    auto doc = Field();
    // Twenty more points make the output larger than the 100-byte limit set below, so the write
    // must fail partway.
    for (int i = 0; i < 20; ++i) doc->project.AddPoint(Pt(4512345 + i, 5812345, kTypeSingle, "Grenzstein"));
    for (const char* flavour : {"kuvo", "expertgps"}) {
        SCOPED_TRACE(flavour);
        ui_.messages.clear();
        const std::string path = tmp_.File("alt.csv");
        basetest::WriteBytes(path, "alter Inhalt");
        const std::vector<std::string> before = basetest::FolderEntries(tmp_.Path());
        {
            // The limit lasts only for this block, so the later write into a missing folder fails
            // for its own reason.
            basetest::ScopedFileSizeLimit limit(100);
            EXPECT_EQ(ExportCsv(*doc, path, {{"flavour", flavour}}), 0);
        }
        // The old content survives and no stray file stays in the folder. The result is written
        // elsewhere and replaces the target only when complete.
        EXPECT_EQ(basetest::ReadBytes(path), "alter Inhalt");
        EXPECT_EQ(basetest::FolderEntries(tmp_.Path()), before);  // no temporary file left
        EXPECT_EQ(ExportCsv(*doc, tmp_.File("kein/ordner/x.csv"), {{"flavour", flavour}}), 0);
        // Each flavour gives two different messages: one for the full disk and one for the missing
        // folder.
        EXPECT_EQ(ui_.messages, (std::vector<std::string>{basetest::kCannotWriteFull, basetest::kCannotWriteNoFolder}));
    }
}

TEST_F(CsvExport, WithoutPointsOrWithAnUnknownFlavourNothingIsWritten) {
    auto empty = Doc(kGaussKrueger);
    // An empty project gives 0 and the no-points message for 3 seconds.
    EXPECT_EQ(ExportCsv(*empty, tmp_.File("leer.csv"), {}), 0);
    EXPECT_EQ(ui_.messages, std::vector<std::string>{kNoPoints});
    EXPECT_EQ(ui_.messageSeconds, std::vector<int>{3});
    auto doc = Field();
    // An unknown flavour gives 0 and a second message, and no file is created.
    EXPECT_EQ(ExportCsv(*doc, tmp_.File("x.csv"), {{"flavour", "excel"}}), 0);
    EXPECT_EQ(ui_.messages.size(), 2u);
    EXPECT_FALSE(std::filesystem::exists(tmp_.File("leer.csv")));
    EXPECT_FALSE(std::filesystem::exists(tmp_.File("x.csv")));
    // A recording (a line and nothing else) has no row at all: said, not an empty file.
    auto line = Doc(kGaussKrueger);
    line->project.AddPoint(Pt(4512600, 5812600, kTypeNewLine, "Weg"));
    line->project.AddPoint(Pt(4512700, 5812600, kTypeLine, "Weg"));
    // A project with only a line has points but no row for the list. It gives 0 and a message
    // instead of an empty file.
    EXPECT_EQ(ExportCsv(*line, tmp_.File("linie.csv"), {}), 0);
    EXPECT_EQ(ui_.messages.back().rfind("\n\n     Keine Punkte f\xFCr CSV: es nimmt", 0), 0u) << ui_.messages.back();
    EXPECT_FALSE(std::filesystem::exists(tmp_.File("linie.csv")));
}

TEST_F(CsvExport, CommandsOfferTheTitleAndAskBeforeOverwriting) {
    struct Case {
        void (*command)(CKuvoDoc&);
        const char* titel;
        const char* name;
        const char* filter;
    } cases[] = {
        {CmdExportCsv, "", "Kuvo.csv", "CSV-Datei (*.csv)|*.csv|Alle Dateien (*.*)|*.*|"},
        {CmdExportCsv, "SCHLAG Nord", "Schlag nord.csv", "CSV-Datei (*.csv)|*.csv|Alle Dateien (*.*)|*.*|"},
        {CmdExportExpertGps, "", "Expertgps.csv", "ExpertGPS CSV-Datei (*.csv)|*.csv|Alle Dateien (*.*)|*.*|"},
        {CmdExportExpertGps, "feld", "Feld.csv", "ExpertGPS CSV-Datei (*.csv)|*.csv|Alle Dateien (*.*)|*.*|"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto doc = Field();
        doc->project.titel = c.titel;
        const std::string path = tmp_.File("ziel.csv");
        basetest::WriteBytes(path, "alt");
        // A fresh ScriptedUi per case so the recorded names, filters and questions hold only this
        // case's entries.
        ui_ = ScriptedUi{};
        ui_.files = {path};
        // The target already exists, so the command asks before overwriting. Answer 2 refuses and
        // the old bytes stay.
        ui_.answers = {2};  // "Nein"
        c.command(*doc);
        EXPECT_EQ(ui_.defaultNames, std::vector<std::string>{c.name});
        EXPECT_EQ(ui_.filters, std::vector<std::string>{c.filter});
        EXPECT_EQ(ui_.questions, std::vector<std::string>{"\334berschreiben der vorhandenen Datei?|Ja|Nein|"});
        EXPECT_EQ(basetest::ReadBytes(path), "alt");
        ui_.files = {path};
        ui_.answers = {1};
        c.command(*doc);
        const std::string written = basetest::ReadBytes(path);
        // The own list begins with the first written row, "P,1;". The expertgps list begins with
        // number 2, the first written point, and its latitude 52.
        EXPECT_EQ(written.substr(0, 4), c.command == CmdExportCsv ? "P,1;" : "2,52");
        // Exporting does not mark the document as modified.
        EXPECT_FALSE(doc->IsModified());
    }
    // Without points the command says so for three seconds and asks nothing.
    for (void (*command)(CKuvoDoc&) : {CmdExportCsv, CmdExportExpertGps}) {
        auto empty = Doc(kGaussKrueger);
        ui_ = ScriptedUi{};
        command(*empty);
        EXPECT_EQ(ui_.messages, std::vector<std::string>{kNoPoints});
        EXPECT_EQ(ui_.messageSeconds, std::vector<int>{3});
        // Without points no file dialog opens: the filter list stays empty.
        EXPECT_TRUE(ui_.filters.empty());
    }
}

TEST_F(CsvExport, OwnListReadsBackAsPointsToTheThirdDecimal) {
    auto doc = Doc(kGeographic);
    oPunkt a = Pt(9.712434, 52.387121, kTypeSingle, "Grenzstein 12");
    a.height = 55.125f;
    oPunkt b = Pt(9.71, 52.38, kTypeAreaPoint);
    b.code = "K.7";
    // Without name and code, at a height that could pass for a latitude.
    oPunkt c = Pt(9.705, 52.375, kTypeAreaPoint);
    c.height = 45;
    doc->project.AddPoint(a);
    doc->project.AddPoint(b);
    doc->project.AddPoint(c);
    const std::string path = tmp_.File("rund.csv");
    // The list writes three decimals, so the positions come back within 0.0005.
    ASSERT_EQ(ExportCsv(*doc, path, {}), 1);
    auto back = Doc(kGeographic);
    ASSERT_EQ(ReadCsv(*back, path, kCsvAsPoints), 1);
    ASSERT_EQ(back->project.Count(), 3);
    const oPunkt& p = back->project.Points()[0];
    // The long label returns cut to an 8-character code.
    EXPECT_EQ(p.code.str(), "Grenzste");  // the label, cut to a code
    EXPECT_NEAR(p.x, 9.712434, 0.0005);
    EXPECT_NEAR(p.y, 52.387121, 0.0005);
    EXPECT_FLOAT_EQ(p.height, 55.125f);
    EXPECT_EQ(back->project.Points()[1].code.str(), "K,7");  // dots became commas
    // The area point returns as a single point because the list is read as points.
    EXPECT_EQ(back->project.Points()[1].type, kTypeSingle);
    const oPunkt& q = back->project.Points()[2];
    EXPECT_EQ(q.code.str(), "");
    EXPECT_DOUBLE_EQ(q.x, 9.705);
    EXPECT_DOUBLE_EQ(q.y, 52.375);
    // With no label and a fourth number of 45, the reader must still take the second and third
    // fields as the position and 45 as the height.
    EXPECT_EQ(q.height, 45);
}

// GDAL picks the separator from the first line and takes the comma when a
// line holds both, as every line with decimal commas does; joined again
// with commas its fields give our line back.
TEST_F(CsvExport, OgrinfoReadsEveryLineOfBothLists) {
    // The tool is run through the shell; without it the test is skipped.
    if (!Installed("ogrinfo")) GTEST_SKIP() << "ogrinfo is not installed";
    const auto doc = Field();
    const std::string list = tmp_.File("liste.csv"), expert = tmp_.File("expert.csv");
    ASSERT_EQ(ExportCsv(*doc, list, {}), 1);
    ASSERT_EQ(ExportCsv(*doc, expert, {{"flavour", "expertgps"}}), 1);

    // Without headers GDAL names the fields field_1 onward. Splitting at commas breaks each
    // decimal number, which is why the expected fields mix the pieces of two numbers.
    const std::string l = Shell("ogrinfo -al -oo HEADERS=NO '" + list + "' 2>&1");
    EXPECT_NE(l.find("Feature Count: 4\n"), std::string::npos) << l;
    EXPECT_NE(l.find("OGRFeature(liste):1\n  field_1 (String) = P\n  field_2 (String) = 1;4512345\n"
                     "  field_3 (String) = 678;5812345\n  field_4 (String) = 100;45\n"
                     "  field_5 (String) = 250;Flp;12;1\n  field_6 (String) = 5\n"),
              std::string::npos)
        << l;

    const std::string e = Shell(
        "ogrinfo -al -oo HEADERS=NO -oo X_POSSIBLE_NAMES=field_3 -oo Y_POSSIBLE_NAMES=field_2 '" + expert + "' 2>&1");
    EXPECT_NE(e.find("Geometry: Point\nFeature Count: 4\n"), std::string::npos) << e;
    // The numbers of the left-out text and line points are missing.
    std::vector<std::string> numbers;
    std::istringstream in(e);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("  field_1 (String) = ", 0) == 0) numbers.push_back(line.substr(21));
    // The numbers are the 1-based positions of the four written points in Field: the area point,
    // the single point, the subtraction point and the base point.
    EXPECT_EQ(numbers, (std::vector<std::string>{"2", "3", "4", "6"}));
    CFromProject toWgs(doc->project);
    double lat, lon, h;
    // The first written row is the area point at these coordinates; CFromProject converts it to
    // WGS84 with the project's system and meridian.
    toWgs.Convert(4512345.678, 5812345.1, 45.25, lat, lon, h);
    double ogrLon = 0, ogrLat = 0;
    const std::size_t point = e.find("POINT (");
    ASSERT_NE(point, std::string::npos) << e;
    // The first POINT in the output is that row; its longitude and latitude must agree to half a
    // unit of the fifth decimal.
    ASSERT_EQ(std::sscanf(e.c_str() + point, "POINT (%lf %lf", &ogrLon, &ogrLat), 2);
    EXPECT_NEAR(ogrLon, lon, 0.000005);
    EXPECT_NEAR(ogrLat, lat, 0.000005);
}

// --- the CSV file as second document --------------------------------------------

class CsvDocument : public CsvImport {};

TEST_F(CsvDocument, SecondDocumentFromACsvFileAppendsItsPointsToTheFirstProject) {
    // The first project: Gauss-Krüger, zone 3.
    CFlaeche field;
    field.koorType = kGaussKrueger;
    field.meridian = 9;
    AddSquare(field, 3500000, 5800000, 100);
    field.titel = "Feld";
    const std::string prj = tmp_.File("feld.prj");
    // The project is written and opened again, so the first document comes from a project file
    // like a user's.
    ASSERT_EQ(WriteProject(field, prj, 4.2f, app_.settings), 1);
    CKuvoDoc first(app_, ui_);
    ASSERT_TRUE(first.OnOpenDocument(prj));
    // Cleared so that the later IsModified check can only come from the append.
    first.SetModified(false);
    const int before = first.project.Count();

    // The second document reads its list in UTM; the points arrive in the
    // first project's system.
    const std::string csv = Write("punkte.csv", "A;9,5;52,1;34,5\r\nB;9,6;52,2\r\n");
    CKuvoDoc second(app_, ui_);
    // Constructing a second document while the first exists registers it as app_.secondProject;
    // only then are its points appended to the first.
    ASSERT_EQ(app_.secondProject, &second);
    second.project.koorType = kUtm;
    ui_.messages.clear();
    // The second document reads its list in its own UTM system and stays unmodified. The message
    // names the first project's file.
    ASSERT_TRUE(second.OnOpenDocument(csv));
    ASSERT_EQ(second.project.Count(), 2);
    EXPECT_EQ(second.project.koorType, kUtm);
    EXPECT_EQ(ui_.messages, std::vector<std::string>{"2 Punkte am Projekt '" + prj + "' angeh\xE4ngt!"});
    EXPECT_FALSE(second.IsModified());

    ASSERT_EQ(first.project.Count(), before + 2);
    EXPECT_TRUE(first.IsModified());
    // The undo copy of the first project holds its points from before the append.
    EXPECT_EQ(first.history.Newest().Count(), before);
    const double lats[] = {52.1, 52.2}, lons[] = {9.5, 9.6};
    for (int i = 0; i < 2; ++i) {
        CTrans t;
        double x, y, hB, latB, lonB;
        // The expected values come from Wgs84ToGk at height 0, since the list gives no heights.
        // The check allows 1 cm.
        t.Wgs84ToGk(lats[i], lons[i], 0, x, y, hB, latB, lonB);
        const oPunkt& p = first.project.Points()[static_cast<std::size_t>(before + i)];
        EXPECT_NEAR(p.x, x, 0.01) << i;
        EXPECT_NEAR(p.y, y, 0.01) << i;
        EXPECT_EQ(p.code.str(), i == 0 ? "A" : "B");
    }

    // A CSV document is not re-read: the reload says so and changes nothing.
    const std::vector<oPunkt> kept(second.project.Points().begin(), second.project.Points().end());
    // The file is changed on disk, so any reload that did read it would change the points.
    basetest::WriteBytes(csv, "C;9,7;52,3\r\n");
    ui_.statuses.clear();
    // ReloadDocument fails with a status naming the file and leaves the two points as they were.
    EXPECT_FALSE(second.ReloadDocument());
    ASSERT_FALSE(ui_.statuses.empty());
    EXPECT_EQ(ui_.statuses.back(), "Fehler beim Lesen von " + csv);
    ASSERT_EQ(second.project.Count(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(second.project.Points()[i].x, kept[i].x);
        EXPECT_EQ(second.project.Points()[i].code.str(), kept[i].code.str());
    }
}

TEST_F(CsvDocument, FirstDocumentFromACsvFileIsAnOrdinaryProject) {
    const std::string csv = Write("punkte.csv", "A;9,5;52,1\r\n");
    CKuvoDoc doc(app_, ui_);
    doc.project.koorType = kGeographic;
    ASSERT_TRUE(doc.OnOpenDocument(csv));
    EXPECT_EQ(doc.project.Count(), 1);
    // The title is the file name without its extension.
    EXPECT_EQ(doc.project.titel, "punkte");
    EXPECT_EQ(doc.fileExt, "csv");
    // No message may speak of appending, since this is the first document.
    for (const std::string& m : ui_.messages) EXPECT_EQ(m.find("angeh"), std::string::npos) << m;

    CKuvoDoc missing(app_, ui_);
    EXPECT_FALSE(missing.OnOpenDocument(tmp_.File("fehlt.csv")));
    EXPECT_EQ(ui_.messages.back(), kCannotOpen);
    // The failed open of another document leaves the first one's point count as it was.
    EXPECT_EQ(doc.project.Count(), 1);  // nothing appended from a file that was not read
}

}  // namespace
}  // namespace kuvo
