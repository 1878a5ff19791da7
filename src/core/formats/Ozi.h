#pragma once
// OziExplorer waypoint (*.wpt) and track (*.plt) files.
#include <string>
#include <string_view>

#include "formats/FormatIo.h"

namespace kuvo {

// Reads a waypoint or a track file into the project, converted with the
// options' meridian. Answers: "kind" "plt" for a track file, anything else
// a waypoint file (without it the file's extension decides, see
// kFileExtensionName); "as" "area" (the default: the points form a new area,
// types 16, 0) or "line" (a new line, types 19, 18). A file whose header is
// not of the kind is of the wrong kind, with the line at fault. The file's
// date becomes the project's; a project that was empty takes the file's name
// as its title.
oReadResult ReadOzi(std::string_view bytes, const oReadOptions& options, CFlaeche& into);
// The single points as waypoints, or the area points as a track with a
// segment for every area. Option "kind": "wpt", "plt" or "auto" (the
// default: "plt" when the file's extension is, else waypoints); another kind
// gives "Unbekannte Art ...".
oWriteResult WriteOzi(const CFlaeche& project, const ExportOptions& options, IByteSink& sink);

// The four header lines of a waypoint file.
extern const char* const kOziWaypointHeader;
// One line of a waypoint file: number, name, WGS84 position in degrees,
// symbol, description and altitude in feet. The description is written as
// OziExplorer keeps texts (see OziText).
std::string OziWaypointLine(int number, std::string_view name, double lat, double lon, int symbol,
                            std::string_view description, double feet);
// A text as a field of an OziExplorer line: a comma, which would end the
// field, becomes character 209 as OziExplorer itself writes it, and control
// characters, which would end the line, become blanks.
std::string OziText(std::string_view text);

}  // namespace kuvo
