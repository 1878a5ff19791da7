#pragma once
// NMEA 0183 logs written by receivers and logging tools.
#include <string>

namespace kuvo {

class CKuvoDoc;

int ImportNmeaLog(CKuvoDoc& doc, const std::string& path);
void CmdImportNmeaLog(CKuvoDoc& doc);

}  // namespace kuvo
