#pragma once
// The coordinate list (*.asc): the program's plain-text form of a project.
#include <string>

#include "formats/FormatSupport.h"

namespace kuvo {

class CKuvoDoc;

int ImportCoordinateList(CKuvoDoc& doc, const std::string& path);
// Option "form": "kurz" or "status" (default "status").
int ExportCoordinateList(CKuvoDoc& doc, const std::string& path, const ExportOptions& options);
void CmdImportCoordinateList(CKuvoDoc& doc);
void CmdExportCoordinateList(CKuvoDoc& doc);
// "Projekt bearbeiten": the project as a list in the text editor, read back.
void CmdEditProject(CKuvoDoc& doc);

}  // namespace kuvo
