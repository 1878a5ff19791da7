#pragma once
// GPX: waypoints and tracks of GNSS handhelds and geocaching services.
#include <string>
#include <string_view>

#include "formats/FormatSupport.h"

namespace kuvo {

class CKuvoDoc;

// Reads waypoints and track points into the document's project, converted
// into its system with `meridian` (-999: fixed by the first point). A
// tolerant text scanner, not an XML parser. 1 when read to the end, -1 when
// the file cannot be opened, -2 when it is no GPX file (both reported).
int ReadGpx(CKuvoDoc& doc, const std::string& path, int meridian);

// ReadGpx with the project's meridian: opening and reloading a .gpx file.
// A file that cannot be opened is left to the caller to report.
int ImportGpx(CKuvoDoc& doc, const std::string& path);
// Waypoints (types 1 and 20 and above) and one track of the area points, in
// UTF-8. 1 when written.
int ExportGpx(CKuvoDoc& doc, const std::string& path, const ExportOptions& options);
void CmdImportGpx(CKuvoDoc& doc);
void CmdExportGpx(CKuvoDoc& doc);

// "YYYY-MM-DDThh:mm:ssZ" of a Julian Date, whole seconds.
std::string GpxTimeText(double jd);
// A GPX time text (also with a blank after the "T", as older exports wrote
// it) as a Julian Date; 0 when it holds no date. Seconds keep their fraction
// with `fraction`, else whole seconds.
double ParseGpxTime(std::string_view text, bool fraction);

}  // namespace kuvo
