#include "formats/Loc.h"

#include <cmath>

#include "base/CodePage.h"
#include "base/DateTime.h"
#include "base/TagScan.h"
#include "base/Text.h"
#include "formats/FormatSupport.h"
#include "formats/Ozi.h"
#include "model/PointTypes.h"

namespace kuvo {
namespace {

const char* const kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
const char* const kNoLoc = "\n\n              Keine GeoCaching Datei !";
constexpr std::size_t kIdLength = 6;
constexpr int kCacheSymbol = 83;

// The id after "id=" and its quote: up to 6 characters, ending at the
// closing quote so that a shorter id does not take the quote and what
// follows into the code and the file name.
std::string CacheId(std::string_view line, std::size_t at) {
    const std::size_t start = at + 4;
    if (start >= line.size()) return {};
    std::string_view id = line.substr(start, kIdLength);
    if (const std::size_t quote = id.find_first_of("\"'"); quote != kNotFound) id = id.substr(0, quote);
    return std::string(id);
}

// The CDATA text of the name element as the core keeps texts.
std::string Description(std::string_view line) {
    const auto scanned = TextAfter(line, "CDATA[", "]");
    if (!scanned) return {};
    const std::string text = CdataText(*scanned);
    return IsValidUtf8(text) ? Utf8ToCp1252(text) : text;
}

}  // namespace

oReadResult ReadLocCaches(std::string_view bytes, const oReadOptions& options, CFlaeche& f,
                          const CacheFileFn& onCache) {
    if (!options.fileDate.empty()) f.datum = options.fileDate;
    // Comments, CDATA and processing instructions hold no caches.
    std::string scanned;
    bytes = ScannableMarkup(bytes, {}, scanned);
    CLineReader lines(bytes);
    if (lines.Next().compare(0, 38, kDeclaration) != 0) return {kReadWrongKind, kNoLoc, lines.LineNumber()};
    if (f.Count() == 0) f.titel = options.fileStem;

    // The project's zone when it has one, so that the caches do not land in
    // the zone of the first of them.
    CToProject toProject(f, options.meridian);
    oReadResult r;
    r.unit = "Caches";
    for (std::string line = lines.Next(); !line.empty(); line = lines.Next()) {
        if (line.find("<waypoint>") == std::string::npos) continue;
        r.Examined(false);  // until the cache is in
        std::size_t at = line.size() > 5 ? line.find("id=", 5) : kNotFound;
        if (at == kNotFound) {
            line = lines.Next();
            if (line.empty()) break;
            at = line.find("id=");
        }
        const std::string id = at == kNotFound ? std::string() : CacheId(line, at);
        const std::string description = Description(line);
        // A cache written on one line holds its own coordinates there; the
        // next line would give it those of the following cache.
        const std::size_t from = at == kNotFound ? line.size() : at;
        std::string coord;
        if (line.find("lat=", from) != kNotFound && line.find("lon=", from) != kNotFound) {
            coord = line.substr(from);
        } else {
            coord = lines.Next();
            if (coord.empty()) break;
        }
        // A cache without both coordinates is left out rather than placed at
        // the previous cache's position.
        const auto lat = NumberAfter(coord, "lat=", 1, 5), lon = NumberAfter(coord, "lon=", 1, 5);
        if (!lat || !lon || std::fabs(*lat) > 90 || std::fabs(*lon) > 180) continue;

        oPunkt p;
        double x, y, h;
        toProject.Convert(*lat, *lon, 0, x, y, h);
        if (!std::isfinite(x) || !std::isfinite(y)) continue;
        p.x = x, p.y = y, p.height = 0;
        p.code = id;
        p.type = options.defaultType;
        p.sats = 0, p.dop = 0, p.solution = 0, p.mode = 1, p.epochs = 1, p.ref = -1;
        p.time = NowJulian();
        f.AddPoint(p);
        --r.unreadable;

        if (onCache &&
            !onCache({id, kOziWaypointHeader + OziWaypointLine(1, id, *lat, *lon, kCacheSymbol, description, 0)}))
            break;
    }
    f.Recompute(Remeasure::kFigures);
    return r;
}

oReadResult ReadLoc(std::string_view bytes, const oReadOptions& options, CFlaeche& into) {
    return ReadLocCaches(bytes, options, into, nullptr);
}

bool IsSafeCacheId(std::string_view id) {
    if (id.empty() || id.size() > kIdLength) return false;
    for (const char c : id) {
        const bool ok =
            (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

}  // namespace kuvo
