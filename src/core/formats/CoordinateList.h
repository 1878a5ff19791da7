#pragma once
// The coordinate list (*.asc): the program's plain-text form of a project.
#include <cstdio>
#include <string>

#include "formats/FormatSupport.h"

namespace kuvo {

class CKuvoDoc;

// Forms of the list.
constexpr int kListShort = 1;   // "kurz": point lines only
constexpr int kListStatus = 2;  // "mit Status": type table, project data, tags and attributes

// Writes the whole project to an open file. 1 when every write succeeded.
int WriteCoordinateList(CKuvoDoc& doc, std::FILE* file, int form);
// Reads the file to its end: point lines are appended with AddPoint (index -1),
// keyword lines set the project data. No undo copy, no recomputation. Returns 1.
int ReadCoordinateList(CKuvoDoc& doc, std::FILE* file);

int ImportCoordinateList(CKuvoDoc& doc, const std::string& path);
// Option "form": "kurz" or "status" (default "status").
int ExportCoordinateList(CKuvoDoc& doc, const std::string& path, const ExportOptions& options);
void CmdImportCoordinateList(CKuvoDoc& doc);
void CmdExportCoordinateList(CKuvoDoc& doc);
// "Projekt bearbeiten": the project as a list in the text editor, read back.
void CmdEditProject(CKuvoDoc& doc);

}  // namespace kuvo
