/*
 * Tests mouse hover over the map. HitTest picks the point under the cursor, PointTooltipText
 * builds the pipe-separated tooltip for it, and CHoverIndex must return the same point as the
 * linear walk. All cases share HoverFixture, whose transform is prepared again after Masstab is
 * set and whose scaleDenominator is copied from the current scale.
 */
#include "mapview/Hover.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "base/DateTime.h"
#include "model/PointTypes.h"
#include "support/Projects.h"

namespace kuvo {
namespace {

// A Gauss-Krüger view at 1 : 1000 on an 800 x 600 window.
struct HoverFixture {
    CFlaeche f = test::Project(kGaussKrueger);
    oSettings st;
    CViewTransform tf;
    HoverFixture() {
        st.Punkte = st.Linie = st.Area = true;
        f.AddPoint(test::Pt(3500000, 5800000, kTypeSingle, "A"));
        // 0.5 m at 1 : 1000 is 0.5 mm, about 1.9 px at 96 dpi.
        f.AddPoint(test::Pt(3500000.5, 5800000, kTypeSingle, "B"));  // within 2 px of A
        f.AddPoint(test::Pt(3500020, 5800010, kTypeNewLine, "L"));
        f.AddPoint(test::Pt(3500030, 5800010, kTypeLine));
        tf.ComputeLayout({0, 0, 800, 600}, 96, 16, false);
        tf.PrepareWindow(f, st, false);
        st.Masstab = 9;  // 1 : 1000
        tf.PrepareWindow(f, st, false);
        tf.scaleDenominator = tf.CurrentScale();
    }
    struct Px {
        int x, y;
    };
    // Screen pixel of project point i, through the same transform HitTest uses.
    Px At(int i) const {
        int x, y;
        tf.WorldToScreen(f.Points()[static_cast<std::size_t>(i)].x, f.Points()[static_cast<std::size_t>(i)].y, x, y);
        return {x, y};
    }
};

TEST(Hover, TheFirstShownPointWithinFourPixelsIsHit) {
    HoverFixture h;
    const auto a = h.At(0), l = h.At(2);
    const struct Case {
        const char* what;
        int dx, dy;
        bool punkte, linie;
        int at;  // 0: near A, 2: near the line start
        int expected;
    } cases[] = {
        {"two points 2 px apart: the first in order", 0, 0, true, true, 0, 0},
        {"3 px off still hits", 3, -3, true, true, 0, 0},
        {"4 px off misses", -4, 0, true, true, 0, -1},
        {"points switched off", 0, 0, false, true, 0, -1},
        {"line point shown", 1, 1, true, true, 2, 2},
        {"lines switched off", 1, 1, true, false, 2, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        h.st.Punkte = c.punkte, h.st.Linie = c.linie;
        const auto p = c.at == 0 ? a : l;
        // The hit area is a box, not a circle: (3, -3) lies 4.2 px away and hits, while (-4, 0) at
        // 4 px misses. Near A, both A and B lie under the cursor, and A wins by coming first.
        EXPECT_EQ(HitTest(h.f, h.tf, h.st, p.x + c.dx, p.y + c.dy), c.expected);
    }
}

TEST(Hover, TheTooltipNamesThePointAndMeasuresToThePointBefore) {
    HoverFixture h;
    oPunkt a = h.f.Point(0);
    a.code = "GP1";
    a.sats = 9, a.dop = 1.2f, a.solution = 2;
    a.time = ToJulian(14, 5, 2024, HoursOf(9, 30, 0));
    h.f.SetPoint(0, a);
    oPunkt b = h.f.Point(1);
    b.name = "Brunnen_Nord";
    b.time = ToJulian(15, 5, 2024, HoursOf(10, 31, 5));
    h.f.SetPoint(1, b);
    const std::string tipA = PointTooltipText(h.f, 0, -1, h.st, h.tf);
    // Fields are joined by '|': name, code, easting and northing, height, satellites and DOP,
    // solution 2 shown as fix, then time.
    EXPECT_EQ(tipA,
              "A|GP1|Re=  3500000m|Ho=  5800000m|H\xF6he:  100.000 m|SV: 9, DOP: 1.2|L\xF6sung: fix"
              "|Zeit: 14.05.2024, 09:30:00")
        << tipA;
    // B, then back to A: 0.5 m to the east, a day and an hour and five seconds later.
    const std::string tipB = PointTooltipText(h.f, 1, 0, h.st, h.tf);
    // The underscore in the name shows as a space. Against point 0, a row of 32 underscores comes
    // before distance and bearing: B lies 0.5 m east of A, so A is at 270 degrees from B.
    EXPECT_NE(tipB.find("Brunnen Nord|"), std::string::npos) << tipB;
    EXPECT_NE(tipB.find("|" + std::string(32, '_') + "|0.500m/270.0\xB0 zu A"), std::string::npos) << tipB;
    EXPECT_NE(tipB.find("|1 Tage,  01:01:05"), std::string::npos) << tipB;
    // A previous index equal to the shown one adds no distance, and an index past the end gives an
    // empty text.
    EXPECT_EQ(PointTooltipText(h.f, 0, 0, h.st, h.tf), tipA) << "no distance to itself";
    EXPECT_EQ(PointTooltipText(h.f, 7, -1, h.st, h.tf), "");
}

}  // namespace
}  // namespace kuvo

namespace kuvo {
namespace {

// The index gives the linear walk's answer everywhere: the first shown point
// in project order, also where points of several kinds crowd one pixel.
TEST(Hover, TheIndexAgreesWithTheWalkOverTheProject) {
    HoverFixture h;
    for (int i = 0; i < 400; ++i) {
        // Types follow i's divisibility so area, line, single and area points mix. The coordinates
        // i * 37 % 60 and i * 53 % 40 pack 400 points into 60 x 40 m, many sharing a pixel.
        const int type = i % 7 == 0 ? kTypeNewArea : i % 5 == 0 ? kTypeLine : i % 3 == 0 ? kTypeSingle : kTypeAreaPoint;
        h.f.AddPoint(test::Pt(3500000 + (i * 37 % 60), 5800000 + (i * 53 % 40), type));
    }
    // A point with a NaN northing must be skipped alike by the index and the walk.
    oPunkt lost = test::Pt(0, 0, kTypeSingle);
    lost.y = std::nan("");
    h.f.AddPoint(lost);
    // Lines are switched off so hidden kinds lie among shown ones.
    h.st.Linie = false;
    CHoverIndex index;
    index.Build(h.f);
    // Every third pixel of the window is compared.
    for (int px = 0; px < 800; px += 3)
        for (int py = 0; py < 600; py += 3)
            ASSERT_EQ(index.HitTest(h.f, h.tf, h.st, px, py), HitTest(h.f, h.tf, h.st, px, py)) << px << "," << py;
}

}  // namespace
}  // namespace kuvo
