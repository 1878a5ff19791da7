#pragma once
// CSV point lists, reference-station lists, CheckInit logs and the ExpertGPS CSV export.
#include <string>

#include "formats/FormatSupport.h"

namespace kuvo {

class CKuvoDoc;

// What the lines of a point list become ("Import als").
enum CsvImportKind : int { kCsvAsPoints = 1, kCsvAsArea = 2, kCsvAsLine = 3 };

// Appends the points of a point list or reference-station list to the
// project, recomputes, refreshes and marks the document modified: 1 when
// read to the end, 0 (reported) when the file cannot be opened.
int ReadCsv(CKuvoDoc& doc, const std::string& path, int kind);
// Appends the checks of a CheckInit log whose status code is at most
// `highestStatus` as Gauss-Krüger area points; 1, or 0 (reported) when the
// file cannot be opened.
int ReadCheckInit(CKuvoDoc& doc, const std::string& path, int highestStatus);

int ImportCsv(CKuvoDoc& doc, const std::string& path);
// Option "flavour": "kuvo" (label;x;y;height;kind;sats;dop with decimal
// commas) or "expertgps" (number,latitude,longitude,height on WGS84).
int ExportCsv(CKuvoDoc& doc, const std::string& path, const ExportOptions& options);
void CmdImportCsv(CKuvoDoc& doc);
void CmdImportCheckInit(CKuvoDoc& doc);
void CmdExportCsv(CKuvoDoc& doc);
void CmdExportExpertGps(CKuvoDoc& doc);

}  // namespace kuvo
