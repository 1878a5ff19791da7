#pragma once
// Overlay files (*.ovl) of map programs.
#include <string_view>

#include "formats/FormatIo.h"

namespace kuvo {

// The eight values of the overlay property dialog, in its order.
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
// The export option that carries each value, in the same order: "symbol",
// "colour", "size", "zoom", "linewidth", "symbolfill", "areafill", "polygons".
extern const char* const kOverlayOptionNames[kOvlValueCount];
// The values a value not given takes: those the dialog first shows.
extern const int kOverlayDefaults[kOvlValueCount];
// The eight values as the writer's options.
ExportOptions OverlayOptions(const int (&values)[kOvlValueCount]);

// Reads the file's polygons and lines as areas (types 16, 0) or lines
// (19, 18) and its point symbols as single points of the default type,
// converting with the options' meridian. Answer "as": "area" (the default)
// or "line". With the file's date known, that date becomes the project's,
// and a project that was empty takes the file's name as its title. Every
// file reads; what is no overlay gives no points.
oReadResult ReadOverlay(std::string_view bytes, const oReadOptions& options, CFlaeche& into);
// The single points as point symbols, then every area as a polygon (or a
// line), then the trailer with the mean position, styled by the eight
// options above. A value outside its range gives "Unbekannter Wert für
// NAME !"; nothing to write gives "Keine Punkte vorhanden!".
oWriteResult WriteOverlay(const CFlaeche& project, const ExportOptions& options, IByteSink& sink);

}  // namespace kuvo
