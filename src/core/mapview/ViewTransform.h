#pragma once
// The numbers behind the map view: the page layout, the world window, the
// scale table and the mapping between world coordinates and pixels. Nothing
// here draws or measures text; the Qt view measures its device (dpi, height
// of the letter "A") and hands the numbers in.
//
// World coordinates are the project's own: longitude/latitude in degrees for
// a geographic project, easting/northing in metres otherwise. Pixels are
// relative to the drawn rectangle (the client area or the printer page).
#include <cmath>
#include <string>
#include <vector>

#include "base/Settings.h"
#include "model/Flaeche.h"

namespace kuvo {

class CLayer;

struct oRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool operator==(const oRect&) const = default;
};

// Scale table: 1 : n by index (the setting Masstab). Index 0 is automatic
// (-1), 34 the world scale, 35 the end marker (0).
constexpr int kScaleAutoIndex = 0;
constexpr int kWorldScaleIndex = 34;
constexpr int kScaleEndIndex = 35;
// Indexes outside the table read as the end marker 0.
double ScaleEntry(int index);

// The scale submenu: one item per index 0..34, ids kScaleMenuFirstId + index.
// "   Auto", "1", "2", ..., "2.500.000", ..., "200.000.000".
constexpr int kScaleMenuFirstId = 35001;
std::string ScaleMenuText(int index);
std::vector<std::string> ScaleMenuItems();

// Every world->pixel result is clamped to +-kPixelLimit, so that far points,
// Mercator poles and 1:1 zooms never overflow an int or the painter.
constexpr int kPixelLimit = 10'000'000;
// Truncates towards zero into +-kPixelLimit; NaN gives +kPixelLimit.
int ToPixel(double v);

// Font heights of the layout in the sign convention of the template font
// (-11 = character height 11): label, frame label (also the vertical one),
// scale text and scale bar.
// The smallest text the screen shows, in pixels at 96 dpi, and the share of
// the text scale the frame labels and the numeric scale get.
constexpr double kMinScreenTextPx = 9.0;
constexpr double kFrameLabelFactor = 11.0 * 0.6;
constexpr double kScaleTextFactor = 11.0 * 1.1;

struct oFontHeights {
    int label = 0, frameLabel = 0, scaleText = 0, scaleBar = 0;
};

// The view's numeric state. Member names and initial values are those of the
// view; koorType and masstab are what the last PrepareWindow worked with, so
// the transforms between paints map what is on the screen.
class CViewTransform {
public:
    // Lays the virtual page (2600 x 1800 units on screen, A4 landscape in
    // tenths of a millimetre while printing) onto drawRect. dpi is the
    // device's (the printer's while printing); letterHeight the height in
    // pixels of "A" in the window's device context.
    void ComputeLayout(const oRect& drawRect, int dpi, int letterHeight, bool printing);
    oFontHeights FontHeights(int heightText) const;

    // Chooses the world window for the next paint from the pending shifts,
    // the project extent (when no window is set) and the scale index
    // settings.Masstab (which a fit resets to the start scale or automatic).
    // Returns false, changing nothing, while the frame has no area (a
    // minimised window): the paint is then skipped.
    bool PrepareWindow(const CFlaeche& project, oSettings& settings, bool startScaleActive);
    bool WindowSet() const;

    // Forward transform. Returns false for a non-finite input or result (the
    // point is not drawn); px, py are clamped in any case.
    bool WorldToScreen(double x, double y, int& px, int& py) const;
    // Linear in x in every mode (at the world scale: the position on the equator).
    int WorldToScreenX(double x) const;
    // Linear, Mercator, or at the world scale the Mollweide row of latitude y.
    int WorldToScreenY(double y) const;

    void ScreenToWorld(int px, int py, double& x, double& y) const;
    double ScreenToWorldX(int px) const;  // linear in every mode
    double ScreenToWorldY(int py) const;  // Mercator in geographic projects below the world scale

    double PixelsToMm(int n) const;
    int MmToPixels(double mm) const;
    // The denominator the frame shows now (0 when the layout has no area).
    // The frame stores it in scaleDenominator at every paint.
    int CurrentScale() const;

    // One step in the scale table (settings.Masstab). Anchored steps keep the
    // world point under (mouseX, mouseY) fixed and copy the new window into
    // the project extent. Every zoom clears the start scale flag. Returns
    // whether a step was made: then write the settings and repaint.
    bool ZoomIn(bool anchored, oSettings& settings, CFlaeche& project, bool& startScaleActive);
    bool ZoomOut(bool anchored, oSettings& settings, CFlaeche& project, bool& startScaleActive);

    // "Zoom angepaßt": forgets the window so the next paint fits it to the
    // project extent over the shown kinds of objects (or the layer's extent
    // when nothing is shown). Write the settings and repaint afterwards.
    void Fit(oSettings& settings, CFlaeche& project, const CLayer* layer, bool startScaleActive);

    // Arrow keys: a fifth of the page per step, applied by the next paint.
    void PanRight();
    void PanLeft();
    void PanDown();
    void PanUp();

    bool Geographic() const { return koorType == kGeographic; }
    bool WorldScale() const { return Geographic() && masstab == kWorldScaleIndex; }
    int FrameWidth() const { return frameRect.Width(); }
    int FrameHeight() const { return frameRect.Height(); }

    double unitScaleY = 1.0, unitScaleX = 1.0;  // pixels per layout unit
    // All four -1: not set, the next paint fits the window to the project.
    double winMinX = -1, winMaxX = -1, winMinY = -1, winMaxY = -1;
    oRect drawRect;
    oRect pageUnits{0, 0, 2600, 1800};
    int printMargin = 0;  // layout units
    oRect pageRect;
    oRect frameUnitsPrint{1265, 140, 2665, 1805};
    oRect frameUnits{1265, 140, 2665, 1805};
    oRect frameRect;
    double textScale = 1.0;
    int letterHeight = 0;
    int mouseX = -1, mouseY = -1;  // last mouse position, -1 unknown
    int dpi = 0;
    double scaleDenominator = -1;  // -1: automatic and not yet measured
    bool printing = false;
    double shiftY = 0, shiftX = 0;  // pending pan in world units
    KoordSystem koorType = kGaussKrueger;
    int masstab = 0;

private:
    // Mercator rows of the window's top and bottom, worked out once per
    // window instead of for every point drawn.
    double MercatorOf(double lat, double& key, double& value) const;
    mutable double topKey_ = std::nan(""), top_ = 0, bottomKey_ = std::nan(""), bottom_ = 0;
};

// The child frame's caption: "<n> Punkte - <name> - <system>..." with the
// title cut before ".PRJ"/".prj". tileServer is the selected server's name,
// empty when none. Code page 1252.
std::string UpdateTitle(const std::string& title, int count, KoordSystem koorType, int zentralMeridian,
                        const std::string& tileServer, double scaleDenominator);

}  // namespace kuvo
