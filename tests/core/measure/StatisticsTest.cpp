/*
 * Checks ComputePointStatistics and LinkComparisonSet on small projects built in memory. The
 * statistics cases pin the count, the means, both spreads and the ellipse angle, including points
 * left out (circle marks, unknown heights), fewer than two points and coordinates large enough to
 * lose precision. The link cases check how each point before diffStart gets the index of a partner
 * from diffStart on, or -1.
 */
#include "measure/Statistics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geodesy/Trans.h"
#include "model/PointTypes.h"
#include "support/Projects.h"

namespace kuvo {
namespace {

using test::Pt;
using test::XY;

// EXPECT_DOUBLE_EQ allows only a few units in the last place, so the angles ComputePointStatistics
// returns must equal this nine-decimal value, not a more exact one.
constexpr double kQuarter = 1.570796327;

// Builds a UTM project holding one point of the given type per pair, single points by default.
CFlaeche Points(const std::vector<XY>& xy, int type = kTypeSingle) {
    CFlaeche f = test::Project(kUtm);
    for (const XY& p : xy) f.AddPoint(Pt(p.x, p.y, type));
    return f;
}

// The spreads divide by n − 1: deviations of ±1 in x give 2 / 1, so sdMax is √2, and a spread
// along x gives the quarter-turn angle.
TEST(PointStatistics, TwoPointsOnAnEastWestLine) {
    CFlaeche f = Points({{0, 0}, {2, 0}});
    const oPointStatistics st = ComputePointStatistics(f);
    EXPECT_EQ(st.statCount, 2);
    EXPECT_DOUBLE_EQ(st.meanX, 1);
    EXPECT_DOUBLE_EQ(st.meanY, 0);
    EXPECT_DOUBLE_EQ(st.sdMin, 0);
    EXPECT_DOUBLE_EQ(st.sdMax, std::sqrt(2.0));
    EXPECT_DOUBLE_EQ(st.ellipseAngle, kQuarter);
}

TEST(PointStatistics, CircleMarksAreLeftOut) {
    CFlaeche f = Points({{0, 0}, {2, 0}});
    f.AddPoint(Pt(100, 100, kTypeCircle));
    const oPointStatistics st = ComputePointStatistics(f);
    EXPECT_EQ(st.statCount, 2);
    EXPECT_DOUBLE_EQ(st.meanX, 1);
    EXPECT_DOUBLE_EQ(st.sdMax, std::sqrt(2.0));
}

// In every case the expected angle is -0.5·atan(2·sxy / (sxx − syy)), plus kQuarter where x
// spreads wider. The spreads are √(sxx / (n − 1)) and √(syy / (n − 1)), larger first: 8 / 2 gives
// 2 and 2 / 2 gives 1.
TEST(PointStatistics, EllipseOrientation) {
    const struct {
        const char* name;
        std::vector<XY> points;
        double sdMin, sdMax, angle;
    } cases[] = {
        // Identical points: 0/0 in the formula, but no spread has no direction.
        {"identical", {{5, 5}, {5, 5}, {5, 5}}, 0, 0, 0},
        // Equal spreads along a diagonal: the limit of the formula.
        {"rising diagonal", {{0, 0}, {1, 1}}, std::sqrt(0.5), std::sqrt(0.5), -0.5 * kQuarter},
        {"falling diagonal", {{0, 0}, {1, -1}}, std::sqrt(0.5), std::sqrt(0.5), 0.5 * kQuarter},
        {"north-south", {{0, 0}, {0, 2}}, 0, std::sqrt(2.0), 0},
        // sxx 8, syy 2, sxy 4: the wider spread is in x, so the angle turns.
        {"slope one half", {{0, 0}, {2, 1}, {4, 2}}, 1, 2, -0.5 * std::atan(8.0 / 6.0) + kQuarter},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const oPointStatistics st = ComputePointStatistics(Points(c.points));
        EXPECT_NEAR(st.sdMin, c.sdMin, 1e-12);
        EXPECT_NEAR(st.sdMax, c.sdMax, 1e-12);
        // A NaN from the 0/0 of the identical or diagonal cases stops the case here with a clear
        // message.
        ASSERT_TRUE(std::isfinite(st.ellipseAngle));
        EXPECT_NEAR(st.ellipseAngle, c.angle, 1e-12);
    }
}

TEST(PointStatistics, FewerThanTwoPointsHaveNoSpread) {
    const oPointStatistics none = ComputePointStatistics(CFlaeche());
    EXPECT_EQ(none.statCount, 0);
    EXPECT_EQ(none.meanX, 0);
    EXPECT_EQ(none.meanH, 0);
    EXPECT_EQ(none.sdMax, 0);

    // With one point the means are its coordinates and every spread and the angle stay 0, not the
    // NaN a division by n − 1 = 0 would give.
    const oPointStatistics one = ComputePointStatistics(Points({{32500000, 5800000}}));
    EXPECT_EQ(one.statCount, 1);
    EXPECT_EQ(one.meanX, 32500000);
    EXPECT_EQ(one.meanY, 5800000);
    EXPECT_EQ(one.meanH, 100);
    EXPECT_EQ(one.sdMin, 0);
    EXPECT_EQ(one.sdMax, 0);
    EXPECT_EQ(one.sdH, 0);
    EXPECT_EQ(one.ellipseAngle, 0);
}

TEST(PointStatistics, CentimetreSpreadAtUtmCoordinates) {
    // Sums of squares of raw coordinates would cancel every significant digit.
    const oPointStatistics st = ComputePointStatistics(Points({{32500000.01, 5800000.00}, {32500000.03, 5800000.00}}));
    // Deviations of ±0.01 give 0.0002 / 1, so the expected spread is 0.02 / √2 ≈ 0.0141.
    EXPECT_NEAR(st.sdMax, 0.02 / std::sqrt(2.0), 1e-7);
    EXPECT_NEAR(st.sdMin, 0, 1e-7);
}

TEST(PointStatistics, UnknownHeightsAreLeftOutOfTheHeightOnly) {
    CFlaeche f = Points({{0, 0}, {2, 0}, {4, 0}});
    f.Edit(0)->height = 100;
    f.Edit(1)->height = 102;
    f.Edit(2)->height = kNoHeight;
    const oPointStatistics st = ComputePointStatistics(f);
    EXPECT_EQ(st.statCount, 3);
    // The unknown height still counts for the position: heights 100 and 102 give mean 101 and
    // spread √(1 + 1) = √2.
    EXPECT_EQ(st.heightCount, 2);
    EXPECT_DOUBLE_EQ(st.meanX, 2);
    EXPECT_DOUBLE_EQ(st.meanH, 101);
    EXPECT_DOUBLE_EQ(st.sdH, std::sqrt(2.0));

    f.Edit(1)->height = kNoHeight;
    const oPointStatistics single = ComputePointStatistics(f);
    EXPECT_DOUBLE_EQ(single.meanH, 100);
    EXPECT_EQ(single.sdH, 0);
}

// ---------------------------------------------------------------------------
// Comparison links

oPunkt Named(const char* name, const char* code = "") {
    oPunkt p = Pt(0, 0, kTypeSingle, name);
    p.code = code;
    return p;
}

TEST(ComparisonLinks, PointsFindTheFirstPartnerByNameOrByCode) {
    CFlaeche f;
    for (const oPunkt& p : {Named("A"), Named("B"), Named("", "K1"), Named("C"), Named("a"), Named("", "K9")})
        f.AddPoint(p);
    f.diffStart = f.Count();  // 6
    for (const oPunkt& p : {Named("B"), Named("A"), Named("A"), Named("X", "K1"), Named("K9"), Named("", "K1")})
        f.AddPoint(p);
    f.Edit(7)->ref = 3;  // the comparison set's own links stay

    EXPECT_EQ(LinkComparisonSet(f), 3);
    // A at 0 finds the first A at 7, B finds 6, code K1 finds 9 before 11; C has no partner, a
    // differs in case, and code K9 does not match name K9. Comparison points keep their refs.
    const int expected[] = {7, 6, 9, -1, -1, -1, -1, 3};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(f.Points()[static_cast<std::size_t>(i)].ref, expected[i]) << i;
}

TEST(ComparisonLinks, EarlierLinksAreReplaced) {
    CFlaeche f;
    f.AddPoint(Named("A"));
    f.AddPoint(Named("B"));
    f.AddPoint(Named("A"));
    f.Edit(1)->ref = 2;  // its partner was deleted
    f.diffStart = 2;
    // Only point 0 finds a partner; point 1's stale link is cleared since no B follows diffStart.
    EXPECT_EQ(LinkComparisonSet(f), 1);
    EXPECT_EQ(f.Points()[0].ref, 2);
    EXPECT_EQ(f.Points()[1].ref, -1);
}

TEST(ComparisonLinks, NothingChangesWithoutComparisonSet) {
    CFlaeche f;
    f.AddPoint(Named("A"));
    f.AddPoint(Named("A"));
    f.Edit(0)->ref = 5;
    f.diffStart = 0;
    EXPECT_EQ(LinkComparisonSet(f), 0);
    EXPECT_EQ(f.Points()[0].ref, 5);

    // A start behind the last point leaves every point without partner.
    f.diffStart = 10;
    EXPECT_EQ(LinkComparisonSet(f), 0);
    EXPECT_EQ(f.Points()[0].ref, -1);
    EXPECT_EQ(f.Points()[1].ref, -1);
}

}  // namespace
}  // namespace kuvo
