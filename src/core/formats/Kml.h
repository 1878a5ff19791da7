#pragma once
// KML: placemarks, line strings and polygons for globe viewers.
#include <string>

#include "formats/FormatSupport.h"

namespace kuvo {

class CKuvoDoc;

int ImportKml(CKuvoDoc& doc, const std::string& path);
int ExportKml(CKuvoDoc& doc, const std::string& path, const ExportOptions& options);
void CmdImportKml(CKuvoDoc& doc);
void CmdExportKml(CKuvoDoc& doc);

}  // namespace kuvo
