// What a user scripting the batch program reads when a file is not what its
// name says: the reader's own message, with the line where it gave up.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>

#include "CliSupport.h"
#include "support/TestFiles.h"

namespace kuvo {
namespace {

class ReaderMessages : public test::CliTest {};

TEST_F(ReaderMessages, ABadFileIsNamedWithItsLineAndTheReadersMessage) {
    const struct Case {
        const char* name;
        const char* content;
        const char* error;  // after "kuvo-cli: <dir>/"
    } cases[] = {
        {"track.gpx", "hello\r\nworld\r\n", "track.gpx:1: Keine GPX Datei !"},
        {"karte.kml", "line1\nline2\nline3\n", "karte.kml:1: Keine KML Datei !"},
        {"punkte.wpt", "OziExplorer Waypoint File Version 1.1\r\nNAD27\r\n", "punkte.wpt:2: Kein WGS84 Format !"},
        {"spur.plt", "nix\r\n", "spur.plt:1: Keine OziExplorer Trackdatei !"},
        {"caches.loc", "nix\r\n", "caches.loc:1: Keine GeoCaching Datei !"},
        {"feld.prj", "zz", "feld.prj: Keine Kuvo Datei !"},
        // A list without one position says what it should hold and how much was unreadable.
        {"liste.llh", "x y z\r\n",
         "liste.llh: Keine Punkte in der Datei: erwartet werden Zeilen aus Name, Breite, L\xC3\xA4nge und "
         "H\xC3\xB6he in Grad oder Polygone aus Gradpaaren ! (1 von 1 Zeilen nicht lesbar)"},
        {"liste.asc", "Kopfzeile\r\nP x y z\r\n",
         "liste.asc: Keine Punkte in der Datei: erwartet werden Zeilen aus Name, Rechtswert, Hochwert und "
         "H\xC3\xB6he ! (2 von 2 Zeilen nicht lesbar)"},
    };
    for (const Case& c : cases) {
        basetest::WriteBytes(dir_ + "/" + c.name, c.content);
        const test::CliResult r =
            Cli("convert " + test::Quote(dir_ + "/" + c.name) + " " + test::Quote(dir_ + "/out.gpx"));
        EXPECT_EQ(r.status, 1) << c.name;
        EXPECT_EQ(r.err, "kuvo-cli: " + dir_ + "/" + c.error + "\n") << c.name;
    }
    const test::CliResult missing = Cli("info " + test::Quote(dir_ + "/fehlt.gpx"));
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "kuvo-cli: " + dir_ + "/fehlt.gpx: Kann Datei nicht \xC3\266ffnen !\n");
}

// A file cut off is converted with what it held; the warning names the line
// the file ends on and how many points were kept. A whole file says nothing.
TEST_F(ReaderMessages, ACutFileIsConvertedWithAWarningNamingItsLastLine) {
    const std::string gpxHead = "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\">\n";
    const std::string waypoint = "<wpt lat=\"50.5\" lon=\"9.5\">\n<name>Punkt</name>\n</wpt>\n";
    const std::string kmlHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<kml>\n<Document>\n";
    const std::string placemark =
        "<Placemark>\n<name>P</name>\n<Point><coordinates>9.5,50.5</coordinates></Point>\n</Placemark>\n";
    const struct Case {
        const char* name;
        std::string content;
        int points;
        const char* warning;  // after "kuvo-cli: <dir>/"; "" for none
    } cases[] = {
        {"ganz.gpx", gpxHead + waypoint + "</gpx>\n", 1, ""},
        {"mitten.gpx", gpxHead + waypoint + "<wpt lat=\"51\" lon=\"10\">\n<name>Pu", 1,
         "mitten.gpx:7: Datei unvollst\xC3\xA4ndig: nach 1 Punkten abgebrochen"},
        {"ohne-ende.gpx", gpxHead + waypoint + waypoint, 2,
         "ohne-ende.gpx:8: Datei unvollst\xC3\xA4ndig: nach 2 Punkten abgebrochen"},
        {"ganz.kml", kmlHead + placemark + "</Document>\n</kml>\n", 1, ""},
        {"mitten.kml", kmlHead + placemark + "<Placemark>\n<name>Q", 1,
         "mitten.kml:9: Datei unvollst\xC3\xA4ndig: nach 1 Punkten abgebrochen"},
        {"ohne-ende.kml", kmlHead + placemark + "</Document>\n", 1,
         "ohne-ende.kml:8: Datei unvollst\xC3\xA4ndig: nach 1 Punkten abgebrochen"},
    };
    for (const Case& c : cases) {
        basetest::WriteBytes(dir_ + "/" + c.name, c.content);
        const std::string out = dir_ + "/" + c.name + ".prj";
        const test::CliResult r = Cli("convert " + test::Quote(dir_ + "/" + c.name) + " " + test::Quote(out));
        EXPECT_EQ(r.status, 0) << c.name;
        EXPECT_EQ(r.err, c.warning[0] ? "kuvo-cli: " + dir_ + "/" + c.warning + "\n" : "") << c.name;
        EXPECT_EQ(ReadBack(out).Count(), c.points) << c.name;
    }
}

// Bytes without a single digit under any reader's name: no reader may make
// a point of them (at 0/0, say). Each says that its header is missing or
// that the file gave no point and what its files hold; status 1.
TEST_F(ReaderMessages, JunkGivesNoPointAndSaysWhatTheFormatHolds) {
    std::string junk;
    unsigned state = 12345;
    for (int i = 0; i < 20000; ++i) {
        state = state * 1103515245u + 12345u;
        char c = static_cast<char>(state >> 16);
        if (c >= '0' && c <= '9') c = 'x';
        junk += c;
    }
    const std::map<std::string, std::string> header = {{"prj", "Keine Kuvo Datei !"},
                                                       {"gpx", "Keine GPX Datei !"},
                                                       {"kml", "Keine KML Datei !"},
                                                       {"loc", "Keine GeoCaching Datei !"},
                                                       {"wpt", "Keine OziExplorer Wegpunktdatei !"},
                                                       {"plt", "Keine OziExplorer Trackdatei !"}};
    for (const char* kind : {"gpx", "kml", "nmea", "nme", "log", "llh", "ref", "l84", "txt", "utm", "xyz",
                             "sol", "csv", "asc",  "lay", "dat", "ovl", "wpt", "plt", "loc", "prj"}) {
        const std::string path = dir_ + "/junk." + kind;
        basetest::WriteBytes(path, junk);
        const test::CliResult r = Cli("info " + test::Quote(path));
        EXPECT_EQ(r.status, 1) << kind;
        const auto own = header.find(kind);
        const std::string said =
            own != header.end() ? own->second : std::string("Keine Punkte in der Datei: erwartet werden ");
        EXPECT_NE(r.err.find(said), std::string::npos) << kind << ": " << r.err;
        EXPECT_EQ(r.out, "") << kind;
    }
}

// A file read in part says how much of it could not be used, and the
// conversion goes on with the rest.
TEST_F(ReaderMessages, WhatCouldNotBeReadIsCounted) {
    const std::string gga = "$GPGGA,120000,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*49";
    const struct Case {
        const char* name;
        std::string content;
        const char* note;  // "" when all was read
    } cases[] = {
        {"liste.asc", "# Kommentar\r\nP1 4500000 5800000 10\r\nM\xFCll\r\nP2 4500010 5800000 10\r\n",
         "1 von 3 Zeilen nicht lesbar"},
        {"spur.nmea", gga + "\r\nRauschen\r\n" + gga.substr(0, gga.size() - 2) + "00\r\n$GPRMC,1*56\r\n" + gga + "\r\n",
         "2 von 5 Zeilen nicht lesbar"},  // no sentence, a checksum that fails
        {"punkte.csv", "P1;9,5;52,1\r\nA,B,C\r\n\r\nP2;9,6;52,1\r\n", "1 von 3 Zeilen nicht lesbar"},
        {"punkte.gpx", "<gpx>\n<wpt lat=\"50\" lon=\"9\"/>\n<wpt lat=\"x\" lon=\"9\"/>\n<trkpt lat=\"50\"/>\n</gpx>\n",
         "2 von 3 Punkten nicht lesbar"},
        {"ganz.llh", "P1 52.1 9.5 100\r\nP2 52.2 9.5 100\r\n", ""},
    };
    for (const Case& c : cases) {
        const std::string path = dir_ + "/" + c.name;
        basetest::WriteBytes(path, c.content);
        const test::CliResult r = Cli("info " + test::Quote(path));
        EXPECT_EQ(r.status, 0) << c.name;
        EXPECT_EQ(r.err, c.note[0] ? "kuvo-cli: " + path + ": " + c.note + "\n" : "") << c.name;
    }
}

// Whatever stands under a reader's name, an empty file, a folder, a FIFO or a
// device, every reader says so and the program ends with status 1 at once
// (a FIFO would block a reader for ever, a device feed it without end).
TEST_F(ReaderMessages, AnEmptyFileOrOneThatIsNoFileIsReportedByEveryReader) {
    const char* const kinds[] = {"gpx", "kml", "nmea", "nme", "log", "llh", "ref", "utm", "xyz", "sol",
                                 "csv", "asc", "lay",  "dat", "ovl", "wpt", "plt", "loc", "prj"};
    for (const char* kind : kinds) {
        const std::string empty = dir_ + "/leer." + kind;
        basetest::WriteBytes(empty, "");
        const test::CliResult e = Cli("info " + test::Quote(empty));
        EXPECT_EQ(e.status, 1) << kind;
        // Formats with a header say that it is missing (after the path).
        const std::map<std::string, std::string> header = {{"prj", ": Keine Kuvo Datei !"},
                                                           {"gpx", ": Keine GPX Datei !"},
                                                           {"kml", ": Keine KML Datei !"},
                                                           {"loc", ": Keine GeoCaching Datei !"},
                                                           {"wpt", ":1: Keine OziExplorer Wegpunktdatei !"},
                                                           {"plt", ":1: Keine OziExplorer Trackdatei !"}};
        const auto own = header.find(kind);
        const std::string said = own != header.end() ? own->second : ": Die Datei ist leer !";
        EXPECT_EQ(e.err, "kuvo-cli: " + empty + said + "\n") << kind;

        const std::string folder = dir_ + "/ordner." + kind;
        const std::string fifo = dir_ + "/fifo." + kind;
        const std::string device = dir_ + "/null." + kind;
        std::filesystem::create_directory(folder);
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        std::filesystem::create_symlink("/dev/zero", device);
        for (const std::string& path : {folder, fifo, device}) {
            const test::CliResult r = Cli("info " + test::Quote(path));
            EXPECT_EQ(r.status, 1) << path;
            EXPECT_NE(r.err.find("Kann Datei nicht \xC3\266ffnen !"), std::string::npos) << path << ": " << r.err;
        }
    }
}

}  // namespace
}  // namespace kuvo
