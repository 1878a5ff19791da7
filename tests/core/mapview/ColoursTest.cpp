/*
 * Pins the colour coding of map points. It covers two 80-step ramps and a height table, plus the
 * functions that turn satellite counts, DOP, fix status, heights and height differences into
 * indices on them. It also covers the legend that explains whichever coding the view code selects.
 * Each point-colour expectation is written as a table entry, so the tests check both the index
 * arithmetic and its clamping at the ramp ends for out-of-range, infinite and NaN input.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "base/Settings.h"
#include "mapview/Colours.h"

namespace kuvo {
namespace {

constexpr float kNaNf = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
// Index 80 of ramp A, the middle of ramp B and the DOP colour below 0.5 all equal this value.
const std::uint32_t kWhite = Rgb(255, 255, 255);

TEST(ColourTables, RampAGoesFromBlueOverGreenToRedThenWhite) {
    EXPECT_EQ(ColourTableA(0), Rgb(0, 0, 255));
    EXPECT_EQ(ColourTableA(40), Rgb(100, 255, 0));
    EXPECT_EQ(ColourTableA(79), Rgb(255, 11, 0));
    // Entry 80 is one past the ramp and reads as white, as does any larger index.
    EXPECT_EQ(ColourTableA(80), kWhite);
    // Out of range indexes read the nearest end.
    EXPECT_EQ(ColourTableA(-5), ColourTableA(0));
    EXPECT_EQ(ColourTableA(500), kWhite);
}

// Ramp B is symmetric around white at 40: the entries on either side differ only in which channel
// stays at 255.
TEST(ColourTables, RampBGoesFromRedOverWhiteToBlue) {
    struct Case {
        int index;
        std::uint32_t colour;
    } cases[] = {
        {0, Rgb(255, 1, 1)}, {1, Rgb(255, 8, 8)},      {2, Rgb(255, 14, 14)},  {39, Rgb(255, 250, 250)},
        {40, kWhite},        {41, Rgb(250, 250, 255)}, {78, Rgb(14, 14, 255)}, {79, Rgb(8, 8, 255)},
    };
    for (const Case& c : cases) EXPECT_EQ(ColourTableB(c.index), c.colour) << c.index;
}

TEST(ColourTables, HeightTableRisesFromDeepSeaToHighMountains) {
    EXPECT_EQ(HeightTable(0).limit, -8000);
    EXPECT_EQ(HeightTable(0).colour, Rgb(30, 144, 250));
    EXPECT_EQ(HeightTable(25).colour, kWhite);
    EXPECT_EQ(HeightTable(26).colour, Rgb(0, 170, 0));
    EXPECT_EQ(HeightTable(63).limit, 5000);
    EXPECT_EQ(HeightTable(63).colour, Rgb(196, 73, 38));
    // Limits must strictly rise, as the hypsometric lookup takes the first entry whose limit lies
    // above a height.
    for (int i = 1; i < kHeightTableSize; ++i) EXPECT_LT(HeightTable(i - 1).limit, HeightTable(i).limit) << i;
}

TEST(PointColours, SatellitesDopAndFixStatus) {
    // Satellite counts spread 3..30 over 80 steps with truncation and are clamped to 0..79, so 30
    // gives 27 * 80 / 27 = 80, held at 79, while 2 stays at 0.
    EXPECT_EQ(SatColour(3), ColourTableA(0));
    EXPECT_EQ(SatColour(30), ColourTableA(79));
    EXPECT_EQ(SatColour(2), ColourTableA(0));
    EXPECT_EQ(SatColour(12), ColourTableA(26));  // 9 * 80 / 27
    // Counts from damaged files must not overflow the arithmetic.
    EXPECT_EQ(SatColour(INT_MAX), ColourTableA(79));
    EXPECT_EQ(SatColour(INT_MIN), ColourTableA(0));

    // DOP runs the other way, from 6.0 at entry 0 to 0.5 at entry 79; 2.0 gives (6.0 - 2.0) * 80 /
    // 5.5 = 58.2, truncated to 58, and anything under 0.5 turns white.
    EXPECT_EQ(DopColour(0.4f), kWhite);
    EXPECT_EQ(DopColour(0.5f), ColourTableA(79));
    EXPECT_EQ(DopColour(6.0f), ColourTableA(0));
    EXPECT_EQ(DopColour(2.0f), ColourTableA(58));  // 3200 / 55
    EXPECT_EQ(DopColour(99.0f), ColourTableA(0));
    EXPECT_EQ(DopColour(kInf), ColourTableA(0));
    DopColour(kNaNf);  // defined, whatever it shows

    // Fix 0 and 1 have their own colours; 2 and any other value, negative included, share the
    // third.
    EXPECT_EQ(FixColour(0), Rgb(255, 0, 0));
    EXPECT_EQ(FixColour(1), Rgb(255, 255, 0));
    EXPECT_EQ(FixColour(2), Rgb(0, 200, 0));
    EXPECT_EQ(FixColour(-7), Rgb(0, 200, 0));
}

TEST(PointColours, RelativeHeightSpreadsTheProjectHeightsOverTheRamp) {
    // The height's share of min..max picks the entry: 150 in 100..200 is 0.5 * 80 = 40, and 200
    // reaches 80, held at 79.
    EXPECT_EQ(RelHeightColour(100, 100, 200), ColourTableA(0));
    EXPECT_EQ(RelHeightColour(150, 100, 200), ColourTableA(40));
    EXPECT_EQ(RelHeightColour(200, 100, 200), ColourTableA(79));
    EXPECT_EQ(RelHeightColour(-9999, 100, 200), ColourTableA(0));  // unknown height
    // All heights equal: divided by 1 instead of 0.
    EXPECT_EQ(RelHeightColour(100, 100, 100), ColourTableA(0));
    // With min equal to max the span is taken as 1, so 0.5 above it still lands on 40.
    EXPECT_EQ(RelHeightColour(100.5f, 100, 100), ColourTableA(40));
    // NaN falls to the first entry, and a height far beyond a tiny span falls to the last, with no
    // integer overflow in between.
    EXPECT_EQ(RelHeightColour(kNaNf, 100, 200), ColourTableA(0));
    EXPECT_EQ(RelHeightColour(3e38f, -1, 1), ColourTableA(79));
}

TEST(PointColours, AbsoluteDifferencesAreRedBelowWhiteAtZeroBlueAbove) {
    // The scale is the larger of |min| and |max|, here 2, and white sits at 40: a difference of 1
    // gives 40 + 1 / 2 * 40 = 60, and -2 and +2 reach 0 and 80, held at 79.
    EXPECT_EQ(AbsDiffColour(-2, -2, 1), ColourTableB(0));
    EXPECT_EQ(AbsDiffColour(0, -2, 1), kWhite);
    EXPECT_EQ(AbsDiffColour(2, -2, 1), ColourTableB(79));
    EXPECT_EQ(AbsDiffColour(1, -2, 1), ColourTableB(60));
    // Every height 0 (fresh points): the scale falls back to 1 m instead of 0/0.
    EXPECT_EQ(AbsDiffColour(0, 0, 0), kWhite);
    // 0.5 over the fallback scale of 1 gives 40 + 0.5 * 40 = 60.
    EXPECT_EQ(AbsDiffColour(0.5f, 0, 0), ColourTableB(60));
    EXPECT_EQ(AbsDiffColour(kInf, 0, 0), ColourTableB(79));
}

TEST(PointColours, HypsometricTintsByHeightLimits) {
    struct Case {
        float height;
        int entry;
    } cases[] = {{-9000, 0}, {-8000, 1}, {-100, 20}, {-0.5f, 25}, {0, 26},   {1.9f, 26},
                 {600, 45},  {4499, 62}, {4500, 63}, {4700, 63},  {9000, 63}};
    // Each height takes the first entry whose limit lies above it: -8000 equals entry 0's limit
    // and so moves on to 1, anything below -8000 stays at 0, and heights past the upper limits end
    // at 63.
    for (const Case& c : cases) EXPECT_EQ(HypsoColour(c.height), HeightTable(c.entry).colour) << c.height;
    // NaN compares above no limit, so it ends on the last entry.
    EXPECT_EQ(HypsoColour(kNaNf), HeightTable(63).colour);
}

TEST(Legend, ExplainsTheFirstActiveCodingInMenuOrder) {
    struct Case {
        int viewCode;
        LegendCoding coding;
    } cases[] = {
        {0x00, LegendCoding::None},      {0x10, LegendCoding::None}, {0x30, LegendCoding::None},
        {0x09, LegendCoding::Fix},       {0x03, LegendCoding::Pdop}, {0x01, LegendCoding::Sats},
        {0x84, LegendCoding::RelHeight}, {0x40, LegendCoding::Map},  {0x90, LegendCoding::AbsDiff},
    };
    // Bits are checked in a fixed order: 0x08 wins over 0x02 and 0x01, and 0x04 over 0x80. 0x10 or
    // 0x20 alone give no legend, while 0x80 is still found beside 0x10.
    for (const Case& c : cases) EXPECT_EQ(LegendCodingOf(c.viewCode), c.coding) << std::hex << c.viewCode;
}

TEST(Legend, LabelsAndCaptions) {
    struct Case {
        int viewCode;
        double minH, maxH;
        const char *left, *middle, *right, *caption;
    } cases[] = {
        {0x08, 0, 0, "GPS", "Float", "Fix", "Fix-Status"},
        {0x02, 0, 0, "0.5", "2.8", "6.0", "PDOP"},
        {0x01, 0, 0, "1", "15", "30", "Satelliten"},
        {0x04, 100, 250, "100.0", "175.0", "250.0", "H\xF6he [m]"},
        {0x04, 100, 100.5, "100.00", "100.25", "100.50", "H\xF6he [m]"},
        {0x04, 100, 100.1, "100.000", "100.050", "100.100", "H\xF6he [m]"},
        {0x40, 0, 0, "-100.0", "2950.0", "6000.0", "H\xF6he [m]"},
        {0x80, -0.03, 0.02, "-0.030", "0.000", "0.030", "Diff [m]"},
        {0x80, 0, 0, "-1.0", "0.0", "1.0", "Diff [m]"},  // no differences yet
    };
    // Height labels gain a decimal as the span shrinks: one for 150 m, two for 0.5 m, three for
    // 0.1 m. Differences are set symmetric around zero on the larger magnitude, here 0.03.
    for (const Case& c : cases) {
        const oLegend l = LegendFor(c.viewCode, c.minH, c.maxH);
        EXPECT_EQ(l.left, c.left) << c.viewCode << " " << c.maxH;
        EXPECT_EQ(l.middle, c.middle) << c.viewCode << " " << c.maxH;
        EXPECT_EQ(l.right, c.right) << c.viewCode << " " << c.maxH;
        EXPECT_EQ(l.caption, c.caption) << c.viewCode;
    }
}

TEST(Legend, BoxColoursRunAlongTheCodingsRange) {
    struct Case {
        LegendCoding coding;
        std::uint32_t left, right;
    } cases[] = {
        {LegendCoding::Fix, FixColour(0), FixColour(2)},
        {LegendCoding::Pdop, ColourTableA(79), ColourTableA(0)},
        {LegendCoding::Sats, ColourTableA(0), ColourTableA(77)},  // 29 satellites at the right end
        {LegendCoding::RelHeight, ColourTableA(0), ColourTableA(79)},
        {LegendCoding::Map, HeightTable(20).colour, HeightTable(63).colour},
        {LegendCoding::AbsDiff, ColourTableB(1), ColourTableB(79)},
    };
    for (const Case& c : cases) {
        // The fraction runs across the legend boxes; the Map coding starts at height entry 20, the
        // entry that -100 m falls in, matching its left label.
        EXPECT_EQ(LegendColour(c.coding, 0.0, 10, 20), c.left) << static_cast<int>(c.coding);
        EXPECT_EQ(LegendColour(c.coding, 0.999, 10, 20), c.right) << static_cast<int>(c.coding);
    }
    // With no differences AbsDiff uses the fallback scale, and the middle of the boxes lands on
    // entry 41.
    EXPECT_EQ(LegendColour(LegendCoding::Fix, 0.5, 0, 0), FixColour(1));
    EXPECT_EQ(LegendColour(LegendCoding::AbsDiff, 0.5, 0, 0), ColourTableB(41));
    // A NaN fraction falls back to the first ramp entry.
    EXPECT_EQ(LegendColour(LegendCoding::Sats, std::nan(""), 0, 0), ColourTableA(0));
}

}  // namespace
}  // namespace kuvo
