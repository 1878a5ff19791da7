#pragma once
// The report texts the view shows: the project overview, the information on
// the selected area and the permanent point evaluation. Texts are code page
// 1252; the overview separates its lines with "|" (the overview dialog shows
// each as a line break in a fixed-width font), the others with "\n".
#include <string>

#include "measure/Statistics.h"
#include "model/Flaeche.h"

namespace kuvo {

// Point counts by type, the lines with their lengths and the areas with
// area, perimeter and point count. Selects and recomputes every line and
// area on the way; the whole project is selected and recomputed afterwards.
std::string ProjectOverviewText(CFlaeche& project);

// Title, date, device, area, perimeter and point counts of the current range
// (the area the user double clicked, already recomputed, or the whole
// project). Selects and recomputes the whole project afterwards.
std::string AreaInfoText(CFlaeche& project);

// Mean position and one-sigma accuracies; the mean is written in the display
// coordinate system koordSystem as the map view labels it.
std::string PermanentPointText(const CFlaeche& project, const oPointStatistics& stats, KoordSystem koordSystem);

}  // namespace kuvo
