/*
 * Tests MakeProtocol and the print-scale helpers by building small projects with the shared test
 * helpers, recomputing them and reading labelled rows back out of the resulting sheet. Square()
 * supplies a 100 m square whose area, perimeter and tolerance come out as round numbers, and
 * ValueOf looks rows up by label. The cases cover the verdict against a target area, the list of
 * areas, the receiver-quality summary and an empty project. They also check how FittingScaleIndex
 * and GroundExtent pick a scale. The listing test also checks that building a sheet leaves the
 * whole project selected with its total area.
 */
#include "measure/Protocol.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "base/DateTime.h"
#include "mapview/FrameLayout.h"
#include "mapview/ViewTransform.h"
#include "model/PointTypes.h"
#include "support/Projects.h"

namespace kuvo {
namespace {

// On the central meridian of the 9° zone, where Gauss-Krüger areas need no
// correction: a 100 m square is 10,000 m² with a 400 m perimeter.
CFlaeche Square() {
    CFlaeche f = test::Project(kGaussKrueger);
    // The coordinate-system row prints this meridian, and the listing test expects it to read 9°.
    f.meridian = 9;
    test::AddSquare(f, 3500000, 5800000, 100);
    // Recomputed before returning so the area, perimeter and tolerance are already set; tests that
    // change the target recompute again.
    f.Recompute(Remeasure::kExtentAndFigures);
    return f;
}

std::string ValueOf(const std::vector<oProtocolRow>& rows, const std::string& label) {
    for (const oProtocolRow& r : rows)
        if (r.label == label) return r.value;
    // The marker text matches no real value, so a missing row fails with its label shown; the
    // no-target case expects it for the difference row.
    return "<" + label + " missing>";
}

// A fixed print time keeps the footer text the same on every run.
const double kPrinted = ToJulian(13, 12, 2026, 12.0);

TEST(Protocol, TheVerdictComparesTheAreaWithTheTargetWithinTheTolerance) {
    // Rule 2: 1.25 x 400 m / 10,000 m² = 5 %, so 500 m² either way.
    struct Case {
        double soll;
        Verdict verdict;
        const char* result;
        const char* difference;
    } cases[] = {
        {10400, Verdict::Within, "innerhalb Toleranz", "-400.0 m\xB2"},
        {9600, Verdict::Within, "innerhalb Toleranz", "+400.0 m\xB2"},
        {10600, Verdict::Outside, "au\337erhalb Toleranz", "-600.0 m\xB2"},
        {0, Verdict::NoTarget, "ohne Sollfl\344che kein Vergleich", "<Differenz missing>"},
    };
    // The difference is area minus target: 10000 − 10400 gives −400, inside ±500, while 10000 −
    // 10600 gives −600, outside.
    for (const Case& c : cases) {
        // A fresh square for each case, so no target or recomputed figure carries over from the
        // previous case.
        CFlaeche f = Square();
        f.soll = c.soll;
        f.Recompute(Remeasure::kExtentAndFigures);
        const oProtocol p = MakeProtocol(f, kPrinted, "1.2.3");
        EXPECT_EQ(p.verdict, c.verdict) << c.soll;
        EXPECT_EQ(ValueOf(p.result, "Ergebnis"), c.result) << c.soll;
        EXPECT_EQ(ValueOf(p.result, "Differenz"), c.difference) << c.soll;
        EXPECT_EQ(ValueOf(p.result, "Gesamtfl\344che"), "10000.0 m\xB2 (1.0000 ha)");
        EXPECT_EQ(ValueOf(p.result, "Umring"), "400.00 m");
        EXPECT_EQ(ValueOf(p.result, "Toleranz"), "\xB1 500.0 m\xB2 (5.00 %)");
    }
}

TEST(Protocol, ListsEveryAreaAndLeavesTheWholeProjectSelected) {
    CFlaeche f = Square();
    // The second square's points are indices 4 to 7, so Edit(4) names its first point, and that
    // name is listed as the area's name.
    test::AddSquare(f, 3500200, 5800000, 50);
    f.Edit(4)->name = "Koppel";
    // The expected title replaces this placeholder with 8, which equals the project's 4 + 4
    // points.
    f.titel = "Schlag %ANZ%";
    f.flur = "Flur 7";
    f.Recompute(Remeasure::kExtentAndFigures);
    const double total = f.area;
    const oProtocol p = MakeProtocol(f, kPrinted, "1.2.3");
    ASSERT_EQ(p.areas.size(), 2u);
    EXPECT_NEAR(p.areas[0].area, 10000, 1e-6);
    EXPECT_NEAR(p.areas[1].area, 2500, 1e-3);  // 200 m off the meridian
    EXPECT_NEAR(p.areas[1].perimeter, 200, 1e-6);
    EXPECT_EQ(p.areas[1].name, "Koppel");
    EXPECT_EQ(p.areas[1].points, 4);
    // The centre of a 50 m square starting at 3,500,200 lies at 3,500,225.
    EXPECT_NEAR(p.areas[1].centreX, 3500225, 1e-6);
    EXPECT_EQ(p.title, "Schlag 8");
    EXPECT_EQ(ValueOf(p.project, "Flur"), "Flur 7");
    EXPECT_EQ(ValueOf(p.project, "Koordinatensystem"), "Gau\xDF-Kr\374ger, Meridian 9\xB0");
    EXPECT_EQ(p.footer, "Kuvo 1.2.3, gedruckt am 13.12.2026");
    // Building the sheet measures each area on its own, yet it must leave the selection and total
    // area as they were.
    EXPECT_EQ(f.selectedArea, 0);
    EXPECT_DOUBLE_EQ(f.area, total);
}

TEST(Protocol, SummarisesTheReceiverQualityOfTheRecordedPoints) {
    CFlaeche f = Square();
    // Solutions 2, 2, 1, 0 give Fix 2 of 4 (50 %), Float 1, GPS/DGPS 1. Satellites 8 to 11 average
    // 9.5, DOP 1 to 4 averages 2.5, and the times run one minute apart from 09:30 to 09:33.
    const int solutions[4] = {2, 2, 1, 0};
    for (int i = 0; i < 4; ++i) {
        oPunkt p = f.Point(i);
        p.sats = 8 + i;
        p.dop = 1.0f + i;
        p.solution = solutions[i];
        p.time = ToJulian(14, 5, 2024, 9.5 + i / 60.0);
        f.SetPoint(i, p);
    }
    // Counted among the 5 points, but left out of the 4 with receiver data and of their averages.
    f.AddPoint(test::Pt(3500050, 5800050, kTypeSingle));  // typed in: no receiver data
    const oProtocol p = MakeProtocol(f, kPrinted, "1");
    EXPECT_EQ(ValueOf(p.quality, "Punkte"), "5");
    EXPECT_EQ(ValueOf(p.quality, "mit Empf\xE4ngerdaten"), "4");
    EXPECT_EQ(ValueOf(p.quality, "Fix"), "2 (50 %)");
    EXPECT_EQ(ValueOf(p.quality, "Float"), "1 (25 %)");
    EXPECT_EQ(ValueOf(p.quality, "GPS/DGPS"), "1 (25 %)");
    EXPECT_EQ(ValueOf(p.quality, "Satelliten (Mittel)"), "9.5");
    EXPECT_EQ(ValueOf(p.quality, "DOP (Mittel)"), "2.5");
    EXPECT_EQ(ValueOf(p.project, "Zeitraum"), "14.05.2024 09:30:00 - 09:33:00 UTC");

    // A project whose points carry no receiver data gets a single row saying so.
    CFlaeche typed = Square();
    EXPECT_EQ(ValueOf(MakeProtocol(typed, kPrinted, "1").quality, "Empf\xE4nger"), "keine Angaben");
}

TEST(Protocol, AnEmptyProjectStillGivesASheet) {
    CFlaeche f = test::Project(kGeographic);
    const oProtocol p = MakeProtocol(f, kPrinted, "1");
    EXPECT_TRUE(p.areas.empty());
    EXPECT_EQ(p.verdict, Verdict::NoTarget);
    EXPECT_EQ(ValueOf(p.quality, "Punkte"), "0");
    EXPECT_EQ(ValueOf(p.project, "Koordinatensystem"), "geographisch (WGS84)");
}

TEST(ProtocolScale, TheLargestScaleOfTheTableThatHoldsTheProject) {
    struct Case {
        double w, h;
        double expected;
    } cases[] = {
        {150, 100, 1000},  // 150 mm of 0.9 x 170 mm: 1:1000 fits
        {160, 100, 2000},  // 160 mm is more than 0.9 x 170 mm
        {320, 50, 2500},   // 1:2000 gives 160 mm; 1:2500 the first to fit
        {100, 140, 2000},  // the height decides: 140 mm of 0.9 x 153 mm
        {0, 0, 1},         // a single point
        {2e7, 2e7, 1e8},   // nothing fits: the smallest fixed scale
    };
    // The sizes are ground metres, so at 1:1000 a 150 m width is 150 mm. The usable frame is 0.9
    // of 170 mm by 0.9 of 153 mm, that is 153 mm by 137.7 mm. For 100 × 140, the 140 mm height
    // exceeds 137.7 mm at 1:1000, so 1:2000 (70 mm) is chosen.
    for (const Case& c : cases)
        EXPECT_EQ(ScaleEntry(FittingScaleIndex(c.w, c.h, 170, 153)), c.expected) << c.w << " x " << c.h;
}

TEST(ProtocolScale, TheGroundExtentOfAGeographicProjectIsInMetres) {
    CFlaeche f = test::Project(kGeographic);
    f.AddPoint(test::Pt(13.0, 60.0, kTypeSingle));
    f.AddPoint(test::Pt(13.01, 60.01, kTypeSingle));
    f.Recompute(Remeasure::kExtentAndFigures);
    double w = 0, h = 0;
    // 0.01° of latitude is about 1113.2 m; the east-west extent shrinks by the cosine of the mean
    // latitude, 60.005°.
    GroundExtent(f, w, h);
    EXPECT_NEAR(h, 1113.2, 0.1);
    EXPECT_NEAR(w, 1113.2 * std::cos(60.005 * 3.14159265358979 / 180), 0.1);
}

}  // namespace
}  // namespace kuvo
