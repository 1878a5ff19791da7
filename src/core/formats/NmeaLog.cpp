#include "formats/NmeaLog.h"

#include "model/KuvoDoc.h"

// Placeholder until the format is built: reads and writes nothing.
namespace kuvo {

int ImportNmeaLog(CKuvoDoc&, const std::string&) { return -1; }
void CmdImportNmeaLog(CKuvoDoc&) {}

}  // namespace kuvo
