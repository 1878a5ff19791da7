#pragma once
// LFS point lists.
#include "formats/FormatIo.h"

namespace kuvo {

// One fixed-column line per point of type 8 or below: easting and northing
// without their whole millions, and the code. An empty project gives
// "Keine Punkte vorhanden!". No options.
oWriteResult WriteLfs(const CFlaeche& project, const ExportOptions& options, IByteSink& sink);

}  // namespace kuvo
