#include "formats/CoordinateList.h"

#include "model/KuvoDoc.h"

// Placeholder until the format is built: reads and writes nothing.
namespace kuvo {

int ImportCoordinateList(CKuvoDoc&, const std::string&) { return -1; }
int ExportCoordinateList(CKuvoDoc&, const std::string&, const ExportOptions&) { return 0; }
void CmdImportCoordinateList(CKuvoDoc&) {}
void CmdExportCoordinateList(CKuvoDoc&) {}
void CmdEditProject(CKuvoDoc&) {}

}  // namespace kuvo
