#pragma once
// GPX: waypoints and tracks of GNSS handhelds and geocaching services.
#include <string>

#include "formats/FormatSupport.h"

namespace kuvo {

class CKuvoDoc;

int ImportGpx(CKuvoDoc& doc, const std::string& path);
int ExportGpx(CKuvoDoc& doc, const std::string& path, const ExportOptions& options);
void CmdImportGpx(CKuvoDoc& doc);
void CmdExportGpx(CKuvoDoc& doc);

}  // namespace kuvo
