#pragma once
// Layer files (*.lay) and GNSMART polygon lists (*.dat).
#include <string_view>

#include "formats/FormatIo.h"

namespace kuvo {

// The project as a layer file: "900 <kind>" before every run of one point
// type, then "lat lon" per point (WGS84, seven decimals, LF line ends).
oWriteResult WriteLayerFile(const CFlaeche& project, const ExportOptions& options, IByteSink& sink);
// The project's areas and lines as a GNSMART file: a header with the vertex
// count, "lat lon" per vertex (six decimals), an empty line after each run;
// CR LF line ends.
oWriteResult WriteGnsmartFile(const CFlaeche& project, const ExportOptions& options, IByteSink& sink);

// Reads a layer file's vertices into the project, converted with the
// options' meridian; every separator line starts a new area or line. A file
// with the extension "dat" is read as a GNSMART file, whose header lines
// start the runs. Answer "as": "flaeche" (the default: areas) or "linie".
oReadResult ReadLayerFile(std::string_view bytes, const oReadOptions& options, CFlaeche& into);

}  // namespace kuvo
