/*
 * Checks CViewTransform through the order of calls it needs. ComputeLayout derives page, frame,
 * unit scales and font sizes from a client rectangle, dpi and a text divisor. PrepareWindow then
 * sets the world window from the project extent and the scale index in oSettings::Masstab, fitting
 * on the first paint and writing the index back. WorldToScreen and ScreenToWorld map projected,
 * Mercator or Mollweide coordinates. ZoomIn, ZoomOut, Fit and the Pan methods only change the
 * index, the anchor or the pending shifts, and their effect shows in the window only after the
 * next PrepareWindow. Scale menu texts, window titles and out-of-range input are covered too.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>
#include <string>

#include "geodesy/Trans.h"
#include "mapview/ViewCommands.h"
#include "mapview/ViewTransform.h"
#include "model/Layer.h"
#include "support/Projects.h"

namespace kuvo {
namespace {

// A zoom clears the fixed start scale; these tests start without one.
bool& NoStartScale() {
    // One static flag, set false on every call, so a zoom that clears it in one test cannot leak a
    // true into the next.
    static bool flag;
    flag = false;
    return flag;
}

using test::XY;

// A 1040 × 720 pixel client at 96 dpi is the screen that most tests lay out.
constexpr oRect kClient{0, 0, 1040, 720};
constexpr int kDpi = 96;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

CViewTransform ScreenView(const oRect& client = kClient) {
    CViewTransform v;
    // The 12 divides the text scale: for this client 720 / 12 / 25 = 2.4. The false selects the
    // screen layout rather than print.
    v.ComputeLayout(client, kDpi, 12, false);
    return v;
}

CFlaeche ProjectWith(int koorType, std::initializer_list<XY> points) {
    CFlaeche f = test::Project(koorType);
    for (const XY& p : points) f.AddPoint(test::Pt(p.x, p.y, kTypeSingle));
    return f;
}

// Ground width in metres that a frame of w pixels shows at 1 : n.
double GroundWidth(int w, double n) { return w * 0.0254 / kDpi * n; }

// The first paint fits the window (and resets the scale); the second shows
// the requested scale.
void ShowAtScale(CViewTransform& v, const CFlaeche& f, oSettings& s, int masstab) {
    ASSERT_TRUE(v.PrepareWindow(f, s, false));
    s.Masstab = masstab;
    ASSERT_TRUE(v.PrepareWindow(f, s, false));
    v.scaleDenominator = v.CurrentScale();  // as the frame stores it
}

TEST(ViewLayout, ScreenFrameLeavesRoomForLabelsAndKeepsThreeAndAHalfMillimetresToTheEdges) {
    CViewTransform v = ScreenView();
    // Both axes scale by 0.4, which is 720 / 1800, the layout height also used in the large-window
    // check at the end.
    EXPECT_DOUBLE_EQ(v.unitScaleX, 0.4);
    EXPECT_DOUBLE_EQ(v.unitScaleY, 0.4);
    EXPECT_EQ(v.pageRect, (oRect{0, 0, 1040, 720}));
    // Left: two letter heights. Right and top: 3.5 mm = 13 px at 96 dpi
    // (the scaled units would leave 30 and 14 px).
    EXPECT_EQ(v.frameRect, (oRect{24, 13, 1027, 656}));
    // frameUnits stays in layout units, while frameRect.left is in pixels.
    EXPECT_EQ(v.frameUnits.left, 60);
    // 720 / 12 / 25 = 2.4, which is also the factor in the font height below.
    EXPECT_DOUBLE_EQ(v.textScale, 720.0 / 12 / 25);
    EXPECT_EQ(v.FontHeights(8).frameLabel, -15);  // -11 * 0.6 * 2.4
}

TEST(ViewLayout, PrintLaysOutAnA4SheetInTenthsOfMillimetres) {
    CViewTransform v;
    // 254 dpi: one pixel per layout unit.
    v.ComputeLayout({0, 0, 2970, 2100}, 254, 12, true);
    // On paper the frame keeps its layout-unit margins at one unit per pixel.
    EXPECT_EQ(v.frameUnits, (oRect{100, 140, 2665, 1950}));
    EXPECT_EQ(v.pageRect, (oRect{0, 0, 2970, 2100}));
    // The pixel frame's top and right edges sit 35 units from the sheet edge, since 3.5 mm at 254
    // dpi is 35 px.
    EXPECT_EQ(v.frameRect, (oRect{100, 35, 2935, 1950}));
    // Paper halves the screen formula: -11 × 0.6 × (2100 / 12 / 25 = 7) × 0.5 = -23.1, truncated
    // to -23.
    EXPECT_EQ(v.FontHeights(8).frameLabel, static_cast<int>(-11 * 0.6 * (2100.0 / 12 / 25) * 0.5));

    // A page of another ratio stretches each axis on its own.
    v.ComputeLayout({0, 0, 2970, 4200}, 254, 12, true);
    EXPECT_DOUBLE_EQ(v.unitScaleX, 1.0);
    EXPECT_DOUBLE_EQ(v.unitScaleY, 2.0);
}

TEST(ViewLayout, MillimetreConversionsFollowTheDeviceResolution) {
    CViewTransform v;
    // With no device laid out yet, 50 px reads as exactly 1 mm.
    EXPECT_DOUBLE_EQ(v.PixelsToMm(50), 1.0);  // no device yet
    v = ScreenView();
    EXPECT_DOUBLE_EQ(v.PixelsToMm(96), 25.4);
    // 10 mm at 96 dpi is 37.8 px and 3.5 mm is 13.2 px. Both results drop the fraction, giving 37
    // and 13.
    EXPECT_EQ(v.MmToPixels(10), 37);
    EXPECT_EQ(v.MmToPixels(3.5), 13);
}

TEST(ViewWindow, NewEmptyProjectShowsTheUnitWindowAndZeroPoints) {
    // The empty-project fallback must hold for every coordinate system.
    for (int kind : {kGeographic, kGaussKrueger, kUtm}) {
        CFlaeche f = test::Project(kind);
        oSettings s;
        CViewTransform v = ScreenView();
        ASSERT_TRUE(v.PrepareWindow(f, s, false));
        // The frame is wider than high, so the height governs.
        EXPECT_DOUBLE_EQ(v.winMinY, 1) << kind;
        EXPECT_DOUBLE_EQ(v.winMaxY, 2) << kind;
        EXPECT_LE(v.winMinX, 1) << kind;
        EXPECT_GE(v.winMaxX, 2) << kind;
        // The window centres on 1.5 whatever its width.
        EXPECT_DOUBLE_EQ((v.winMinX + v.winMaxX) / 2, 1.5) << kind;
        // rfind with position 0 only matches at the start, so this checks the title's prefix: no
        // points, the name without ".prj".
        EXPECT_EQ(UpdateTitle("Neu.prj", f.Count(), static_cast<KoordSystem>(kind), 9, "", v.scaleDenominator)
                      .rfind("0 Punkte - Neu - ", 0),
                  0u);
    }
}

TEST(ViewWindow, AutomaticScaleShowsTheWholeProjectWithTheFrameProportions) {
    CFlaeche f = ProjectWith(kGaussKrueger, {{3500000, 5800000}, {3501000, 5800200}});
    oSettings s;
    s.Masstab = 13;  // a first paint fits and starts automatic
    CViewTransform v = ScreenView();
    ASSERT_TRUE(v.PrepareWindow(f, s, false));
    // The fit rewrites Masstab to 0 and marks the automatic scale with scaleDenominator -1.
    EXPECT_EQ(s.Masstab, 0);
    EXPECT_EQ(v.scaleDenominator, -1);
    EXPECT_LT(v.winMinX, 3500000);
    EXPECT_GT(v.winMaxX, 3501000);
    EXPECT_LT(v.winMinY, 5800000);
    EXPECT_GT(v.winMaxY, 5800200);
    // The fitted window takes the frame's width-to-height ratio exactly.
    EXPECT_NEAR((v.winMaxX - v.winMinX) / (v.winMaxY - v.winMinY),
                static_cast<double>(v.FrameWidth()) / v.FrameHeight(), 1e-9);
    // The width governs here: 1000 m plus 6 % on either side.
    EXPECT_NEAR(v.winMaxX - v.winMinX, 1060, 1e-6);
    // CurrentScale is the window width over the ground width of the frame at 1:1, rounded to the
    // nearest integer.
    EXPECT_EQ(v.CurrentScale(), static_cast<int>(1060 / GroundWidth(v.FrameWidth(), 1) + 0.5));
}

TEST(ViewWindow, WorldScaleShowsTheWholeGlobeOnlyInGeographicProjects) {
    {
        CFlaeche f = ProjectWith(kGeographic, {{13.0, 52.0}, {13.1, 52.1}});
        oSettings s;
        CViewTransform v = ScreenView();
        // kWorldScaleIndex in a geographic project switches to the whole-globe view.
        ShowAtScale(v, f, s, kWorldScaleIndex);
        EXPECT_TRUE(v.WorldScale());
        EXPECT_EQ(v.winMinX, -180);
        EXPECT_EQ(v.winMaxX, 180);
        EXPECT_EQ(v.winMinY, -90);
        EXPECT_EQ(v.winMaxY, 90);
        // Mollweide: the equator's ends at the frame's sides, the poles at its edges.
        int px, py;
        ASSERT_TRUE(v.WorldToScreen(-180, 0, px, py));
        EXPECT_EQ(px, v.frameRect.left);
        ASSERT_TRUE(v.WorldToScreen(0, 90, px, py));
        EXPECT_EQ(py, v.frameRect.top);
        // The north pole sits in the frame's centre column, within one pixel.
        EXPECT_NEAR(px, (v.frameRect.left + v.frameRect.right) / 2.0, 1);
        // At 60 degrees the meridian of 180 is well inside the frame.
        ASSERT_TRUE(v.WorldToScreen(180, 60, px, py));
        EXPECT_LT(px, v.frameRect.right - 100);
    }
    {
        CFlaeche f = ProjectWith(kGaussKrueger, {{3500000, 5800000}, {3501000, 5800200}});
        oSettings s;
        CViewTransform v = ScreenView();
        ShowAtScale(v, f, s, kWorldScaleIndex);
        // In a projected system the same index is only a table scale of 1:2e8. It is centred on
        // the midpoint of 3500000 and 3501000.
        EXPECT_FALSE(v.WorldScale());
        EXPECT_EQ(v.scaleDenominator, 2e8);
        EXPECT_NEAR(v.winMaxX - v.winMinX, GroundWidth(v.FrameWidth(), 2e8), 1e-3);
        EXPECT_NEAR((v.winMinX + v.winMaxX) / 2, 3500500, 1e-6);
    }
}

TEST(ViewWindow, FixedGeographicScaleStaysInsideTheMapLimits) {
    CFlaeche f = ProjectWith(kGeographic, {{170.0, 80.0}, {170.1, 80.1}});
    oSettings s;
    CViewTransform v = ScreenView();
    ShowAtScale(v, f, s, 29);  // 1:10.000.000, far wider than the room to 180 degrees
    // The window is pushed back until its east edge sits on 180 and its north edge on 85, keeping
    // its size instead of shrinking it.
    EXPECT_DOUBLE_EQ(v.winMaxX, 180);
    EXPECT_DOUBLE_EQ(v.winMaxY, 85);
    EXPECT_GT(v.winMaxX - v.winMinX, 10);
    EXPECT_GT(v.winMaxY - v.winMinY, 10);
}

TEST(ViewTransform, ScreenAndWorldRoundTripWithinAPixel) {
    struct Case {
        const char* mode;
        CFlaeche project;
        int masstab;
    } cases[] = {
        {"projected", ProjectWith(kUtm, {{32500000, 5800000}, {32502000, 5801500}}), 0},
        // A wide window, where Mercator rows are far from linear.
        {"Mercator", ProjectWith(kGeographic, {{-10, 30}, {30, 72}}), 0},
        {"Mollweide", ProjectWith(kGeographic, {{13, 52}, {14, 53}}), kWorldScaleIndex},
    };
    for (Case& c : cases) {
        oSettings s;
        CViewTransform v = ScreenView();
        ShowAtScale(v, c.project, s, c.masstab);
        const oRect& r = v.frameRect;
        int checked = 0;
        // Samples a grid every 97 × 61 px and skips the top and bottom tenth of the frame.
        for (int px = r.left + 5; px < r.right; px += 97) {
            for (int py = r.top + r.Height() / 10; py < r.bottom - r.Height() / 10; py += 61) {
                double x, y;
                v.ScreenToWorld(px, py, x, y);
                if (v.WorldScale() && std::fabs(x) > 180) continue;  // outside the globe
                int qx, qy;
                ASSERT_TRUE(v.WorldToScreen(x, y, qx, qy)) << c.mode;
                EXPECT_NEAR(qx, px, 1) << c.mode << " at " << px << "," << py;
                EXPECT_NEAR(qy, py, 1) << c.mode << " at " << px << "," << py;
                // The single-axis WorldToScreenY must agree with the combined mapping.
                EXPECT_EQ(v.WorldToScreenY(y), qy) << c.mode;
                ++checked;
            }
        }
        // More than 40 samples must pass, so a grid emptied by the skips cannot count as a
        // success.
        EXPECT_GT(checked, 40) << c.mode;
    }
}

TEST(ViewTransform, MercatorRowsSpreadTowardsThePole) {
    CFlaeche f = ProjectWith(kGeographic, {{0, 0}, {40, 70}});
    oSettings s;
    CViewTransform v = ScreenView();
    ASSERT_TRUE(v.PrepareWindow(f, s, false));
    // Pixel rows spanned by 10 degrees of latitude near the equator and near the pole.
    const int tenDegreesLow = v.WorldToScreenY(10) - v.WorldToScreenY(20);
    const int tenDegreesHigh = v.WorldToScreenY(60) - v.WorldToScreenY(70);
    // With Mercator rows the band from 60 to 70 degrees must be more than twice as tall as the
    // band from 10 to 20.
    EXPECT_GT(tenDegreesHigh, 2 * tenDegreesLow);
    // Columns stay linear.
    EXPECT_NEAR(v.WorldToScreenX(20) - v.WorldToScreenX(10), v.WorldToScreenX(40) - v.WorldToScreenX(30), 1);
}

TEST(ViewZoom, WheelZoomKeepsThePointUnderTheMouse) {
    struct Case {
        const char* mode;
        CFlaeche project;
    } cases[] = {
        {"Gauss-Krueger", ProjectWith(kGaussKrueger, {{3500000, 5800000}, {3500400, 5800300}})},
        {"geographic", ProjectWith(kGeographic, {{13.40, 52.50}, {13.41, 52.51}})},
    };
    for (Case& c : cases) {
        oSettings s;
        CViewTransform v = ScreenView();
        ShowAtScale(v, c.project, s, 10);  // 1:1000
        ASSERT_EQ(v.scaleDenominator, 1000) << c.mode;
        v.mouseX = 300;
        v.mouseY = 200;
        double ex, ey;
        // Records the world point under the mouse before the zoom so it can be found again
        // afterwards.
        v.ScreenToWorld(v.mouseX, v.mouseY, ex, ey);

        bool active = true;
        // The true flag anchors the zoom at the mouse. It steps from index 10 to 11 and clears the
        // active start scale.
        ASSERT_TRUE(v.ZoomOut(true, s, c.project, active));
        EXPECT_FALSE(active);
        EXPECT_EQ(s.Masstab, 11);
        EXPECT_EQ(c.project.minX, v.winMinX);  // the window becomes the project extent
        EXPECT_EQ(c.project.maxY, v.winMaxY);
        // Only this paint applies the new index. The denominator takes the table value 2000, and
        // the measured scale must come within 2 of it.
        ASSERT_TRUE(v.PrepareWindow(c.project, s, false));
        EXPECT_EQ(v.scaleDenominator, 2000);
        EXPECT_NEAR(v.CurrentScale(), 2000, 2) << c.mode;
        int px, py;
        // The recorded point must land back under the mouse within one pixel.
        ASSERT_TRUE(v.WorldToScreen(ex, ey, px, py));
        EXPECT_NEAR(px, 300, 1) << c.mode;
        EXPECT_NEAR(py, 200, 1) << c.mode;
    }
}

TEST(ViewZoom, KeyZoomKeepsTheCentre) {
    CFlaeche f = ProjectWith(kGaussKrueger, {{3500000, 5800000}, {3500400, 5800300}});
    oSettings s;
    CViewTransform v = ScreenView();
    ShowAtScale(v, f, s, 13);
    // The mouse is placed away from the centre to show that a key zoom (false) ignores it.
    v.mouseX = 100, v.mouseY = 100;
    const double cx = (v.winMinX + v.winMaxX) / 2, cy = (v.winMinY + v.winMaxY) / 2;
    // Steps from index 13 (1:5000) to 12 (1:2500) around the window centre.
    ASSERT_TRUE(v.ZoomIn(false, s, f, NoStartScale()));
    ASSERT_TRUE(v.PrepareWindow(f, s, false));
    EXPECT_EQ(v.scaleDenominator, 2500);
    EXPECT_NEAR((v.winMinX + v.winMaxX) / 2, cx, 1e-6);
    EXPECT_NEAR((v.winMinY + v.winMaxY) / 2, cy, 1e-6);
}

TEST(ViewZoom, FromTheAutomaticScaleZoomStepsToTheNeighbouringTableScales) {
    CFlaeche f = ProjectWith(kGaussKrueger, {{3500000, 5800000}, {3500400, 5800300}});
    oSettings s;
    CViewTransform v = ScreenView();
    ASSERT_TRUE(v.PrepareWindow(f, s, false));
    // A window that shows 1:3700 on this frame.
    const double width = GroundWidth(v.FrameWidth(), 3700);
    v.winMinX = 3500000, v.winMaxX = 3500000 + width;
    v.winMinY = 5800000, v.winMaxY = 5800000 + width / 2;  // flat enough for the width to govern
    ASSERT_TRUE(v.PrepareWindow(f, s, false));
    // The window was built from the frame's ground width, so the measured scale rounds to 3700
    // exactly.
    v.scaleDenominator = v.CurrentScale();
    ASSERT_EQ(v.scaleDenominator, 3700);

    struct Case {
        double actual;
        int out, in;
    } cases[] = {
        {3700, 13, 12},    // 1:5000 and 1:2500
        {200000, 19, 19},  // a table scale selects itself either way
        {3e8, 34, 34},     // beyond the table: the world scale
        {0, 1, 0},         // below 1:1 zooming in stays automatic
    };
    for (const Case& c : cases) {
        // Fresh copies per case, so each zoom starts from the same view and settings.
        CViewTransform out = v, in = v;
        // Pretends that the given scale was the last one shown.
        out.scaleDenominator = in.scaleDenominator = c.actual;
        oSettings so = s, si = s;
        ASSERT_TRUE(out.ZoomOut(false, so, f, NoStartScale())) << c.actual;
        EXPECT_EQ(so.Masstab, c.out) << c.actual;
        ASSERT_TRUE(in.ZoomIn(false, si, f, NoStartScale())) << c.actual;
        EXPECT_EQ(si.Masstab, c.in) << c.actual;
        EXPECT_EQ(out.winMinX, v.winMinX);  // only the scale index moves
    }
}

TEST(ViewZoom, ZoomBeyondEitherEndOfTheTableDoesNothing) {
    CFlaeche f = ProjectWith(kGaussKrueger, {{3500000, 5800000}});
    CViewTransform v = ScreenView();
    oSettings s;
    s.Masstab = 1;
    // Index 1 is the first table entry: zooming in is refused, returns false and leaves Masstab
    // alone.
    EXPECT_FALSE(v.ZoomIn(true, s, f, NoStartScale()));
    EXPECT_EQ(s.Masstab, 1);
    s.Masstab = kWorldScaleIndex;
    // kWorldScaleIndex is the last entry, so zooming out is refused as well.
    EXPECT_FALSE(v.ZoomOut(true, s, f, NoStartScale()));
    EXPECT_EQ(s.Masstab, kWorldScaleIndex);
    // Automatic before the first paint: nothing below to zoom in to.
    s.Masstab = 0;
    v.scaleDenominator = -1;
    EXPECT_FALSE(v.ZoomIn(false, s, f, NoStartScale()));
    EXPECT_EQ(s.Masstab, 0);
}

TEST(ViewZoom, AnchoredZoomOutBeforeTheFirstMeasuredScaleDoesNotTurnTheWindowOver) {
    // From the automatic scale the table entry is -1; scaling by it would
    // mirror the window and the project extent.
    CFlaeche f = ProjectWith(kGaussKrueger, {{3500000, 5800000}, {3500400, 5800300}});
    oSettings s;
    CViewTransform v = ScreenView();
    ASSERT_TRUE(v.PrepareWindow(f, s, false));
    v.scaleDenominator = -1;
    v.mouseX = 200, v.mouseY = 200;
    const CViewTransform before = v;
    // The anchored zoom moves to index 1 but leaves the window untouched.
    ASSERT_TRUE(v.ZoomOut(true, s, f, NoStartScale()));
    EXPECT_EQ(s.Masstab, 1);
    EXPECT_EQ(v.winMinX, before.winMinX);
    // The project extent keeps minX below maxX.
    EXPECT_LT(f.minX, f.maxX);
}

TEST(ViewFit, WithTheStartScaleActiveFitKeepsTheScaleAndRecentres) {
    CFlaeche f = ProjectWith(kGaussKrueger, {{3500000, 5800000}, {3501000, 5800800}});
    oSettings s;
    bool active = false;
    CViewTransform v = ScreenView();
    ShowAtScale(v, f, s, 13);
    // Toggling while index 13 is shown fixes 13 and sets active.
    ToggleFixedStartScale(v, s, f, active);
    ASSERT_TRUE(active);
    ASSERT_EQ(s.StartMasstab, 13);
    // Pans with active passed to each paint, moving the window well off the project centre.
    for (int i = 0; i < 3; ++i) {
        v.PanRight();
        ASSERT_TRUE(v.PrepareWindow(f, s, active));
        v.PanUp();
        ASSERT_TRUE(v.PrepareWindow(f, s, active));
    }
    ASSERT_GT(v.winMinX, 3500500);

    // With the start scale active, Fit keeps index 13 at 1:5000 and only recentres on the project
    // midpoint, 3500500, 5800400.
    v.Fit(s, f, nullptr, active);
    ASSERT_TRUE(v.PrepareWindow(f, s, active));
    EXPECT_EQ(s.Masstab, 13);
    EXPECT_EQ(v.scaleDenominator, 5000);
    EXPECT_NEAR(v.winMaxX - v.winMinX, GroundWidth(v.FrameWidth(), 5000), 1e-6);
    EXPECT_NEAR((v.winMinX + v.winMaxX) / 2, 3500500, 1e-6);
    EXPECT_NEAR((v.winMinY + v.winMaxY) / 2, 5800400, 1e-6);

    // Without it, fit returns to the automatic scale.
    active = false;
    v.Fit(s, f, nullptr, active);
    ASSERT_TRUE(v.PrepareWindow(f, s, active));
    EXPECT_EQ(s.Masstab, 0);
    EXPECT_EQ(v.scaleDenominator, -1);
}

TEST(ViewFit, FitWithNothingShownTakesTheLayerExtent) {
    CFlaeche f = ProjectWith(kGaussKrueger, {{3500000, 5800000}, {3500100, 5800100}});
    CLayer layer;
    layer.minX = 3600000, layer.maxX = 3610000, layer.minY = 5700000, layer.maxY = 5705000;
    oSettings s;
    // With areas, lines and points all hidden, the project has nothing on show.
    s.Area = s.Linie = s.Punkte = false;
    CViewTransform v = ScreenView();
    // Fit then centres on the layer extent's midpoint, 3605000, 5702500.
    v.Fit(s, f, &layer, false);
    ASSERT_TRUE(v.PrepareWindow(f, s, false));
    EXPECT_NEAR((v.winMinX + v.winMaxX) / 2, 3605000, 1e-6);
    EXPECT_NEAR((v.winMinY + v.winMaxY) / 2, 5702500, 1e-6);

    // With the points shown, the points count.
    s.Punkte = true;
    v.Fit(s, f, &layer, false);
    ASSERT_TRUE(v.PrepareWindow(f, s, false));
    // The centre becomes the points' midpoint, 3500050.
    EXPECT_NEAR((v.winMinX + v.winMaxX) / 2, 3500050, 1e-6);
}

TEST(ViewPan, ArrowKeysMoveAFifthOfThePage) {
    CFlaeche f = ProjectWith(kGaussKrueger, {{3500000, 5800000}, {3500400, 5800300}});
    oSettings s;
    CViewTransform v = ScreenView();
    ShowAtScale(v, f, s, 12);
    // The pan step is measured on the whole page, not the frame.
    const double pageWidth = v.ScreenToWorldX(v.pageRect.right) - v.ScreenToWorldX(v.pageRect.left);
    const double pageHeight = v.ScreenToWorldY(v.pageRect.top) - v.ScreenToWorldY(v.pageRect.bottom);
    const CViewTransform start = v;

    struct Case {
        void (CViewTransform::*pan)();
        double dx, dy;
    } cases[] = {
        {&CViewTransform::PanRight, 0.2 * pageWidth, 0},
        {&CViewTransform::PanLeft, -0.2 * pageWidth, 0},
        {&CViewTransform::PanUp, 0, 0.2 * pageHeight},
        {&CViewTransform::PanDown, 0, -0.2 * pageHeight},
    };
    for (const Case& c : cases) {
        v = start;
        v.shiftX = v.shiftY = 7;  // the other axis' pending shift is dropped
        (v.*c.pan)();
        if (c.dx != 0) {
            EXPECT_EQ(v.shiftY, 0);
        }
        if (c.dy != 0) {
            EXPECT_EQ(v.shiftX, 0);
        }
        ASSERT_TRUE(v.PrepareWindow(f, s, false));
        // After the paint the pan axis moves by a fifth of the page plus the kept pending 7, in
        // world units. The other axis does not move.
        EXPECT_NEAR(v.winMinX - start.winMinX, c.dx + (c.dx != 0 ? 7 : 0), 1e-6);
        EXPECT_NEAR(v.winMinY - start.winMinY, c.dy + (c.dy != 0 ? 7 : 0), 1e-6);
    }
}

TEST(ViewPan, PanningNorthInAGeographicProjectStopsAt85Degrees) {
    // The stop must hold both at the automatic scale and at table index 27.
    for (int masstab : {0, 27}) {
        CFlaeche f = ProjectWith(kGeographic, {{13.0, 52.0}, {14.0, 53.0}});
        oSettings s;
        CViewTransform v = ScreenView();
        ShowAtScale(v, f, s, masstab);
        for (int i = 0; i < 200; ++i) {
            v.PanUp();
            ASSERT_TRUE(v.PrepareWindow(f, s, false));
            // No paint may place the window's north edge past 85 degrees.
            ASSERT_LE(v.winMaxY, 85.0) << masstab << " after " << i;
        }
        EXPECT_NEAR(v.winMaxY, 85.0, 1e-9) << masstab;
        v.PanUp();
        // At the limit a further PanUp leaves no pending shift.
        EXPECT_EQ(v.shiftY, 0) << masstab;
    }
}

TEST(ViewPan, PanningEastStopsAtTheDateLine) {
    CFlaeche f = ProjectWith(kGeographic, {{170.0, 10.0}, {171.0, 11.0}});
    oSettings s;
    CViewTransform v = ScreenView();
    // At index 25, fifty pans of a fifth of a page each run the window into the date line.
    ShowAtScale(v, f, s, 25);
    for (int i = 0; i < 50; ++i) {
        v.PanRight();
        ASSERT_TRUE(v.PrepareWindow(f, s, false));
    }
    EXPECT_NEAR(v.winMaxX, 180.0, 1e-9);
}

TEST(ViewScaleMenu, ListsAutoAndEveryTableScaleWithThousandsDots) {
    const std::vector<std::string> items = ScaleMenuItems();
    // 35 entries: Auto at index 0, then indices 1 to 34, where 34 is the world scale.
    ASSERT_EQ(items.size(), 35u);
    EXPECT_EQ(items.front(), "   Auto");
    EXPECT_EQ(items.back(), "200.000.000");
    struct Case {
        int index;
        const char* text;
    } cases[] = {{1, "1"},        {9, "500"},        {10, "1.000"},     {12, "2.500"},
                 {20, "250.000"}, {24, "2.500.000"}, {28, "7.500.000"}, {33, "100.000.000"}};
    // Groups of three digits are separated by dots, and smaller values stay bare.
    for (const Case& c : cases) EXPECT_EQ(items[static_cast<std::size_t>(c.index)], c.text);
    // Indices past the end or below zero give empty text.
    EXPECT_EQ(ScaleMenuText(35), "");
    EXPECT_EQ(ScaleMenuText(-4), "");
}

TEST(ViewTitle, ComposesCountNameSystemServerAndScale) {
    struct Case {
        const char* title;
        int count, koorType, meridian;
        const char* server;
        double scale;
        const char* expected;
    } cases[] = {
        {"Feld.prj", 0, kGaussKrueger, 9, "", -1, "0 Punkte - Feld - GK9\xB0"},
        {"Feld.PRJ", 1, kUtm, 15, "", 1000, "1 Punkt - Feld - UTM15\xB0- 1:1000"},
        {"Feld", 2, kUtm, -999, "OSM", -1, "2 Punkte - Feld - UTM"},
        {"Welt.prj", 5, kGeographic, 9, "OpenStreetMap", 2500.7, "5 Punkte - Welt - geogr.- OpenStreetMap- 1:2500"},
        {"a.prj.PRJ", 3, kGeographic, 9, "", -1, "3 Punkte - a - geogr."},
    };
    // The rows show the rules. A suffix ".prj" is dropped in any letter case, twice in
    // "a.prj.PRJ". A count of 1 takes another word. Scale -1 leaves the scale out. 2500.7 is cut
    // to 1:2500.
    for (const Case& c : cases)
        EXPECT_EQ(UpdateTitle(c.title, c.count, static_cast<KoordSystem>(c.koorType), c.meridian, c.server, c.scale),
                  c.expected);
}

// Input the mapping must survive: far points, NaN, the Mercator poles, no frame.

TEST(ViewTransformLimits, FarPointsAtOneToOneGiveClampedPixels) {
    CFlaeche f = ProjectWith(kGaussKrueger, {{3500000, 5800000}});
    oSettings s;
    CViewTransform v = ScreenView();
    ShowAtScale(v, f, s, 1);  // 1:1, a base station 700 km away is 2.6e9 px off
    int px, py;
    // A far point stays drawable, but both pixels are clamped to kPixelLimit.
    EXPECT_TRUE(v.WorldToScreen(4200000, 5100000, px, py));
    EXPECT_EQ(px, kPixelLimit);
    EXPECT_EQ(py, kPixelLimit);
    EXPECT_TRUE(v.WorldToScreen(1e300, -1e300, px, py));
    EXPECT_EQ(px, kPixelLimit);
    EXPECT_EQ(py, kPixelLimit);
    // Single-axis mappings clamp towards the negative side as well.
    EXPECT_EQ(v.WorldToScreenX(-1e300), -kPixelLimit);
    EXPECT_EQ(v.WorldToScreenY(1e300), -kPixelLimit);
}

TEST(ViewTransformLimits, NonFiniteCoordinatesAreNotDrawable) {
    struct Case {
        const char* mode;
        int koorType, masstab;
    } cases[] = {{"projected", kUtm, 0}, {"Mercator", kGeographic, 0}, {"Mollweide", kGeographic, kWorldScaleIndex}};
    const double inf = std::numeric_limits<double>::infinity();
    for (const Case& c : cases) {
        CFlaeche f = ProjectWith(c.koorType, {{10, 50}, {11, 51}});
        oSettings s;
        CViewTransform v = ScreenView();
        ShowAtScale(v, f, s, c.masstab);
        // NaN or infinity in either coordinate makes a point not drawable, yet the outputs still
        // stay within the limit.
        for (const XY& p : {XY{kNaN, 50}, XY{10, kNaN}, XY{inf, 50}, XY{10, -inf}}) {
            int px = 0, py = 0;
            EXPECT_FALSE(v.WorldToScreen(p.x, p.y, px, py)) << c.mode;
            EXPECT_LE(std::abs(px), kPixelLimit);
            EXPECT_LE(std::abs(py), kPixelLimit);
        }
        // A NaN on a single axis maps to +kPixelLimit.
        EXPECT_EQ(v.WorldToScreenX(kNaN), kPixelLimit);
        EXPECT_EQ(v.WorldToScreenY(kNaN), kPixelLimit);
    }
}

TEST(ViewTransformLimits, MercatorPolesGiveClampedPixels) {
    CFlaeche f = ProjectWith(kGeographic, {{13.0, 52.0}, {14.0, 53.0}});
    oSettings s;
    CViewTransform v = ScreenView();
    ShowAtScale(v, f, s, 0);
    // Exact poles, points just short of them, and latitudes past them must all give clamped rows.
    for (double lat : {90.0, -90.0, 89.9999999, -89.9999999, 100.0, -135.0}) {
        int px, py;
        const bool drawable = v.WorldToScreen(13.5, lat, px, py);
        EXPECT_LE(std::abs(py), kPixelLimit) << lat;
        EXPECT_LE(std::abs(v.WorldToScreenY(lat)), kPixelLimit) << lat;
        // A southern latitude that is still drawable lies below the frame.
        if (lat < 0 && drawable) {
            EXPECT_GT(py, v.frameRect.bottom) << lat;
        }
        // Northern latitudes up to 90 lie above the frame.
        if (lat > 0 && lat <= 90) {
            EXPECT_LT(py, v.frameRect.top) << lat;
        }
    }
}

TEST(ViewTransformLimits, MinimisedWindowSkipsThePaintAndKeepsTheWindow) {
    CFlaeche f = ProjectWith(kGaussKrueger, {{3500000, 5800000}, {3500400, 5800300}});
    oSettings s;
    CViewTransform v = ScreenView({0, 0, 1040, 0});
    // A client of zero height skips the paint: no window is set and CurrentScale reads 0.
    EXPECT_FALSE(v.PrepareWindow(f, s, false));
    EXPECT_FALSE(v.WindowSet());
    EXPECT_EQ(v.CurrentScale(), 0);

    v = ScreenView();
    ASSERT_TRUE(v.PrepareWindow(f, s, false));
    const CViewTransform shown = v;
    // Shrinks the client to nothing after a window was shown.
    v.ComputeLayout({0, 0, 0, 0}, kDpi, 12, false);
    v.mouseX = v.mouseY = 10;
    EXPECT_FALSE(v.PrepareWindow(f, s, false));
    s.Masstab = 12;
    v.ZoomOut(true, s, f, NoStartScale());  // the anchor needs a frame
    // The window shown before survives the skipped paint and the zoom.
    EXPECT_EQ(v.winMinX, shown.winMinX);
    EXPECT_EQ(v.winMaxY, shown.winMaxY);
    double x, y;
    v.ScreenToWorld(5, 5, x, y);
    // Mapping a screen point without a frame still yields finite coordinates.
    EXPECT_TRUE(std::isfinite(x) && std::isfinite(y));
}

TEST(ViewTransformLimits, NaNProjectExtentFallsBackToTheUnitWindow) {
    CFlaeche f = ProjectWith(kGaussKrueger, {{3500000, 5800000}});
    f.maxX = kNaN;
    oSettings s;
    CViewTransform v = ScreenView();
    // A NaN in the extent falls back to the same unit window as an empty project.
    ASSERT_TRUE(v.PrepareWindow(f, s, false));
    EXPECT_DOUBLE_EQ(v.winMinY, 1);
    EXPECT_DOUBLE_EQ(v.winMaxY, 2);
    EXPECT_TRUE(std::isfinite(v.winMinX) && std::isfinite(v.winMaxX));
}

TEST(ViewTransformLimits, MouseAboveTheGlobeReadsAsAPoleNotNaN) {
    CFlaeche f = ProjectWith(kGeographic, {{13.0, 52.0}});
    oSettings s;
    CViewTransform v = ScreenView();
    ShowAtScale(v, f, s, kWorldScaleIndex);
    double x, y;
    // A point 20 px above the globe's top edge in the centre column.
    v.ScreenToWorld((v.frameRect.left + v.frameRect.right) / 2, v.frameRect.top - 20, x, y);
    EXPECT_NEAR(y, 90, 1e-9);
    EXPECT_FALSE(std::isnan(x));
}

TEST(ViewTransformLimits, ScaleIndexOutsideTheTableReadsAsAutomatic) {
    CFlaeche f = ProjectWith(kGaussKrueger, {{3500000, 5800000}, {3500400, 5800300}});
    oSettings s;
    CViewTransform v = ScreenView();
    ASSERT_TRUE(v.PrepareWindow(f, s, false));
    // Each index outside the table is rewritten to 0 and still gives a window of positive width.
    for (int index : {kScaleEndIndex, 99, -3}) {
        s.Masstab = index;
        ASSERT_TRUE(v.PrepareWindow(f, s, false));
        EXPECT_EQ(s.Masstab, 0) << index;
        EXPECT_GT(v.winMaxX - v.winMinX, 0) << index;
    }
    // ScaleEntry returns 0 for indices outside the table.
    EXPECT_EQ(ScaleEntry(99), 0);
    EXPECT_EQ(ScaleEntry(-1), 0);
}

}  // namespace
}  // namespace kuvo

namespace kuvo {
namespace {

// A small window keeps its text readable: no screen font below the minimum,
// and the band below the frame holds the easting labels and the footer. At
// a large size and on paper nothing changes.
TEST(ViewLayout, SmallWindowsKeepTextReadableAndRoomBelowTheFrame) {
    for (const int height : {200, 380, 500}) {
        SCOPED_TRACE(height);
        CViewTransform v;
        // Clients in a 3:2 ratio at 96 dpi with a text divisor of 16.
        v.ComputeLayout({0, 0, height * 3 / 2, height}, 96, 16, false);
        const oFontHeights f = v.FontHeights(1);  // the smallest label setting
        // Heights are negative, so -9 or less means every text is at least 9 px tall.
        for (int h : {f.label, f.frameLabel, f.scaleText, f.scaleBar}) EXPECT_LE(h, -9);
        const double labelLine = 1.2 * -f.frameLabel, footerLine = 1.2 * -f.scaleText;
        // The band below the frame must hold 3.8 label lines plus one footer line, each line being
        // 1.2 font heights, with 1 px of slack.
        EXPECT_GE(v.pageRect.bottom - v.frameRect.bottom, 3.8 * labelLine + footerLine - 1);
    }
    CViewTransform large;
    large.ComputeLayout({0, 0, 1200, 800}, 96, 16, false);
    // At this size the frame's bottom is layout unit 1640 of 1800, scaled to 800 px: 728.9, cut to
    // 728.
    EXPECT_EQ(large.frameRect.bottom, static_cast<int>(1640 * 800 / 1800.0));
    CViewTransform paper;
    paper.ComputeLayout({0, 0, 1169, 826}, 100, 16, true);
    // On paper the smallest label may fall below 9 px, since the screen minimum does not apply
    // there.
    EXPECT_GT(paper.FontHeights(1).label, -9);
}

}  // namespace
}  // namespace kuvo
