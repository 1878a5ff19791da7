#pragma once
// Layer files (*.lay) and GNSMART polygon lists (*.dat).
#include <string>

#include "formats/FormatSupport.h"

namespace kuvo {

class CKuvoDoc;

// The project as a layer file: "900 <kind>" before every run of one point
// type, then "lat lon" per point (WGS84, seven decimals, LF line ends). Asks
// before overwriting an existing file. Neither the project nor the undo copy
// changes. 1 when written.
int WriteLayerFile(CKuvoDoc& doc, const std::string& path);
// The project's areas and lines as a GNSMART file: a header with the vertex
// count, "lat lon" per vertex (six decimals), an empty line after each run;
// CR LF line ends. Asks before overwriting. 1 when written.
int WriteGnsmartFile(CKuvoDoc& doc, const std::string& path);

// Reads a layer file's vertices into the project as areas (`asAreas`) or
// lines; every separator line starts a new one. 1 when read, -1 when the
// file cannot be opened (not reported).
int ReadLayerFile(CKuvoDoc& doc, const std::string& path, bool asAreas);

// ReadLayerFile as areas: opening and the batch program.
int ImportLayerFile(CKuvoDoc& doc, const std::string& path);
// The document's SaveAs writes through these (no options); they are the
// writers above, overwrite question included.
int ExportLayerFile(CKuvoDoc& doc, const std::string& path, const ExportOptions& options);
int ExportGnsmartFile(CKuvoDoc& doc, const std::string& path, const ExportOptions& options);
void CmdImportLayerFile(CKuvoDoc& doc);

}  // namespace kuvo
