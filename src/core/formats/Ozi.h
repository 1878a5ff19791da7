#pragma once
// OziExplorer waypoint (*.wpt) and track (*.plt) files.
#include <string>
#include <string_view>

#include "formats/FormatSupport.h"

namespace kuvo {

class CKuvoDoc;

int ImportOzi(CKuvoDoc& doc, const std::string& path);
int ExportOzi(CKuvoDoc& doc, const std::string& path, const ExportOptions& options);
void CmdImportOzi(CKuvoDoc& doc);
void CmdExportOzi(CKuvoDoc& doc);

// Reads a waypoint file (track = false) or a track file into the project.
// asArea: the points form a new area (types 16, 0), else a new line (19, 18).
// meridian: of the Gauss-Krüger conversion, -999 automatic. Returns 1, -1
// when the file cannot be opened, -2 when it is not of the kind (after the
// message of the command).
int ReadOzi(CKuvoDoc& doc, const std::string& path, bool track, bool asArea, int meridian);

// Whether the last file of the export and of the import command was a track;
// the next file dialog of the same command opens on tracks. Shared by all
// documents for as long as the program runs.
struct oOziMemory {
    bool exportTrack = false;
    bool importTrack = false;
};
oOziMemory& OziMemory();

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
