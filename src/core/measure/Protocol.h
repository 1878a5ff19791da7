#pragma once
// The measurement protocol ("Messprotokoll"): one sheet a farmer hands over
// with the map, the field's data, every area with its perimeter, the result
// against the target area and how good the receiver was. This is its
// content; the view lays it out. Texts are code page 1252.
#include <string>
#include <vector>

#include "model/Flaeche.h"

namespace kuvo {

struct oProtocolRow {
    std::string label, value;
};

struct oProtocolArea {
    int number = 0;
    std::string name;
    double area = 0, perimeter = 0;  // square metres, metres
    int points = 0;
    double centreX = 0, centreY = 0;  // mean of its points, for its number on the map
};

enum class Verdict { NoTarget, Within, Outside };

struct oProtocol {
    std::string title;                  // the project's title ("%ANZ%" replaced)
    std::vector<oProtocolRow> project;  // field data, date, time span, system
    std::vector<oProtocolArea> areas;   // one per area; empty without areas
    std::vector<oProtocolRow> result;   // total, target, tolerance, verdict
    std::vector<oProtocolRow> quality;  // points and receiver quality
    Verdict verdict = Verdict::NoTarget;
    std::string footer;  // program version and the date of printing
};

// printedJd: the moment of printing (Julian Date, UTC); version: the
// program's version text. Selects and recomputes every area on the way and
// leaves the whole project selected and recomputed.
oProtocol MakeProtocol(CFlaeche& project, double printedJd, const std::string& version);

// "20719.4 m² (2.0719 ha)"; below 5000 m² without hectares, from
// 5,000,000 m² with km².
std::string ProtocolAreaText(double squareMetres);
// The table's short form: "%.1f m²" below 5000 m², else "%.4f ha".
std::string ProtocolAreaShortText(double squareMetres);
// "654.42 m", from 5 km "12.345 km".
std::string ProtocolLengthText(double metres);
// How the tolerance of a rule is worked out, for example
// "1.25 x Umring / Fläche, 1 % bis 5 %, mit Abzugsflächen".
std::string ToleranceRuleText(const CFlaeche& project);

}  // namespace kuvo
