#pragma once
// DXF (AutoCAD release 12) drawings of a project's areas and single points.
#include <string>

#include "formats/FormatSupport.h"

namespace kuvo {

class CKuvoDoc;

int ExportDxf(CKuvoDoc& doc, const std::string& path, const ExportOptions& options);
void CmdExportDxf(CKuvoDoc& doc);

}  // namespace kuvo
