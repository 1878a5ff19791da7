#pragma once
// WGS84, UTM and earth-centred cartesian coordinate lists.
#include <string_view>

#include "formats/FormatIo.h"

namespace kuvo {

// Points in degrees and decimal minutes, degrees-minutes-seconds or decimal
// degrees, and numbered polygon lists (*.lay and *.dat latitude first,
// "...2pts.txt" lists with their label), appended to the project in its
// system with the options' meridian. Each point carries the file's date.
// The extension tells the kinds of polygon list apart. Answer "as": what the
// file becomes, "punkte" (the default: points of the default type),
// "flaeche" (areas) or "linie" (lines).
oReadResult ReadWgsFile(std::string_view bytes, const oReadOptions& options, CFlaeche& into);
// UTM eastings (zone number in the millions) and northings. Recomputes.
oReadResult ReadUtmFile(std::string_view bytes, const oReadOptions& options, CFlaeche& into);
// Earth-centred X, Y, Z on WGS84 (*.xyz), or the coordinate block of a GNNET
// solution file (*.sol, by the extension).
oReadResult ReadCartesianFile(std::string_view bytes, const oReadOptions& options, CFlaeche& into);

// Option "format": the line format 1 to 4 of the export question (default
// 1); another value, or an empty project, writes nothing.
oWriteResult WriteWgsFile(const CFlaeche& project, const ExportOptions& options, IByteSink& sink);

}  // namespace kuvo
