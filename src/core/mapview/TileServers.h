#pragma once
// Where the map tiles under a geographic project come from and how they are
// addressed: the table of tile servers (built in, or read from OSM.csv), the
// Web Mercator tile numbering with the origin at the top left, tile URLs,
// cache file names, and the zoom and tile grid that cover a view. Nothing
// here touches the network or draws; TileFetcher loads, the Qt view draws.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Settings.h"
#include "mapview/ViewTransform.h"

namespace kuvo {

struct oTileServer {
    std::string serverName;   // menu and attribution
    std::string shortName;    // prefix of the cache file names
    std::string urlTemplate;  // with the placeholders "%x", "%y", "%z"
    std::string extension;    // "png" or "jpg"
    int minZoom = 0;          // below it no tile is requested
    int maxZoom = 0;
    int serverIndex = -1;  // row in the table, -1: no server

    bool operator==(const oTileServer&) const = default;
};

// The menu has room for this many servers; OSM.csv lines beyond are ignored.
constexpr int kMaxTileServers = 11;
// 2^22 tiles per axis is far beyond any server; zooms from files are held
// here so that 2^z always fits and never shifts by a negative count.
constexpr int kMaxTileZoom = 22;
constexpr const char* kServerFileName = "OSM.csv";

struct oServerTable {
    std::vector<oTileServer> rows;  // at most kMaxTileServers, serverIndex = position
    // One line per OSM.csv line that was skipped for bad content or whose
    // URL can give no tile (kept, so that the server numbers stay), for the
    // caller to show ("OSM.csv, Zeile 3: ...", code page 1252). Comments,
    // empty lines and lines with fewer than six fields are skipped silently.
    std::vector<std::string> notes;
    std::string path;  // the OSM.csv read, "" for the built-in rows
};

// The notes as one line for a status bar ("; " between them); "" when none.
std::string NotesLine(const oServerTable& table);

// The eleven built-in servers.
oServerTable BuiltInServerTable();

// Reads OSM.csv bytes: one server per line, fields separated by ";" (name,
// short name, URL template, extension, minimum zoom, maximum zoom; further
// fields ignored). Lines starting with "#" are comments; lines with fewer
// than six fields are skipped. Zooms read as leading integers, held to
// 0 ... kMaxTileZoom. A short name other than [A-Za-z0-9_-]+ or an extension
// other than png / jpg (any letter case, stored lower case) skips the line
// with a note: both become part of a file name. At most kMaxTileServers rows.
oServerTable ParseServerTable(std::string_view bytes);

// OSM.csv is looked for in the settings folder first, then in the program's
// folder (both given with or without a final "/"; "" skips one). The first
// file that opens is read, and then the built-in rows are not used at all,
// so a file without valid lines leaves no server. Without a file, the
// built-in table.
oServerTable LoadServerTable(const std::string& settingsFolder, const std::string& programFolder);

// The row of index, or a record with serverIndex -1 when index is not a row
// of the table (-1 is "keine"; a settings file may name any number).
oTileServer SelectServer(const oServerTable& table, int index);

// The menu text of server i: "%-25s\t%d" with its name and i + 1, "?" when
// the table has no row i.
std::string ServerMenuText(const oServerTable& table, int index);

// --- tile numbering ------------------------------------------------------------

// Tiles per axis at zoom z (z held to 0 ... kMaxTileZoom).
std::int64_t TilesPerAxis(int z);
bool TileExists(int z, std::int64_t x, std::int64_t y);

struct oTilePosition {
    double x = 0, y = 0;          // real tile coordinates
    std::int64_t tx = 0, ty = 0;  // floor of them
};
// The tile coordinates of a point at zoom z (latitude, longitude in
// radians). Poles and non-finite input give positions far outside the
// world, never an undefined conversion.
oTilePosition GeoToTile(int z, double latitude, double longitude);
// The corner (x, y) of the tile numbering at zoom z, in radians.
void TileToGeo(int z, double x, double y, double& latitude, double& longitude);

// The template with every "%x" replaced by x, then every "%y" by y, then
// every "%z" by z, as plain text (a template may hold any other "%").
// Empty when the template has no "%x", or has it at its start.
std::string MakeTileUrl(std::string_view urlTemplate, int z, std::int64_t x, std::int64_t y);
// cacheFolder + "<shortName>-<zz>-<x>-<y>.<extension>", e.g.
// "OSM-16-34567-21234.png"; the folder is a text prefix (ends with "/").
std::string MakeCacheName(const std::string& cacheFolder, const oTileServer& server, int z, std::int64_t x,
                          std::int64_t y);

// The tile cache folder the settings name: OSMPath with a final "/", or the
// default cache folder when OSMPath is empty.
std::string TileCacheFolder(const oSettings& settings);

// --- zoom and grid for a view ----------------------------------------------------

// What the background needs of a view: the geographic window in degrees, the
// map frame in pixels, the device resolution, and the mapping from
// (longitude, latitude) in degrees to pixels of the view.
struct oTileView {
    double minLon = 0, maxLon = 0, minLat = 0, maxLat = 0;
    oRect frame;
    int dpi = 96;
    std::function<bool(double lon, double lat, int& px, int& py)> toPixel;
};
// The view's window, frame, dpi and WorldToScreen. The view must outlive the result.
oTileView TileViewOf(const CViewTransform& view);

// Tiles at least this wide (times dpi / 96) are fine; the highest such zoom wins.
constexpr double kMinTilePixels = 220;
// More tiles than this in one drawing means a degenerate view; nothing is drawn.
constexpr int kMaxTilesPerDrawing = 1024;

enum class TileKind {
    kFetch,         // to be loaded and drawn
    kOutsideWorld,  // x or y outside 0 ... n - 1: a crossed box, never requested
    kBelowMinZoom,  // the server has no tiles this coarse: a crossed box, never requested
};

struct oGridTile {
    int z = 0;
    std::int64_t x = 0, y = 0;
    oRect rect;  // pixels; neighbouring tiles share their edges
    TileKind kind = TileKind::kFetch;

    bool operator==(const oGridTile&) const = default;
};

enum class TileGridStatus {
    kOk,
    kNoServer,       // serverIndex -1
    kNotGeographic,  // the view is not a geographic one below the world scale
    kDegenerate,     // empty frame or window, or tiles under one pixel
    kTooManyTiles,   // more than kMaxTilesPerDrawing
};

struct oTileGrid {
    TileGridStatus status = TileGridStatus::kNoServer;
    int zoom = -1;
    // Rows from top to bottom, each row from left to right.
    std::vector<oGridTile> tiles;
};

// The highest zoom up to the server's maxZoom whose tile at the window
// centre is at least kMinTilePixels * dpi / 96 pixels wide (0 when none
// is); -1 when the view gives no usable tile width.
int ChooseZoom(const oTileServer& server, const oTileView& view);
// The zoom and the tiles that cover the view's frame. Each tile's rectangle
// comes from its corners through the view's own mapping, so tiles line up
// with the points drawn over them.
oTileGrid MakeTileGrid(const oTileServer& server, const oTileView& view);
// The same for a view of the program; kNotGeographic for a projected view or
// the world scale.
oTileGrid MakeTileGrid(const oTileServer& server, const CViewTransform& view);

}  // namespace kuvo
