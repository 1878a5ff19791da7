/*
 * Maps project coordinates to pixels of the map frame and back, and lays out page and frame for
 * the screen or for printing. ComputeLayout must run first, because it sets the frame rectangle
 * and the dpi that every other method reads. PrepareWindow then turns the project extent, the
 * pending shifts and the chosen table scale into the world window. The coordinate conversions use
 * that window: linear for projected coordinates, Mercator in latitude for geographic ones, and
 * Mollweide at the world scale. Zoom, fit and pan change Masstab, the shifts or the window, and
 * the next PrepareWindow applies the change.
 */
#include "mapview/ViewTransform.h"

#include "base/Text.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>

#include "model/Layer.h"
#include "geodesy/Zones.h"

namespace kuvo {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kDeg = kPi / 180.0;
constexpr double kEarthRadius = kWgs84A;  // the web maps' sphere
// On a sphere of the WGS84 equatorial radius this is about 111.3 km per degree.
constexpr double kMetresPerDegree = kDeg * kEarthRadius;
constexpr double kMercatorLimit = 85.0;
constexpr double kMetresPerInch = 0.0254;

// Entry 0 (-1) is the automatic scale and the final 0 ends the table. ZoomOut stops when the next
// entry is 0, and ZoomIn stops when the previous entry is -1. The entries between are scale
// denominators, from 1:1 up to 1:200000000.
constexpr double kScaleTable[kScaleEndIndex + 1] = {
    -1,      1,       2,       5,       10,      20,    50,     100,    200,    500,    1000,    2000,
    2500,    5000,    10000,   20000,   25000,   50000, 100000, 200000, 250000, 500000, 1000000, 2000000,
    2500000, 3000000, 4000000, 5000000, 7500000, 1e7,   2e7,    2.5e7,  5e7,    1e8,    2e8,     0};

// Truncation into [lo, hi]; NaN gives fallback. Casting an out-of-range
// double to int is undefined, so every such cast goes through here.
int Truncated(double v, int lo, int hi, int fallback) {
    // For example, Truncated(2.7, 0, 10, 0) gives 2 and Truncated(-1e300, INT_MIN, INT_MAX, 0)
    // gives INT_MIN. The bounds are tested first, so the cast only ever sees values strictly
    // between them.
    if (std::isnan(v)) return fallback;
    if (v <= lo) return lo;
    if (v >= hi) return hi;
    return static_cast<int>(v);
}

// An index outside the submenu, such as one read from a settings file, falls back to the automatic
// scale; kScaleEndIndex itself is excluded.
int ClampedIndex(int index) { return index >= 0 && index < kScaleEndIndex ? index : kScaleAutoIndex; }

// Gives the Mercator ordinate divided by pi. Latitude 85 gives about 0.997, so the usable band
// spans nearly -1 to 1.
double Mercator(double latDeg) {
    const double phi = latDeg * kDeg;
    return std::log(std::tan(phi) + 1.0 / std::cos(phi)) / kPi;
}

// Solves 2θ + sin 2θ = π sin φ by Newton's method, starting from θ = φ, with at most 15 steps. The
// poles and the equator are exact and skip the loop; at the poles the slope would be zero.
double MollweideTheta(double latDeg) {
    const double phi = latDeg * kDeg;
    if (latDeg == 90 || latDeg == -90 || latDeg == 0) return phi;
    const double target = kPi * std::sin(phi);
    double theta = phi;
    for (int i = 0; i < 15; ++i) {
        const double slope = 2 + 2 * std::cos(2 * theta);
        if (slope <= 0) break;
        const double step = (2 * theta + std::sin(2 * theta) - target) / slope;
        // Near the poles the slope vanishes and a step can overshoot.
        theta = std::clamp(theta - step, -kPi / 2, kPi / 2);
        if (std::fabs(step) <= 1e-6) break;
    }
    return theta;
}

// Converts layout units to pixels, truncating each edge separately with no rounding.
oRect Scaled(const oRect& units, double sx, double sy) {
    return {Truncated(units.left * sx, INT_MIN, INT_MAX, 0), Truncated(units.top * sy, INT_MIN, INT_MAX, 0),
            Truncated(units.right * sx, INT_MIN, INT_MAX, 0), Truncated(units.bottom * sy, INT_MIN, INT_MAX, 0)};
}

bool Finite(double a, double b, double c, double d) {
    return std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d);
}

}  // namespace

// An index out of range gives 0, which ScaleMenuText turns into an empty text.
double ScaleEntry(int index) { return index >= 0 && index <= kScaleEndIndex ? kScaleTable[index] : 0.0; }

// Gives the denominator as a whole number passed through WithThousandsDots. The end marker and any
// index out of range give an empty text.
std::string ScaleMenuText(int index) {
    if (index == kScaleAutoIndex) return "   Auto";
    const double n = ScaleEntry(index);
    if (n <= 0) return {};
    return WithThousandsDots(std::to_string(static_cast<long>(n)), 3);
}

// Builds one item per submenu index, 0 to kScaleEndIndex - 1, so item i stands straight for
// Masstab i.
std::vector<std::string> ScaleMenuItems() {
    std::vector<std::string> items;
    items.reserve(kScaleEndIndex);
    for (int i = 0; i < kScaleEndIndex; ++i) items.push_back(ScaleMenuText(i));
    return items;
}

// NaN becomes kPixelLimit rather than 0, and values beyond ±kPixelLimit are held at the limit.
int ToPixel(double v) { return Truncated(v, -kPixelLimit, kPixelLimit, kPixelLimit); }

void CViewTransform::ComputeLayout(const oRect& rect, int deviceDpi, int letterHeightPx, bool isPrinting) {
    drawRect = rect;
    printing = isPrinting;
    // A device without a resolution would turn every millimetre into 0 pixels.
    dpi = deviceDpi > 0 ? deviceDpi : 96;
    // The layout grid is 2600 × 1800 units on screen and 2970 × 2100 when printing, stretched over
    // the drawing rectangle independently in x and y.
    unitScaleX = drawRect.Width() / (printing ? 2970.0 : 2600.0);
    unitScaleY = drawRect.Height() / (printing ? 2100.0 : 1800.0);
    if (printing) {
        frameUnits = frameUnitsPrint;
        frameUnits.left = 320;
        if (printMargin == 0) {
            frameUnits.left = 100;
            frameUnits.bottom = 1950;
        }
        // printMargin applies in full horizontally and scaled by 210/297 vertically, with integer
        // division. For example, a margin of 100 gives left 100 and top 70.
        pageUnits = {printMargin, printMargin * 210 / 297, 2970 - printMargin, 2100 - printMargin * 210 / 297};
    } else {
        pageUnits = {0, 0, 2600, 1800};
        frameUnits = {80, 35, 2525, 1640};
    }
    pageRect = Scaled(pageUnits, unitScaleX, unitScaleY);
    // The top margin is capped at 30 mm and the left margin at 15 mm, whatever the unit grid
    // gives.
    if (PixelsToMm(pageRect.top) > 30) pageRect.top = MmToPixels(30);
    if (PixelsToMm(pageRect.left) > 15) pageRect.left = MmToPixels(15);
    frameRect = Scaled(frameUnits, unitScaleX, unitScaleY);

    letterHeight = letterHeightPx;
    // For example, a 1000-pixel-high rectangle with 16-pixel letters gives 1000 / 16 / 25 = 2.5.
    // The max with 1 avoids a division by zero.
    textScale = drawRect.Height() / static_cast<double>(std::max(letterHeight, 1)) / 25.0;
    if (!printing) {
        // On screen the frame starts two letter heights in, and frameUnits.left is recomputed from
        // that so that units and pixels agree.
        frameRect.left = Truncated(2.0 * letterHeight, INT_MIN, INT_MAX, 0);
        if (unitScaleX > 0) frameUnits.left = Truncated(frameRect.left / unitScaleX, INT_MIN, INT_MAX, 0);
        // A small window would shrink the text below reading size: the frame
        // labels, the smallest of the fixed texts, stay at the minimum, and
        // the band below the frame grows to hold the labels and the footer.
        const double minimum = kMinScreenTextPx * dpi / 96.0 / kFrameLabelFactor;
        if (textScale < minimum) {
            textScale = minimum;
            const double labelLine = 1.2 * kFrameLabelFactor * textScale;
            const double footerLine = 1.2 * kScaleTextFactor * textScale;
            // The easting labels hang 0.9 lines below the frame; the footer
            // row is centred in what is left of the band below them.
            const int band = static_cast<int>(std::ceil(3.8 * labelLine + footerLine));
            frameRect.bottom = std::min(frameRect.bottom, pageRect.bottom - band);
        }
    }
    // Neither the gap between frame and page at the right nor the gap at the top may exceed 3.5
    // mm.
    if (PixelsToMm(pageRect.right - frameRect.right) > 3.5) frameRect.right = pageRect.right - MmToPixels(3.5);
    if (PixelsToMm(frameRect.top - pageRect.top) > 3.5) frameRect.top = pageRect.top + MmToPixels(3.5);
}

// Returns negative heights, which printing halves. The point label grows by 0.08 of the base per
// heightText step. Taking the min with least picks the larger magnitude, so on screen the label
// never falls below kMinScreenTextPx scaled by dpi / 96.
oFontHeights CViewTransform::FontHeights(int heightText) const {
    const double f = printing ? 0.5 : 1.0;
    const double base = -11.0 * textScale * f;
    auto h = [](double v) { return Truncated(v, -kPixelLimit, kPixelLimit, 0); };
    const double label = base * 0.08 * heightText;
    // On screen no text is smaller than the minimum, whatever its setting.
    const double least = printing ? 0 : -kMinScreenTextPx * dpi / 96.0;
    return {h(std::min(label, least)), h(base * 0.6), h(base * 1.1), h(base * 0.8)};
}

// A window of all -1, as Fit sets it, is the marker that tells PrepareWindow to rebuild the window
// from the extent.
bool CViewTransform::WindowSet() const { return !(winMinX == -1 && winMaxX == -1 && winMinY == -1 && winMaxY == -1); }

// Returns false, before changing anything, when the frame is empty.
bool CViewTransform::PrepareWindow(const CFlaeche& project, oSettings& settings, bool startScaleActive) {
    const double W = FrameWidth(), H = FrameHeight();
    if (W <= 0 || H <= 0) return false;
    koorType = project.koorType;
    const bool geographic = Geographic();
    settings.Masstab = ClampedIndex(settings.Masstab);

    // A window that is already set moves by the pending shifts. Otherwise a new window is built
    // around the extent's centre at 0.53 of each side, leaving 3% of margin per side. In that case
    // the scale resets to the start scale or to the automatic scale.
    if (WindowSet()) {
        winMinX += shiftX;
        winMaxX += shiftX;
        winMinY += shiftY;
        winMaxY += shiftY;
    } else {
        const double minX = project.minX + shiftX, maxX = project.maxX + shiftX;
        const double minY = project.minY + shiftY, maxY = project.maxY + shiftY;
        // Each side is at least one metre (in degrees when geographic), so a single point still
        // gives a window.
        const double m = geographic ? 1.0 / kEarthRadius / kDeg : 1.0;  // one metre
        const double sideX = std::max(maxX - minX, m), sideY = std::max(maxY - minY, m);
        const double cx = (minX + maxX) / 2, cy = (minY + maxY) / 2;
        winMinX = cx - 0.53 * sideX;
        winMaxX = cx + 0.53 * sideX;
        winMinY = cy - 0.53 * sideY;
        winMaxY = cy + 0.53 * sideY;
        settings.Masstab = startScaleActive ? ClampedIndex(settings.StartMasstab) : kScaleAutoIndex;
    }
    // A non-finite window (NaN coordinates in a file) would poison every pixel.
    if ((project.minX > 8e15 && project.maxX < -8e15) || !Finite(winMinX, winMaxX, winMinY, winMaxY)) {
        winMinX = winMinY = 1;
        winMaxX = winMaxY = 2;
    }
    masstab = settings.Masstab;
    const bool world = WorldScale();
    const double latLimit = world ? 90.0 : kMercatorLimit;
    if (geographic) {
        winMinX = std::max(winMinX, -180.0);
        winMaxX = std::min(winMaxX, 180.0);
        if (world) {
            winMinX = -180, winMaxX = 180, winMinY = -90, winMaxY = 90;
        } else {
            winMinY = std::max(winMinY, -kMercatorLimit);
            winMaxY = std::min(winMaxY, kMercatorLimit);
        }
    }
    // The shifts are consumed here, so each pan is applied only once.
    shiftX = shiftY = 0;

    const double dx = winMaxX - winMinX, dy = winMaxY - winMinY;
    const double cx = (winMinX + winMaxX) / 2, cy = (winMinY + winMaxY) / 2;
    // Keeps the geographic widths finite should the centre reach a pole.
    const double cosCy = std::max(std::cos(cy * kDeg), 1e-9);
    scaleDenominator = ScaleEntry(masstab);
    // On the automatic scale, one side of the window grows to match the frame's aspect ratio, with
    // geographic widths weighted by the cosine of the centre latitude. For example, a projected dx
    // of 1000 and dy of 400 in an 800 × 600 frame gives 400/600 ≤ 1000/800, so the height becomes
    // 1000 × 600 / 800 = 750 around cy.
    if (scaleDenominator <= -1) {
        const double k = geographic ? cosCy * dx : dx;
        if (dy / H <= k / W) {
            const double h = k * H / W;
            winMinY = cy - h / 2;
            winMaxY = cy + h / 2;
            if (geographic) {
                winMinY = std::max(winMinY, -latLimit);
                winMaxY = std::min(winMaxY, latLimit);
            }
        } else {
            const double w = (geographic ? dy / cosCy : dy) * W / H;
            winMinX = cx - w / 2;
            winMaxX = cx + w / 2;
        }
    } else {
        // On a table scale, the ground size is pixels × 0.0254 / dpi × denominator. For example,
        // 800 px at 96 dpi and 1:10000 gives about 2117 m.
        const double groundW = W * kMetresPerInch / dpi * scaleDenominator;
        const double groundH = H * kMetresPerInch / dpi * scaleDenominator;
        if (!geographic) {
            winMinX = cx - groundW / 2;
            winMaxX = cx + groundW / 2;
            winMinY = cy - groundH / 2;
            winMaxY = cy + groundH / 2;
        } else {
            // Degrees are held to 360 wide and 170 high. At the world scale the window keeps the
            // full globe set above.
            const double w = std::min(groundW / cosCy / kMetresPerDegree, 360.0);
            const double h = std::min(groundH / kMetresPerDegree, 170.0);
            if (!world) {
                winMinX = cx - w / 2;
                winMaxX = cx + w / 2;
                winMinY = cy - h / 2;
                winMaxY = cy + h / 2;
            }
            // Moves the window back inside the world rather than cutting it, so its size is kept.
            if (winMaxX > 180) {
                winMinX -= winMaxX - 180;
                winMaxX = 180;
            }
            if (winMinX < -180) {
                winMaxX += -180 - winMinX;
                winMinX = -180;
            }
            if (winMaxY > latLimit) {
                winMinY -= winMaxY - latLimit;
                winMaxY = latLimit;
            }
            if (winMinY < -latLimit) {
                winMaxY += -latLimit - winMinY;
                winMinY = -latLimit;
            }
        }
    }
    return true;
}

int CViewTransform::WorldToScreenX(double x) const {
    return ToPixel((x - winMinX) / (winMaxX - winMinX) * FrameWidth() + frameRect.left);
}

// key and value form a one-entry cache for one window edge, so drawing many points computes that
// edge's Mercator value only once. A NaN key never compares equal, so it always recomputes.
double CViewTransform::MercatorOf(double lat, double& key, double& value) const {
    // Compared by bits: the same latitude always gives the same row.
    if (!(key == lat)) {
        key = lat;
        value = Mercator(lat);
    }
    return value;
}

int CViewTransform::WorldToScreenY(double y) const {
    const double H = FrameHeight();
    double py;
    if (WorldScale()) {
        py = (90 - 90 * std::sin(MollweideTheta(y))) / 180 * H;
    } else if (Geographic()) {
        const double top = MercatorOf(winMaxY, topKey_, top_);
        // Rows are linear in the Mercator value: the window's top latitude maps to 0 and its
        // bottom latitude to H.
        py = (top - Mercator(y)) / (top - MercatorOf(winMinY, bottomKey_, bottom_)) * H;
    } else {
        py = (winMaxY - y) / (winMaxY - winMinY) * H;
    }
    return ToPixel(py + frameRect.top);
}

// Writes px and py in every case, held by ToPixel, and returns false when either raw coordinate
// was not finite.
bool CViewTransform::WorldToScreen(double x, double y, int& px, int& py) const {
    double fx, fy;
    if (WorldScale()) {
        const double theta = MollweideTheta(y);
        // In the Mollweide view, x is scaled by cos θ around longitude 0. The frame's width spans
        // -180 to 180 at the equator and narrows toward the poles, and the window plays no part.
        fx = (std::cos(theta) * x + 180) / 360 * FrameWidth() + frameRect.left;
        fy = (90 - 90 * std::sin(theta)) / 180 * FrameHeight() + frameRect.top;
    } else {
        fx = (x - winMinX) / (winMaxX - winMinX) * FrameWidth() + frameRect.left;
        if (Geographic()) {
            const double top = MercatorOf(winMaxY, topKey_, top_);
            fy = (top - Mercator(y)) / (top - MercatorOf(winMinY, bottomKey_, bottom_)) * FrameHeight() + frameRect.top;
        } else {
            fy = (winMaxY - y) / (winMaxY - winMinY) * FrameHeight() + frameRect.top;
        }
    }
    px = ToPixel(fx);
    py = ToPixel(fy);
    return std::isfinite(fx) && std::isfinite(fy);
}

double CViewTransform::ScreenToWorldX(int px) const {
    const double W = std::max(FrameWidth(), 1);
    return (px - frameRect.left) * (winMaxX - winMinX) / W + winMinX;
}

double CViewTransform::ScreenToWorldY(int py) const {
    const double H = std::max(FrameHeight(), 1);
    if (Geographic() && !WorldScale()) {
        const double top = Mercator(std::min(winMaxY, kMercatorLimit));
        const double bottom = Mercator(std::max(winMinY, -kMercatorLimit));
        const double m = top - (top - bottom) * (py - frameRect.top) / H;
        // Applies the inverse Mercator, latitude = atan(sinh(π m)), with the edges held to
        // ±kMercatorLimit as PrepareWindow holds them.
        return std::atan(std::sinh(kPi * m)) / kDeg;
    }
    return winMaxY - (py - frameRect.top) * (winMaxY - winMinY) / H;
}

void CViewTransform::ScreenToWorld(int px, int py, double& x, double& y) const {
    if (!WorldScale()) {
        x = ScreenToWorldX(px);
        y = ScreenToWorldY(py);
        return;
    }
    const double W = std::max(FrameWidth(), 1), H = std::max(FrameHeight(), 1);
    // Rows above or below the globe read as the poles instead of NaN.
    const double theta = std::asin(std::clamp(1 - 2 * (py - frameRect.top) / H, -1.0, 1.0));
    y = std::asin(std::clamp((2 * theta + std::sin(2 * theta)) / kPi, -1.0, 1.0)) / kDeg;
    x = (2 * (px - frameRect.left) / W - 1) * kPi / std::cos(theta) / kDeg;
}

double CViewTransform::PixelsToMm(int n) const { return dpi == 0 ? 1.0 : n * 25.4 / dpi; }

int CViewTransform::MmToPixels(double mm) const { return Truncated(dpi * mm / 25.4, INT_MIN, INT_MAX, 0); }

// Gives the scale actually shown, as ground size over frame size in metres, rounded. Geographic
// views measure the height, because a degree of latitude has a fixed length. For example, 2117 m
// over 800 px at 96 dpi gives 10000.
int CViewTransform::CurrentScale() const {
    const double W = FrameWidth(), H = FrameHeight();
    if (W <= 0 || H <= 0 || dpi <= 0) return 0;
    const double pixel = kMetresPerInch / dpi;
    const double n = Geographic() ? (winMaxY - winMinY) * kMetresPerDegree / (H * pixel) + 0.5
                                  : (winMaxX - winMinX) / (W * pixel) + 0.5;
    return Truncated(n, INT_MIN, INT_MAX, 0);
}

namespace {

// Scales the window by f around the world point under the mouse; the new
// window also becomes the project extent, as a later fit expects.
void Anchor(CViewTransform& v, double f, CFlaeche& project) {
    // The world point under the mouse keeps its place. For example, a window from 0 to 100 with
    // the mouse at 25 and f = 2 becomes -25 to 175.
    if (v.mouseX < 0 || v.mouseY < 0 || v.FrameWidth() <= 0 || v.FrameHeight() <= 0 || !v.WindowSet() || !(f > 0))
        return;
    double ex, ey;
    v.ScreenToWorld(v.mouseX, v.mouseY, ex, ey);
    if (!std::isfinite(ex) || !std::isfinite(ey)) return;
    const double minX = ex - (ex - v.winMinX) * f, maxX = ex + (v.winMaxX - ex) * f;
    const double minY = ey - (ey - v.winMinY) * f, maxY = ey + (v.winMaxY - ey) * f;
    if (!Finite(minX, maxX, minY, maxY)) return;
    v.winMinX = project.minX = minX;
    v.winMaxX = project.maxX = maxX;
    v.winMinY = project.minY = minY;
    v.winMaxY = project.maxY = maxY;
    v.shiftX = v.shiftY = 0;
}

}  // namespace

// Zooming out from a table scale steps one entry out, anchoring on the mouse when asked. From the
// automatic scale with a known denominator, it picks the first entry not below that denominator: a
// shown 1:3000 gives 5000.
bool CViewTransform::ZoomOut(bool anchored, oSettings& settings, CFlaeche& project, bool& startScaleActive) {
    startScaleActive = false;
    int& index = settings.Masstab;
    index = ClampedIndex(index);
    if (index != kScaleAutoIndex || scaleDenominator == -1) {
        const double next = ScaleEntry(index + 1);
        // A next entry of 0 is the end of the table, so there is no zooming out beyond it.
        if (next == 0) return false;
        const double current = ScaleEntry(index);
        // From the automatic scale before any paint there is no current
        // denominator to scale by (the table's -1 would invert the window).
        if (anchored && current > 0) Anchor(*this, next / current, project);
        ++index;
        return true;
    }
    int i = 1;
    while (i < kWorldScaleIndex && ScaleEntry(i) < scaleDenominator) ++i;
    index = i;
    return true;
}

// Zooming in steps one entry in. From the automatic scale, it searches down from kWorldScaleIndex
// for the last entry not above the denominator. It returns false while the denominator is still
// -1.
bool CViewTransform::ZoomIn(bool anchored, oSettings& settings, CFlaeche& project, bool& startScaleActive) {
    startScaleActive = false;
    int& index = settings.Masstab;
    index = ClampedIndex(index);
    if (index != kScaleAutoIndex) {
        const double previous = ScaleEntry(index - 1);
        // Stops at index 1, because the entry before it is the automatic marker.
        if (previous == -1) return false;
        if (anchored) Anchor(*this, previous / ScaleEntry(index), project);
        --index;
        return true;
    }
    if (scaleDenominator == -1) return false;
    int i = kWorldScaleIndex;
    while (i > 0 && ScaleEntry(i) > scaleDenominator) --i;
    index = i;
    return true;
}

// Sets the window to the all -1 marker, so the next PrepareWindow rebuilds it. The extent counts
// only the kinds shown (areas, lines, single points). When ComputeExtent returns 0, the layer's
// bounds are used if they are ordered.
void CViewTransform::Fit(oSettings& settings, CFlaeche& project, const CLayer* layer, bool startScaleActive) {
    winMinX = winMaxX = winMinY = winMaxY = -1;
    shiftX = shiftY = 0;
    if (!startScaleActive) settings.Masstab = kScaleAutoIndex;
    const int mask =
        (settings.Area ? kMaskArea : 0) | (settings.Linie ? kMaskLine : 0) | (settings.Punkte ? kMaskSingle : 0);
    if (project.ComputeExtent(mask) == 0 && layer && layer->minX <= layer->maxX && layer->minY <= layer->maxY) {
        project.minX = layer->minX;
        project.maxX = layer->maxX;
        project.minY = layer->minY;
        project.maxY = layer->maxY;
    }
}

// Pans by a fifth of the page width in world units and clears the other axis's shift. A geographic
// pan stops with the window's edge on ±180.
void CViewTransform::PanRight() {
    shiftY = 0;
    shiftX += 0.2 * (ScreenToWorldX(pageRect.right) - ScreenToWorldX(pageRect.left));
    if (Geographic() && winMaxX + shiftX > 180) shiftX = 180 - winMaxX;
}

void CViewTransform::PanLeft() {
    shiftY = 0;
    shiftX -= 0.2 * (ScreenToWorldX(pageRect.right) - ScreenToWorldX(pageRect.left));
    if (Geographic() && winMinX + shiftX < -180) shiftX = -180 - winMinX;
}

void CViewTransform::PanDown() {
    shiftX = 0;
    shiftY += 0.2 * (ScreenToWorldY(pageRect.bottom) - ScreenToWorldY(pageRect.top));
    if (!Geographic()) return;
    // When the window already reaches the limit, the shift is dropped entirely.
    if (winMinY <= -kMercatorLimit)
        shiftY = 0;
    else if (winMinY + shiftY < -kMercatorLimit)
        shiftY = -kMercatorLimit - winMinY;
}

void CViewTransform::PanUp() {
    shiftX = 0;
    shiftY -= 0.2 * (ScreenToWorldY(pageRect.bottom) - ScreenToWorldY(pageRect.top));
    if (!Geographic()) return;
    if (winMaxY >= kMercatorLimit)
        shiftY = 0;
    else if (winMaxY + shiftY > kMercatorLimit)
        shiftY = kMercatorLimit - winMaxY;
}

// Cuts the title at the first ".PRJ" or ".prj"; when neither is found, the title stays whole. For
// example, 1 point, "Feld.prj", geographic, server "OSM" and 25000 give "1 Punkt - Feld - geogr.-
// OSM- 1:25000".
std::string UpdateTitle(const std::string& title, int count, KoordSystem koorType, int zentralMeridian,
                        const std::string& tileServer, double scaleDenominator) {
    const std::size_t cut = std::min(title.find(".PRJ"), title.find(".prj"));
    std::string text =
        std::to_string(count) + (count == 1 ? " Punkt" : " Punkte") + " - " + title.substr(0, cut) + " - ";
    static const char* const kSystems[] = {"geogr.", "GK", "UTM"};
    if (koorType >= 0 && koorType <= 2) text += kSystems[koorType];
    // A zentralMeridian below -179 shows no meridian.
    if ((koorType == 1 || koorType == 2) && zentralMeridian >= -179) text += std::to_string(zentralMeridian) + "\xB0";
    if (koorType == 0 && !tileServer.empty()) text += "- " + tileServer;
    // The automatic scale's -1 adds no scale, and a non-finite or huge denominator prints as 0.
    if (scaleDenominator > -1) {
        const long long n =
            std::isfinite(scaleDenominator) && scaleDenominator < 9e18 ? static_cast<long long>(scaleDenominator) : 0;
        text += "- 1:" + std::to_string(n);
    }
    return text;
}

}  // namespace kuvo
