#pragma once
// The arithmetic of the map frame: grid steps and grid positions, the band
// width of the graduated border, the scale bar and the footer texts. The
// Qt view draws with these numbers.
#include <string>
#include <vector>

#include "base/Settings.h"
#include "mapview/ViewTransform.h"

namespace kuvo {

// A round step for a window side: a power of ten times 0.05, 0.25, 0.5 or 1.
double GridStep(double side);
// Steps of at most one arc minute become whole arc seconds (1, 2, 5, 10, 20,
// 60; 0.5 and 0.2 below one second); larger steps are returned unchanged.
double SnapToArcSeconds(double degrees);

struct oGridSteps {
    bool valid = false;     // false for an empty or non-finite window: no grid
    double gx = 0, gy = 0;  // steps
    double x0 = 0, y0 = 0;  // first grid column and row
};
oGridSteps GridSteps(double xmin, double xmax, double ymin, double ymax, bool geographic, bool worldScale);
oGridSteps GridSteps(const CViewTransform& view);

// At most this many grid columns or rows, so a degenerate step cannot hang the paint.
constexpr int kMaxGridLines = 2000;
// x0, x0 + gx, ... while x < xmax + gx.
std::vector<double> GridColumns(const oGridSteps& steps, double xmax);
// y0, y0 + gy, ... while y < ymax + 1.5 gy.
std::vector<double> GridRows(const oGridSteps& steps, double ymax);
// Whether the border band piece ending at grid position v is filled black.
bool GridBandFilled(double v, double step);

// Band width t of the graduated border in pixels (at most 1.3 mm); the
// black pieces are inset by t / 4.
int BandWidth(const CViewTransform& view);

// Whether the legend of a coding is shown, and whether the scale bar is
// drawn (on screen it gives way to the legend; paper has room for both).
bool LegendShown(const oSettings& settings);
bool ScaleBarShown(const oSettings& settings, bool printing);

// Scale bar length in world units (metres, or degrees of longitude at the
// window's middle latitude), chosen from the grid step gx.
double ScaleBarLength(const CViewTransform& view, double gx);
// The bar's length on the ground in metres.
double ScaleBarMetres(const CViewTransform& view, double length);
// Pixel row of the scale bar.
int ScaleBarRow(const CViewTransform& view, bool legendShown);
// "12.5 m", "250 m", "3 km"; with a difference coding followed by the true
// length of the magnified vectors, " / 250 mm".
std::string ScaleBarText(double metres, int viewCode, double diffFaktor);

// The project's extent on the ground in metres (geographic: at its middle
// latitude); 0 for an empty project.
void GroundExtent(const CFlaeche& project, double& widthMetres, double& heightMetres);
// The index of the largest scale of the table (the smallest denominator) at
// which a ground extent of width x height metres fits a box of that many
// millimetres with a tenth to spare; the last fixed scale when nothing fits.
int FittingScaleIndex(double widthMetres, double heightMetres, double boxWidthMm, double boxHeightMm);

// "1 : 25.000".
std::string ScaleText(double denominator);
// The project title with every "%ANZ%" replaced by the number of points.
std::string FooterTitle(const std::string& titel, int count);

}  // namespace kuvo
