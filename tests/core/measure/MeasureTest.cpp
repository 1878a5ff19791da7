#include <gtest/gtest.h>

#include <cmath>

#include "geodesy/Trans.h"
#include "measure/AreaFinder.h"
#include "model/Flaeche.h"
#include "model/PointTypes.h"
#include "support/Projects.h"

namespace kuvo {
namespace {

using test::AddArea;
using test::AddHole;
using test::AddSquare;
using test::Pt;

constexpr double k0 = 0.9996;
constexpr double kA = 6378137.0;

TEST(Area, SquareInUtmIsCorrectedForTheScaleFactor) {
    CFlaeche f = test::Project(kUtm);
    AddSquare(f, 32500000, 5800000, 100);
    f.Recompute(Remeasure::kExtentAndFigures);
    EXPECT_NEAR(f.area, 10000 / (k0 * k0), 1e-6);
    EXPECT_NEAR(f.perimeter, 400 / k0, 1e-6);
    EXPECT_EQ(f.areaCount, 1);
}

TEST(Area, SquareInGaussKruegerIsCorrectedForItsDistanceFromTheMeridian) {
    CFlaeche f;
    AddSquare(f, 3550000 - 50, 5800000, 100);  // centre 50 km east of 9°
    f.Recompute(Remeasure::kExtentAndFigures);
    const double m = 50000.0 / kA;
    EXPECT_NEAR(f.area, 10000 * (1 - m * m), 1e-6);
    EXPECT_NEAR(f.perimeter, 400, 1e-9);  // the perimeter is taken as measured
}

TEST(Area, RingOrientationDoesNotMatter) {
    CFlaeche cw, ccw;
    AddArea(ccw, {{3500000, 5800000}, {3500100, 5800000}, {3500100, 5800100}, {3500000, 5800100}});
    AddArea(cw, {{3500000, 5800000}, {3500000, 5800100}, {3500100, 5800100}, {3500100, 5800000}});
    cw.Recompute(Remeasure::kExtentAndFigures);
    ccw.Recompute(Remeasure::kExtentAndFigures);
    EXPECT_NEAR(cw.area, 10000, 1e-6);
    EXPECT_NEAR(ccw.area, 10000, 1e-6);
}

TEST(Area, AreasAddUpAndAreCounted) {
    CFlaeche f;
    AddSquare(f, 3500000, 5800000, 100);
    f.AddPoint(Pt(3500050, 5800050, kTypeSingle));  // does not end the area
    AddSquare(f, 3500200, 5800000, 50);
    f.Recompute(Remeasure::kExtentAndFigures);
    EXPECT_EQ(f.areaCount, 2);
    EXPECT_NEAR(f.area, 12500, 1e-2);
    f.SelectArea(2);
    f.Recompute(Remeasure::kExtentAndFigures);
    EXPECT_NEAR(f.area, 2500, 1e-2);
    EXPECT_EQ(f.areaCount, 2);  // counted only over the whole project
}

TEST(Area, RunOfAreaPointsWithoutStartIsClosedLikeAnyRing) {
    // The oldest files hold only area points; an unclosed ring would make the
    // area depend on where the coordinate origin lies.
    for (double y0 : {0.0, 5800000.0}) {
        CFlaeche f;
        AddSquare(f, 3500000, y0, 100, kTypeAreaPoint);
        f.Recompute(Remeasure::kExtentAndFigures);
        EXPECT_NEAR(f.area, 10000, 1e-6) << "y0 = " << y0;
    }
}

TEST(Area, SubtractionAreaIsCutOut) {
    CFlaeche f = test::Project(kUtm);
    AddSquare(f, 32500000, 5800000, 100);
    AddHole(f, {{32500010, 5800010}, {32500020, 5800010}, {32500020, 5800020}, {32500010, 5800020}});
    f.Recompute(Remeasure::kExtentAndFigures);
    EXPECT_EQ(f.subtractionCount, 1);
    EXPECT_EQ(f.areaCount, 1);
    EXPECT_NEAR(f.area, 9900 / (k0 * k0), 1e-6);
    // Rule 2 counts the hole's perimeter, unscaled.
    EXPECT_NEAR(f.perimeter, 400 / k0 + 40, 1e-6);

    f.tolMode = 1;  // a rule without the holes' perimeter
    f.Recompute(Remeasure::kExtentAndFigures);
    EXPECT_NEAR(f.perimeter, 400 / k0, 1e-6);
}

TEST(Area, TwoSubtractionAreasAreCountedApart) {
    CFlaeche f;
    AddSquare(f, 3500000, 5800000, 100);
    AddHole(f, {{3500010, 5800010}, {3500020, 5800010}, {3500020, 5800020}, {3500010, 5800020}});
    AddHole(f, {{3500050, 5800050}, {3500070, 5800050}, {3500070, 5800070}, {3500050, 5800070}});
    f.Recompute(Remeasure::kExtentAndFigures);
    EXPECT_EQ(f.subtractionCount, 2);
    EXPECT_NEAR(f.area, 10000 - 100 - 400, 1e-6);
}

TEST(Area, ProjectEndingInSubtractionPointsIsMeasuredSafely) {
    // A list import may end with hole points: nothing follows the last one.
    CFlaeche f;
    AddSquare(f, 3500000, 5800000, 100);
    for (auto [x, y] : {std::pair{10, 10}, {20, 10}, {20, 20}, {10, 20}, {10, 10}})
        f.AddPoint(Pt(3500000 + x, 5800000 + y, kTypeSubtraction));
    f.Recompute(Remeasure::kExtentAndFigures);
    EXPECT_EQ(f.subtractionCount, 1);
    EXPECT_GT(f.area, 9800);
    EXPECT_LT(f.area, 10000);
}

TEST(Area, TooFewPointsGiveNoArea) {
    CFlaeche f;
    f.AddPoint(Pt(3500000, 5800000, kTypeNewArea));
    f.AddPoint(Pt(3500100, 5800000, kTypeAreaPoint));
    f.Recompute(Remeasure::kExtentAndFigures);
    EXPECT_EQ(f.area, 0);
    EXPECT_EQ(f.tolArea, 0);
    EXPECT_FALSE(f.inTolerance);

    CFlaeche empty;
    empty.Recompute(Remeasure::kExtentAndFigures);
    EXPECT_EQ(empty.area, 0);
    EXPECT_EQ(empty.areaCount, 0);
    EXPECT_EQ(empty.lineCount, 0);
}

TEST(Area, PerimeterOverTwoAreasIsOneRingInSequenceOrder) {
    CFlaeche f;
    AddSquare(f, 3500000, 5800000, 100);
    AddSquare(f, 3500300, 5800000, 100);
    f.Recompute(Remeasure::kExtentAndFigures);
    // 3 sides of each square, the edge (0,100) -> (300,0), the closing edge
    // (300,100) -> (0,0).
    const double joins = std::hypot(300, 100) * 2;
    EXPECT_NEAR(f.perimeter, 600 + joins, 1e-6);
    f.SelectArea(2);
    f.Recompute(Remeasure::kFigures);
    EXPECT_NEAR(f.perimeter, 400, 1e-6);
}

TEST(Tolerance, RuleTwoAgainstTargetArea) {
    struct Case {
        double soll;
        bool inTolerance;
    } cases[] = {{10400, true}, {9600, true}, {10600, false}, {0, false}, {1e12, false}};
    for (const Case& c : cases) {
        CFlaeche f;
        AddSquare(f, 3500000 - 50, 5800000, 100);  // on the meridian: exactly 10,000 m²
        f.soll = c.soll;
        EXPECT_EQ(f.Recompute(Remeasure::kExtentAndFigures), c.inTolerance) << c.soll;
        EXPECT_NEAR(f.tolPercent, 5, 1e-9);
        EXPECT_NEAR(f.tolArea, 500, 1e-6);
        EXPECT_FLOAT_EQ(f.tolCode, 1.25f);
    }
}

TEST(Tolerance, BoundsOfTheRules) {
    struct Case {
        int mode;
        double side;
        double tolArea;
    } cases[] = {
        {3, 31.6227766, 200},  // ~1,000 m²: at least 200 m²
        {2, 10, 5},            // 400 % clamps to 5 %
        {1, 1000, 10000},      // 1,000,000 m² at 2 % = 20,000, capped at 10,000
        {0, 100, 0.52 * 400},  // 2.08 % of 10,000 m²
    };
    for (const Case& c : cases) {
        CFlaeche f;
        AddSquare(f, 3500000 - c.side / 2, 5800000, c.side);
        f.tolMode = c.mode;
        f.Recompute(Remeasure::kExtentAndFigures);
        EXPECT_NEAR(f.tolArea, c.tolArea, 1e-3) << "mode " << c.mode;
        EXPECT_FLOAT_EQ(f.tolCode, ToleranceRuleOf(c.mode).code);
    }
}

TEST(Tolerance, UnknownRuleFallsBackToTheDefault) {
    CFlaeche f;
    AddSquare(f, 3500000 - 50, 5800000, 100);
    f.tolMode = 99;
    f.Recompute(Remeasure::kExtentAndFigures);
    EXPECT_NEAR(f.tolArea, 500, 1e-6);
}

TEST(LineLength, LinesAreSummedAndCorrectedPerSystem) {
    struct Case {
        int koorType;
        double x0;
        double expected;
    } cases[] = {
        {kUtm, 32500000, 1500 / k0},
        // 50 km east of the meridian a Gauss-Krüger length is stretched by
        // about 1 + m²/2a².
        {kGaussKrueger, 3550000 - 500, 1500 * (1 - 50000.0 * 50000.0 / (2 * kA * kA))},
    };
    for (const Case& c : cases) {
        CFlaeche f = test::Project(c.koorType);
        f.AddPoint(Pt(c.x0, 5800000, kTypeNewLine));
        f.AddPoint(Pt(c.x0 + 1000, 5800000, kTypeLine));
        f.AddPoint(Pt(c.x0 + 1000, 5800100, kTypeSingle));  // does not end the line
        f.AddPoint(Pt(c.x0, 5800200, kTypeNewLine));
        f.AddPoint(Pt(c.x0 + 500, 5800200, kTypeLine));
        f.Recompute(Remeasure::kExtentAndFigures);
        EXPECT_EQ(f.lineCount, 2);
        EXPECT_NEAR(f.ComputeLineLength(), c.expected, 1e-6) << c.koorType;
    }
}

TEST(Extent, PointsOfTheMaskAreCountedAndALonePointIsWidened) {
    CFlaeche f;
    oPunkt text = Pt(3600000, 5900000, kTypeText);
    f.AddPoint(text);
    f.AddPoint(Pt(3500000, 5800000, kTypeSingle));
    f.Edit(1)->height = kNoHeight;
    EXPECT_EQ(f.ComputeExtent(kMaskUsual), 1);
    EXPECT_EQ(f.minX, 3500000 - 5);
    EXPECT_EQ(f.maxX, 3500000 + 5);
    EXPECT_EQ(f.minH, kEmptyMin);  // unknown heights stay out of the minimum
    EXPECT_EQ(f.centreX, 3500000);

    EXPECT_EQ(f.ComputeExtent(kMaskLine), 0);  // nothing counted: the extent stays
    EXPECT_EQ(f.minX, 3500000 - 5);

    CFlaeche g = test::Project(kGeographic);
    g.AddPoint(Pt(13.4, 52.1, kTypeSingle));
    g.ComputeExtent(kMaskUsual);
    EXPECT_DOUBLE_EQ(g.minX, 13.4 - 0.00046);
}

TEST(Extent, AStraightLineIsWidenedByAGroundDistance) {
    // A lane recorded along a parallel or a meridian: its extent gets 25 m
    // on each side, in metres or in the degrees of that latitude.
    struct Case {
        KoordSystem system;
        double x0, y0, dx, dy;
    } cases[] = {
        {kGeographic, 13.40, 52.10, 0.01, 0},  // east-west
        {kGeographic, 13.40, 52.10, 0, 0.01},  // north-south
        {kGaussKrueger, 4500000, 5800000, 700, 0},
        {kUtm, 33400000, 5800000, 0, 700},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.system) + " " + std::to_string(c.dx));
        CFlaeche f = test::Project(c.system);
        f.AddPoint(Pt(c.x0, c.y0, kTypeNewLine));
        for (int i = 1; i <= 10; ++i) f.AddPoint(Pt(c.x0 + c.dx * i / 10, c.y0 + c.dy * i / 10, kTypeLine));
        f.Recompute(Remeasure::kExtentAndFigures);
        const bool geo = c.system == kGeographic;
        const double phi = c.y0 * std::atan(1.0) / 45;
        const CTrans wgs(2);
        const double mPerDegY = geo ? wgs.MeridianRadius(phi) * std::atan(1.0) / 45 : 1.0;
        const double mPerDegX = geo ? wgs.NormalRadius(phi) * std::cos(phi) * std::atan(1.0) / 45 : 1.0;
        const double width = (f.maxX - f.minX) * mPerDegX, height = (f.maxY - f.minY) * mPerDegY;
        EXPECT_NEAR(c.dy == 0 ? height : width, 50, 0.01);
        EXPECT_GT(std::max(width, height), 600);
    }
}

TEST(PointInArea, EdgesThroughAVertexCountOnce) {
    CFlaeche f;
    // A diamond: its left and right vertices lie at x = 0 and x = 20.
    AddArea(f, {{0, 10}, {10, 0}, {20, 10}, {10, 20}});
    struct Case {
        double x, y;
        bool inside;
    } cases[] = {
        {10, 10, true}, {10, 19.9, true}, {10, 20.1, false},
        {0, 10, false}, {-1, 10, false},  {10, 0, false},  // exactly on the lower vertex
        {10, 5, true},                                     // above the lower vertex: counts the edge ending there once
    };
    for (const Case& c : cases) EXPECT_EQ(f.PointInRange(c.x, c.y, 0, 3), c.inside) << c.x << "," << c.y;
    EXPECT_FALSE(f.PointInRange(10, 10, 3, 0));
}

TEST(PointInArea, OverlappingAreasGiveTheLaterOne) {
    CFlaeche f;
    AddSquare(f, 3500000, 5800000, 100);
    AddSquare(f, 3500050, 5800050, 100);
    f.Recompute(Remeasure::kExtentAndFigures);
    EXPECT_EQ(f.FindArea(3500075, 5800075), 2);
    EXPECT_EQ(f.FindArea(3500010, 5800010), 1);
    EXPECT_EQ(f.FindArea(3400000, 5800010), 0);
    EXPECT_EQ(f.selectedArea, 0);
    EXPECT_EQ(f.rangeLast, 7);
}

// A 100 m x 100 m field near 52°N laid out in UTM, measured once in UTM and
// once in geographic coordinates on the ellipsoid.
CFlaeche FieldNear52North(int koorType, bool withHole, double e0) {
    CTrans t(2);
    CFlaeche f = test::Project(koorType);
    auto corner = [&](double e, double n) {
        if (koorType == kUtm) return test::XY{e, n};
        double lat, lon;
        t.UtmToGeo(e, n, lat, lon);
        return test::XY{lon, lat};
    };
    const double n0 = 5761000;
    auto ring = {corner(e0, n0), corner(e0 + 100, n0), corner(e0 + 100, n0 + 100), corner(e0, n0 + 100)};
    AddArea(f, ring);
    if (withHole) {
        auto hole = {corner(e0 + 10, n0 + 10), corner(e0 + 30, n0 + 10), corner(e0 + 30, n0 + 30),
                     corner(e0 + 10, n0 + 30)};
        AddHole(f, hole);
    }
    f.Recompute(Remeasure::kExtentAndFigures);
    return f;
}

TEST(Area, GeographicFieldAgreesWithUtm) {
    // UTM areas are corrected by k0 alone, exact on the central meridian; 50 km
    // off it the grid scale has grown by m²/2R² and UTM gives ~0.6 m² more.
    struct Case {
        double e0;
        double bound;
    } cases[] = {{32500000 - 50, 0.15}, {32550000, 1.0}};
    for (const Case& c : cases) {
        for (bool hole : {false, true}) {
            const CFlaeche utm = FieldNear52North(kUtm, hole, c.e0);
            const CFlaeche geo = FieldNear52North(kGeographic, hole, c.e0);
            // Holes of geographic projects are measured in square metres too.
            EXPECT_NEAR(utm.area, hole ? 9600 / (k0 * k0) : 10000 / (k0 * k0), 1e-6);
            EXPECT_NEAR(geo.area, utm.area, c.bound) << "hole " << hole << " e " << c.e0;
            EXPECT_NEAR(geo.perimeter, utm.perimeter, 0.05) << "hole " << hole;
            std::printf("field at easting %.0f%s: geographic minus UTM area %.4f m2 (UTM %.4f m2)\n", c.e0,
                        hole ? " with hole" : "", geo.area - utm.area, utm.area);
        }
    }
}

}  // namespace
}  // namespace kuvo

namespace kuvo {
namespace {

// Masking asks the finder instead of FindArea for every point; the two must
// never disagree: overlapping areas (the last one wins), a hole (ignored by
// both), an area whose range holds a line, positions on edges and corners.
TEST(AreaFinder, AgreesWithFindAreaEverywhere) {
    CFlaeche f = test::Project(kGaussKrueger);
    test::AddSquare(f, 3500000, 5800000, 100);
    test::AddHole(f, {{3500020, 5800020}, {3500040, 5800020}, {3500040, 5800040}});
    test::AddArea(f, {{3500050, 5800050}, {3500150, 5800060}, {3500120, 5800150}, {3500060, 5800120}});
    f.AddPoint(test::Pt(3500300, 5800300, kTypeNewLine));
    f.AddPoint(test::Pt(3500310, 5800320, kTypeLine));
    test::AddSquare(f, 3500200, 5800000, 50);
    f.SelectArea(0);
    f.Recompute(Remeasure::kExtentAndFigures);
    ASSERT_GE(f.areaCount, 3);

    CFlaeche copy = f;
    const CAreaFinder finder(copy);
    for (double x = 3499990; x <= 3500260; x += 5)
        for (double y = 5799990; y <= 5800160; y += 5) ASSERT_EQ(finder.Find(x, y), f.FindArea(x, y)) << x << " " << y;
}

}  // namespace
}  // namespace kuvo
