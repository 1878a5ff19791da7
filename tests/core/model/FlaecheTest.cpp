/*
 * Checks how CFlaeche keeps its meridian, counters, selection ranges and header as points are
 * added, removed, copied, reset and converted between coordinate systems, and checks the
 * point-type lookups and the area colour rule. Tests call Recompute before reading areaCount,
 * lineCount or tolerance figures, and select areas or lines only after it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geodesy/Trans.h"
#include "model/Flaeche.h"
#include "model/PointTypes.h"
#include "support/Projects.h"

namespace kuvo {
namespace {

using test::AddSquare;
using test::Pt;

// The first point's zone fixes the meridian: Gauss-Krüger zone 4 gives 4 × 3 = 12, UTM zones 32
// and 33 give 6 × zone − 183 = 9 and 15, geographic coordinates give 0.
TEST(Project, FirstPointSetsTheMeridianFromItsZone) {
    struct Case {
        int koorType;
        double x;
        int meridian;
    } cases[] = {
        {kGaussKrueger, 4512345.6, 12},
        {kUtm, 32512345.6, 9},
        {kUtm, 33400000.0, 15},
        {kGeographic, 13.4, 0},
    };
    for (const Case& c : cases) {
        CFlaeche f = test::Project(c.koorType);
        f.AddPoint(Pt(c.x, 5800000, kTypeSingle));
        EXPECT_EQ(f.meridian, c.meridian) << "x = " << c.x;
        // Later points in other zones do not move it.
        f.AddPoint(Pt(c.x + 1000000, 5800000, kTypeSingle));
        EXPECT_EQ(f.meridian, c.meridian);
    }
}

TEST(Project, PointOutsideAnyZoneLeavesTheMeridianOpen) {
    CFlaeche f;
    // Neither an out-of-range easting nor NaN yields a zone, so the meridian stays automatic.
    f.AddPoint(Pt(1e300, 0, kTypeSingle));
    f.AddPoint(Pt(std::nan(""), 0, kTypeSingle));
    EXPECT_EQ(f.meridian, kAutoMeridian);
}

TEST(Project, LineRecordingPointsCarryNoEpochs) {
    CFlaeche f;
    oPunkt line = Pt(1, 1, kTypeLine), measured = Pt(2, 2, kTypeSingle);
    // Only the line point recorded with mode 0 loses its epoch count; the single point with mode 1
    // keeps 5.
    line.mode = 0, line.epochs = 5;
    measured.mode = 1, measured.epochs = 5;
    f.AddPoint(line);
    f.AddPoint(measured);
    EXPECT_EQ(f.Points()[0].epochs, 0);
    EXPECT_EQ(f.Points()[1].epochs, 5);
}

TEST(Project, AddingWithAnAreaSelectedInsertsBeforeTheLastPointOfTheArea) {
    CFlaeche f;
    AddSquare(f, 3500000, 5800000, 100);
    AddSquare(f, 3500200, 5800000, 100);
    f.AddPoint(Pt(3500500, 5800500, kTypeSingle));
    f.Recompute(Remeasure::kExtentAndFigures);
    ASSERT_EQ(f.areaCount, 2);
    // Each square is four points here, so area 2 spans indexes 4 to 7 and the single point sits at
    // 8.
    f.SelectArea(2);
    ASSERT_EQ(f.rangeFirst, 4);
    ASSERT_EQ(f.rangeLast, 7);

    // The new point goes in at 7, ahead of the area's last vertex, so the range grows to 4–8 and
    // the single point moves to 9.
    f.AddPoint(Pt(3500250, 5800150, kTypeAreaPoint, "new"));
    EXPECT_EQ(f.Points()[7].name, "new");
    EXPECT_EQ(f.Points()[8].x, 3500200);  // the former last vertex follows
    EXPECT_EQ(f.rangeLast, 8);
    EXPECT_EQ(f.rangeCount, 5);
    EXPECT_EQ(f.Count(), 10);
}

TEST(Project, SelectingAnAreaBeyondTheLastSelectsTheLast) {
    CFlaeche f;
    for (int i = 0; i < 3; ++i) AddSquare(f, 3500000 + 200 * i, 5800000, 100);
    f.Recompute(Remeasure::kExtentAndFigures);
    // Area 5 of 3 clamps to the last area; SelectArea(0) selects the whole project, 0 to 11.
    f.SelectArea(5);
    EXPECT_EQ(f.selectedArea, 3);
    EXPECT_EQ(f.rangeFirst, 8);
    EXPECT_EQ(f.rangeLast, 11);
    f.SelectArea(0);
    EXPECT_EQ(f.rangeFirst, 0);
    EXPECT_EQ(f.rangeLast, 11);
    EXPECT_EQ(f.rangeCount, 12);
}

TEST(Project, AreaPointsBeforeTheFirstAreaStartBelongToNoArea) {
    CFlaeche f;
    f.AddPoint(Pt(3500000, 5800000, kTypeAreaPoint, "loose"));
    AddSquare(f, 3500100, 5800000, 100);
    f.Recompute(Remeasure::kExtentAndFigures);
    ASSERT_EQ(f.areaCount, 1);
    // The loose area point at 0 comes before any area start, so area 1 begins at 1.
    f.SelectArea(1);
    EXPECT_EQ(f.rangeFirst, 1);
    EXPECT_EQ(f.rangeLast, 4);
}

TEST(Project, SelectLineCountsItsPoints) {
    CFlaeche f;
    f.AddPoint(Pt(3500000, 5800000, kTypeSingle));
    f.AddPoint(Pt(3500000, 5800000, kTypeNewLine, "L1"));
    f.AddPoint(Pt(3500010, 5800000, kTypeLine));
    f.AddPoint(Pt(3500020, 5800000, kTypeLine));
    f.AddPoint(Pt(3500000, 5800100, kTypeNewLine, "L2"));
    f.AddPoint(Pt(3500010, 5800100, kTypeLine));
    f.Recompute(Remeasure::kExtentAndFigures);
    ASSERT_EQ(f.lineCount, 2);
    // The first line runs from its new-line point at 1 through its two line points to 3.
    f.SelectLine(1);
    EXPECT_EQ(f.rangeFirst, 1);
    EXPECT_EQ(f.rangeLast, 3);
    EXPECT_EQ(f.rangeLinePoints, 3);
    EXPECT_EQ(f.lineName, "L1");
    EXPECT_EQ(f.selectedArea, 0);
}

TEST(Project, RemoveAndGetRefuseIndexesOutsideTheProject) {
    CFlaeche f;
    f.AddPoint(Pt(1, 1, kTypeSingle));
    f.AddPoint(Pt(2, 2, kTypeAreaPoint));
    oPunkt p;
    // GetPoint answers 0 for a missing index and 1 for a found one, and RemovePoint refuses both
    // ends; removing the single point lowers singleCount and moves the area point to 0.
    EXPECT_EQ(f.GetPoint(2, p), 0);
    EXPECT_EQ(f.GetPoint(-1, p), 0);
    EXPECT_FALSE(f.RemovePoint(2));
    EXPECT_FALSE(f.RemovePoint(-1));
    EXPECT_TRUE(f.RemovePoint(0));
    EXPECT_EQ(f.Count(), 1);
    EXPECT_EQ(f.singleCount, 0);
    EXPECT_EQ(f.GetPoint(0, p), 1);
    EXPECT_EQ(p.x, 2);
}

TEST(Project, ResetRestoresTheStartValues) {
    CFlaeche f;
    AddSquare(f, 3500000, 5800000, 100);
    f.titel = "T";
    f.soll = 5;
    f.tolMode = 1;
    f.Recompute(Remeasure::kExtentAndFigures);
    // Reset keeps the coordinate system: the default project falls back to kEmptyMin and kEmptyMax
    // while the geographic one below gets a world extent.
    f.Reset();
    EXPECT_EQ(f.Count(), 0);
    EXPECT_TRUE(f.Points().empty());
    EXPECT_EQ(f.meridian, kAutoMeridian);
    EXPECT_EQ(f.titel, "");
    EXPECT_EQ(f.soll, 0);
    EXPECT_EQ(f.tolMode, 2);
    EXPECT_FLOAT_EQ(f.tolCode, 1.25f);
    EXPECT_FLOAT_EQ(f.version, 3.0f);
    EXPECT_EQ(f.rechner, 32);
    EXPECT_EQ(f.minX, kEmptyMin);
    EXPECT_EQ(f.maxY, kEmptyMax);
    EXPECT_DOUBLE_EQ(f.tolPercent, 5.0);

    CFlaeche g = test::Project(kGeographic);
    g.Reset();
    EXPECT_EQ(g.minX, -180);
    EXPECT_EQ(g.maxX, 180);
    EXPECT_EQ(g.minY, -85);
    EXPECT_EQ(g.maxY, 85);
}

TEST(Project, CopyKeepsPointsHeaderAndToleranceRule) {
    CFlaeche f;
    AddSquare(f, 3500000, 5800000, 100);
    f.AddPoint(Pt(3500050, 5800050, kTypeSingle, "M\374hle"));
    f.titel = "Schlag 7";
    f.soll = 10400;
    f.tolMode = 1;  // e.g. "$TOLERANZ -1.5" from a list import
    f.Recompute(Remeasure::kExtentAndFigures);
    f.SelectArea(1);

    CFlaeche undo;
    // Copy takes points and header but not the selection: the copy covers all five points with no
    // area selected, and its meridian 9 comes from the first easting in Gauss-Krüger zone 3.
    undo.Copy(f);
    EXPECT_EQ(undo.Count(), 5);
    EXPECT_EQ(undo.singleCount, 1);
    EXPECT_EQ(undo.selectedArea, 0);
    EXPECT_EQ(undo.rangeLast, 4);
    EXPECT_EQ(undo.titel, "Schlag 7");
    EXPECT_EQ(undo.Points()[4].name, "M\374hle");
    EXPECT_EQ(undo.meridian, 9);
    // After its own Recompute the copy keeps tolMode 1 and reaches the same tolCode and tolerance
    // area as the source.
    undo.Recompute(Remeasure::kExtentAndFigures);
    EXPECT_EQ(undo.tolMode, 1);
    EXPECT_FLOAT_EQ(undo.tolCode, -1.5f);
    EXPECT_DOUBLE_EQ(undo.tolArea, f.tolArea);
}

TEST(Project, NamesAndCodesAreCutToTheirStorage) {
    oPunkt p;
    // Assignment cuts names to 80 characters and codes to 9.
    p.name = std::string(200, 'n');
    p.code = "ABCDEFGHIJKL";
    EXPECT_EQ(p.name.size(), 80u);
    EXPECT_EQ(p.code.view(), "ABCDEFGHI");
}

TEST(Project, ConversionRoundTripKeepsPositionsAndUnknownHeights) {
    CFlaeche f;
    AddSquare(f, 3550000, 5600000, 100);
    f.Edit(1)->height = kNoHeight;
    const std::vector<oPunkt> before(f.Points().begin(), f.Points().end());

    // The zone 3 square goes to UTM with an automatic meridian, which comes back as 9 and gives
    // eastings with the zone prefix 32.
    const int utmMeridian = f.TransformAll(kGaussKrueger, 9, kUtm, kAutoMeridian);
    EXPECT_EQ(utmMeridian, 9);
    EXPECT_GT(f.Points()[0].x, 32000000);
    EXPECT_EQ(f.Points()[1].height, kNoHeight);
    f.TransformAll(kUtm, 9, kGaussKrueger, 9);
    // Five centimetres is allowed for the round trip; unknown heights must come back as kNoHeight,
    // not as a converted number.
    for (std::size_t i = 0; i < before.size(); ++i) {
        EXPECT_NEAR(f.Points()[i].x, before[i].x, 0.05);
        EXPECT_NEAR(f.Points()[i].y, before[i].y, 0.05);
    }
    EXPECT_NEAR(f.Points()[0].height, 100, 0.05);
    EXPECT_EQ(f.Points()[1].height, kNoHeight);
}

TEST(Project, AutomaticTargetMeridianIsFixedByTheFirstPoint) {
    CFlaeche f = test::Project(kGeographic);
    f.AddPoint(Pt(9.7, 50.5, kTypeSingle));
    f.AddPoint(Pt(12.1, 50.5, kTypeSingle));
    // The automatic target meridian comes from the first point at 9.7°, giving 9; the point at
    // 12.1° is projected into that same zone 3, not its own.
    const int m = f.TransformAll(kGeographic, 0, kGaussKrueger, kAutoMeridian);
    EXPECT_EQ(m, 9);
    EXPECT_EQ(static_cast<int>(f.Points()[1].x / 1000000), 3);  // still zone 3
}

TEST(PointTypes, LookupsOutsideTheTableAreEmpty) {
    // Values outside the table's rows, gaps inside it included, give a null row, kKindNone and an
    // empty name.
    for (int t : {-1, 3, 17, 51, 200, 256}) {
        EXPECT_EQ(PointTypeAt(t), nullptr) << t;
        EXPECT_EQ(PointKindOf(t), kKindNone) << t;
        EXPECT_EQ(PointTypeName(t), "") << t;
    }
    EXPECT_EQ(PointTypeName(37), "Kreis leer");
    EXPECT_EQ(PointTypeCode(8), "Abz");
    EXPECT_EQ(PointKindOf(44), kKindText);
}

TEST(PointTypes, TagLookupTakesTheFirstRowOfACode) {
    struct Case {
        const char* text;
        int type;
    } cases[] = {
        {"P12 <Tra> 4512345 5812345", 20},  // "GC Trash" shares the code
        {"x <NFl> ", 16},
        {"x <Lin> ", 18},
        {"x <Flp>", 0},  // a tag that ends the line (a hand-edited list)
        {"x <Flp>\r", 0},
        {"x <Flp>\r\n", 0},
        {"x <Flp>y", -1},  // glued to the next word it is no tag
        {"x <Flpx> <Lin>", 18},
        {"x <> y", -1},  // empty rows have no code to match
        {"nothing", -1},
    };
    // A tag counts only when a space, CR, LF or the end of text follows it; an unmatched tag such
    // as <Flpx> is skipped and the search goes on.
    for (const Case& c : cases) EXPECT_EQ(PointTypeFromTags(c.text), c.type) << c.text;
}

TEST(AreaColours, PaletteAndShading) {
    struct Case {
        unsigned base;
        int n;
        bool swapped;
        unsigned colour;
    } cases[] = {
        {kColourPerArea, 17, false, 228u | 155u << 8 | 131u << 16},  // row 1
        {kColourPerArea, 0, true, 172u << 16 | 207u << 8 | 178u},
        {kColourPerArea, -1, false, 0x0A0A0A},
        {0x0000FF, 0, false, 0x0000FF},
        {0x0000FF, 3, false, 209},         // 255 - 255 * 0.18
        {0x0000FF, 13, true, 209u << 16},  // n mod 10, swapped order
        {0x0000FF, -3, false, 255},        // brightening clamps inside the channel
        {0x808080, 9, false, 0x3A3A3A},    // 128 - 128 * 0.54 = 58.88, truncated
    };
    // With a plain base each step of n darkens by 6 %: n 3 gives 255 − 255 × 0.18 = 209, n 13
    // wraps to 3, negative n brightens up to 255, and swapped moves the channel to the other end.
    for (const Case& c : cases)
        EXPECT_EQ(AreaColour(c.base, c.n, c.swapped), c.colour) << std::hex << c.base << " n=" << std::dec << c.n;
}

}  // namespace
}  // namespace kuvo

namespace kuvo {
namespace {

// The one-pass removal keeps the counters as a RemovePoint loop would, and
// the comparison set where it was: diffStart moves back by the points
// removed before it, links follow their points and die with them.
TEST(Project, RemovingManyPointsKeepsCountersComparisonStartAndLinks) {
    CFlaeche f;
    // Points 0, 3, 6 and 9 are single and the rest line points; 1, 4 and 8 are removed.
    for (int i = 0; i < 10; ++i) f.AddPoint(test::Pt(3500000 + i, 5800000, i % 3 == 0 ? kTypeSingle : kTypeLine));
    f.diffStart = 6;
    f.Edit(0)->ref = 7;  // survives, moves to 5
    f.Edit(3)->ref = 8;  // the partner is removed
    f.Edit(9)->ref = 0;
    CFlaeche loop = f;
    const std::vector<int> gone = {1, 4, 8};
    // Going from the highest index down keeps the lower indexes valid for the reference loop.
    for (auto it = gone.rbegin(); it != gone.rend(); ++it) loop.RemovePoint(*it);

    std::vector<char> remove(10, 0);
    for (int i : gone) remove[static_cast<std::size_t>(i)] = 1;
    EXPECT_EQ(f.RemovePoints(remove), 3);

    EXPECT_EQ(f.Count(), loop.Count());
    EXPECT_EQ(f.rangeCount, loop.rangeCount);
    EXPECT_EQ(f.rangeLast, loop.rangeLast);
    EXPECT_EQ(f.rangeLinePoints, loop.rangeLinePoints);
    EXPECT_EQ(f.singleCount, loop.singleCount);
    EXPECT_EQ(f.rangeSingles, loop.rangeSingles);
    ASSERT_EQ(f.Points().size(), 7u);
    for (std::size_t i = 0; i < f.Points().size(); ++i) EXPECT_EQ(f.Points()[i].x, loop.Points()[i].x);
    // Points 1 and 4 lay before diffStart 6, so it moves back by two.
    EXPECT_EQ(f.diffStart, 4);  // point 6 is now at 4
    EXPECT_EQ(f.Points()[f.diffStart].x, 3500006);
    EXPECT_EQ(f.Points()[0].ref, 5);
    EXPECT_EQ(f.Points()[f.Points()[0].ref].x, 3500007);
    EXPECT_EQ(f.Points()[2].ref, -1);  // old point 3
    EXPECT_EQ(f.Points()[6].ref, 0);   // old point 9

    EXPECT_EQ(f.RemovePointsIf([](const oPunkt&) { return false; }), 0);
    // The four single points left are old 0, 3, 6 and 9.
    EXPECT_EQ(f.RemovePointsIf([](const oPunkt& p) { return p.type == kTypeSingle; }), 4);
    EXPECT_EQ(f.singleCount, 0);
}

}  // namespace
}  // namespace kuvo
