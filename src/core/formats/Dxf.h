#pragma once
// DXF (AutoCAD release 12) drawings of a project's areas and single points.
#include "formats/FormatIo.h"

namespace kuvo {

// Areas and subtraction areas as closed polylines, single points as a circle
// and their code, at the coordinates as stored; the header's extent is the
// project's stored one. An empty project gives "Keine Punkte vorhanden!".
// No options.
oWriteResult WriteDxf(const CFlaeche& project, const ExportOptions& options, IByteSink& sink);

}  // namespace kuvo
