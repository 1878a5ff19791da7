#pragma once
// GeoCaching LOC files.
#include <functional>
#include <string>
#include <string_view>

#include "formats/FormatIo.h"

namespace kuvo {

// The one-waypoint OziExplorer file the import writes for a cache, into
// the LOC file's folder as "<id>.wpt".
struct oCacheFile {
    std::string id;     // as the file gives it; names a file only when IsSafeCacheId
    std::string bytes;  // the file's content
};
// Called after each cache's point was added; false stops the reading there,
// the caches read so far staying in the project.
using CacheFileFn = std::function<bool(const oCacheFile& file)>;

// Reads the caches of a LOC file as points of the default type, converted
// with the options' meridian, and recomputes the project. A file whose
// first line is not the UTF-8 XML declaration is of the wrong kind ("Keine
// GeoCaching Datei !"). A project that was empty takes the file's name as
// its title; the file's date becomes the project's date. `onCache` (may be
// empty) gets each cache's waypoint file.
oReadResult ReadLocCaches(std::string_view bytes, const oReadOptions& options, CFlaeche& into,
                          const CacheFileFn& onCache);
// The same without the waypoint files.
oReadResult ReadLoc(std::string_view bytes, const oReadOptions& options, CFlaeche& into);

// Whether a cache id may name a waypoint file in the LOC file's folder:
// 1 to 6 letters, digits, "_" or "-".
bool IsSafeCacheId(std::string_view id);

}  // namespace kuvo
