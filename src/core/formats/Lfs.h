#pragma once
// LFS point lists.
#include <string>

#include "formats/FormatSupport.h"

namespace kuvo {

class CKuvoDoc;

int ExportLfs(CKuvoDoc& doc, const std::string& path, const ExportOptions& options);
void CmdExportLfs(CKuvoDoc& doc);

}  // namespace kuvo
