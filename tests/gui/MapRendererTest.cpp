// The map as the user sees it: painted into a picture, then looked at where
// a fault would show.
#include <gtest/gtest.h>

#include <QColor>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <initializer_list>
#include <string>

#include "GuiTestSupport.h"
#include "mapview/Colours.h"
#include "mapview/ViewCommands.h"
#include "doc/KuvoDoc.h"
#include "model/PointTypes.h"
#include "view/MapRenderer.h"

namespace kuvo {
namespace {

using test::CTempConfig;

// Every test point is an offset from this origin. Make adds it to turn an offset into world
// coordinates, and At adds it again to turn an offset into a pixel, so a test can name a place by
// the same small numbers on both sides.
constexpr double X0 = 3500000, Y0 = 5800000;

// A compact literal for one test point. Name and code default to empty, so a three-value brace
// entry such as {100, 0, 0} fills only x, y and type.
struct oP {
    double x, y;  // metres from (X0, Y0)
    int type;
    const char* name = "";
    const char* code = "";
};

// Each test gets a fresh document, renderer and image. It builds points with Add, paints with
// Paint, then reads pixels through At, which uses the transform of the last paint. At therefore
// gives meaningful positions only after a Paint.
class Map : public ::testing::Test {
protected:
    // The members are built in declaration order: config, then app and ui, then doc. So app and ui
    // exist before doc is handed them.
    Map() : doc(app, ui) {
        // Starts from a default-constructed oSettings, so each test differs from the defaults only
        // in the switches it sets itself.
        doc.settings = oSettings{};
        // The grid lines would run through the round numbers looked at here.
        doc.settings.Gitter = false;
        // Together with meridian 9, this gives the coordinate tag that the caption test below
        // expects to find after the title.
        doc.project.koorType = kGaussKrueger;
        doc.project.meridian = 9;
    }

    // Used directly when a test sets fields that Make leaves alone, such as sats and dop.
    void Put(const oPunkt& p) { doc.project.AddPoint(p); }
    // Turns an offset into a full point. For example, {20, 30, t} becomes x = 3500020, y =
    // 5800030, with height always 100.
    oPunkt Make(const oP& p) {
        oPunkt pt;
        pt.x = X0 + p.x;
        pt.y = Y0 + p.y;
        pt.type = p.type;
        pt.name = p.name;
        pt.code = p.code;
        pt.height = 100;
        return pt;
    }
    void Add(const oP& p) { Put(Make(p)); }
    // Adds the points in list order. In these tests the points after a kTypeNewArea or
    // kTypeNewLine entry are the vertices of that figure, so order matters.
    void Add(std::initializer_list<oP> points) {
        for (const oP& p : points) Add(p);
    }

    // Paints at 800 x 600 at 96 dpi; the window fits the project.
    void Paint(int w = 800, int h = 600) {
        // Recomputing first lets the window fit every point added since the last paint.
        doc.project.Recompute(Remeasure::kExtentAndFigures);
        image = QImage(w, h, QImage::Format_RGB32);
        // 3780 dots per metre is 96 dots per inch (3780 / 39.37 ≈ 96.0).
        image.setDotsPerMeterX(3780);
        image.setDotsPerMeterY(3780);
        // ASSERT inside a void helper ends only this helper. The test body goes on, but the
        // failure is still recorded.
        ASSERT_TRUE(map.Paint(image, doc));
    }

    QPoint At(double dx, double dy) const {
        int px, py;
        map.tf.WorldToScreen(X0 + dx, Y0 + dy, px, py);
        return {px, py};
    }
    // Format_RGB32 pixels carry an alpha byte of 0xFF. Masking it off lets them compare with plain
    // RGB constants such as kWhite.
    QRgb Pixel(const QPoint& p) const { return image.pixel(p) & 0xFFFFFF; }
    QRgb PixelAt(double dx, double dy) const { return Pixel(At(dx, dy)); }
    // Brings a colour value as the settings hold it, through ToQColor, into the same masked RGB
    // form that Pixel returns.
    static QRgb Q(std::uint32_t bgr) { return ToQColor(bgr).rgb() & 0xFFFFFF; }

    // Counts pixels whose qGray is below 100 inside r, edges included. The grid grey of 140
    // therefore never counts. valid() skips pixels off the image, so a rectangle may reach past
    // the picture's edge.
    int CountDark(const QRect& r) const {
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                if (image.valid(x, y) && qGray(image.pixel(x, y)) < 100) ++n;
        return n;
    }

    // Declared first, so the temporary configuration is in place before app and doc are
    // constructed.
    CTempConfig config;
    oAppState app;
    CSilentUi ui;
    CKuvoDoc doc;
    CMapRenderer map;
    QImage image;
};

const QRgb kWhite = 0xFFFFFF, kBlack = 0;

// --- areas ------------------------------------------------------------------------

TEST_F(Map, AFilledFieldShowsItsColourAndItsSubtractionAreaAWhiteHole) {
    // With FlVario off, every field is expected in the single colour ColFlaeche. The next test
    // leaves it on and gets a colour per code.
    doc.settings.FlVario = false;
    // A 100 m square whose 20 m square hole, 40..60 on both axes, comes last in the list.
    Add({{0, 0, kTypeNewArea},
         {100, 0, 0},
         {100, 100, 0},
         {0, 100, 0},
         {40, 40, kTypeSubtraction},
         {60, 40, kTypeSubtraction},
         {60, 60, kTypeSubtraction},
         {40, 60, kTypeSubtraction}});
    Paint();
    EXPECT_EQ(PixelAt(20, 20), Q(doc.settings.ColFlaeche));
    EXPECT_EQ(PixelAt(80, 80), Q(doc.settings.ColFlaeche));
    EXPECT_EQ(PixelAt(50, 50), kWhite) << "the hole ends the point sequence and is still cut out";
    EXPECT_EQ(PixelAt(-5, 50), kWhite) << "outside the field";
}

// The first field carries code "C7" and is expected in colour index 7. The second, without a code,
// is expected in index 8.
TEST_F(Map, FieldColoursFollowTheirCodeWhenEachAreaHasItsOwnColour) {
    Add({{0, 0, kTypeNewArea, "", "C7"},
         {100, 0, 0},
         {100, 100, 0},
         {0, 100, 0},
         {200, 0, kTypeNewArea},
         {300, 0, 0},
         {300, 100, 0},
         {200, 100, 0}});
    Paint();
    EXPECT_EQ(PixelAt(50, 50), Q(AreaColour(doc.settings.ColFlaeche, 7)));
    EXPECT_EQ(PixelAt(250, 50), Q(AreaColour(doc.settings.ColFlaeche, 8)));
    // Ensures the two colours differ, so the two checks above could not both pass with one colour.
    EXPECT_NE(Q(AreaColour(doc.settings.ColFlaeche, 7)), Q(AreaColour(doc.settings.ColFlaeche, 8)));
}

TEST_F(Map, AFieldShownAsOutlineIsAClosedBlackRingWithAWhiteInside) {
    doc.settings.Fill = false;
    Add({{0, 0, kTypeNewArea}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}});
    Paint();
    EXPECT_EQ(PixelAt(50, 50), kWhite);
    const QPoint a = At(0, 0), d = At(0, 100), b = At(100, 0);
    // The midpoint of the left edge, from (0,100) back to (0,0). No later point in the list leads
    // there, so only the ring's closing produces black here.
    EXPECT_EQ(Pixel(QPoint(a.x(), (a.y() + d.y()) / 2)), kBlack) << "the closing edge back to the first point";
    EXPECT_EQ(Pixel(QPoint((a.x() + b.x()) / 2, a.y())), kBlack);
}

// Vertex count: (0,0), 39,997 points from the loop, then three corners, giving 40,001, as asserted
// below. The bottom points lie about 2.5 mm apart (100 / 39998 m).
TEST_F(Map, AFieldOfFortyThousandVerticesIsFilledWhole) {
    doc.settings.FlVario = false;
    // 39,998 vertices along the bottom edge; the field's top corners come
    // last, far beyond any fixed-size vertex buffer.
    Add({0, 0, kTypeNewArea});
    for (int i = 1; i < 39998; ++i) Add({i * 100.0 / 39998, 0, 0});
    Add({{100, 0, 0}, {100, 100, 0}, {0, 100, 0}});
    ASSERT_EQ(doc.project.Count(), 40001);
    Paint();
    // (50, 80) lies in the upper part, which is filled only if the top corners, the last vertices,
    // are used.
    EXPECT_EQ(PixelAt(50, 80), Q(doc.settings.ColFlaeche));
    EXPECT_EQ(PixelAt(10, 50), Q(doc.settings.ColFlaeche));
}

TEST_F(Map, ASubtractionAreaOfFortyThousandVerticesIsCutOutWhole) {
    doc.settings.FlVario = false;
    Add({{0, 0, kTypeNewArea}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}});
    // The hole's bottom edge has 39,998 vertices from x = 10 to just below 90. Its remaining three
    // corners come after them.
    for (int i = 0; i < 39998; ++i) Add({10 + i * 80.0 / 39998, 10, kTypeSubtraction});
    Add({{90, 10, kTypeSubtraction}, {90, 90, kTypeSubtraction}, {10, 90, kTypeSubtraction}});
    Paint();
    // Inside the hole's upper half, which only its late vertices close off.
    EXPECT_EQ(PixelAt(50, 70), kWhite);
    EXPECT_EQ(PixelAt(5, 50), Q(doc.settings.ColFlaeche));
}

// --- lines ----------------------------------------------------------------------------

TEST_F(Map, LinesTakeTheColourOfTheirCoding) {
    // Solutions are 2, 2, 0. So the first segment has both ends at 2, and the second joins a 2 to
    // a 0.
    Add({{0, 0, kTypeNewLine}, {100, 0, kTypeLine}, {200, 0, kTypeLine}});
    doc.project.Edit(0)->solution = 2;
    doc.project.Edit(1)->solution = 2;
    doc.project.Edit(2)->solution = 0;
    // Every point gets the same satellite count, so between the two segments only the solution
    // differs.
    doc.project.EditPoints([&](oPunkt& p) { p.sats = 8; });
    doc.settings.ViewCode = kCodeFix;
    doc.settings.LineBright = 3;
    Paint();
    EXPECT_EQ(PixelAt(50, 0), Q(FixColour(2))) << "a fixed segment is green";
    EXPECT_EQ(PixelAt(150, 0), Q(FixColour(0))) << "a segment shows its worse end";
}

TEST_F(Map, ManyColouredLinesGetOneColourEach) {
    // Each line is expected to take its own index in order: the first line index 1, the second
    // index 2.
    doc.settings.ColLine = kColourPerArea;
    doc.settings.LineBright = 3;
    Add({{0, 0, kTypeNewLine}, {100, 0, kTypeLine}, {0, 50, kTypeNewLine}, {100, 50, kTypeLine}});
    Paint();
    EXPECT_EQ(PixelAt(50, 0), Q(AreaColour(kColourPerArea, 1)));
    EXPECT_EQ(PixelAt(50, 50), Q(AreaColour(kColourPerArea, 2)));
    EXPECT_NE(Q(AreaColour(kColourPerArea, 1)), Q(AreaColour(kColourPerArea, 2)));
}

TEST_F(Map, ALineFarOutsideTheWindowDoesNotHideTheVisibleOne) {
    doc.settings.LineBright = 3;
    Add({{0, 0, kTypeNewLine}, {100, 0, kTypeLine}, {100, 100, kTypeLine}});
    doc.project.Recompute(Remeasure::kExtentAndFigures);
    // The first paint fits the window to the whole line. The window is then narrowed by hand
    // below.
    Paint();
    // Zoomed in to 1:1: the far vertices are clamped, the line through the
    // middle still shows.
    doc.settings.Masstab = 1;
    // A 20 m by 20 m window around (50, 0). The vertex (100, 100) lies far outside it, and (100,
    // 0) lies 40 m beyond its right edge.
    map.tf.winMinX = X0 + 40, map.tf.winMaxX = X0 + 60, map.tf.winMinY = Y0 - 10, map.tf.winMaxY = Y0 + 10;
    // The image from the first paint is reused. Clearing it keeps an old line pixel from passing
    // the check.
    image.fill(Qt::white);
    // Called directly rather than through the fixture's Paint, so no Recompute runs to refit the
    // window set above.
    ASSERT_TRUE(map.Paint(image, doc));
    EXPECT_EQ(PixelAt(50, 0), Q(doc.settings.ColLine));
}

// --- point symbols ---------------------------------------------------------------------

TEST_F(Map, PointSymbolsStandAtTheirPointsInTheirColours) {
    // Symbols are off by default, as the test further below shows.
    doc.settings.Punkte = true;
    // Each number is a point type. The messages of the checks below name the symbol and colour
    // expected for it.
    Add({{0, 0, kTypeSingle},
         {100, 0, 33},
         {200, 0, 36},
         {0, 100, 38},
         {100, 100, 45},
         {200, 100, 28},
         {300, 100, 20}});
    Paint();
    const QPoint single = At(0, 0);
    EXPECT_EQ(Pixel(single), kBlack) << "the centre dot of a single point";
    EXPECT_EQ(Pixel(single + QPoint(1, 0)), kWhite) << "inside its white circle";
    // dotRadius pixels to the right of the centre lands on the ring.
    EXPECT_EQ(Pixel(single + QPoint(map.dotRadius, 0)), kBlack) << "its ring";
    EXPECT_EQ(PixelAt(100, 0), qRgb(255, 0, 0) & 0xFFFFFF) << "Kreis rot";
    EXPECT_EQ(PixelAt(200, 0), qRgb(0, 0, 255) & 0xFFFFFF) << "Kreis blau";
    EXPECT_EQ(Pixel(At(0, 100) + QPoint(0, 2)), qRgb(255, 0, 0) & 0xFFFFFF) << "Dreieck rot";
    EXPECT_EQ(PixelAt(100, 100), qRgb(255, 0, 0) & 0xFFFFFF) << "Quadrat rot";
    // Two pixels inside the left edge of the symbol, which is symbolSize wide.
    EXPECT_EQ(Pixel(At(200, 100) + QPoint(-map.symbolSize / 2 + 2, 0)), qRgb(0, 0, 255) & 0xFFFFFF)
        << "GC Wherigo: a blue disc";
    EXPECT_EQ(Pixel(At(200, 100) + QPoint(1, 0)), kWhite) << "with a white triangle";
    EXPECT_EQ(Pixel(At(300, 100) + QPoint(0, -2)), qRgb(0, 150, 0) & 0xFFFFFF) << "GC Tradi: green lid";
}

TEST_F(Map, EveryGeocacheTypeDrawsSomethingAtItsPoint) {
    doc.settings.Punkte = true;
    // Types 20 to 32, thirteen in all, 100 m apart along one row.
    for (int t = 20; t <= 32; ++t) Add({(t - 20) * 100.0, 0, t});
    Paint();
    for (int t = 20; t <= 32; ++t) {
        const QPoint p = At((t - 20) * 100.0, 0);
        const int r = map.symbolSize / 2;
        int coloured = 0;
        // Scans a square of side symbolSize + 1 around the point. More than 8 non-white pixels
        // count as a drawn symbol.
        for (int y = p.y() - r; y <= p.y() + r; ++y)
            for (int x = p.x() - r; x <= p.x() + r; ++x)
                if ((image.pixel(x, y) & 0xFFFFFF) != kWhite) ++coloured;
        EXPECT_GT(coloured, 8) << "type " << t;
    }
}

TEST_F(Map, WithoutThePointSwitchNoSymbolIsDrawn) {
    Add({{0, 0, kTypeSingle}, {100, 0, 33}, {100, 100, kTypeSingle}});
    Paint();
    EXPECT_EQ(PixelAt(0, 0), kWhite);
    EXPECT_EQ(PixelAt(100, 0), kWhite);
}

TEST_F(Map, ACodedPointShowsItsColourCircleInsteadOfItsSymbol) {
    doc.settings.Punkte = true;
    doc.settings.ViewCode = kCodeSats;
    Add({{0, 0, kTypeSingle}, {100, 0, kTypeSingle}, {200, 0, 33}});
    doc.project.Edit(0)->sats = 30;
    doc.project.Edit(1)->sats = 3;
    // 30 and 3 satellites each have a SatColour. A count of 0 leaves the point uncoded.
    doc.project.Edit(2)->sats = 0;  // no quality: the plain symbol
    Paint();
    EXPECT_EQ(PixelAt(0, 0), Q(SatColour(30)));
    EXPECT_EQ(PixelAt(100, 0), Q(SatColour(3)));
    EXPECT_EQ(PixelAt(200, 0), qRgb(255, 0, 0) & 0xFFFFFF) << "a red circle without satellites keeps its symbol";
}

TEST_F(Map, APdopBelowHalfHidesTheSymbolButDrawsNoCircle) {
    doc.settings.Punkte = true;
    doc.settings.ViewCode = kCodePdop;
    oPunkt p = Make({0, 0, kTypeSingle});
    p.sats = 7;
    // A PDOP of 0.3 is below the half that the test name gives as the limit.
    p.dop = 0.3f;
    Put(p);
    Paint();
    const QPoint c = At(0, 0);
    // A 13 by 13 pixel square around the point must hold no dark pixel.
    EXPECT_EQ(CountDark(QRect(c - QPoint(6, 6), c + QPoint(6, 6))), 0);
}

TEST_F(Map, WithDifferenceCodingPointsWithoutPartnerShowNothing) {
    doc.settings.Punkte = true;
    doc.settings.Besch = true;
    doc.settings.ViewCode = kCodeDiff;
    Add({{0, 0, kTypeSingle, "A"},
         {100, 0, kTypeSingle, "B"},
         {50, 0, kTypeSingle, "C"},
         {50.02, 0.02, kTypeSingle, "C"}});
    // Point 2 names index 3 as its ref, and diffStart is 3. A and B have no such partner.
    doc.project.diffStart = 3;
    doc.project.Edit(2)->ref = 3;
    Paint();
    const QPoint a = At(0, 0);
    // The box runs from 8 px up and left of A to 40 px right and 20 px below it, where a symbol,
    // circle or right-hand label would fall.
    EXPECT_EQ(CountDark(QRect(a - QPoint(8, 8), a + QPoint(40, 20))), 0) << "neither symbol, circle nor label";
    // C's vector is magnified 1000 times: 20 m to the north-east.
    EXPECT_EQ(PixelAt(60, 10), qRgb(255, 0, 0) & 0xFFFFFF) << "the difference vector";
}

// --- labels ---------------------------------------------------------------------------

TEST_F(Map, LabelsStandWhereTheirMarkSendsThem) {
    doc.settings.Punkte = true;
    doc.settings.Besch = true;
    doc.settings.HeightText = 12;
    // The labelled points stand well inside the frame, away from its labels.
    Add({{-500, -500, kTypeSingle},
         {0, 0, kTypeSingle, "Hof"},
         {0, 300, kTypeSingle, ",Hof"},
         {300, 0, kTypeSingle, "`Hof"},
         {300, 300, kTypeSingle, "\xB4Hof"},
         {800, 800, kTypeSingle}});
    Paint();
    const int s = 60, m = 6;  // look beyond the symbol
    // Each helper is a 60 px deep band, kept 6 px clear of the symbol. Screen y grows downwards,
    // so "below" means larger y. For c = (400, 300), right & below covers x 406..465 and y
    // 306..359.
    auto right = [&](QPoint c) { return QRect(c.x() + m, c.y() - s, s, 2 * s); };
    auto left = [&](QPoint c) { return QRect(c.x() - m - s, c.y() - s, s, 2 * s); };
    auto above = [&](QPoint c) { return QRect(c.x() - s, c.y() - s, 2 * s, s - m); };
    auto below = [&](QPoint c) { return QRect(c.x() - s, c.y() + m, 2 * s, s); };
    const QPoint plain = At(0, 0), comma = At(0, 300), grave = At(300, 0), acute = At(300, 300);
    EXPECT_GT(CountDark(right(plain) & below(plain)), 10);
    EXPECT_EQ(CountDark(left(plain)), 0);
    EXPECT_GT(CountDark(left(comma) & below(comma)), 10);
    EXPECT_EQ(CountDark(right(comma)), 0);
    EXPECT_GT(CountDark(left(grave) & above(grave)), 10);
    EXPECT_EQ(CountDark(below(grave)), 0);
    EXPECT_GT(CountDark(right(acute) & above(acute)), 10);
    EXPECT_EQ(CountDark(left(acute)), 0);
    EXPECT_EQ(CountDark(below(acute)), 0);
}

TEST_F(Map, ALabelOnAFieldStandsOnWhiteWhenFreeTextIsOn) {
    doc.settings.FlVario = false;
    doc.settings.Punkte = doc.settings.Besch = true;
    doc.settings.HeightText = 12;
    Add({{0, 0, kTypeNewArea}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}, {30, 50, kTypeSingle, "MMMM"}});
    Paint();
    const QPoint c = At(30, 50);
    int white = 0;
    // Samples 22 pixels of one row just below the label's baseline height, starting 8 px right of
    // the point, where the text stands on the field.
    for (int x = c.x() + 8; x < c.x() + 30; ++x)
        if (Pixel(QPoint(x, c.y() + 2)) == kWhite) ++white;
    EXPECT_GT(white, 3);

    // The fixture's Paint makes a new picture, so this count sees only the second paint.
    doc.settings.FreeText = false;
    Paint();
    white = 0;
    for (int x = c.x() + 8; x < c.x() + 30; ++x)
        if (Pixel(QPoint(x, c.y() + 2)) == kWhite) ++white;
    EXPECT_EQ(white, 0);
}

TEST_F(Map, SegmentLengthsAreWrittenAlongTheEdges) {
    doc.settings.Fill = false;
    doc.settings.Laengen = true;
    Add({{0, 0, kTypeNewArea}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}});
    Paint();
    const QPoint mid = At(50, 0);
    // An 80 by 28 pixel box centred on the edge's midpoint, ending 2 px above the edge.
    EXPECT_GT(CountDark(QRect(mid.x() - 40, mid.y() - 30, 80, 28)), 10) << "the text above the bottom edge";
}

// --- frame, grid, legend -------------------------------------------------------------------

TEST_F(Map, TheFrameHasAGraduatedBandAndTheGridIsGrey) {
    doc.settings.Gitter = true;
    Add({{0, 0, kTypeSingle}, {1000, 700, kTypeSingle}});
    Paint();
    const CViewTransform& tf = map.tf;
    // Screen y of the window's bottom, the lower edge of the frame.
    const int bottom = tf.WorldToScreenY(tf.winMinY);
    const int left = tf.WorldToScreenX(tf.winMinX), right = tf.WorldToScreenX(tf.winMaxX);
    int black = 0, white = 0;
    // The row lies inside the graduated band. For example, if t is 6 and MmToPixels(1.3) is 5,
    // then min gives 5, half is 2, and the row is bottom + 2. A band of this depth is expected to
    // alternate black and white along its length.
    const int t = (tf.FrameWidth() + tf.FrameHeight()) / 200;
    const int row = bottom + std::max(1, std::min(t, tf.MmToPixels(1.3)) / 2);
    for (int x = left + 2; x < right - 2; ++x) {
        const QRgb c = image.pixel(x, row) & 0xFFFFFF;
        black += c == kBlack;
        white += c == kWhite;
    }
    EXPECT_GT(black, 20) << "black pieces in the band";
    EXPECT_GT(white, 20) << "white pieces between them";
    // A grid column: a grey pixel in the middle of the map height.
    int grey = 0;
    const int mid = (tf.frameRect.top + bottom) / 2;
    for (int x = left + 2; x < right - 2; ++x)
        grey += (image.pixel(x, mid) & 0xFFFFFF) == (qRgb(140, 140, 140) & 0xFFFFFF);
    EXPECT_GT(grey, 1);
}

TEST_F(Map, WithoutTheGridNoGreyLinesCrossTheMap) {
    doc.settings.Gitter = false;
    Add({{0, 0, kTypeSingle}, {1000, 700, kTypeSingle}});
    Paint();
    const CViewTransform& tf = map.tf;
    const int mid = (tf.frameRect.top + tf.frameRect.bottom) / 2;
    // Symbols are off and the grid is off, so nothing should mark the middle row of the frame.
    for (int x = tf.frameRect.left + 2; x < tf.frameRect.right - 2; ++x)
        ASSERT_EQ(image.pixel(x, mid) & 0xFFFFFF, kWhite) << x;
}

TEST_F(Map, TheLegendExplainsTheActiveCodingInsteadOfTheScaleBar) {
    doc.settings.ViewCode = kCodeSats;
    doc.settings.Punkte = true;
    Add({{0, 0, kTypeSingle}, {1000, 700, kTypeSingle}});
    Paint();
    const CViewTransform& tf = map.tf;
    const int left = tf.WorldToScreenX(tf.winMinX);
    // The ramp is expected to span 0.3 of the frame width from its left edge. With a frame width
    // of 700, P is 210, so the samples at fractions 0.5 and 0.125 lie at left + 105 and left + 26.
    const int P = static_cast<int>(0.3 * tf.FrameWidth());
    // Somewhere in the legend box, the colour ramp of the satellites.
    bool found = false;
    // Searches the 40 rows above the page bottom for a row where both samples match their ramp
    // colours.
    for (int y = tf.pageRect.bottom - 40; y < tf.pageRect.bottom && !found; ++y)
        found = (image.pixel(left + P / 2, y) & 0xFFFFFF) == Q(LegendColour(LegendCoding::Sats, 0.5, 0, 0)) &&
                (image.pixel(left + P / 8, y) & 0xFFFFFF) == Q(LegendColour(LegendCoding::Sats, 0.125, 0, 0));
    EXPECT_TRUE(found);
}

TEST_F(Map, TheNumericScaleIsWhatTheFrameShows) {
    Add({{0, 0, kTypeSingle}, {1000, 700, kTypeSingle}});
    Paint();
    EXPECT_EQ(map.tf.scaleDenominator, map.tf.CurrentScale());
    EXPECT_GT(map.tf.scaleDenominator, 1000);
    // rfind(..., 0) == 0 means "begins with". The caption starts with the point count, the file
    // name without its extension, the coordinate tag and the scale.
    EXPECT_EQ(map.Caption(doc, "Feld.prj").rfind("2 Punkte - Feld - GK9\xB0- 1:", 0), 0u);
}

TEST_F(Map, AGeographicProjectAtTheWorldScaleDrawsTheWholeGlobe) {
    doc.settings.Gitter = true;
    doc.project.koorType = kGeographic;
    oPunkt p;
    p.x = 10;
    p.y = 50;
    p.type = kTypeSingle;
    doc.project.AddPoint(p);
    Paint();
    // The world scale index only takes effect from the second paint.
    doc.settings.Masstab = kWorldScaleIndex;  // chosen once the window shows the project
    Paint();
    EXPECT_EQ(map.tf.winMinX, -180);
    EXPECT_EQ(map.tf.winMaxY, 90);
    // The equator is drawn thick through the middle of the frame.
    const int y = map.tf.WorldToScreenY(0), x = map.tf.WorldToScreenX(0);
    // Five pixels right of the screen position of (0, 0), on the equator.
    EXPECT_NE(image.pixel(x + 5, y) & 0xFFFFFF, kWhite);
}

// --- paint control -------------------------------------------------------------------------

TEST_F(Map, EscStopsThePointLoopsButTheFrameIsStillDrawn) {
    doc.settings.FlVario = false;
    Add({{0, 0, kTypeNewArea}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}});
    // Set before painting: the fill must be skipped, while the frame corner is still drawn black.
    map.abortPaint = true;
    Paint();
    EXPECT_EQ(PixelAt(50, 50), kWhite);
    const QPoint corner(map.tf.WorldToScreenX(map.tf.winMinX), map.tf.WorldToScreenY(map.tf.winMinY));
    EXPECT_EQ(Pixel(corner), kBlack);
    EXPECT_FALSE(map.abortPaint) << "the next paint draws everything again";
    Paint();
    EXPECT_EQ(PixelAt(50, 50), Q(doc.settings.ColFlaeche));
}

TEST_F(Map, APaintRequestDuringAPaintIsDropped) {
    Add({{0, 0, kTypeSingle}});
    Paint();
    // Marks a paint as already running. The request below must then return false without painting.
    map.painting = true;
    QImage other(100, 100, QImage::Format_RGB32);
    EXPECT_FALSE(map.Paint(other, doc));
    map.painting = false;
}

TEST_F(Map, AnEmptyProjectShowsAFrameAndNoPoints) {
    Paint();
    // With no points, the window is expected to be centred on 1.5 on both axes.
    EXPECT_DOUBLE_EQ((map.tf.winMinX + map.tf.winMaxX) / 2, 1.5);
    EXPECT_DOUBLE_EQ((map.tf.winMinY + map.tf.winMaxY) / 2, 1.5);
    EXPECT_EQ(map.Caption(doc, "Neu").rfind("0 Punkte - Neu - GK", 0), 0u);
}

TEST_F(Map, AWindowWithoutHeightPaintsNothing) {
    Add({{0, 0, kTypeSingle}});
    // One pixel high: Paint must refuse, and must not leave painting set.
    QImage flat(400, 1, QImage::Format_RGB32);
    EXPECT_FALSE(map.Paint(flat, doc));
    EXPECT_FALSE(map.painting);
}

// --- live segment --------------------------------------------------------------------------

TEST_F(Map, ARecordedPointExtendsTheLineAtOnce) {
    doc.settings.LineBright = 3;
    Add({{0, 0, kTypeNewLine}, {100, 0, kTypeLine}, {200, 100, kTypeSingle}});
    Paint();
    // No segment has reached (100, 50) yet.
    EXPECT_EQ(PixelAt(100, 50), kWhite);
    // The last point is a single point, which cannot extend the line, so the call returns false.
    EXPECT_TRUE(map.DrawLiveSegment(image, doc, false) == false) << "a single point is no line point";
    // Removing the single point lets the new line point follow (100, 0) directly.
    doc.project.RemovePoint(2);
    Add({100, 100, kTypeLine});
    // Draws only the new segment from (100, 0) to (100, 100) into the existing picture, with no
    // full repaint.
    EXPECT_TRUE(map.DrawLiveSegment(image, doc, false));
    EXPECT_EQ(PixelAt(100, 50), Q(doc.settings.ColLine));
    Add({0, 100, kTypeLine});
    EXPECT_TRUE(map.DrawLiveSegment(image, doc, false));
    EXPECT_EQ(PixelAt(50, 100), Q(doc.settings.ColLine));
}

TEST_F(Map, TheFirstRecordedPointOfAnEmptyProjectDrawsNothing) {
    Paint();
    Add({0, 0, kTypeNewLine});
    // Returns true even though a lone first point has nothing to join.
    EXPECT_TRUE(map.DrawLiveSegment(image, doc, false));
}

}  // namespace
}  // namespace kuvo

namespace kuvo {
namespace {

// In a narrow window a long title gives way: the scale and the scale bar
// along the bottom look the same whether there is a title or not.
TEST_F(Map, TheFooterTitleNeverCoversTheScaleOrTheScaleBar) {
    doc.settings.ShowMass = true;
    Add({{0, 0, kTypeSingle, "A"}, {400, 300, kTypeSingle, "B"}});
    // The narrow widths force the title to give way. 800 leaves it room.
    for (const int width : {300, 420, 800}) {
        SCOPED_TRACE(width);
        doc.project.titel.clear();
        Paint(width, 300);
        // Paint builds a new QImage, so this copy keeps the picture without a title.
        const QImage without = image;
        doc.project.titel = "Schlag am M\xFChlbach hinter dem alten Kirchweg, Nordteil";
        Paint(width, 300);
        const oRect& f = map.tf.frameRect;
        // Below the frame the title only paints where the picture without it
        // was white: it covers neither the scale nor the scale bar.
        int changed = 0;
        // Below the frame, any pixel the title changed must have been white before. A changed dark
        // pixel would mean the title covers the scale or the scale bar.
        for (int y = f.bottom + 2; y < 300; ++y)
            for (int x = 0; x < width; ++x)
                if (image.pixel(x, y) != without.pixel(x, y)) {
                    ++changed;
                    ASSERT_EQ(without.pixel(x, y) & 0xFFFFFF, 0xFFFFFFu) << x << "," << y;
                }
        EXPECT_GT(changed, 0) << "the title is drawn";
    }
}

// In a low or a tall window the large font of the footer reached up into
// the coordinates below the frame.
TEST_F(Map, TheFooterNeverCoversTheCoordinatesBelowTheFrame) {
    Add({{0, 0, kTypeSingle, "A"}, {400, 300, kTypeSingle, "B"}});
    // Low, tall, narrow and wide windows, so the footer's font size varies widely.
    for (const auto& [w, h] : {std::pair{300, 200}, {420, 320}, {600, 1200}, {1400, 380}, {1000, 700}, {2400, 1300}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        doc.settings.ShowMass = false;
        doc.project.titel.clear();
        Paint(w, h);
        const QImage without = image;
        doc.settings.ShowMass = true;
        doc.project.titel = "Gro\337e Wiese am M\xFChlbach";
        Paint(w, h);
        // Both marks come from the second paint. The footer's top must lie below the grid labels'
        // bottom.
        ASSERT_GT(map.gridLabelsBottom, 0);
        EXPECT_GT(map.footerTop, map.gridLabelsBottom);
        for (int y = map.tf.frameRect.bottom + 2; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (image.pixel(x, y) != without.pixel(x, y)) {
                    ASSERT_EQ(without.pixel(x, y) & 0xFFFFFF, 0xFFFFFFu) << x << "," << y;
                }
    }
}

// Two points on one spot (a hole's closing vertex, the corner repeated after
// a hole): one label for one text, the second text below the first.
TEST_F(Map, LabelsOfPointsOnOneSpotAreNotPrintedOverEachOther) {
    doc.settings.Punkte = doc.settings.Besch = true;
    doc.settings.FreeText = false;
    doc.settings.HeightText = 12;
    Add({{0, 0, kTypeSingle, "MMMM"},
         {0, 0, kTypeSingle, "MMMM"},
         {300, 0, kTypeSingle, "Teich"},
         {300, 0, kTypeSingle, "WWWW"},
         {-300, -300, kTypeSingle},
         {600, 300, kTypeSingle}});
    Paint();
    // One line of label text in pixels. band(c, row) is the 60 px wide line at text row `row`,
    // starting 4 px right of the point.
    const int gh = QFontMetrics(map.LabelFont()).height();
    const auto band = [&](QPoint c, int row) { return QRect(c.x() + 4, c.y() + row * gh, 60, gh); };
    const QPoint same = At(0, 0), two = At(300, 0);
    EXPECT_GT(CountDark(band(same, 0)), 10);
    // Two points with one text print it once, so the second row stays empty.
    EXPECT_EQ(CountDark(band(same, 1)), 0) << "the same text once";
    EXPECT_GT(CountDark(band(two, 0)), 10);
    // Two texts on one spot are stacked, the second one a line lower.
    EXPECT_GT(CountDark(band(two, 1)), 10) << "the second text below the first";
}

// --- the printed page -------------------------------------------------------------

// A4 at 300 dpi.
constexpr int kA4Long = 3508, kA4Short = 2480;
// 300 / 25.4 ≈ 11.81 page pixels per millimetre.
constexpr double kPagePixelsPerMm = 300 / 25.4;

// Width and height in millimetres of what shows in colour c.
QSizeF ExtentMm(const QImage& page, QRgb c) {
    // The bounding box of every pixel in colour c, converted to millimetres. A 1181 px wide box
    // gives about 100 mm. With no such pixel, the box stays empty and the size is 0 by 0.
    QRect box;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if ((page.pixel(x, y) & 0xFFFFFF) == c) box |= QRect(x, y, 1, 1);
    return {box.width() / kPagePixelsPerMm, box.height() / kPagePixelsPerMm};
}

TEST_F(Map, APrintedPageHoldsAFixedScaleOnALandscapeAndOnAPortraitSheet) {
    doc.settings.FlVario = false;
    Add({{0, 0, kTypeNewArea}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}});
    struct Case {
        int w, h;
        int scaleIndex;
        double mm;
    } cases[] = {{kA4Long, kA4Short, 10, 100}, {kA4Short, kA4Long, 10, 100}, {kA4Long, kA4Short, 12, 40}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h) +
                     " at 1:" + std::to_string(static_cast<int>(ScaleEntry(c.scaleIndex))));
        doc.settings.Masstab = 0;
        // The transform and scale are reset so each case fits the field afresh before its print.
        map.tf = CViewTransform{};
        Paint();  // the window first shows the field, as before every print
        doc.settings.Masstab = c.scaleIndex;
        QImage page(c.w, c.h, QImage::Format_RGB32);
        page.fill(Qt::white);
        QPainter p(&page);
        ASSERT_TRUE(map.PaintPage(p, page.rect(), 300, 16, doc));
        p.end();
        const QSizeF field = ExtentMm(page, Q(doc.settings.ColFlaeche));
        // 0.5 mm is about 6 page pixels of tolerance.
        EXPECT_NEAR(field.width(), c.mm, 0.5);
        EXPECT_NEAR(field.height(), c.mm, 0.5);
    }
}

TEST_F(Map, APrintedPageHasItsCreditAndTheWindowKeepsItsLayout) {
    Add({{0, 0, kTypeSingle, "A"}, {10, 0, kTypeSingle, "B"}});
    Paint();
    // A copy of the window's transform and paint count, compared after the print to show that
    // PaintPage leaves them unchanged.
    const CViewTransform screen = map.tf;
    const int paints = map.paints;
    QImage page(kA4Long, kA4Short, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter p(&page);
    ASSERT_TRUE(map.PaintPage(p, page.rect(), 300, 16, doc));
    p.end();
    // The credit line at the bottom right of the sheet, the scale bar and
    // the scale at the bottom left and right of the frame.
    const int bottom = static_cast<int>(205 * kPagePixelsPerMm);
    auto darkIn = [&page](const QRect& r) {
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) n += qGray(page.pixel(x, y)) < 100;
        return n;
    };
    EXPECT_GT(darkIn(QRect(QPoint(kA4Long - 600, bottom - 60), QPoint(kA4Long - 1, kA4Short - 1))), 50) << "credit";
    // The first 101 columns of the same strip stay free of dark pixels.
    EXPECT_EQ(darkIn(QRect(QPoint(0, bottom - 60), QPoint(100, kA4Short - 1))), 0);
    // The window's transform, scale and paint count are as they were.
    EXPECT_EQ(map.tf.frameRect, screen.frameRect);
    EXPECT_EQ(map.tf.dpi, screen.dpi);
    EXPECT_FALSE(map.tf.printing);
    EXPECT_EQ(map.tf.winMinX, screen.winMinX);
    EXPECT_EQ(map.tf.scaleDenominator, screen.scaleDenominator);
    EXPECT_EQ(map.paints, paints);
}

}  // namespace
}  // namespace kuvo
