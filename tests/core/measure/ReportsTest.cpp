/*
 * Tests three text reports: the project overview, the area information and the permanent-point
 * evaluation, by comparing their exact output. The local helpers build named areas and lines: the
 * first point gets the start type and the name, and the rest get the continuing type. Split cuts a
 * report at its row separator so rows compare one by one. Coordinates sit near the central
 * meridian so projection corrections stay below the printed digits. ExpectWholeProjectSelected
 * checks that both area reports leave the whole project selected, even after a single area was
 * selected before the call.
 */
#include "measure/Reports.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "geodesy/Trans.h"
#include "model/PointTypes.h"
#include "support/Projects.h"

namespace kuvo {
namespace {

using test::Pt;
using test::XY;

// Gauss-Krüger coordinates near the central meridian (x 3,500,000), where
// the projection corrections stay far below the digits the reports show.
constexpr double kX = 3500000, kY = 5800000;

// Only the first point carries the name and starts the area. The ring is left open, yet a 100 m
// square reports a 400 m perimeter, so the closing edge is counted.
void AddRing(CFlaeche& f, const char* name, const std::vector<XY>& ring) {
    for (std::size_t i = 0; i < ring.size(); ++i)
        f.AddPoint(Pt(ring[i].x, ring[i].y, i == 0 ? kTypeNewArea : kTypeAreaPoint, i == 0 ? name : ""));
}

void AddSquare(CFlaeche& f, const char* name, double x0, double y0, double side) {
    AddRing(f, name, {{x0, y0}, {x0 + side, y0}, {x0 + side, y0 + side}, {x0, y0 + side}});
}

void AddLine(CFlaeche& f, const char* name, const std::vector<XY>& line) {
    for (std::size_t i = 0; i < line.size(); ++i)
        f.AddPoint(Pt(line[i].x, line[i].y, i == 0 ? kTypeNewLine : kTypeLine, i == 0 ? name : ""));
}

// Starts with one empty part, so text without a separator yields one element. A trailing separator
// yields a trailing empty string, as in "a|b|" → {"a", "b", ""}, which is why expected lists end
// with "".
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts(1);
    for (char c : text) {
        if (c == separator)
            parts.emplace_back();
        else
            parts.back() += c;
    }
    return parts;
}

// Range 0 to Count() − 1 together with selectedArea 0 is what selecting the whole project looks
// like.
void ExpectWholeProjectSelected(const CFlaeche& f) {
    EXPECT_EQ(f.selectedArea, 0);
    EXPECT_EQ(f.rangeFirst, 0);
    EXPECT_EQ(f.rangeLast, f.Count() - 1);
}

// ---------------------------------------------------------------------------
// Project overview

TEST(ProjectOverview, CountsPointsAndTabulatesLinesAndAreas) {
    CFlaeche f;
    for (int i = 1; i <= 3; ++i) f.AddPoint(Pt(kX + 10 * i, kY + 10, kTypeSingle));
    // Two points of another listed type get their own row; together with the three single points
    // that makes the 5.
    for (int i = 0; i < 2; ++i) f.AddPoint(Pt(kX + 40, kY + 10, 33));  // "Kreis rot"
    // The text point is not among the 5 counted points.
    f.AddPoint(Pt(kX + 50, kY + 10, kTypeText));
    AddSquare(f, "Acker", kX, kY, 100);
    AddSquare(f, "", kX + 200, kY, 20);
    // The named line is 300 + 400 = 700 m over 3 points; the unnamed one is 6000 m, shown as 6.000
    // km and labelled by its number.
    AddLine(f, "Weg", {{kX, kY + 200}, {kX + 300, kY + 200}, {kX + 300, kY + 600}});
    AddLine(f, "", {{kX, kY + 1000}, {kX, kY + 7000}});
    f.Recompute(Remeasure::kExtentAndFigures);
    // An area is selected before reporting to check that the overview restores the whole-project
    // selection and its 10,400 m².
    f.SelectArea(2);  // whatever the user looked at last
    f.Recompute(Remeasure::kExtentAndFigures);

    // Total perimeter: 3 sides of the big square (300 m), 3 of the small one (60 m), the join
    // (0,100)→(200,0) of 223.6 m and the closing edge (200,20)→(0,0) of 201.0 m, together 784.6 m.
    const std::vector<std::string> expected = {
        "*** 5 Punkte:",
        "    3 als Einzelpunkt",
        "    2 als Kreis rot",
        "",
        "*** 2 Linien    Streckenl\344nge  Punkte",
        "-------------------------------------------------",
        "      2.         6.000 km           2",
        "Weg             700.00 m            3",
        "-------------------------------------------------",
        "gesamt           6.700 km           5",
        "",
        "*** 2 Fl\344chen   Fl\344che          Umring     Punkte",
        "-------------------------------------------------",
        "      2.         400.0 m\xB2         80.0 m        4",
        "Acker           1.0000 ha        400.0 m        4",
        "-------------------------------------------------",
        // The whole project's perimeter is one ring through both areas.
        "gesamt          1.0400 ha        784.6 m        8",
        "",
    };
    EXPECT_EQ(Split(ProjectOverviewText(f), '|'), expected);
    ExpectWholeProjectSelected(f);
    EXPECT_NEAR(f.area, 10400, 0.01);
}

// No Recompute here, so the overview gets its figures itself. With no loose points the points
// section is one empty row, and the only area's row is labelled gesamt instead of its name.
TEST(ProjectOverview, SingleLineAndSingleAreaHaveNoTotalRows) {
    CFlaeche f;
    AddSquare(f, "Acker", kX, kY, 100);
    AddLine(f, "Weg", {{kX, kY + 200}, {kX + 300, kY + 200}, {kX + 300, kY + 600}});
    const std::vector<std::string> expected = {
        "",
        "*** 1 Linien    Streckenl\344nge  Punkte",
        "-------------------------------------------------",
        "Weg             700.00 m            3",
        "",
        "",
        "*** 1 Fl\344chen   Fl\344che          Umring     Punkte",
        "-------------------------------------------------",
        "gesamt          1.0000 ha        400.0 m        4",
        "",
    };
    EXPECT_EQ(Split(ProjectOverviewText(f), '|'), expected);
}

TEST(ProjectOverview, TypesOutsideThePointTableAreNotCounted) {
    CFlaeche empty;
    EXPECT_EQ(ProjectOverviewText(empty), "");
    CFlaeche f;
    // Only the kTypeSingle point appears; every other type here lies outside the point table and
    // is dropped from the count.
    for (int type : {200, -1, 3, int{kTypeSingle}, 51, 9999}) f.AddPoint(Pt(kX, kY, type));
    EXPECT_EQ(ProjectOverviewText(f), "*** 1 Punkte:|    1 als Einzelpunkt|");
}

// ---------------------------------------------------------------------------
// Area information

// A field with a hole and a second, unnamed field; one single point.
CFlaeche Farm() {
    // The device fields 2 and 17 and the target area show up in the Datum row and in the
    // whole-project comparison row.
    CFlaeche f;
    f.titel = "Hof S\374d";
    f.datum = "12.03.2024";
    f.version = 4.0f;
    f.rechner = 2;
    f.rechnerNr = 17;
    f.soll = 10000;
    f.AddPoint(Pt(kX + 50, kY + 50, kTypeSingle));
    AddSquare(f, "Acker", kX, kY, 100);
    // A 10 m hole inside the named square: that area measures 9,900 m², so the project totals
    // 9,900 + 400 = 10,300 m².
    test::AddHole(f, {{kX + 10, kY + 10}, {kX + 20, kY + 10}, {kX + 20, kY + 20}, {kX + 10, kY + 20}});
    AddSquare(f, "", kX + 200, kY, 20);
    f.Recompute(Remeasure::kExtentAndFigures);
    return f;
}

// Only the whole-project view lists the number of areas and the target. A named area shows its
// name and number, while an unnamed one shows only its number. The parenthesised point count is 1
// for the project, matching its one single point, and 0 per area. The named area's 440 m adds the
// hole's 40 m to its 400 m.
TEST(AreaInfo, WholeProjectAndEachSelectedArea) {
    const struct {
        int area;  // as selected by the double click
        const char* text;
    } cases[] = {
        {0,
         "Projekt:\t\tHof S\374d\n"
         "Datum:\t\t12.03.2024, Kuvo 4.0.0,  TX4300  CY17\n"
         "Gesamtfl\344che:\taus 2 Teilfl\344chen\n"
         "Abzugsfl\344chen:\t1\n"
         "Vergl.:\t\t1.0000 ha\n"
         "Fl\344che:\t\t1.0300 ha\n"
         "Umring:\t\t824.60 m,  13 (1) Punkte\n"},
        {1,
         "Projekt:\t\tHof S\374d\n"
         "Datum:\t\t12.03.2024, Kuvo 4.0.0,  TX4300  CY17\n"
         "Teilfl\344che:\tAcker (1)\n"
         "Abzugsfl\344chen:\t1\n"
         "Fl\344che:\t\t0.9900 ha\n"
         "Umring:\t\t440.00 m,  10 (0) Punkte\n"},
        {2,
         "Projekt:\t\tHof S\374d\n"
         "Datum:\t\t12.03.2024, Kuvo 4.0.0,  TX4300  CY17\n"
         "Teilfl\344che:\t2\n"
         "Fl\344che:\t\t400.0 m\xB2\n"
         "Umring:\t\t80.00 m,  4 (0) Punkte\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.area);
        CFlaeche f = Farm();
        f.SelectArea(c.area);
        // Whatever area was selected, the report must leave the whole project selected and the
        // full 10,300 m² in place.
        f.Recompute(Remeasure::kExtentAndFigures);
        EXPECT_EQ(AreaInfoText(f), c.text);
        ExpectWholeProjectSelected(f);
        EXPECT_NEAR(f.area, 10300, 0.01);
    }
}

// Device values 0, 1 and 2 each produce a device text, and only 2 adds the device number. Values
// outside that range, 32 and −1, produce none.
TEST(AreaInfo, DeviceOfTheMeasurement) {
    const struct {
        int rechner;
        const char* line;
    } cases[] = {
        {0, "Datum:\t\t1.1.2000, Kuvo 3.5.0,  PC"},
        {1, "Datum:\t\t1.1.2000, Kuvo 3.5.0,  TX4100"},
        {2, "Datum:\t\t1.1.2000, Kuvo 3.5.0,  TX4300  CY5"},
        {32, "Datum:\t\t1.1.2000, Kuvo 3.5.0"},
        {-1, "Datum:\t\t1.1.2000, Kuvo 3.5.0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rechner);
        CFlaeche f;
        f.datum = "1.1.2000";
        f.version = 3.5f;
        f.rechner = c.rechner;
        f.rechnerNr = 5;
        // at(1) throws if the report has fewer than two rows, failing the test instead of reading
        // past the end.
        EXPECT_EQ(Split(AreaInfoText(f), '\n').at(1), c.line);
    }
}

// ---------------------------------------------------------------------------
// Units by size, in both reports

TEST(Reports, UnitsFollowTheSizeOfTheArea) {
    const struct {
        double side;
        const char* overviewRow;
        const char* infoArea;
        const char* infoPerimeter;
    } cases[] = {
        {20, "gesamt           400.0 m\xB2         80.0 m        4", "Fl\344che:\t\t400.0 m\xB2",
         "Umring:\t\t80.00 m,  4 (0) Punkte"},
        // 3600 m²: hectares in the overview, still square metres in the information.
        {60, "gesamt          0.3600 ha        240.0 m        4", "Fl\344che:\t\t3600.0 m\xB2",
         "Umring:\t\t240.00 m,  4 (0) Punkte"},
        {100, "gesamt          1.0000 ha        400.0 m        4", "Fl\344che:\t\t1.0000 ha",
         "Umring:\t\t400.00 m,  4 (0) Punkte"},
        {3000, "gesamt           9.000 km\xB2       12.00 km       4", "Fl\344che:\t\t9.000 km\xB2",
         "Umring:\t\t12.00 km,  4 (0) Punkte"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.side);
        CFlaeche f;
        // Centred on the meridian so the Gauss-Krüger correction stays below the printed digits.
        AddSquare(f, "", kX - c.side / 2, kY, c.side);  // centred on the meridian
        f.Recompute(Remeasure::kExtentAndFigures);
        const std::vector<std::string> info = Split(AreaInfoText(f), '\n');
        // Five rows: project, date, area, perimeter, and the empty string after the last newline.
        ASSERT_EQ(info.size(), 5u);
        EXPECT_EQ(info[2], c.infoArea);
        EXPECT_EQ(info[3], c.infoPerimeter);
        const std::vector<std::string> overview = Split(ProjectOverviewText(f), '|');
        // Five rows: the empty points section, header, rule, the total row and the trailing empty
        // string.
        ASSERT_EQ(overview.size(), 5u);
        EXPECT_EQ(overview[3], c.overviewRow);
    }
}

// ---------------------------------------------------------------------------
// Permanent point evaluation

TEST(PermanentPoint, ProjectedMeanAndAccuracies) {
    CFlaeche f = test::Project(kUtm);
    oPointStatistics st;
    st.statCount = 12;
    st.meanX = 32550166.7;
    st.meanY = 5538865.0;
    st.meanH = 101.25;
    st.sdMin = 0.0123;
    st.sdMax = 0.0456;
    st.sdH = 0.02;
    // Easting is printed with three decimals, northing in whole metres, and the deviations rounded
    // to millimetres, so 0.0456 becomes 0.046.
    EXPECT_EQ(PermanentPointText(f, st, kUtm),
              "Punktes insg.:\t12\n"
              "Mittelwerte:\n"
              "  Ost= 32550166.700m\n"
              "  Nord=  5538865m\n"
              "  H\366he:      101.250 m\n"
              "Genauigkeit einer Messung (1 Sigma):\n"
              "  Min: \t\t+/-        0.012 m\n"
              "  Max: \t\t+/-        0.046 m\n"
              "  H\366he:  \t+/-        0.020 m\n");
}

TEST(PermanentPoint, GeographicMeanWithHemispheresAndAccuraciesInMetres) {
    CFlaeche f = test::Project(kGeographic);
    oPointStatistics st;
    st.statCount = 3;
    st.meanX = 9.12345;
    st.meanY = -50.5;
    st.meanH = 251.5;
    st.sdMin = 1e-6;  // degrees
    st.sdMax = 2.5e-6;
    st.sdH = 0.5;  // already metres
    // 9.12345° gives 7.407', that is 7' 24.420". −50.5 prints as S 50° 30' with no seconds. Degree
    // deviations become metres at about 111 km per degree, so 1e-6° → 0.111 m and 2.5e-6° → 0.278
    // m, while the height deviation is printed unchanged.
    EXPECT_EQ(PermanentPointText(f, st, kGeographic),
              "Punktes insg.:\t3\n"
              "Mittelwerte:\n"
              "  L\344nge  O 9\xB0 07' 24.420\"\n"
              "  Breite  S 50\xB0 30'\n"
              "  H\366he:      251.500 m\n"
              "Genauigkeit einer Messung (1 Sigma):\n"
              "  Min: \t\t+/-        0.111 m\n"
              "  Max: \t\t+/-        0.278 m\n"
              "  H\366he:  \t+/-        0.500 m\n");
}

}  // namespace
}  // namespace kuvo
