#pragma once
// The coordinate list (*.asc): the program's plain-text form of a project.
#include <string_view>

#include "formats/FormatIo.h"

namespace kuvo {

// Forms of the list.
constexpr int kListShort = 1;   // "kurz": point lines only
constexpr int kListStatus = 2;  // "mit Status": type table, project data, tags and attributes

// Reads the list to its end: point lines are appended with AddPoint (index
// -1, so into a selected area), keyword lines set the project data, and the
// date becomes today's unless a $DATUM line gives one. Degrees and metres are
// converted into the project's system with a meridian of their own, fixed by
// the first converted point. No undo copy, no recomputation. Always kReadOk;
// a line whose coordinates are no numbers gives no point and is counted as
// unreadable.
oReadResult ReadCoordinateList(std::string_view bytes, const oReadOptions& options, CFlaeche& into);
// The whole project as a list in pieces to the sink. Option "form": "kurz"
// or "status" (default "status"); any other form writes nothing and gives
// "Unbekannte Form ...". An empty project is not refused.
oWriteResult WriteCoordinateList(const CFlaeche& project, const ExportOptions& options, IByteSink& sink);

}  // namespace kuvo
