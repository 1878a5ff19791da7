#include "formats/Kml.h"

#include "model/KuvoDoc.h"

// Placeholder until the format is built: reads and writes nothing.
namespace kuvo {

int ImportKml(CKuvoDoc&, const std::string&) { return -1; }
int ExportKml(CKuvoDoc&, const std::string&, const ExportOptions&) { return 0; }
void CmdImportKml(CKuvoDoc&) {}
void CmdExportKml(CKuvoDoc&) {}

}  // namespace kuvo
