#include "formats/Dxf.h"

#include "model/KuvoDoc.h"

// Placeholder until the format is built: reads and writes nothing.
namespace kuvo {

int ExportDxf(CKuvoDoc&, const std::string&, const ExportOptions&) { return 0; }
void CmdExportDxf(CKuvoDoc&) {}

}  // namespace kuvo
