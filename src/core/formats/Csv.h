#pragma once
// CSV point lists, reference-station lists, CheckInit logs and the ExpertGPS CSV export.
#include <string_view>

#include "formats/FormatIo.h"

namespace kuvo {

// Reads a point list or a reference-station list to its end, appending
// the points in the project's system with the options' meridian, and
// recomputes the project. Answer "as": what the lines become, "punkte"
// (the default: points of the default type), "flaeche" (one area) or
// "linie" (one line). Progress "%d Punkte gelesen" after every line while
// the count of points is a multiple of 10.
oReadResult ReadCsv(std::string_view bytes, const oReadOptions& options, CFlaeche& into);
// Appends the checks of a CheckInit log as Gauss-Krüger area points and
// recomputes the project. Answer "status": the highest status code taken
// ("4", the default, takes all; "3" drops failed positions; "0" keeps the
// good checks only).
oReadResult ReadCheckInit(std::string_view bytes, const oReadOptions& options, CFlaeche& into);

// Option "flavour": "kuvo" (label;x;y;height;kind;sats;dop with decimal
// commas, the default) or "expertgps" (number,latitude,longitude,height on
// WGS84). An unknown flavour or an empty project writes nothing.
oWriteResult WriteCsv(const CFlaeche& project, const ExportOptions& options, IByteSink& sink);

}  // namespace kuvo
