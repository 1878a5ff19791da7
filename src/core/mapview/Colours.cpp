/*
 * Maps point attributes (satellite count, DOP, fix solution, relative height, signed height
 * difference, absolute height) to 0x00BBGGRR colours, using two ramps built on first use and a
 * constant hypsometric table. It also builds the legend labels and box colours for whichever
 * coding the view code selects. The ramps live in function-local statics, so the accessors need no
 * separate initialisation call. Every public table read goes through a clamped accessor. LegendFor
 * and LegendColour both start from the coding that LegendCodingOf picks, so the labels and the box
 * colours describe the same coding.
 */
#include "mapview/Colours.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "base/Settings.h"

namespace kuvo {
namespace {

// Truncation clamped into [lo, hi]; NaN gives lo. A float or double cast to
// int outside its range is undefined, and heights and DOP come from files.
int Index(double v, int lo, int hi) {
    // NaN is tested first because every comparison with NaN is false and it would otherwise reach
    // the cast. Examples: Index(85.7, 0, 79) gives 79, Index(12.9, 0, 79) gives 12 and Index(-3,
    // 0, 79) gives 0.
    if (std::isnan(v) || v <= lo) return lo;
    if (v >= hi) return hi;
    return static_cast<int>(v);
}

// Clamping before the narrowing cast makes a negative channel such as 100 - 335 = -235 become 0
// instead of wrapping around to a large byte.
std::uint8_t Channel(int v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 255)); }

const std::array<std::uint32_t, kColourTableASize>& TableA() {
    static const auto table = [] {
        std::array<std::uint32_t, kColourTableASize> t{};
        // Entries 0..79 sweep the angle a from 0 to just under pi. At i = 0 the colour is (0, 0,
        // 255), blue. At i = 40, a is about pi/2, giving roughly (100, 255, 0). At i = 79, cos a
        // is about -0.999, so red 100 + 334 clamps to 255, green is about 11 and blue clamps to 0,
        // which is red.
        for (int i = 0; i < 80; ++i) {
            const double a = i * 3.14159 / 80;
            t[i] = Rgb(Channel(100 - static_cast<int>(std::cos(a) * 335)), Channel(static_cast<int>(std::sin(a) * 285)),
                       Channel(static_cast<int>(std::cos(a) * 285)));
        }
        // DopColour reads this white entry for DOP values below 0.5.
        t[80] = Rgb(255, 255, 255);
        return t;
    }();
    return table;
}

const std::array<std::uint32_t, kColourTableBSize>& TableB() {
    static const auto table = [] {
        std::array<std::uint32_t, kColourTableBSize> t{};
        // Single precision and the low byte of a negative number, which is
        // what makes the ramp start at 1, 8, 14 rather than 0.
        auto lowByte = [](float v) { return static_cast<int>(static_cast<unsigned>(static_cast<int>(v)) & 0xFF); };
        for (int i = 0; i < 40; ++i) {
            // This is the red half. i = 0 gives -255, whose low byte is 1, so the colour is (255,
            // 1, 1). i = 39 gives -6.375, truncated to -6 with low byte 250, so the colour is
            // (255, 250, 250), fading towards the white of entry 40.
            const int b = lowByte(static_cast<float>(i - 40) / 40.0f * 255.0f);
            t[i] = Rgb(255, b, b);
        }
        t[40] = Rgb(255, 255, 255);
        for (int i = 41; i < 80; ++i) {
            // This is the blue half, mirrored. i = 41 gives low byte 250, so (250, 250, 255), and
            // i = 79 gives low byte 8, so (8, 8, 255).
            const int b = lowByte(static_cast<float>(40 - i) / 40.0f * 255.0f);
            t[i] = Rgb(b, b, 255);
        }
        return t;
    }();
    return table;
}

// Rows are in ascending limit order. HypsoColour returns the first row whose limit exceeds the
// height, so each colour covers heights from the previous limit up to just below its own. For
// example, 150 m falls in the 160 row and gets (77, 255, 45).
constexpr oHeightTint kHeightTable[kHeightTableSize] = {
    {-8000, Rgb(30, 144, 250)},  {-7000, Rgb(46, 158, 251)},  {-6000, Rgb(61, 172, 251)},  {-5000, Rgb(77, 186, 252)},
    {-4000, Rgb(93, 200, 253)},  {-3500, Rgb(100, 206, 253)}, {-3000, Rgb(108, 213, 253)}, {-2500, Rgb(116, 220, 253)},
    {-2000, Rgb(124, 227, 254)}, {-1750, Rgb(128, 231, 254)}, {-1500, Rgb(132, 234, 254)}, {-1250, Rgb(136, 238, 254)},
    {-1000, Rgb(139, 241, 254)}, {-800, Rgb(143, 244, 255)},  {-600, Rgb(146, 247, 255)},  {-400, Rgb(149, 250, 255)},
    {-300, Rgb(150, 251, 255)},  {-200, Rgb(152, 252, 255)},  {-150, Rgb(153, 253, 255)},  {-100, Rgb(154, 254, 255)},
    {-60, Rgb(154, 254, 255)},   {-40, Rgb(154, 255, 255)},   {-20, Rgb(155, 255, 255)},   {-10, Rgb(155, 255, 255)},
    {-5, Rgb(155, 255, 255)},    {0, Rgb(255, 255, 255)},     {2, Rgb(0, 170, 0)},         {5, Rgb(0, 173, 0)},
    {10, Rgb(0, 177, 0)},        {20, Rgb(0, 186, 0)},        {40, Rgb(0, 203, 0)},        {60, Rgb(0, 220, 0)},
    {80, Rgb(0, 238, 0)},        {100, Rgb(0, 255, 0)},       {130, Rgb(38, 255, 23)},     {160, Rgb(77, 255, 45)},
    {200, Rgb(138, 255, 75)},    {250, Rgb(215, 255, 113)},   {300, Rgb(255, 255, 150)},   {350, Rgb(255, 248, 125)},
    {400, Rgb(255, 242, 100)},   {450, Rgb(255, 235, 75)},    {500, Rgb(255, 228, 50)},    {550, Rgb(255, 222, 25)},
    {600, Rgb(255, 215, 0)},     {700, Rgb(254, 212, 1)},     {800, Rgb(252, 209, 2)},     {900, Rgb(251, 205, 3)},
    {1000, Rgb(250, 202, 4)},    {1100, Rgb(248, 199, 4)},    {1200, Rgb(247, 196, 5)},    {1300, Rgb(246, 192, 6)},
    {1400, Rgb(244, 189, 7)},    {1500, Rgb(243, 186, 8)},    {1600, Rgb(242, 183, 9)},    {1800, Rgb(239, 176, 11)},
    {2000, Rgb(236, 170, 12)},   {2200, Rgb(234, 163, 14)},   {2500, Rgb(230, 154, 17)},   {3000, Rgb(223, 137, 21)},
    {3500, Rgb(217, 121, 26)},   {4000, Rgb(210, 105, 30)},   {4500, Rgb(203, 89, 34)},    {5000, Rgb(196, 73, 38)},
};

std::string Fixed(double v, int decimals) {
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

// Decimals of a label range: finer ranges need more.
int LabelDecimals(double range) { return range < 0.2 ? 3 : range < 1 ? 2 : 1; }

// The scale of the absolute differences; all heights 0 would give 0/0.
double DiffScale(double minH, double maxH) {
    // For example, minH = -3 and maxH = 2 give m = 3, so differences of -3 and +3 reach the two
    // ends of table B. A zero, negative or non-finite m falls back to 1.
    const double m = std::max(-minH, maxH);
    return m > 0 && std::isfinite(m) ? m : 1.0;
}

}  // namespace

std::uint32_t ColourTableA(int index) { return TableA()[std::clamp(index, 0, kColourTableASize - 1)]; }

std::uint32_t ColourTableB(int index) { return TableB()[std::clamp(index, 0, kColourTableBSize - 1)]; }

const oHeightTint& HeightTable(int index) { return kHeightTable[std::clamp(index, 0, kHeightTableSize - 1)]; }

std::uint32_t SatColour(int sats) {
    // 64 bits: a satellite count from a file may be anywhere in the int range.
    const long long i = (static_cast<long long>(sats) - 3) * 80 / 27;
    // Integer arithmetic gives these indices: 3 satellites map to 0 (blue), 15 map to 960 / 27 =
    // 35, and 30 map to 80, clamped to 79 (red). Counts below 3 go negative and clamp to 0.
    return ColourTableA(static_cast<int>(std::clamp(i, 0LL, 79LL)));
}

std::uint32_t DopColour(float dop) {
    if (dop < 0.5f) return ColourTableA(80);
    // The value is (6 - dop) * 800, bounded so the float-to-int cast stays defined. dop 2.8 gives
    // 2560, and 2560 / 55 = 46. dop 0.5 gives 4400 / 55 = 80, clamped to 79 (red). dop 6 and above
    // give 0 or less (blue). A NaN dop fails the test above, becomes -1'000'000 in Index and
    // clamps to 0.
    const int scaled = Index((6.0f - dop) * 10.0f * 80.0f, -1'000'000, 1'000'000);
    return ColourTableA(std::clamp(scaled / 55, 0, 79));
}

std::uint32_t FixColour(int solution) {
    // 0 is red, 1 is yellow, and any other value, negatives included, is green.
    switch (solution) {
        case 0:
            return Rgb(255, 0, 0);
        case 1:
            return Rgb(255, 255, 0);
        default:
            return Rgb(0, 200, 0);
    }
}

std::uint32_t RelHeightColour(float height, double minH, double maxH) {
    double d = maxH - minH;
    // When every height is equal, d becomes 1, so each point gets index 0. For example, minH 100,
    // maxH 120 and height 110 give 10 * 80 / 20 = 40.
    if (d == 0) d = 1;
    return ColourTableA(Index((height - minH) * 80 / d, 0, 79));
}

std::uint32_t AbsDiffColour(float height, double minH, double maxH) {
    // The height divided by the scale spans -1..1 and is mapped onto 0..80. -m gives 0 (red), 0
    // gives 40 (white) and +m gives 80, clamped to 79. With m = 3, a height of 1.5 gives (0.5 + 1)
    // * 0.5 * 80 = 60, in the blue half.
    return ColourTableB(Index((height / DiffScale(minH, maxH) + 1) * 0.5 * 80, 0, 79));
}

std::uint32_t HypsoColour(float height) {
    // The loop stops before the last row, so heights at or above 4500 m, and NaN (whose
    // comparisons all fail), take the last row's colour. Heights below -8000 m take the first
    // row's colour.
    for (int i = 0; i < kHeightTableSize - 1; ++i)
        if (kHeightTable[i].limit > height) return kHeightTable[i].colour;
    return kHeightTable[kHeightTableSize - 1].colour;
}

LegendCoding LegendCodingOf(int viewCode) {
    // The tested bits 0x01, 0x02, 0x04, 0x08, 0x40 and 0x80 together make 0xCF, the mask
    // LegendShown tests, so a legend is shown exactly when this function returns a coding other
    // than None.
    if (viewCode & 0x08) return LegendCoding::Fix;
    if (viewCode & 0x02) return LegendCoding::Pdop;
    if (viewCode & 0x01) return LegendCoding::Sats;
    if (viewCode & 0x04) return LegendCoding::RelHeight;
    if (viewCode & 0x40) return LegendCoding::Map;
    if (viewCode & 0x80) return LegendCoding::AbsDiff;
    return LegendCoding::None;
}

oLegend LegendFor(int viewCode, double minH, double maxH) {
    oLegend l;
    l.coding = LegendCodingOf(viewCode);
    switch (l.coding) {
        case LegendCoding::None:
            break;
        case LegendCoding::Fix:
            l.left = "GPS", l.middle = "Float", l.right = "Fix", l.caption = "Fix-Status";
            break;
        case LegendCoding::Pdop:
            l.left = "0.5", l.middle = "2.8", l.right = "6.0", l.caption = "PDOP";
            break;
        case LegendCoding::Sats:
            l.left = "1", l.middle = "15", l.right = "30", l.caption = "Satelliten";
            break;
        case LegendCoding::RelHeight: {
            // For example, minH 10 and maxH 10.15 give a range of 0.15, hence three decimals:
            // "10.000", "10.075" and "10.150".
            const int n = LabelDecimals(maxH - minH);
            l.left = Fixed(minH, n), l.middle = Fixed((minH + maxH) / 2, n), l.right = Fixed(maxH, n);
            l.caption = "H\xF6he [m]";
            break;
        }
        case LegendCoding::Map:
            // These labels span -100..6000 m, the same height range LegendColour maps the Map box
            // onto with f * 6100 - 100.
            l.left = Fixed(-100, 1), l.middle = Fixed(2950, 1), l.right = Fixed(6000, 1);
            l.caption = "H\xF6he [m]";
            break;
        case LegendCoding::AbsDiff: {
            const double m = DiffScale(minH, maxH);
            // The decimals come from the whole span 2m, because the labels run from -m to +m.
            const int n = LabelDecimals(2 * m);
            l.left = Fixed(-m, n), l.middle = Fixed(0, n), l.right = Fixed(m, n);
            l.caption = "Diff [m]";
            break;
        }
    }
    return l;
}

std::uint32_t LegendColour(LegendCoding coding, double f, double minH, double maxH) {
    // A NaN or infinite fraction is drawn as the left edge, and other values are clamped into the
    // box.
    f = std::isfinite(f) ? std::clamp(f, 0.0, 1.0) : 0.0;
    switch (coding) {
        case LegendCoding::Fix:
            // 2.99 * f truncates to 0, 1 or 2, splitting the box into thirds: red, yellow and
            // green.
            return FixColour(static_cast<int>(2.99 * f));
        case LegendCoding::Pdop:
            return DopColour(static_cast<float>(5.5 * f + 0.5));
        case LegendCoding::Sats:
            // 1 + 29f covers 1..30, matching the labels "1" and "30".
            return SatColour(1 + static_cast<int>(29 * f));
        case LegendCoding::RelHeight:
            return RelHeightColour(static_cast<float>(minH + f * (maxH - minH)), minH, maxH);
        case LegendCoding::Map:
            return HypsoColour(static_cast<float>(f * 6100 - 100));
        case LegendCoding::AbsDiff:
            // f = 0 gives entry 1 and f = 1 gives 81, capped at 79, so the box runs from red
            // through white (entry 40) to blue.
            return ColourTableB(std::min(1 + static_cast<int>(80 * f), 79));
        case LegendCoding::None:
            break;
    }
    // With no coding, the box is white.
    return Rgb(255, 255, 255);
}

}  // namespace kuvo
