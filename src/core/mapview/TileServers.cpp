/*
 * Turns a tile server list and a map window into the tiles to draw. The server table comes from
 * kServerFileName in the settings folder or the program folder, with the built-in rows used only
 * when neither file can be read. Each parsed row is checked, and problems become notes for the
 * user. The Web Mercator helpers convert between radians and real tile coordinates, and
 * MakeTileGrid builds on them: it picks a zoom from the pixel width of the centre tile, finds the
 * index range covering the window, maps each shared corner to pixels once, and sorts each tile
 * into outside the world, below the minimum zoom, or to be fetched.
 */
#include "mapview/TileServers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "base/TagScan.h"
#include "base/Text.h"

namespace kuvo {
namespace {

constexpr double kPi = std::numbers::pi;
// Multiplying degrees by kDeg gives radians and dividing radians by it gives degrees; the tile
// maths works in radians while view bounds are in degrees.
constexpr double kDeg = kPi / 180;
// Real tile coordinates are held to this before they become integers: far
// enough outside any zoom's world that the tile is outside, and an int64
// conversion stays defined.
constexpr double kTileCoordinateLimit = 1e12;
// The Web Mercator world ends at this latitude (the corner of tile (0, 0)).
constexpr double kMercatorMaxLat = 85.0511287798066;
// OSM.csv is a few lines; a huge file is not read beyond this.
constexpr std::size_t kMaxServerFileBytes = 1 << 20;

// One built-in server row; its position in kBuiltIn becomes its serverIndex.
struct oBuiltIn {
    const char* name;
    const char* shortName;
    const char* url;
    const char* extension;
    int minZoom, maxZoom;
};

// Each service's public tile host where it still has one. MapQuest's open
// tiles and the outdoor portal's map are no longer served to the public;
// their last known hosts stay so the rows keep their places and names.
// Thunderforest (OpenCycleMap) marks tiles fetched without an API key; a
// key goes into OSM.csv.
constexpr oBuiltIn kBuiltIn[kMaxTileServers] = {
    {"GoogleMaps", "GM", "https://mt0.google.com/vt/lyrs=m,r&hl=de&x=%x&y=%y&z=%z", "png", 0, 20},
    {"GoogleMaps Sat", "GMS", "https://mt0.google.com/vt/lyrs=s&hl=de&x=%x&y=%y&z=%z", "jpg", 0, 18},
    {"GoogleMaps Hybrid", "GMH", "https://mt1.google.com/vt/lyrs=y&hl=de&x=%x&y=%y&z=%z", "png", 0, 20},
    {"OpenTopoMap", "OTM", "https://tile.opentopomap.org/%z/%x/%y.png", "png", 5, 15},
    {"MapQuest", "MQ", "https://otile1.mqcdn.com/tiles/1.0.0/osm/%z/%x/%y.jpg", "jpg", 0, 19},
    {"OpenStreetMap", "OSM", "https://tile.openstreetmap.org/%z/%x/%y.png", "png", 0, 19},
    {"OpenCycleMap", "Cycle", "https://a.tile.thunderforest.com/cycle/%z/%x/%y.png", "png", 0, 18},
    {"OpenCycleMap Transport", "CycTr", "https://b.tile.thunderforest.com/transport/%z/%x/%y.png", "png", 0, 18},
    {"GoogleMaps Terrain", "GMT", "https://mt0.google.com/vt/lyrs=t@130,r@203000000&hl=de&x=%x&y=%y&z=%z", "png", 0,
     20},
    {"MapQuest Open Aerial", "MOA", "https://otile1.mqcdn.com/tiles/1.0.0/sat/%z/%x/%y.jpg", "jpg", 0, 11},
    {"Germany Topographic", "GTop", "https://s0.outdooractive.com/portal/map/%z/%x/%y.png", "png", 0, 19},
};

// Only spaces and tabs are stripped from both ends; any other whitespace stays part of the field.
std::string_view Trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// The parsed value is widened to long long before clamping, so a negative or huge zoom in the file
// ends up at 0 or kMaxTileZoom rather than wrapping.
int Zoom(std::string_view field) { return static_cast<int>(std::clamp<long long>(LeadingInt(field), 0, kMaxTileZoom)); }

// The short name goes into every cache file name (MakeCacheName), so it must be non-empty and
// limited to ASCII letters, digits, '_' and '-'.
bool IsShortName(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    });
}

// Lowercases ASCII letters only, so "PNG" matches "png" and other bytes stay unchanged.
std::string LowerAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string WithSlash(std::string folder) {
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

// Reads at most kMaxServerFileBytes, so a longer file is parsed only up to that size. False on an
// open or read error makes LoadServerTable try the next folder.
bool ReadFile(const std::string& path, std::string& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "rbe");
    if (!f) return false;
    bytes.assign(kMaxServerFileBytes, '\0');
    const std::size_t n = std::fread(bytes.data(), 1, bytes.size(), f);
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    bytes.resize(n);
    // A folder named OSM.csv opens but does not read.
    return !failed;
}

// std::clamp would pass NaN through, so NaN is sent to hi instead; the later floor and int64
// conversion then stay defined and the tile simply lies outside the world.
double Clamp(double v, double lo, double hi) { return std::isnan(v) ? hi : std::clamp(v, lo, hi); }

// Pixel column / row of a tile corner.
struct oCorner {
    int px = 0, py = 0;
};

// TileToGeo yields radians, which are turned into degrees for toPixel, longitude first. False
// means the view could not place the corner.
bool CornerPixels(const oTileView& view, int z, double x, double y, oCorner& c) {
    double lat = 0, lon = 0;
    TileToGeo(z, x, y, lat, lon);
    return view.toPixel(lon / kDeg, lat / kDeg, c.px, c.py);
}

// Width and height in pixels of the tile holding the window centre.
bool CentreTileSize(const oTileView& view, int z, int& w, int& h) {
    // The centre is held inside the Mercator world so tan() stays finite and the centre tile
    // exists at every zoom.
    const double lat = std::clamp((view.minLat + view.maxLat) / 2, -kMercatorMaxLat, kMercatorMaxLat);
    const double lon = std::clamp((view.minLon + view.maxLon) / 2, -180.0, 180.0);
    const oTilePosition t = GeoToTile(z, lat * kDeg, lon * kDeg);
    oCorner a, b;
    if (!CornerPixels(view, z, static_cast<double>(t.tx), static_cast<double>(t.ty), a) ||
        !CornerPixels(view, z, static_cast<double>(t.tx + 1), static_cast<double>(t.ty + 1), b))
        return false;
    // The size is corner (tx+1, ty+1) minus corner (tx, ty). Its sign follows the view's pixel
    // axes, and MakeTileGrid requires both values to be at least 1.
    w = b.px - a.px;
    h = b.py - a.py;
    return true;
}

bool Finite(const oTileView& v) {
    return std::isfinite(v.minLon) && std::isfinite(v.maxLon) && std::isfinite(v.minLat) && std::isfinite(v.maxLat);
}

// First and last tile index covering [lo, hi] in real tile coordinates. A
// window edge exactly on a tile edge does not add a tile that would show no pixel.
void TileRange(double lo, double hi, std::int64_t& first, std::int64_t& last) {
    // Example: lo 3.2 and hi 5.0 give first 3 and last 5, and since hi lies exactly on 5, last
    // drops to 4. With lo and hi both 5.0 the single tile 5 is kept.
    first = static_cast<std::int64_t>(std::floor(lo));
    last = static_cast<std::int64_t>(std::floor(hi));
    if (last > first && static_cast<double>(last) == hi) --last;
}

}  // namespace

// Joins the notes with "; ". No notes gives an empty string.
std::string NotesLine(const oServerTable& table) {
    std::string line;
    for (const std::string& note : table.notes) line += (line.empty() ? "" : "; ") + note;
    return line;
}

// The rows get serverIndex 0, 1, ... in table order, and path stays empty, which marks a table
// that came from no file.
oServerTable BuiltInServerTable() {
    oServerTable table;
    for (int i = 0; i < kMaxTileServers; ++i) {
        const oBuiltIn& b = kBuiltIn[i];
        table.rows.push_back({b.name, b.shortName, b.url, b.extension, b.minZoom, b.maxZoom, i});
    }
    return table;
}

// Lines starting with '#' and lines with fewer than six ';' fields are skipped without a note.
// Rows with a bad short name or file type are dropped with a note, so the rows after them move up
// one index.
oServerTable ParseServerTable(std::string_view bytes) {
    oServerTable table;
    CLineReader reader(bytes);
    for (std::string line = reader.Next(); !line.empty(); line = reader.Next()) {
        if (line[0] == '#' || FieldCount(line, ';') < 6) continue;
        const std::string where = StrF("%s, Zeile %zu: ", kServerFileName, reader.LineNumber());
        // The limit is checked before a row is parsed, so the note is raised by the first row
        // beyond the limit and parsing stops there.
        if (static_cast<int>(table.rows.size()) == kMaxTileServers) {
            table.notes.push_back(where + StrF("mehr als %d Server, der Rest wird ignoriert", kMaxTileServers));
            break;
        }
        oTileServer s;
        s.serverName = Trimmed(GetField(line, ';', 0));
        s.shortName = Trimmed(GetField(line, ';', 1));
        s.urlTemplate = Trimmed(GetField(line, ';', 2));
        s.extension = LowerAscii(Trimmed(GetField(line, ';', 3)));
        s.minZoom = Zoom(GetField(line, ';', 4));
        s.maxZoom = Zoom(GetField(line, ';', 5));
        if (!IsShortName(s.shortName)) {
            table.notes.push_back(where + "Kurzname \"" + s.shortName + "\" ung\374ltig (erlaubt: A-Z a-z 0-9 _ -)");
            continue;
        }
        if (s.extension != "png" && s.extension != "jpg") {
            table.notes.push_back(where + "Dateityp \"" + s.extension + "\" ung\374ltig (png oder jpg)");
            continue;
        }
        // Kept in the menu, so the settings' server numbers stay; but the
        // user must learn why its tiles never come.
        const std::string_view url = s.urlTemplate;
        // An empty MakeTileUrl result means the template has no "%x", or has it only at the very
        // start.
        if (MakeTileUrl(url, 0, 0, 0).empty())
            table.notes.push_back(where + "URL \"" + s.urlTemplate + "\" ohne %x: es kann keine Kachel geladen werden");
        else if (!StartsWithNoCase(url, "http://") && !StartsWithNoCase(url, "https://"))
            table.notes.push_back(where + "URL \"" + s.urlTemplate +
                                  "\" nicht http oder https: es kann keine Kachel geladen werden");
        // serverIndex is the row's position in this table, not its line number in the file.
        s.serverIndex = static_cast<int>(table.rows.size());
        table.rows.push_back(std::move(s));
    }
    return table;
}

// The settings folder is tried before the program folder. The first file that reads wins even if
// it yields no rows, and the built-in table is used only when neither file reads.
oServerTable LoadServerTable(const std::string& settingsFolder, const std::string& programFolder) {
    for (const std::string& folder : {settingsFolder, programFolder}) {
        if (folder.empty()) continue;
        const std::string path = WithSlash(folder) + kServerFileName;
        std::string bytes;
        if (!ReadFile(path, bytes)) continue;
        oServerTable table = ParseServerTable(bytes);
        table.path = path;
        return table;
    }
    return BuiltInServerTable();
}

// An index out of range gives a default oTileServer. A valid index is copied into serverIndex so
// the result carries its menu position.
oTileServer SelectServer(const oServerTable& table, int index) {
    if (index < 0 || index >= static_cast<int>(table.rows.size())) return {};
    oTileServer s = table.rows[static_cast<std::size_t>(index)];
    s.serverIndex = index;
    return s;
}

// Output is the name padded to 25 columns, a tab, then the 1-based number. An index out of range
// gives "?".
std::string ServerMenuText(const oServerTable& table, int index) {
    if (index < 0 || index >= static_cast<int>(table.rows.size())) return "?";
    return StrF("%-25s\t%d", table.rows[static_cast<std::size_t>(index)].serverName.c_str(), index + 1);
}

// 2^z tiles per axis, with z clamped first, so z 3 gives 8 and the shift can never overflow.
std::int64_t TilesPerAxis(int z) { return std::int64_t{1} << std::clamp(z, 0, kMaxTileZoom); }

bool TileExists(int z, std::int64_t x, std::int64_t y) {
    const std::int64_t n = TilesPerAxis(z);
    return x >= 0 && x < n && y >= 0 && y < n;
}

// Latitude and longitude are in radians. Example: at z 1 (n 2), lat 0 and lon 0 give x = 2·π/2π =
// 1 and y = 2·(1−0)/2 = 1, so tile (1, 1).
oTilePosition GeoToTile(int z, double latitude, double longitude) {
    const double n = static_cast<double>(TilesPerAxis(z));
    oTilePosition t;
    // asinh(tan φ) is ln(tan φ + 1/cos φ) without its cancellation near the poles.
    t.x = Clamp(n * (longitude + kPi) / (2 * kPi), -kTileCoordinateLimit, kTileCoordinateLimit);
    t.y = Clamp(n * (1 - std::asinh(std::tan(latitude)) / kPi) / 2, -kTileCoordinateLimit, kTileCoordinateLimit);
    // At a pole tan() is huge but finite; past it, the sign of the latitude decides.
    if (std::isfinite(latitude) && std::abs(latitude) >= kPi / 2)
        t.y = latitude > 0 ? -kTileCoordinateLimit : kTileCoordinateLimit;
    // floor rather than truncation, so x = −0.5 becomes tile −1, which lies outside, not tile 0.
    t.tx = static_cast<std::int64_t>(std::floor(t.x));
    t.ty = static_cast<std::int64_t>(std::floor(t.y));
    return t;
}

// Inverse of GeoToTile for real coordinates, so x+1 and y+1 give a tile's far corners; results are
// in radians. At z 0, y 0 gives the latitude of kMercatorMaxLat.
void TileToGeo(int z, double x, double y, double& latitude, double& longitude) {
    const double n = static_cast<double>(TilesPerAxis(z));
    longitude = 2 * kPi * x / n - kPi;
    latitude = std::atan(std::sinh(kPi * (1 - 2 * y / n)));
}

// "%x" is required and may not start the template, while "%y" and "%z" are optional and every
// occurrence is replaced. The inserted numbers contain only digits and '-', so no replacement can
// create a new placeholder.
std::string MakeTileUrl(std::string_view urlTemplate, int z, std::int64_t x, std::int64_t y) {
    const std::size_t pos = urlTemplate.find("%x");
    if (pos == std::string_view::npos || pos == 0) return {};
    std::string url(urlTemplate);
    ReplaceAll(url, "%x", std::to_string(x));
    ReplaceAll(url, "%y", std::to_string(y));
    ReplaceAll(url, "%z", std::to_string(z));
    return url;
}

// Example: cacheFolder "c/", short name "OSM", z 7, x 68, y 42 and extension "png" give
// "c/OSM-07-68-42.png". The folder must already end with a slash.
std::string MakeCacheName(const std::string& cacheFolder, const oTileServer& server, int z, std::int64_t x,
                          std::int64_t y) {
    return StrF("%s%s-%02d-%lld-%lld.%s", cacheFolder.c_str(), server.shortName.c_str(), z, static_cast<long long>(x),
                static_cast<long long>(y), server.extension.c_str());
}

std::string TileCacheFolder(const oSettings& settings) {
    return settings.OSMPath.empty() ? DefaultTileCacheFolder() : WithSlash(settings.OSMPath);
}

// toPixel keeps a reference to view, so the returned oTileView must not outlive the
// CViewTransform. Window X maps to longitude and window Y to latitude.
oTileView TileViewOf(const CViewTransform& view) {
    oTileView v;
    v.minLon = view.winMinX;
    v.maxLon = view.winMaxX;
    v.minLat = view.winMinY;
    v.maxLat = view.winMaxY;
    v.frame = view.frameRect;
    v.dpi = view.dpi;
    v.toPixel = [&view](double lon, double lat, int& px, int& py) { return view.WorldToScreen(lon, lat, px, py); };
    return v;
}

// Starts at the server's maxZoom and walks down; minZoom plays no part, and a zoom below it only
// marks tiles kBelowMinZoom. The minimum width grows with dpi/96. Returns −1 when there is no
// toPixel, the bounds are not finite, or a corner cannot be mapped.
int ChooseZoom(const oTileServer& server, const oTileView& view) {
    if (!view.toPixel || !Finite(view)) return -1;
    const double k = view.dpi > 0 ? view.dpi / 96.0 : 1.0;
    const double minWidth = kMinTilePixels * k;
    int z = std::clamp(server.maxZoom, 0, kMaxTileZoom);
    // Each step down doubles the tile width, so the first zoom that is wide
    // enough is the highest one; stepping back up could only oscillate on
    // rounded pixels.
    for (;;) {
        int w = 0, h = 0;
        if (!CentreTileSize(view, z, w, h)) return -1;
        if (w >= minWidth || z == 0) return z;
        --z;
    }
}

oTileGrid MakeTileGrid(const oTileServer& server, const oTileView& view) {
    oTileGrid grid;
    if (server.serverIndex < 0) return grid;
    // Any early return from here on reports kDegenerate. The negated comparisons also reject NaN
    // bounds.
    grid.status = TileGridStatus::kDegenerate;
    if (view.frame.Width() < 1 || view.frame.Height() < 1 || !(view.maxLon > view.minLon) ||
        !(view.maxLat > view.minLat))
        return grid;
    const int z = ChooseZoom(server, view);
    if (z < 0) return grid;
    int w = 0, h = 0;
    if (!CentreTileSize(view, z, w, h) || w < 1 || h < 1) return grid;

    // Tile rows grow southward, so the top-left tile comes from maxLat and minLon.
    const oTilePosition topLeft = GeoToTile(z, view.maxLat * kDeg, view.minLon * kDeg);
    const oTilePosition bottomRight = GeoToTile(z, view.minLat * kDeg, view.maxLon * kDeg);
    std::int64_t x0, x1, y0, y1;
    TileRange(topLeft.x, bottomRight.x, x0, x1);
    TileRange(topLeft.y, bottomRight.y, y0, y1);
    const std::int64_t cols = x1 - x0 + 1, rows = y1 - y0 + 1;
    if (cols < 1 || rows < 1) return grid;
    // cols and rows are checked one at a time before their product, which keeps cols*rows from
    // overflowing.
    if (cols > kMaxTilesPerDrawing || rows > kMaxTilesPerDrawing || cols * rows > kMaxTilesPerDrawing) {
        grid.status = TileGridStatus::kTooManyTiles;
        return grid;
    }

    // Corners are shared by neighbouring tiles, so each is mapped once.
    const std::size_t cornerCols = static_cast<std::size_t>(cols) + 1;
    // (cols+1)·(rows+1) corners stored row by row. A corner whose mapping fails keeps its initial
    // (0, 0).
    std::vector<oCorner> corners(cornerCols * (static_cast<std::size_t>(rows) + 1));
    for (std::int64_t r = 0; r <= rows; ++r)
        for (std::int64_t c = 0; c <= cols; ++c)
            CornerPixels(view, z, static_cast<double>(x0 + c), static_cast<double>(y0 + r),
                         corners[static_cast<std::size_t>(r) * cornerCols + static_cast<std::size_t>(c)]);

    grid.zoom = z;
    grid.status = TileGridStatus::kOk;
    grid.tiles.reserve(static_cast<std::size_t>(cols * rows));
    for (std::int64_t r = 0; r < rows; ++r) {
        for (std::int64_t c = 0; c < cols; ++c) {
            const std::size_t i = static_cast<std::size_t>(r) * cornerCols + static_cast<std::size_t>(c);
            const oCorner& a = corners[i];
            // The opposite corner is one row down and one column right, hence cornerCols + 1.
            const oCorner& b = corners[i + cornerCols + 1];
            oGridTile t;
            t.z = z;
            t.x = x0 + c;
            t.y = y0 + r;
            t.rect = {a.px, a.py, b.px, b.py};
            // A tile outside the world is classed as such before the minimum-zoom test applies.
            t.kind = !TileExists(z, t.x, t.y) ? TileKind::kOutsideWorld
                     : z < server.minZoom     ? TileKind::kBelowMinZoom
                                              : TileKind::kFetch;
            grid.tiles.push_back(t);
        }
    }
    return grid;
}

oTileGrid MakeTileGrid(const oTileServer& server, const CViewTransform& view) {
    // A view that is not geographic, or is at world scale, gets no grid. A missing server is
    // reported before a non-geographic view.
    if (!view.Geographic() || view.WorldScale()) {
        oTileGrid grid;
        grid.status = server.serverIndex < 0 ? TileGridStatus::kNoServer : TileGridStatus::kNotGeographic;
        return grid;
    }
    return MakeTileGrid(server, TileViewOf(view));
}

}  // namespace kuvo
