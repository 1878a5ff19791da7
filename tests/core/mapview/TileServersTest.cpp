/*
 * Tests the map background's tile module against its own rules rather than a live server. The
 * module turns geographic radians into Web Mercator tile numbers, builds tile URLs and cache file
 * names, and reads and chooses a server row from an OSM.csv table or the built-in rows. It then
 * picks a zoom and lays a grid of tiles over a view frame. The local helpers build the inputs:
 * Line writes one table row, MercatorView makes a plain Mercator view with a known scale, and
 * Server makes a row with chosen zoom limits. ExpectTilesCoverTheFrame checks any grid those
 * inputs produce.
 */
#include "mapview/TileServers.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <filesystem>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "support/Projects.h"
#include "support/TestFiles.h"

namespace kuvo {
namespace {

using basetest::ScopedEnv;
using basetest::TempDir;
using basetest::WriteBytes;

constexpr double kPi = std::numbers::pi;
constexpr double kDeg = kPi / 180;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// The latitude where the Mercator y of the top edge reaches 0, that is atan(sinh(π)) in degrees;
// TileToGeo of corner (0, 0) must give it back.
constexpr double kMercatorMaxLatDeg = 85.0511287798066;

std::string Line(const std::string& name, const std::string& shortName, const std::string& ext = "png",
                 const std::string& zooms = "0;19") {
    return name + ";" + shortName + ";https://tiles.example/" + shortName + "/%z/%x/%y." + ext + ";" + ext + ";" +
           zooms + "\n";
}

// --- numbering ---------------------------------------------------------------------

TEST(TileNumbering, PointsFallIntoTheirTiles) {
    // The expected numbers follow the formula in MercatorView with 2^z tiles per axis. For
    // example, at z = 1, longitude 0 gives x = 180/360·2 = 1 and latitude 0 gives y = 1. At z = 3,
    // longitude 180 gives x = 8, one past the last column, 7.
    struct Case {
        int z;
        double latDeg, lonDeg;
        std::int64_t tx, ty;
    } cases[] = {
        {1, 0, 0, 1, 1},        // the centre of the world starts tile (1, 1)
        {0, 52.5, 13.4, 0, 0},  // zoom 0: one tile
        {0, -60, -170, 0, 0},
        {10, 51.5074, -0.1278, 511, 340},            // London
        {16, 52.520008, 13.404954, 35208, 21492},    // Berlin, Alexanderplatz
        {3, kMercatorMaxLatDeg - 1e-9, -180, 0, 0},  // top-left corner of the world
        {3, -kMercatorMaxLatDeg + 1e-9, 179.999999, 7, 7},
        {3, 0, 180, 8, 4},  // the antimeridian from the west is already outside
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.z << " " << c.latDeg << " " << c.lonDeg);
        // GeoToTile takes radians, latitude before longitude.
        const oTilePosition t = GeoToTile(c.z, c.latDeg * kDeg, c.lonDeg * kDeg);
        EXPECT_EQ(t.tx, c.tx);
        EXPECT_EQ(t.ty, c.ty);
        // The integer tile number must be the floor of the fractional position, which later tests
        // use to find a point inside its tile.
        EXPECT_EQ(t.tx, static_cast<std::int64_t>(std::floor(t.x)));
    }
}

// Infinite or huge Mercator y, from a pole, from ±1e300 or from NaN, must still turn into tile
// numbers that TileExists rejects, at every zoom tried.
TEST(TileNumbering, PolesAndNonsenseStayOutsideTheWorldWithoutOverflow) {
    struct Case {
        double latDeg, lonDeg;
    } cases[] = {{90, 0},    {-90, 0},  {95, 0},   {-1e300, 0},
                 {0, 1e300}, {kNaN, 0}, {0, kNaN}, {std::numeric_limits<double>::infinity(), 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.latDeg << " " << c.lonDeg);
        for (int z : {0, 16, 22}) {
            const oTilePosition t = GeoToTile(z, c.latDeg * kDeg, c.lonDeg * kDeg);
            EXPECT_FALSE(TileExists(z, t.tx, t.ty));
        }
    }
    // North is above (smaller y), south below.
    EXPECT_LT(GeoToTile(5, 90 * kDeg, 0).ty, 0);
    // Zoom 5 has 32 rows, 0 to 31, so the south pole must land at 32 or beyond.
    EXPECT_GE(GeoToTile(5, -90 * kDeg, 0).ty, 32);
}

TEST(TileNumbering, CornersMapBackToGeographicCoordinates) {
    for (int z : {0, 1, 12, 22}) {
        double lat = 0, lon = 0;
        // TileToGeo writes radians for the north-west corner of the tile, so tile (0, 0) gives −π
        // and the Mercator limit at every zoom.
        TileToGeo(z, 0, 0, lat, lon);
        EXPECT_DOUBLE_EQ(lon, -kPi) << z;
        EXPECT_NEAR(lat / kDeg, kMercatorMaxLatDeg, 1e-9) << z;
    }
    // Round trip through a corner of a zoom 16 tile.
    double lat = 0, lon = 0;
    TileToGeo(16, 34567, 21234, lat, lon);
    // Mapping a corner back must land on the integer tile position within 1e-6 of a tile.
    const oTilePosition t = GeoToTile(16, lat, lon);
    EXPECT_NEAR(t.x, 34567, 1e-6);
    EXPECT_NEAR(t.y, 21234, 1e-6);
}

// 4194303 is 2^22 − 1, the last index at zoom 22. A zoom above the limit is clamped to it and a
// negative zoom to 0 before the range check.
TEST(TileNumbering, TilesExistOnlyInsideTheGridOfTheirZoom) {
    struct Case {
        int z;
        std::int64_t x, y;
        bool exists;
    } cases[] = {
        {0, 0, 0, true},
        {0, 1, 0, false},
        {0, 0, -1, false},
        {5, 31, 31, true},
        {5, 32, 0, false},
        {5, -1, 3, false},
        {22, 4194303, 4194303, true},
        {22, 4194304, 0, false},
        {40, 4194304, 0, false},  // zooms beyond the limit count as the limit
        {-3, 0, 0, true},         // and below 0 as 0
    };
    for (const Case& c : cases) EXPECT_EQ(TileExists(c.z, c.x, c.y), c.exists) << c.z << " " << c.x << " " << c.y;
    EXPECT_EQ(TilesPerAxis(0), 1);
    EXPECT_EQ(TilesPerAxis(16), 65536);
    // Any zoom above kMaxTileZoom gives the same count as the limit itself.
    EXPECT_EQ(TilesPerAxis(99), TilesPerAxis(kMaxTileZoom));
}

// --- URLs and cache names ---------------------------------------------------------

TEST(TileUrl, PlaceholdersAreReplacedAsText) {
    struct Case {
        const char* templ;
        const char* url;
    } cases[] = {
        {"/%z/%x/%y.png", "/16/34567/21234.png"},
        {"https://h/vt/lyrs=m,r&hl=de&x=%x&y=%y&z=%z", "https://h/vt/lyrs=m,r&hl=de&x=34567&y=21234&z=16"},
        {"%x/%y/%z", ""},             // "%x" at the start
        {"https://h/%z/%y.png", ""},  // no "%x"
        {"", ""},
        {"https://h/%x-%x/%y", "https://h/34567-34567/21234"},
        // Nothing but the three placeholders is touched: no format string.
        {"https://h/%s%n%d/%x/%y%%z%.9999f", "https://h/%s%n%d/34567/21234%16%.9999f"},
        {"https://h/%X/%x", "https://h/%X/34567"},
    };
    // Only %z, %x and %y are replaced, and each as often as it occurs. Other percent signs stay
    // literal, so "%%z" becomes "%16". A template without %x, or one starting with it, gives the
    // empty string, which means no request can be made.
    for (const Case& c : cases) EXPECT_EQ(MakeTileUrl(c.templ, 16, 34567, 21234), c.url) << c.templ;
}

TEST(TileCacheName, ZoomHasTwoDigitsAndTheFolderIsAPrefix) {
    // The fields are name, short name, URL template, extension, min zoom, max zoom and server
    // index. The URL plays no part in the cache name.
    oTileServer osm{"OpenStreetMap", "OSM", "", "png", 0, 19, 5};
    oTileServer sat{"GoogleMaps Sat", "GMS", "", "jpg", 0, 18, 1};
    struct Case {
        const oTileServer* server;
        std::string folder;
        int z;
        std::int64_t x, y;
        std::string name;
    } cases[] = {
        {&osm, "/c/", 16, 34567, 21234, "/c/OSM-16-34567-21234.png"},
        {&osm, "/c/", 5, 3, 7, "/c/OSM-05-3-7.png"},
        {&sat, "/c/", 0, 0, 0, "/c/GMS-00-0-0.jpg"},
        {&sat, "", 22, 4194303, 1, "GMS-22-4194303-1.jpg"},
    };
    // Names are folder + short name + two-digit zoom + x + y + extension; for example zoom 5
    // becomes "05". The folder is put in front as given, without adding a slash.
    for (const Case& c : cases) EXPECT_EQ(MakeCacheName(c.folder, *c.server, c.z, c.x, c.y), c.name);
}

TEST(TileCacheName, FolderComesFromTheSettingsWithAFinalSlash) {
    TempDir dir;
    // Points the configuration folder at the temporary folder, so the fallback for an empty
    // OSMPath can be predicted.
    ScopedEnv config("KUVO_CONFIG_DIR", dir.Path());
    oSettings s;
    s.OSMPath = "/data/kacheln";
    // A missing final slash is added, and an existing one is not doubled.
    EXPECT_EQ(TileCacheFolder(s), "/data/kacheln/");
    s.OSMPath = "/data/kacheln/";
    EXPECT_EQ(TileCacheFolder(s), "/data/kacheln/");
    s.OSMPath.clear();
    // An empty OSMPath falls back to the "tiles" subfolder of the configuration folder.
    EXPECT_EQ(TileCacheFolder(s), dir.Path() + "/tiles/");
}

// --- the server table -----------------------------------------------------------------

TEST(TileServerTable, BuiltInRowsSurviveTheirOwnFileRules) {
    // The built-in table has eleven rows, the same limit that caps a read file.
    const oServerTable builtIn = BuiltInServerTable();
    ASSERT_EQ(builtIn.rows.size(), 11u);
    std::string file;
    for (const oTileServer& s : builtIn.rows) {
        EXPECT_EQ(s.urlTemplate.rfind("https://", 0), 0u) << s.serverName;
        // Zoom 1 tile (0, 0) must give a non-empty URL, so every built-in template holds %x, and
        // not at its start.
        EXPECT_FALSE(MakeTileUrl(s.urlTemplate, 1, 0, 0).empty()) << s.serverName;
        // Writes each row back in file syntax. Parsing that text must give identical rows, server
        // indices included, and no notes.
        file += s.serverName + ";" + s.shortName + ";" + s.urlTemplate + ";" + s.extension + ";" +
                std::to_string(s.minZoom) + ";" + std::to_string(s.maxZoom) + "\n";
    }
    const oServerTable read = ParseServerTable(file);
    EXPECT_EQ(read.rows, builtIn.rows);
    EXPECT_TRUE(read.notes.empty());
    EXPECT_EQ(builtIn.rows[3].serverName, "OpenTopoMap");
    // Row 3 starts at zoom 5, which the below-min-zoom grid case relies on.
    EXPECT_EQ(builtIn.rows[3].minZoom, 5);
    EXPECT_EQ(builtIn.rows[6].serverName, "OpenCycleMap");
}

TEST(TileServerTable, FileLinesAreReadDefensively) {
    struct Case {
        const char* what;
        std::string file;
        std::vector<std::string> shortNames;
        std::size_t notes;
    };
    std::string twelve;
    for (int i = 0; i < 12; ++i) twelve += Line("S" + std::to_string(i), "S" + std::to_string(i));
    const std::vector<Case> cases = {
        {"twelve valid lines", twelve, {"S0", "S1", "S2", "S3", "S4", "S5", "S6", "S7", "S8", "S9", "S10"}, 1},
        {"comment with six fields", "#" + Line("A", "A") + Line("B", "B"), {"B"}, 0},
        {"five fields", "A;A;https://h/%x/%y/%z;png;0\n" + Line("B", "B"), {"B"}, 0},
        {"further fields ignored", "A;A;https://h/%x/%y/%z;png;0;19;extra;more\n", {"A"}, 0},
        {"empty lines do not end the file", Line("A", "A") + "\n\n\r\n   \n" + Line("B", "B"), {"A", "B"}, 0},
        {"CR LF", "A;A;https://h/%x/%y/%z;png;0;19\r\nB;B;https://h/%x/%y/%z;jpg;0;19\r\n", {"A", "B"}, 0},
        {"path in the short name", Line("A", "../x") + Line("B", "a/b") + Line("C", "C"), {"C"}, 2},
        {"empty short name", Line("A", "") + Line("C", "C"), {"C"}, 1},
        {"blank in the short name", Line("A", "O SM") + Line("C", "C_1-x"), {"C_1-x"}, 1},
        {"extension", Line("A", "A", "webp") + Line("B", "B", "../../x") + Line("C", "C", "jpg"), {"C"}, 2},
        {"no valid line", "# only a comment\n", {}, 0},
        {"nothing", "", {}, 0},
        {"no line feed at the end", "A;A;https://h/%x/%y/%z;png;0;19", {"A"}, 0},
        // Kept, so the server numbers stay, but said: no tile can come.
        {"URL without %x", "A;A;https://h/%z/%y.png;png;0;19\n" + Line("B", "B"), {"A", "B"}, 1},
        {"URL starting with %x", "A;A;%x/%y/%z;png;0;19\n", {"A"}, 1},
        {"URL of another scheme", "A;A;file:///etc/%x/%y/%z;png;0;19\nB;B;HTTP://h/%x/%y/%z;png;0;19\n", {"A", "B"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const oServerTable t = ParseServerTable(c.file);
        std::vector<std::string> names;
        for (std::size_t i = 0; i < t.rows.size(); ++i) {
            names.push_back(t.rows[i].shortName);
            // The server index is the position among the kept rows, so skipped lines leave no
            // gaps.
            EXPECT_EQ(t.rows[i].serverIndex, static_cast<int>(i));
        }
        EXPECT_EQ(names, c.shortNames);
        EXPECT_EQ(t.notes.size(), c.notes);
    }
}

TEST(TileServerTable, FieldsAreTrimmedAndZoomsHeldToTheTileLimits) {
    // Fields are trimmed of blanks and the extension is lowercased. Zooms are clamped to 0..22,
    // text without digits reads as 0, and "12abc" reads as 12.
    const oServerTable t = ParseServerTable(
        "Topo Karte ; TK ; https://h/%z/%x/%y.png ; PNG ; 40 ; 99\n"
        "Neg;N;https://h/%z/%x/%y.png;png;-3;-1\n"
        "Text;T;https://h/%z/%x/%y.png;jpg;abc;12abc\n");
    ASSERT_EQ(t.rows.size(), 3u);
    EXPECT_EQ(t.rows[0], (oTileServer{"Topo Karte", "TK", "https://h/%z/%x/%y.png", "png", 22, 22, 0}));
    EXPECT_EQ(t.rows[1].minZoom, 0);
    EXPECT_EQ(t.rows[1].maxZoom, 0);
    EXPECT_EQ(t.rows[2].minZoom, 0);
    EXPECT_EQ(t.rows[2].maxZoom, 12);
}

TEST(TileServerTable, NotesSayWhichLineWasSkipped) {
    const oServerTable t =
        ParseServerTable("# comment\n" + Line("A", "A") + Line("B", "../B") + "C;C;ftp://h/%x/%y/%z;png;0;19\n");
    ASSERT_EQ(t.notes.size(), 2u);
    // Notes are in German and count file lines from 1, comment lines included, so the rejected
    // short name on the third line is "Zeile 3".
    EXPECT_EQ(t.notes[0].rfind("OSM.csv, Zeile 3: ", 0), 0u) << t.notes[0];
    EXPECT_NE(t.notes[0].find("../B"), std::string::npos);
    EXPECT_EQ(t.notes[1],
              "OSM.csv, Zeile 4: URL \"ftp://h/%x/%y/%z\" nicht http oder https: es kann keine Kachel geladen werden");
    // NotesLine joins all notes with "; " and is empty when there is none.
    EXPECT_EQ(NotesLine(t), t.notes[0] + "; " + t.notes[1]);
    EXPECT_EQ(NotesLine(ParseServerTable(Line("A", "A"))), "");
}

TEST(TileServerTable, FileInTheSettingsFolderWinsOverTheProgramFolder) {
    TempDir dir;
    const std::string settings = dir.File("settings"), program = dir.File("program");
    std::filesystem::create_directories(settings);
    std::filesystem::create_directories(program);

    // Neither folder has OSM.csv, so the built-in rows come back with an empty path.
    oServerTable t = LoadServerTable(settings, program);
    EXPECT_EQ(t.rows.size(), 11u) << "no file: the built-in rows";
    EXPECT_TRUE(t.path.empty());

    WriteBytes(program + "/OSM.csv", Line("P", "P"));
    // A final slash on the folder is accepted, and the path reports the file actually read.
    t = LoadServerTable(settings + "/", program);
    ASSERT_EQ(t.rows.size(), 1u);
    EXPECT_EQ(t.rows[0].shortName, "P");
    EXPECT_EQ(t.path, program + "/OSM.csv");

    WriteBytes(settings + "/OSM.csv", Line("S", "S"));
    // A file in the settings folder wins over the one in the program folder.
    t = LoadServerTable(settings, program);
    ASSERT_EQ(t.rows.size(), 1u);
    EXPECT_EQ(t.rows[0].shortName, "S");

    // A file without a valid line leaves no server at all.
    WriteBytes(settings + "/OSM.csv", "# nothing here\n");
    // A file with no valid line gives an empty table; it does not fall back to the built-in rows.
    EXPECT_TRUE(LoadServerTable(settings, program).rows.empty());

    // A folder of that name is no file.
    std::filesystem::remove(settings + "/OSM.csv");
    std::filesystem::create_directories(settings + "/OSM.csv");
    // A directory named OSM.csv is passed over, so the program folder's file is used instead.
    EXPECT_EQ(LoadServerTable(settings, program).rows.at(0).shortName, "P");
    // An empty program folder with no settings file falls back to the built-in rows.
    EXPECT_EQ(LoadServerTable(settings, "").rows.size(), 11u);
}

TEST(TileServerTable, SelectionNeedsARowOfTheTable) {
    const oServerTable three = ParseServerTable(Line("A", "A") + Line("B", "B") + Line("C", "C"));
    const oServerTable builtIn = BuiltInServerTable();
    struct Case {
        const oServerTable* table;
        int index;
        int selected;
    } cases[] = {
        {&three, 0, 0},        {&three, 2, 2},     {&three, 3, -1},    {&three, 6, -1},         {&three, -1, -1},
        {&three, INT_MIN, -1}, {&builtIn, 10, 10}, {&builtIn, 11, -1}, {&builtIn, INT_MAX, -1},
    };
    for (const Case& c : cases) {
        // An index outside 0..rows−1, including INT_MIN and INT_MAX, gives a default oTileServer
        // whose serverIndex is −1. A valid index gives a copy of that row.
        const oTileServer s = SelectServer(*c.table, c.index);
        EXPECT_EQ(s.serverIndex, c.selected) << c.index;
        if (c.selected >= 0)
            EXPECT_EQ(s, c.table->rows[static_cast<std::size_t>(c.selected)]);
        else
            EXPECT_EQ(s, oTileServer{});
    }
}

TEST(TileServerTable, MenuTextsPadTheNameAndNumberFromOne) {
    const oServerTable t = BuiltInServerTable();
    // The name is padded with blanks to 25 characters, followed by a tab and the row number
    // counted from 1. An index with no row gives "?".
    EXPECT_EQ(ServerMenuText(t, 0), "GoogleMaps               \t1");
    EXPECT_EQ(ServerMenuText(t, 7), "OpenCycleMap Transport   \t8");
    EXPECT_EQ(ServerMenuText(ParseServerTable(Line("A", "A")), 1), "?");
    // A name is text, never a format.
    EXPECT_EQ(ServerMenuText(ParseServerTable(Line("%s%n", "A")), 0), "%s%n                     \t1");
}

// --- zoom and grid ---------------------------------------------------------------------

// A view in plain Web Mercator: the whole world is `worldPx` pixels wide,
// (lon, lat) lies at the frame's centre; yScale squeezes the rows.
oTileView MercatorView(double lon, double lat, double worldPx, oRect frame = {0, 0, 1920, 1080}, int dpi = 96,
                       double yScale = 1) {
    // X and Y are the Web Mercator pixel positions in a world worldPx wide, with (0, 0) at the
    // north-west corner; yScale stretches only the distance from the centre.
    auto X = [=](double lo) { return (lo + 180) / 360 * worldPx; };
    auto Y = [=](double la) { return (1 - std::asinh(std::tan(la * kDeg)) / kPi) / 2 * worldPx; };
    const double cx = X(lon), cy = Y(lat);
    const double mx = (frame.left + frame.right) / 2.0, my = (frame.top + frame.bottom) / 2.0;
    oTileView v;
    v.frame = frame;
    v.dpi = dpi;
    v.toPixel = [=](double lo, double la, int& px, int& py) {
        const double fx = X(lo) - cx + mx, fy = (Y(la) - cy) * yScale + my;
        // Values are clamped before the int conversion, so the huge or infinite pixels of far
        // points cannot overflow. Such points still report success only while both values are
        // finite.
        px = static_cast<int>(std::clamp(std::floor(fx), -1e7, 1e7));
        py = static_cast<int>(std::clamp(std::floor(fy), -1e7, 1e7));
        return std::isfinite(fx) && std::isfinite(fy);
    };
    // lonAt and latAt invert X and Y, so the frame edges give the window bounds that the grid code
    // reads.
    auto lonAt = [=](double px) { return (cx + px - mx) / worldPx * 360 - 180; };
    auto latAt = [=](double py) {
        const double y = cy + (py - my) / yScale;
        return std::atan(std::sinh(kPi * (1 - 2 * y / worldPx))) / kDeg;
    };
    v.minLon = lonAt(frame.left);
    v.maxLon = lonAt(frame.right);
    v.maxLat = latAt(frame.top);
    v.minLat = latAt(frame.bottom);
    return v;
}

// A row whose URL template is accepted, with chosen zoom limits and server index 0.
oTileServer Server(int minZoom, int maxZoom) {
    return {"Test", "T", "https://h/%z/%x/%y.png", "png", minZoom, maxZoom, 0};
}

// The threshold is 220 px at 96 dpi, scaled by dpi/96, and each step coarser doubles the tile
// width. For example, at 600 dpi the threshold is 1375: 300 gives 600, 1200 and then 2400, so zoom
// 18 becomes 15. At 96 dpi, 219 gives 438 at zoom 17.
TEST(TileZoom, HighestZoomWhoseTilesAreWideEnough) {
    struct Case {
        const char* what;
        double tileAtMax;  // pixels of a tile at the maximum zoom
        int dpi, maxZoom, expected;
    } cases[] = {
        {"tiles wider than 440 px stay at the maximum", 900, 96, 18, 18},
        {"just wide enough", 220, 96, 18, 18},
        {"in the band", 300, 96, 18, 18},
        {"one pixel short: one zoom coarser", 219, 96, 18, 17},
        {"two steps", 60, 96, 18, 16},  // 60, 120, 240
        {"a printer at 192 dpi wants twice the pixels", 300, 192, 18, 17},
        {"a printer at 600 dpi", 300, 600, 18, 15},  // 300 -> 2400 >= 1375
        {"unknown dpi counts as 96", 300, 0, 18, 18},
        {"never below zoom 0", 1e-6, 96, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // At zoom z the world is 2^z tiles wide, so this world width makes a tile exactly
        // tileAtMax pixels at the maximum zoom.
        const oTileView v = MercatorView(13.4, 52.5, c.tileAtMax * std::pow(2.0, c.maxZoom), {0, 0, 1920, 1080}, c.dpi);
        EXPECT_EQ(ChooseZoom(Server(0, c.maxZoom), v), c.expected);
    }
}

// Every pixel of the frame lies in exactly one tile, rows from top to bottom.
void ExpectTilesCoverTheFrame(const oTileGrid& g, const oRect& frame) {
    // The first tile must reach the frame's top-left corner and the last its bottom-right one. In
    // between, tiles run row by row with exactly shared edges.
    ASSERT_FALSE(g.tiles.empty());
    const oGridTile& first = g.tiles.front();
    const oGridTile& last = g.tiles.back();
    EXPECT_LE(first.rect.left, frame.left);
    EXPECT_LE(first.rect.top, frame.top);
    EXPECT_GE(last.rect.right, frame.right);
    EXPECT_GE(last.rect.bottom, frame.bottom);
    for (std::size_t i = 1; i < g.tiles.size(); ++i) {
        const oGridTile& a = g.tiles[i - 1];
        const oGridTile& b = g.tiles[i];
        if (b.y == a.y) {
            EXPECT_EQ(b.x, a.x + 1);
            EXPECT_EQ(b.rect.left, a.rect.right) << "no gap, no overlap in a row";
            EXPECT_EQ(b.rect.top, a.rect.top);
        } else {
            EXPECT_EQ(b.y, a.y + 1);
            EXPECT_EQ(b.x, first.x);
            EXPECT_EQ(b.rect.top, a.rect.bottom) << "rows meet";
        }
    }
}

TEST(TileGrid, CoversTheFrameRowByRow) {
    // The frame does not start at the origin, so the grid must place tiles relative to the frame's
    // own corner.
    const oRect frame{24, 13, 1944, 1093};
    // A tile is 300 px at zoom 18, which ChooseZoom keeps. The frame is 6.4 tiles wide and 3.6
    // high, hence 7 or 8 columns and 4 or 5 rows.
    const oTileView v = MercatorView(13.4, 52.5, 300.0 * (1 << 18), frame);
    const oTileGrid g = MakeTileGrid(Server(0, 18), v);
    ASSERT_EQ(g.status, TileGridStatus::kOk);
    EXPECT_EQ(g.zoom, 18);
    ExpectTilesCoverTheFrame(g, frame);
    // 1920 x 1080 with tiles of 300 px: 7 or 8 columns, 4 or 5 rows.
    EXPECT_GE(g.tiles.size(), 28u);
    EXPECT_LE(g.tiles.size(), 40u);
    for (const oGridTile& t : g.tiles) {
        EXPECT_EQ(t.kind, TileKind::kFetch);
        EXPECT_NEAR(t.rect.Width(), 300, 1);
        EXPECT_NEAR(t.rect.Height(), 300, 1);
    }
}

TEST(TileGrid, KindOfEachTileDecidesWhetherItIsRequested) {
    struct Case {
        const char* what;
        double lon, lat, worldPx;
        int minZoom, maxZoom;
        int zoom;
        int fetch, outside, belowMin;  // -1: any count above 0
    } cases[] = {
        {"OpenTopoMap at zoom 3 requests nothing", 10, 50, 300 * 8, 5, 15, 3, 0, 0, -1},
        {"the whole world at zoom 0 and the space around it", 0, 0, 256, 0, 19, 0, 1, -1, 0},
        {"beyond 180 degrees east", 179.9, 0, 400.0 * 1024, 0, 10, 10, -1, -1, 0},
        {"beyond -180 degrees west", -179.9, 0, 400.0 * 1024, 0, 10, 10, -1, -1, 0},
        {"beyond 85.05 degrees north", 0, 85.05, 400.0 * 1024, 0, 10, 10, -1, -1, 0},
        {"beyond 85.05 degrees south", 0, -85.05, 400.0 * 1024, 0, 10, 10, -1, -1, 0},
        {"inside", 13.4, 52.5, 400.0 * 1024, 0, 10, 10, -1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const oTileView v = MercatorView(c.lon, c.lat, c.worldPx);
        const oTileGrid g = MakeTileGrid(Server(c.minZoom, c.maxZoom), v);
        ASSERT_EQ(g.status, TileGridStatus::kOk);
        EXPECT_EQ(g.zoom, c.zoom);
        ExpectTilesCoverTheFrame(g, v.frame);
        int fetch = 0, outside = 0, below = 0;
        for (const oGridTile& t : g.tiles) {
            const bool exists = TileExists(t.z, t.x, t.y);
            // Only tiles outside the grid of their zoom are kOutsideWorld; tiles below the minimum
            // zoom still exist.
            EXPECT_EQ(exists, t.kind != TileKind::kOutsideWorld) << t.x << " " << t.y;
            fetch += t.kind == TileKind::kFetch;
            outside += t.kind == TileKind::kOutsideWorld;
            below += t.kind == TileKind::kBelowMinZoom;
        }
        auto check = [](int got, int expected) {
            if (expected < 0)
                EXPECT_GT(got, 0);
            else
                EXPECT_EQ(got, expected);
        };
        check(fetch, c.fetch);
        check(outside, c.outside);
        check(below, c.belowMin);
    }
}

TEST(TileGrid, DegenerateViewsDrawNoBackground) {
    // Squeezing rows by yScale shrinks tile height only. At 1e-4 a tile is 0.03 px high, which is
    // degenerate. At 0.005 it is 1.5 px, about 720 rows of 7 tiles, which is too many.
    auto squeezed = [](double yScale) {
        return MercatorView(13.4, 52.5, 300.0 * (1 << 18), {0, 0, 1920, 1080}, 96, yScale);
    };
    struct Case {
        const char* what;
        oTileView view;
        oTileServer server;
        TileGridStatus status;
    };
    oTileView noHeight = MercatorView(13.4, 52.5, 300.0 * (1 << 18), {0, 0, 1920, 0});
    oTileView noWidth = MercatorView(13.4, 52.5, 300.0 * (1 << 18), {0, 0, 0, 1080});
    oTileView flat = squeezed(1);
    // Equal min and max latitude leave the window no height.
    flat.minLat = flat.maxLat;
    oTileView nan = squeezed(1);
    nan.minLon = kNaN;
    oTileView noMapping = squeezed(1);
    noMapping.toPixel = nullptr;
    const std::vector<Case> cases = {
        {"no server", squeezed(1), oTileServer{}, TileGridStatus::kNoServer},
        {"frame without height", noHeight, Server(0, 18), TileGridStatus::kDegenerate},
        {"frame without width", noWidth, Server(0, 18), TileGridStatus::kDegenerate},
        {"window without height", flat, Server(0, 18), TileGridStatus::kDegenerate},
        {"window not finite", nan, Server(0, 18), TileGridStatus::kDegenerate},
        {"no mapping", noMapping, Server(0, 18), TileGridStatus::kDegenerate},
        {"tiles under a pixel high", squeezed(1e-4), Server(0, 18), TileGridStatus::kDegenerate},
        {"thousands of flat tiles", squeezed(0.005), Server(0, 18), TileGridStatus::kTooManyTiles},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const oTileGrid g = MakeTileGrid(c.server, c.view);
        EXPECT_EQ(g.status, c.status);
        // Every status other than kOk must come with an empty tile list.
        EXPECT_TRUE(g.tiles.empty());
    }
}

// The program's own view: a point drawn over the background sits where its
// tile's picture has it, to the pixel.
TEST(TileGrid, TilesLineUpWithThePointsOfTheView) {
    // Uses the program's own view transform on a small geographic project, rather than the test
    // Mercator view.
    CFlaeche f = test::Project(kGeographic);
    f.AddPoint(test::Pt(13.40, 52.50, kTypeSingle));
    f.AddPoint(test::Pt(13.43, 52.52, kTypeSingle));
    CViewTransform v;
    v.ComputeLayout({0, 0, 1920, 1080}, 96, 12, false);
    oSettings s;
    ASSERT_TRUE(v.PrepareWindow(f, s, false));

    // Takes built-in row 5; the view has to be prepared first for its window to be set.
    const oTileServer osm = SelectServer(BuiltInServerTable(), 5);
    const oTileGrid g = MakeTileGrid(osm, v);
    ASSERT_EQ(g.status, TileGridStatus::kOk);
    EXPECT_GE(g.zoom, 12);
    ExpectTilesCoverTheFrame(g, v.frameRect);
    for (const oPunkt& p : f.Points()) {
        // p.x is longitude and p.y latitude in degrees, so they are swapped and converted to
        // radians here.
        const oTilePosition t = GeoToTile(g.zoom, p.y * kDeg, p.x * kDeg);
        int px = 0, py = 0;
        ASSERT_TRUE(v.WorldToScreen(p.x, p.y, px, py));
        int found = 0;
        for (const oGridTile& tile : g.tiles) {
            if (tile.x != t.tx || tile.y != t.ty) continue;
            ++found;
            // The fractional part of the tile position, scaled to the tile's rectangle, must give
            // the pixel WorldToScreen reports, within one pixel.
            const double ex = tile.rect.left + (t.x - t.tx) * tile.rect.Width();
            const double ey = tile.rect.top + (t.y - t.ty) * tile.rect.Height();
            EXPECT_NEAR(px, ex, 1.0);
            EXPECT_NEAR(py, ey, 1.0);
        }
        // A point must fall in exactly one tile of the grid, so rows and columns neither repeat
        // nor overlap.
        EXPECT_EQ(found, 1);
    }
}

TEST(TileGrid, OnlyGeographicViewsBelowTheWorldScaleGetTiles) {
    const oTileServer osm = SelectServer(BuiltInServerTable(), 5);
    CViewTransform v;
    v.ComputeLayout({0, 0, 1920, 1080}, 96, 12, false);
    v.winMinX = 13, v.winMaxX = 14, v.winMinY = 52, v.winMaxY = 52.5;
    // A non-geographic coordinate type gets no tiles, even when the window is valid and a server
    // is given.
    v.koorType = kGaussKrueger;
    EXPECT_EQ(MakeTileGrid(osm, v).status, TileGridStatus::kNotGeographic);
    v.koorType = kGeographic;
    // The world scale index counts as not geographic as well; scale 0 with geographic coordinates
    // gives a grid.
    v.masstab = kWorldScaleIndex;
    EXPECT_EQ(MakeTileGrid(osm, v).status, TileGridStatus::kNotGeographic);
    v.masstab = 0;
    EXPECT_EQ(MakeTileGrid(osm, v).status, TileGridStatus::kOk);
    // A default server gives kNoServer even for a view that would otherwise get tiles.
    EXPECT_EQ(MakeTileGrid(oTileServer{}, v).status, TileGridStatus::kNoServer);
}

}  // namespace
}  // namespace kuvo
