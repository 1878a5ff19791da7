#pragma once
// KML: placemarks, line strings and polygons for globe viewers.
#include <string_view>

#include "formats/FormatIo.h"

namespace kuvo {

// Reads point, line-string and polygon placemarks into the project (a
// polygon's inner boundaries as its subtraction areas, every geometry of a
// MultiGeometry, a ring's closing vertex once),
// converted with the options' meridian, and recomputes the project. A text
// scanner over the lines, which also understands the descriptions of GNSS
// monitoring pages and geocaching icons. A file without "<kml" near its
// start is of the wrong kind ("Keine KML Datei !"). The project takes the
// file's document and folder names as its title, the file's date as its
// date. Progress "%d Punkte gelesen" every 50 placemark positions. A file
// cut off inside a placemark or before "</kml>" keeps the points read and is
// still read, with MsgTruncated and its last line.
oReadResult ReadKml(std::string_view bytes, const oReadOptions& options, CFlaeche& into);

// Single points as placemarks, areas as polygons with their holes as inner
// boundaries (rings closed by their first vertex) and lines as line
// strings. Options: "mode" "normal" or "sapos" (an overview of reference
// stations, one icon colour per receiver make); "heights" "ground" (the
// default: everything on the ground, as a field is) or "absolute" (at the
// points' heights); the display settings the styles are
// drawn with, as decimal numbers: "lineColour" (0x00BBGGRR), "areaColour",
// "areaColours" (1: each area its own colour) and "lineWidth" (pixels),
// the settings' defaults when missing. An empty project gives "Keine Punkte
// vorhanden!".
oWriteResult WriteKml(const CFlaeche& project, const ExportOptions& options, IByteSink& sink);

}  // namespace kuvo
