// "NMEA-Daten GGA": a log appended to the project, which becomes its reload
// source so that a log still being written can be watched.
#include <string>

#include "doc/FormatCommands.h"
#include "doc/KuvoDoc.h"
#include "formats/NmeaLog.h"

namespace kuvo {

void CmdImportNmeaLog(CKuvoDoc& doc) {
    std::string path;
    if (!ChooseImportFile(doc, kCmdImportNmea, path)) return;
    RunImport(doc, ReadNmeaLog, path, ReadOptionsFor(doc, path));
}

}  // namespace kuvo
