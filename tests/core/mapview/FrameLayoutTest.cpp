/*
 * Checks the map frame's surroundings: coordinate grid steps and line positions, the alternating
 * band around the frame, the scale bar's length, row and text, and the footer's scale and title
 * texts. GridStep rounds one window side to a step. GridSteps combines both axes into an
 * oGridSteps, whose x0/y0 and gx/gy then feed GridColumns, GridRows and GridBandFilled. The scale
 * bar tests build a CViewTransform through ViewAt, so pixel and ground lengths come from one
 * layout.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "geodesy/Trans.h"
#include "mapview/FrameLayout.h"
#include "support/Projects.h"

namespace kuvo {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Lays out either a 1040 x 720 screen at 96 dpi or a 2970 x 2100 page at 254 dpi around a
// one-point project. It prepares the window with default settings, then again after Masstab is
// set.
CViewTransform ViewAt(int koorType, double x, double y, int masstab, bool printing = false) {
    CFlaeche f = test::Project(koorType);
    f.AddPoint(test::Pt(x, y, kTypeSingle));
    CViewTransform v;
    if (printing)
        v.ComputeLayout({0, 0, 2970, 2100}, 254, 12, true);
    else
        v.ComputeLayout({0, 0, 1040, 720}, 96, 12, false);
    oSettings s;
    v.PrepareWindow(f, s, false);
    s.Masstab = masstab;
    v.PrepareWindow(f, s, false);
    return v;
}

TEST(GridSteps, RoundStepsForAWindowSide) {
    struct Case {
        double side, step;
    } cases[] = {{1234, 500}, {900, 100},   {1000, 250}, {3000, 500}, {3001, 1000},
                 {0.5, 0.1},  {0.25, 0.05}, {0, 0},      {-5, 0},     {kNaN, 0}};
    // Zero, negative and NaN sides give a step of 0.
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(GridStep(c.side), c.step) << c.side;
}

TEST(GridSteps, ProjectedGridUsesTheFinerStepOnBothAxes) {
    // The x side of 1234 alone gets 500 and the y side of 900 gets 100, and both axes take the
    // finer 100. The first line is the first multiple strictly above the minimum, so 3500000
    // starts at 3500100.
    const oGridSteps g = GridSteps(3500000, 3501234, 5800000, 5800900, false, false);
    ASSERT_TRUE(g.valid);
    EXPECT_DOUBLE_EQ(g.gx, 100);
    EXPECT_DOUBLE_EQ(g.gy, 100);
    EXPECT_DOUBLE_EQ(g.x0, 3500100);
    EXPECT_DOUBLE_EQ(g.y0, 5800100);
}

TEST(GridSteps, SmallGeographicStepsSnapToWholeArcSeconds) {
    struct Case {
        double seconds, snapped;
    } cases[] = {{14.4, 20}, {40, 60},   {7, 10},     {3, 5},       {1.5, 2},
                 {0.7, 1},   {0.3, 0.5}, {0.15, 0.2}, {0.05, 0.05}, {60, 60}};
    // Steps under a minute are raised to a round count of arc seconds: 14.4 s becomes 20 s and 40
    // s becomes 60 s, while 0.05 s and 60 s are kept.
    for (const Case& c : cases) EXPECT_NEAR(SnapToArcSeconds(c.seconds / 3600) * 3600, c.snapped, 1e-9) << c.seconds;
    // 0.02 degrees is 72 seconds, so it comes back unchanged.
    EXPECT_DOUBLE_EQ(SnapToArcSeconds(0.02), 0.02);  // above a minute
}

TEST(GridSteps, GeographicStepsFollowTheLatitude) {
    // At 52 degrees a degree of longitude is 0.61 of one of latitude.
    const oGridSteps g = GridSteps(13.0, 14.0, 52.0, 52.6, true, false);
    ASSERT_TRUE(g.valid);
    // A window 1 degree wide and 0.6 degrees high gives 0.125 across and 0.05 up, and x0 is again
    // the first multiple above 13.
    EXPECT_DOUBLE_EQ(g.gx, 0.125);
    EXPECT_DOUBLE_EQ(g.gy, 0.05);
    EXPECT_NEAR(g.x0, 13.125, 1e-12);

    // With the last flag set, the whole-world grid starts at the corner itself and uses 15-degree
    // steps both ways.
    const oGridSteps world = GridSteps(-180, 180, -90, 90, true, true);
    EXPECT_EQ(world.x0, -180);
    EXPECT_EQ(world.y0, -90);
    EXPECT_EQ(world.gx, 15);
    EXPECT_EQ(world.gy, 15);

    // The first row never lies below the Mercator limit.
    EXPECT_GE(GridSteps(-180, 180, -85, 85, true, false).y0, -85);
}

TEST(GridPositions, ColumnsAndRowsCoverTheWindowAndOneStepBeyond) {
    const oGridSteps g = GridSteps(0.5, 1000, 0.5, 700, false, false);
    ASSERT_DOUBLE_EQ(g.gx, 100);
    // Columns run from 100 to 1000 inclusive, ten lines, while rows go past 700 to 800.
    const std::vector<double> columns = GridColumns(g, 1000);
    ASSERT_EQ(columns.size(), 10u);
    EXPECT_DOUBLE_EQ(columns.front(), 100);
    EXPECT_DOUBLE_EQ(columns.back(), 1000);
    const std::vector<double> rows = GridRows(g, 700);
    EXPECT_DOUBLE_EQ(rows.back(), 800);  // below 700 + 1.5 steps

    // Alternate band pieces are black.
    for (std::size_t i = 1; i < columns.size(); ++i)
        EXPECT_NE(GridBandFilled(columns[i], g.gx), GridBandFilled(columns[i - 1], g.gx)) << columns[i];
    EXPECT_TRUE(GridBandFilled(-100, 100));
    EXPECT_FALSE(GridBandFilled(-200, 100));
}

TEST(GridPositions, DegenerateWindowsGiveNoGridInsteadOfAnEndlessLoop) {
    EXPECT_FALSE(GridSteps(kNaN, 10, 0, 10, false, false).valid);
    EXPECT_FALSE(GridSteps(5, 5, 0, 10, false, false).valid);
    EXPECT_FALSE(GridSteps(0, 10, 3, 3, true, false).valid);
    EXPECT_TRUE(GridColumns(GridSteps(kNaN, 10, 0, 10, false, false), 10).empty());

    // A 1e-12 step over 1 m would need 1e12 lines; both lists are cut at kMaxGridLines.
    oGridSteps tiny;
    tiny.valid = true;
    tiny.gx = tiny.gy = 1e-12;
    tiny.x0 = tiny.y0 = 3500000;
    EXPECT_EQ(GridColumns(tiny, 3500001).size(), static_cast<std::size_t>(kMaxGridLines));
    EXPECT_EQ(GridRows(tiny, 3500001).size(), static_cast<std::size_t>(kMaxGridLines));
}

TEST(FrameBand, BandIsHalfAPercentOfTheFrameButAtMostOnePointThreeMillimetres) {
    CViewTransform big;
    big.ComputeLayout({0, 0, 1040, 720}, 96, 12, false);
    // The uncapped band of about 8 px is 8 / 96 * 25.4 = 2.1 mm. The 1.3 mm cap is 4.9 px at 96
    // dpi, truncated to 4.
    EXPECT_EQ(BandWidth(big), 4);  // 8 px would be 2.1 mm
    CViewTransform small;
    small.ComputeLayout({0, 0, 300, 200}, 96, 12, false);
    // The small frame stays under the cap, so the width is half a percent of frame width plus
    // height.
    EXPECT_EQ(BandWidth(small), static_cast<int>((small.FrameWidth() + small.FrameHeight()) * 0.005));
}

TEST(ScaleBar, ShownUnlessTheLegendTakesItsPlaceOnScreen) {
    struct Case {
        bool showLegende;
        int viewCode;
        bool legend, barOnScreen;
    } cases[] = {
        {true, 0x01, true, false}, {true, 0x80, true, false},  {true, 0x10, false, true},
        {true, 0x00, false, true}, {false, 0x04, false, true},
    };
    // On screen the legend replaces the bar only when ShowLegende is set and the view code selects
    // a coding; printed pages always carry the bar.
    for (const Case& c : cases) {
        oSettings s;
        s.ShowLegende = c.showLegende;
        s.ViewCode = c.viewCode;
        EXPECT_EQ(LegendShown(s), c.legend) << c.viewCode;
        EXPECT_EQ(ScaleBarShown(s, false), c.barOnScreen) << c.viewCode;
        EXPECT_TRUE(ScaleBarShown(s, true)) << c.viewCode;
    }
}

TEST(ScaleBar, GeographicBarHasARoundGroundLength) {
    for (bool printing : {false, true}) {
        for (int masstab : {7, 10, 14, 17, 22, 27}) {
            const CViewTransform v = ViewAt(kGeographic, 13.4, 52.5, masstab, printing);
            const oGridSteps g = GridSteps(v);
            ASSERT_TRUE(g.valid);
            const double metres = ScaleBarMetres(v, ScaleBarLength(v, g.gx));
            // The ground length divided by its power of ten must be 1, 2, 5 or 10; the 1e-9 keeps
            // an exact power whose log10 rounds just below an integer from flooring one decade
            // low.
            const double mantissa = metres / std::pow(10.0, std::floor(std::log10(metres) + 1e-9));
            const bool round = std::fabs(mantissa - 1) < 1e-6 || std::fabs(mantissa - 2) < 1e-6 ||
                               std::fabs(mantissa - 5) < 1e-6 || std::fabs(mantissa - 10) < 1e-6;
            EXPECT_TRUE(round) << masstab << ": " << metres << " m";
            // A bar the user can read, not a dot nor wider than the frame.
            const int pixels = v.WorldToScreenX(v.winMinX + ScaleBarLength(v, g.gx)) - v.WorldToScreenX(v.winMinX);
            EXPECT_GT(pixels, 20) << masstab;
            EXPECT_LT(pixels, v.FrameWidth() / 2) << masstab;
        }
    }
    const CViewTransform projected = ViewAt(kGaussKrueger, 3500000, 5800000, 12);
    // In a projected system the bar keeps the grid step, and its ground length equals it.
    EXPECT_DOUBLE_EQ(ScaleBarLength(projected, 50), 50);
    EXPECT_DOUBLE_EQ(ScaleBarMetres(projected, 50), 50);
}

TEST(ScaleBar, RowSitsBetweenTheFrameAndThePageBottom) {
    const CViewTransform v = ViewAt(kGaussKrueger, 3500000, 5800000, 12);
    const int frameBottom = v.WorldToScreenY(v.winMinY);
    const int withLegend = ScaleBarRow(v, true), alone = ScaleBarRow(v, false);
    // With a legend the bar row is midway between frame bottom and page bottom; without one it
    // sits lower, yet still on the page.
    EXPECT_EQ(withLegend, frameBottom + (v.pageRect.bottom - frameBottom) / 2);
    EXPECT_GT(alone, withLegend);
    EXPECT_LT(alone, v.pageRect.bottom);
}

TEST(ScaleBar, TextsByLengthAndDifferenceMagnification) {
    struct Case {
        double metres;
        int viewCode;
        double diffFaktor;
        const char* text;
    } cases[] = {
        {0.5, 0, 1000, "0.50 m"},        {12.5, 0, 1000, "12.5 m"},
        {250, 0, 1000, "250 m"},         {1999, 0, 1000, "1999 m"},
        {5000, 0, 1000, "5 km"},         {250, 0x10, 1000, "250 m / 250 mm"},
        {5, 0x20, 500, "5.0 m / 10 mm"}, {250, 0x10, 0, "250 m / 250000 mm"},  // no factor: unmagnified
        {250, 0x80, 1000, "250 m"},
    };
    // 0.5 m gets two decimals and 12.5 m one, whole metres go up to 1999, then kilometres. Codes
    // 0x10 and 0x20 add the magnified length: 250 m / 1000 = 250 mm, 5 m / 500 = 10 mm. A factor
    // of 0 leaves 250 m as 250000 mm.
    for (const Case& c : cases) EXPECT_EQ(ScaleBarText(c.metres, c.viewCode, c.diffFaktor), c.text) << c.metres;
}

TEST(FooterTexts, ScaleWithThousandsDotsAndTitleWithPointCount) {
    struct Case {
        double n;
        const char* text;
    } cases[] = {{999, "1 : 999"},
                 {1000, "1 : 1.000"},
                 {25000, "1 : 25.000"},
                 {2500000, "1 : 2.500.000"},
                 {3699.6, "1 : 3.700"}};
    // The value is rounded to a whole number before the dots go in, so 3699.6 prints as 3.700.
    for (const Case& c : cases) EXPECT_EQ(ScaleText(c.n), c.text) << c.n;
    ScaleText(std::numeric_limits<double>::infinity());  // no out-of-range insert

    // Every %ANZ% is replaced by the count, also back to back, while other percent sequences stay
    // literal.
    EXPECT_EQ(FooterTitle("Karte %ANZ% Punkte (%ANZ%)", 12), "Karte 12 Punkte (12)");
    EXPECT_EQ(FooterTitle("100 %s %d %n", 3), "100 %s %d %n");
    EXPECT_EQ(FooterTitle("%ANZ%%ANZ%", 0), "00");
}

}  // namespace
}  // namespace kuvo
