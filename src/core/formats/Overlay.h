#pragma once
// Overlay files (*.ovl) of map programs.
#include <string>

#include "formats/FormatSupport.h"

namespace kuvo {

class CKuvoDoc;

int ImportOverlay(CKuvoDoc& doc, const std::string& path);
int ExportOverlay(CKuvoDoc& doc, const std::string& path, const ExportOptions& options);
void CmdImportOverlay(CKuvoDoc& doc);
void CmdExportOverlay(CKuvoDoc& doc);

// The eight values of the overlay property dialog, in its order; indexes
// into CKuvoDoc::overlayProperties.
enum OverlayValue : int {
    kOvlSymbolKind,     // 5 rectangle, 6 circle, 7 triangle
    kOvlColour,         // 1 red ... 6 white
    kOvlSymbolSize,     // pixels
    kOvlZoom,           // 2 yes, 1 no
    kOvlLineWidth,      // 1 none ... 5 eight points
    kOvlSymbolFill,     // 1 none, 2 solid, 3 ... 8 hatches
    kOvlAreaFill,       // as the symbol fill
    kOvlAreasPolygons,  // 1 polygons, 0 lines
    kOvlValueCount
};
// The export option that carries each value, in the same order.
extern const char* const kOverlayOptionNames[kOvlValueCount];

// Reads the file's polygons and lines as areas (types 16, 0) or lines
// (19, 18) and its point symbols as single points, converting with the
// meridian (-999 automatic). Returns 1, or -1 when it cannot be opened.
int ReadOverlay(CKuvoDoc& doc, const std::string& path, int meridian, bool asArea);

}  // namespace kuvo
