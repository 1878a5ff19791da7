#pragma once
// WGS84, UTM and earth-centred cartesian coordinate lists.
#include <string>

#include "formats/FormatSupport.h"

namespace kuvo {

class CKuvoDoc;

// Points in degrees and decimal minutes, degrees-minutes-seconds or decimal
// degrees, and numbered polygon lists (*.lay and *.dat latitude first,
// "...2pts.txt" lists with their label), appended to the document's project
// in its system with `meridian` (-999: fixed by the first point). With `ask`
// the user chooses points, areas or lines; `quiet` leaves a file that cannot
// be opened to the caller to report. 1 when read, 0 when it cannot be opened
// or the question was cancelled.
int ReadWgsFile(CKuvoDoc& doc, const std::string& path, bool ask, bool quiet, int meridian);
// UTM eastings (zone number in the millions) and northings. Recomputes.
int ReadUtmFile(CKuvoDoc& doc, const std::string& path, bool quiet, int meridian);
// Earth-centred X, Y, Z on WGS84 (*.xyz), or the coordinate block of a GNNET
// solution file (*.sol).
int ReadCartesianFile(CKuvoDoc& doc, const std::string& path, bool quiet, int meridian);

// The appending forms for opening, reloading and the batch program: no
// questions, the project's meridian; -1 when the file cannot be opened.
int ImportWgsFile(CKuvoDoc& doc, const std::string& path);
int ImportUtmFile(CKuvoDoc& doc, const std::string& path);
int ImportCartesianFile(CKuvoDoc& doc, const std::string& path);
// Option "format": the line format 1 to 4 of the export question.
int ExportWgsFile(CKuvoDoc& doc, const std::string& path, const ExportOptions& options);
void CmdImportWgsFile(CKuvoDoc& doc);
void CmdImportUtmFile(CKuvoDoc& doc);
void CmdImportCartesianFile(CKuvoDoc& doc);
void CmdExportWgsFile(CKuvoDoc& doc);

}  // namespace kuvo
