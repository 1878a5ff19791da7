#pragma once
// "Projektdaten": the project's own data (title, farm, cadastral district,
// field plot, registration number, target area, tolerance rule) as the
// dialog and `kuvo-cli project-data` show and change them. Texts are code
// page 1252.
#include <string>
#include <string_view>

#include "model/Flaeche.h"

namespace kuvo {

class CKuvoDoc;

// The longest text a field takes; the project file keeps more.
constexpr std::size_t kProjectTextLength = 80;

struct oProjectData {
    std::string titel, betrieb, flur, schlag, regNr;
    double soll = 0;  // square metres; 0 = no target area
    int tolMode = kDefaultToleranceMode;

    bool operator==(const oProjectData&) const = default;
};

oProjectData ProjectDataOf(const CFlaeche& project);

// A target area as typed: "20500", "20500,5 m²", "2,05 ha", "2.05ha", "" (none).
// Square metres unless "ha" follows. False for anything else, a negative
// area or one too large to be a field's.
bool ParseTargetArea(std::string_view text, double& squareMetres);
// The target area as the field shows it: "" for none, otherwise square
// metres with the decimals it has (at most two).
std::string TargetAreaText(double squareMetres);
// The rules as the choice lists them: "Regel 2: 1.25 x Umring / Fläche, ...".
std::string ToleranceRuleChoice(int mode);

// Takes the data into the project as one step that undo takes back: texts
// without control characters and cut to kProjectTextLength, the rule
// clamped to the known ones, the figures and the tolerance evaluated again,
// the document marked modified and the views refreshed. A window that showed
// the title shows the new one. False, changing nothing, when nothing differs.
bool SetProjectData(CKuvoDoc& doc, const oProjectData& data);

}  // namespace kuvo
