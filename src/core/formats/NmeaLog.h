#pragma once
// NMEA 0183 logs written by receivers and logging tools.
#include <string>

namespace kuvo {

class CKuvoDoc;

// Appends every usable $GPGGA and $GPGLL position of the log as a line point
// (a new line after a pause of more than a minute or at midnight) and marks
// the last position with a red circle named "Last". 1 when read to the end,
// -1 when the file cannot be opened (not reported here: opening and
// reloading report it).
int ImportNmeaLog(CKuvoDoc& doc, const std::string& path);
// "NMEA-Daten GGA": asks for the file, appends it with undo and makes it the
// document's reload source.
void CmdImportNmeaLog(CKuvoDoc& doc);

}  // namespace kuvo
