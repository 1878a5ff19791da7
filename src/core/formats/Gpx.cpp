#include "formats/Gpx.h"

#include "model/KuvoDoc.h"

// Placeholder until the format is built: reads and writes nothing.
namespace kuvo {

int ImportGpx(CKuvoDoc&, const std::string&) { return -1; }
int ExportGpx(CKuvoDoc&, const std::string&, const ExportOptions&) { return 0; }
void CmdImportGpx(CKuvoDoc&) {}
void CmdExportGpx(CKuvoDoc&) {}

}  // namespace kuvo
