/*
 * Builds three plain texts for the view: a project overview table, an info text for the selected
 * area, and the statistics of a permanent point. The overview uses '|' as its line break, with
 * fixed-width columns that kRule and the formatting helpers keep aligned; the other two texts use
 * newlines and tabs. ProjectOverviewText and AreaInfoText select lines and areas through the
 * project, and both end with the whole project selected and recomputed. AreaInfoText must
 * therefore be called while the area to report is still selected.
 */
#include "measure/Reports.h"

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdio>
#include <numbers>
#include <string_view>

#include "geodesy/CoordText.h"
#include "geodesy/Trans.h"
#include "model/PointTypes.h"

#include "base/Text.h"
#include "base/Version.h"
#include "geodesy/Zones.h"

namespace kuvo {

namespace {

// Fifty characters including the closing '|', which ends the rule's line in the overview.
constexpr std::string_view kRule = "-------------------------------------------------|";
static_assert(kRule.size() == 50);

// Texts are code page 1252: \xB2 ², \xE4 ä, \xF6 ö.

std::string RowLabel(const std::string& name, int number) {
    std::string label;
    // Both forms are ten characters wide, like "gesamt    ", so the columns after them line up: a
    // number is padded to 7 and followed by a dot and two spaces. A longer name is not cut and
    // shifts its row.
    if (name.empty())
        AppendF(label, "%7d.  ", number);
    else
        AppendF(label, "%-10s", name.c_str());
    return label;
}

std::string LineLengthText(double d) {
    std::string t;
    // Both branches are 15 characters wide, with the unit padded to three characters, so metres
    // and kilometres share one column.
    if (d < 5000)
        AppendF(t, "%12.2f m ", d);
    else
        AppendF(t, "%12.3f km", d / 1000);
    return t;
}

std::string OverviewAreaText(double a) {
    std::string t;
    // Below 500 square metres the value is shown as is, above 5,000,000 in square kilometres, and
    // in hectares in between, each 15 characters wide. These thresholds differ from those of the
    // protocol.
    if (a < 500)
        AppendF(t, "%12.1f m\xB2 ", a);
    else if (a > 5000000)
        AppendF(t, "%12.3f km\xB2", a * 1e-6);
    else
        AppendF(t, "%12.4f ha ", a * 1e-4);
    return t;
}

std::string OverviewPerimeterText(double p) {
    std::string t;
    if (p < 5000)
        AppendF(t, "%12.1f m ", p);
    else
        AppendF(t, "%12.2f km", p / 1000);
    return t;
}

}  // namespace

std::string ProjectOverviewText(CFlaeche& f) {
    f.SelectArea(0);
    f.Recompute(Remeasure::kExtentAndFigures);

    // Types come from files unchecked; only the table's rows are counted.
    std::array<int, kPointTypeCount> perType{};
    int singles = 0;
    // Bounded by the stored records as well as by Count, so no record past the end is read.
    const int count = std::min(f.Count(), static_cast<int>(f.Points().size()));
    for (int i = 0; i < count; ++i) {
        const int t = f.Points().Record(static_cast<std::size_t>(i)).type;
        if (!PointTypeAt(t)) continue;
        ++perType[static_cast<std::size_t>(t)];
        if (PointKindOf(t) == kKindSingle) ++singles;
    }
    // The totals in the "gesamt" rows come from these type counts, not from the ranges.
    const int areaPoints = perType[kTypeAreaPoint] + perType[kTypeSubtraction] + perType[kTypeNewArea];
    const int linePoints = perType[kTypeLine] + perType[kTypeNewLine];

    std::string text;
    if (singles > 0) {
        AppendF(text, "*** %d Punkte:|", singles);
        for (int t = 0; t < kPointTypeCount; ++t)
            if (PointKindOf(t) == kKindSingle && perType[static_cast<std::size_t>(t)] > 0)
                AppendF(text, "%5d als %s|", perType[static_cast<std::size_t>(t)], kPointTypes[t].longName);
    }

    const int lines = f.lineCount;
    if (lines > 0) {
        std::string title;
        AppendF(title, "*** %d Linien", lines);
        // The title is padded or cut to exactly 15 characters to head the first column.
        AppendF(text, "|%-15.15s Streckenl\344nge  Punkte|", title.c_str());
        text += kRule;
        // The last line first, the total last.
        for (int i = lines; i >= 0; --i) {
            // Index 0 is printed as the total row. With a single line that row is left out, and
            // only an empty line ends the table.
            f.SelectLine(i);
            const std::string length = LineLengthText(f.ComputeLineLength());
            if (i >= 1) {
                text += RowLabel(f.lineName, i);
                AppendF(text, "%s%12d|", length.c_str(), f.rangeLinePoints);
            } else if (lines > 1) {
                text += kRule;
                AppendF(text, "gesamt    %s%12d|", length.c_str(), linePoints);
            } else {
                text += '|';
            }
        }
    }

    // This section depends on area-type points, so a project without such points prints no area
    // table even when areaCount is positive.
    if (areaPoints > 0) {
        const int areas = f.areaCount;
        std::string title;
        AppendF(title, "*** %d Fl\344chen", areas);
        AppendF(text, "|%-15.15s Fl\344che          Umring     Punkte|", title.c_str());
        text += kRule;
        // A single area would only repeat the total.
        int rows = 0;
        // With one area the loop starts at 0 and prints only the total. rows counts the area rows,
        // so the rule before the total appears only when more than one was printed.
        for (int n = areas == 1 ? 0 : areas; n >= 0; --n) {
            f.SelectArea(n);
            f.Recompute(Remeasure::kExtentAndFigures);
            const std::string a = OverviewAreaText(f.area), p = OverviewPerimeterText(f.perimeter);
            if (n >= 1) {
                text += RowLabel(f.areaName, n);
                // The point count excludes the range's single points and never goes below 0.
                AppendF(text, "%s%s%8d|", a.c_str(), p.c_str(), std::max(f.rangeCount - f.rangeSingles, 0));
                ++rows;
            } else {
                if (rows > 1) text += kRule;
                AppendF(text, "gesamt    %s%s%8d|", a.c_str(), p.c_str(), areaPoints);
            }
        }
    }

    f.SelectArea(0);
    f.Recompute(Remeasure::kExtentAndFigures);
    return text;
}

std::string AreaInfoText(CFlaeche& f) {
    // Range points minus singles, and for the whole project 1 - areaCount is added. For example,
    // 103 range points, 3 singles and 3 areas give 100 + 1 - 3 = 98. The result is clamped to 0.
    int k = f.rangeCount - f.rangeSingles;
    if (f.selectedArea == 0) k += 1 - f.areaCount;
    k = std::max(k, 0);

    std::string text;
    AppendF(text, "Projekt:\t\t%s\n", f.titel.c_str());
    // The version of the program that wrote the file, in the form the
    // program names its own version everywhere else.
    AppendF(text, "Datum:\t\t%s, Kuvo %s", f.datum.c_str(), VersionTextOf(f.version).c_str());
    // Values of rechner other than 0, 1 and 2 add nothing to the date line.
    switch (f.rechner) {
        case 0:
            text += ",  PC";
            break;
        case 1:
            text += ",  TX4100";
            break;
        case 2:
            AppendF(text, ",  TX4300  CY%d", f.rechnerNr);
            break;
        default:
            break;
    }
    text += '\n';
    // The part-area line appears only when there are two or more areas.
    if (f.areaCount >= 2) {
        if (f.selectedArea == 0)
            AppendF(text, "Gesamtfl\344che:\taus %d Teilfl\344chen\n", f.areaCount);
        else if (!f.areaName.empty())
            AppendF(text, "Teilfl\344che:\t%s (%d)\n", f.areaName.c_str(), f.selectedArea);
        else
            AppendF(text, "Teilfl\344che:\t%d\n", f.selectedArea);
    }
    if (f.subtractionCount > 0) AppendF(text, "Abzugsfl\344chen:\t%d\n", f.subtractionCount);
    // The target is shown in hectares, and only while the whole project is selected.
    if (f.soll > 0 && f.selectedArea == 0) AppendF(text, "Vergl.:\t\t%.4f ha\n", f.soll * 1e-4);

    const double a = f.area;
    if (a < 5000)
        AppendF(text, "Fl\344che:\t\t%.1f m\xB2\n", a);
    else if (a < 5000000)
        AppendF(text, "Fl\344che:\t\t%.4f ha\n", a * 1e-4);
    else
        AppendF(text, "Fl\344che:\t\t%.3f km\xB2\n", a * 1e-6);
    const double p = f.perimeter;
    // The perimeter keeps two decimals in both units, and the bracket shows the range's single
    // points.
    if (p < 5000)
        AppendF(text, "Umring:\t\t%.2f m,  %d (%d) Punkte\n", p, k, f.rangeSingles);
    else
        AppendF(text, "Umring:\t\t%.2f km,  %d (%d) Punkte\n", p / 1000, k, f.rangeSingles);

    // Resets the selection, so the area the caller chose is not kept after the text is made.
    f.SelectArea(0);
    f.Recompute(Remeasure::kExtentAndFigures);
    return text;
}

std::string PermanentPointText(const CFlaeche& f, const oPointStatistics& st, KoordSystem koordSystem) {
    // Degrees of spread become metres on the equator.
    const double toMetres = f.koorType == kGeographic ? kWgs84A * std::numbers::pi / 180 : 1.0;
    const auto coordinate = [&](double value, const CoordinateLabels& l) {
        return FormatCoordinate(value, 1.0, true, 3, l.signs, l.geo, l.gk, l.utm, koordSystem);
    };

    std::string text;
    AppendF(text, "Punktes insg.:\t%d\n", st.statCount);
    text += "Mittelwerte:\n";
    AppendF(text, "  %s\n", coordinate(st.meanX, kMapLabelsX).c_str());
    AppendF(text, "  %s\n", coordinate(st.meanY, kMapLabelsY).c_str());
    AppendF(text, "  H\366he: %12.3f m\n", st.meanH);
    text += "Genauigkeit einer Messung (1 Sigma):\n";
    AppendF(text, "  Min: \t\t+/- %12.3f m\n", st.sdMin * toMetres);
    AppendF(text, "  Max: \t\t+/- %12.3f m\n", st.sdMax * toMetres);
    AppendF(text, "  H\366he:  \t+/- %12.3f m\n", st.sdH);
    return text;
}

}  // namespace kuvo
