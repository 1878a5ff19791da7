// What a user scripting the batch program reads when a file is not what its
// name says: the reader's own message, with the line where it gave up.
#include <gtest/gtest.h>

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
        // Lists take any text; a file without one position ends at the export.
        {"liste.llh", "x y z\r\n", "out.gpx: Keine Punkte vorhanden!"},
    };
    for (const Case& c : cases) {
        basetest::WriteBytes(dir_ + "/" + c.name, c.content);
        const test::CliResult r = Cli("convert " + test::Quote(dir_ + "/" + c.name) + " " + test::Quote(dir_ + "/out.gpx"));
        EXPECT_EQ(r.status, 1) << c.name;
        EXPECT_EQ(r.err, "kuvo-cli: " + dir_ + "/" + c.error + "\n") << c.name;
    }
    const test::CliResult missing = Cli("info " + test::Quote(dir_ + "/fehlt.gpx"));
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "kuvo-cli: " + dir_ + "/fehlt.gpx: Kann Datei nicht \xC3\xB6" "ffnen !\n");
}

}  // namespace
}  // namespace kuvo
