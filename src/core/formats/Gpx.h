#pragma once
// GPX: waypoints and tracks of GNSS handhelds and geocaching services.
#include <string>
#include <string_view>

#include "formats/FormatIo.h"

namespace kuvo {

// Reads waypoints and track points into the project, converted into its
// system with the options' meridian. A tolerant text scanner, not an XML
// parser. A file without "<gpx" near its start is of the wrong kind
// ("Keine GPX Datei !"). A project that was empty takes the file's name as
// its title; the file's date becomes the project's date. A file cut off
// inside an element or before "</gpx>" keeps the points read and is still
// read, with MsgTruncated and its last line.
oReadResult ReadGpx(std::string_view bytes, const oReadOptions& options, CFlaeche& into);
// Waypoints (types 1 and 20 and above) and one track of the area points, in
// UTF-8; an empty project gives "Keine Punkte vorhanden!".
oWriteResult WriteGpx(const CFlaeche& project, const ExportOptions& options, IByteSink& sink);

// "YYYY-MM-DDThh:mm:ssZ" of a Julian Date, whole seconds.
std::string GpxTimeText(double jd);
// A GPX time text (also with a blank after the "T", as older exports wrote
// it) as a Julian Date; 0 when it holds no date. Seconds keep their fraction
// with `fraction`, else whole seconds.
double ParseGpxTime(std::string_view text, bool fraction);

}  // namespace kuvo
