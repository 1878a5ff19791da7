#pragma once
// The colour coding of points: the two ramps, the hypsometric height table,
// the colour functions and the legend that explains the active coding.
// Colours are 0x00BBGGRR, as Rgb() makes them.
#include <cstdint>
#include <string>

namespace kuvo {

// Table A: 80 colours blue - green - red, entry 80 white.
constexpr int kColourTableASize = 81;
// Table B: 80 colours red - white (entry 40) - blue.
constexpr int kColourTableBSize = 80;
constexpr int kHeightTableSize = 64;

// Indexes outside a table read its nearest end.
std::uint32_t ColourTableA(int index);
std::uint32_t ColourTableB(int index);

struct oHeightTint {
    float limit;  // upper limit in metres
    std::uint32_t colour;
};
const oHeightTint& HeightTable(int index);

// minH, maxH: the project's height extent.
std::uint32_t SatColour(int sats);
std::uint32_t DopColour(float dop);
std::uint32_t FixColour(int solution);
std::uint32_t RelHeightColour(float height, double minH, double maxH);
// The height read as a signed difference: negative red, 0 white, positive blue.
std::uint32_t AbsDiffColour(float height, double minH, double maxH);
std::uint32_t HypsoColour(float height);

// The legend of a coding. When ViewCode holds several codings, the first of
// fix status, PDOP, satellites, relative height, map and absolute
// differences is explained.
enum class LegendCoding { None, Fix, Pdop, Sats, RelHeight, Map, AbsDiff };
constexpr int kLegendCodingBits = 0xCF;
LegendCoding LegendCodingOf(int viewCode);

struct oLegend {
    LegendCoding coding = LegendCoding::None;
    std::string left, middle, right;  // labels under the box
    std::string caption;              // code page 1252
};
oLegend LegendFor(int viewCode, double minH, double maxH);
// The colour of the legend box at fraction f (0 left .. 1 right) of its width.
std::uint32_t LegendColour(LegendCoding coding, double f, double minH, double maxH);

}  // namespace kuvo
