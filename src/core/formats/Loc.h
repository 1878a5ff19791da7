#pragma once
// GeoCaching LOC files.
#include <string>
#include <string_view>

#include "formats/FormatSupport.h"

namespace kuvo {

class CKuvoDoc;

int ImportLoc(CKuvoDoc& doc, const std::string& path);
void CmdImportLoc(CKuvoDoc& doc);

// Whether a cache id may name a waypoint file in the LOC file's folder:
// 1 to 6 letters, digits, "_" or "-".
bool IsSafeCacheId(std::string_view id);

}  // namespace kuvo
