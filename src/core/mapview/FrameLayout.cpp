/*
 * Computes the numbers the map frame is drawn with: round grid steps and grid-line positions from
 * the window extent, the alternating fill of the graduated border, the scale bar's length, row and
 * label, the scale and footer strings, and the scale index that fits a project onto a page.
 * Projected windows use one square step. Geographic windows get separate longitude and latitude
 * steps, balanced by the cosine of the middle latitude and snapped to arc seconds. GridSteps feeds
 * GridColumns and GridRows, and its gx feeds ScaleBarLength. Most functions answer empty, zero or
 * non-finite input with zero, empty or invalid results instead of looping or dividing by zero.
 */
#include "mapview/FrameLayout.h"

#include "base/Text.h"
#include "geodesy/Zones.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace kuvo {
namespace {

constexpr double kDeg = std::numbers::pi / 180.0;
constexpr double kEarthRadius = kWgs84A;  // the web maps' sphere
// This is about 1/60 of a degree; SnapToArcSeconds snaps only steps up to this size.
constexpr double kOneMinute = 0.0166667;

std::string Format(const char* format, double v) {
    char buf[400];  // "%.0f" of the largest double has 309 digits
    std::snprintf(buf, sizeof buf, format, v);
    return buf;
}

double MiddleLatitude(double ymin, double ymax) { return (ymin + ymax) / 2; }

std::vector<double> Positions(double first, double step, double end) {
    std::vector<double> v;
    // The negated comparison also rejects a NaN step.
    if (!(step > 0) || !std::isfinite(first) || !std::isfinite(end)) return v;
    for (int i = 0; i < kMaxGridLines; ++i) {
        const double p = first + i * step;
        // The negated comparison stops on NaN as well as at the end.
        if (!(p < end)) break;
        v.push_back(p);
    }
    return v;
}

}  // namespace

double GridStep(double side) {
    if (!(side > 0) || !std::isfinite(side)) return 0;
    // Examples: side 730 gives s = 100 and r = 7.3, so the step is 100. Side 250 gives r = 2.5, so
    // 50. Side 100 gives r = 1, so 25.
    const double s = std::pow(10.0, std::floor(std::log10(side)));
    const double r = side / s;
    if (r <= 0.3) return s * 0.05;
    if (r <= 1) return s * 0.25;
    if (r <= 3) return s * 0.5;
    return s;
}

double SnapToArcSeconds(double degrees) {
    if (!(degrees <= kOneMinute)) return degrees;
    // For example, 0.004° is 14.4″, which becomes 20″, or about 0.00556°. Steps of 0.1″ or less
    // are kept as they are.
    double s = degrees * 3600;
    if (s > 30)
        s = 60;
    else if (s > 10)
        s = 20;
    else if (s > 5)
        s = 10;
    else if (s > 2)
        s = 5;
    else if (s > 1)
        s = 2;
    else if (s > 0.5)
        s = 1;
    else if (s > 0.2)
        s = 0.5;
    else if (s > 0.1)
        s = 0.2;
    return s / 3600;
}

oGridSteps GridSteps(double xmin, double xmax, double ymin, double ymax, bool geographic, bool worldScale) {
    oGridSteps g;
    const double dx = xmax - xmin, dy = ymax - ymin;
    double sx = GridStep(dx), sy = GridStep(dy);
    if (!(sx > 0) || !(sy > 0) || !std::isfinite(xmin) || !std::isfinite(ymin)) return g;
    if (!geographic) {
        // A projected window uses one square step, the smaller of the two.
        g.gx = g.gy = std::min(sx, sy);
    } else {
        // At most five latitude rows halves the step. For example, dy = 0.4 gives a step of 0.1,
        // and 4 rows turn it into 0.05.
        if (dy / sy <= 5) sy /= 2;
        g.gx = std::min(sx, 30.0);
        g.gy = std::min(sy, 30.0);
        // A degree of longitude covers c times a degree of latitude on the ground. Whichever step
        // is at least as long on the ground is halved. At 60°, c = 0.5, and gx = gy = 1 halve only
        // gy, to 0.5.
        const double c = std::cos(MiddleLatitude(ymin, ymax) * kDeg);
        if (g.gy / c <= g.gx) g.gx /= 2;
        if (c * g.gx <= g.gy) g.gy /= 2;
        g.gx = SnapToArcSeconds(g.gx);
        g.gy = SnapToArcSeconds(g.gy);
    }
    // The first line lies strictly above the minimum. xmin = 12.3 with gx = 0.5 gives 12.0 + 0.5 =
    // 12.5. An xmin exactly on a multiple, such as 12.0, also starts at 12.5.
    g.x0 = std::floor(xmin / g.gx) * g.gx + g.gx;
    g.y0 = std::floor(ymin / g.gy) * g.gy + g.gy;
    // Geographic rows never start below -85°.
    if (geographic) g.y0 = std::max(g.y0, -85.0);
    if (geographic && worldScale) {
        g.x0 = -180;
        g.y0 = -90;
        g.gy = 15;
    }
    g.valid = g.gx > 0 && g.gy > 0 && std::isfinite(g.x0) && std::isfinite(g.y0);
    return g;
}

oGridSteps GridSteps(const CViewTransform& v) {
    return GridSteps(v.winMinX, v.winMaxX, v.winMinY, v.winMaxY, v.Geographic(), v.WorldScale());
}

std::vector<double> GridColumns(const oGridSteps& g, double xmax) {
    return g.valid ? Positions(g.x0, g.gx, xmax + g.gx) : std::vector<double>{};
}

std::vector<double> GridRows(const oGridSteps& g, double ymax) {
    return g.valid ? Positions(g.y0, g.gy, ymax + 1.5 * g.gy) : std::vector<double>{};
}

bool GridBandFilled(double v, double step) {
    // k is the index of the grid multiple nearest v, and odd k are filled, so the pieces
    // alternate. For example, v = 2.5 with step 0.5 gives k = 5, and 5.2 mod 2 = 1.2 is over 1.1,
    // so the piece is filled. k = 4 gives 0.2, so it is not.
    const double k = std::floor(v / step + 0.5);
    return std::fmod(std::fabs(k) + 0.2, 2.0) > 1.1;
}

int BandWidth(const CViewTransform& view) {
    // The width is 0.5 % of the frame's width plus height. An 800 × 600 frame gives 7 px, and the
    // result is capped at 1.3 mm.
    int t = ToPixel((view.FrameWidth() + view.FrameHeight()) * 0.005);
    if (view.PixelsToMm(t) > 1.3) t = view.MmToPixels(1.3);
    return t;
}

bool LegendShown(const oSettings& s) { return s.ShowLegende && (s.ViewCode & 0xCF) != 0; }

bool ScaleBarShown(const oSettings& s, bool printing) { return printing || !LegendShown(s); }

double ScaleBarLength(const CViewTransform& view, double gx) {
    if (!view.Geographic()) return gx;
    const double c = std::cos(MiddleLatitude(view.winMinY, view.winMaxY) * kDeg);
    // One grid step's ground length at the middle latitude is rounded down to a power of ten
    // metres, then turned back into degrees of longitude. gx = 0.01° at 50° is about 716 m, which
    // becomes 100 m.
    const double metres = std::pow(10.0, std::floor(std::log10(c * gx * kDeg * kEarthRadius)));
    double length = metres / kEarthRadius / kDeg / c;
    if (!(length > 0) || !std::isfinite(length)) return gx;
    // The bar's pixel length sets the factor: up to 39 px is multiplied by 5, up to 99 px by 2,
    // and over 300 px it is halved.
    const int n = view.WorldToScreenX(view.winMinX + length) - view.WorldToScreenX(view.winMinX);
    if (n <= 39)
        length *= 5;
    else if (n <= 99)
        length *= 2;
    else if (n > 300)
        length *= 0.5;
    if (view.printing) length *= 2;
    return length;
}

double ScaleBarMetres(const CViewTransform& view, double length) {
    if (!view.Geographic()) return length;
    return length * std::cos(MiddleLatitude(view.winMinY, view.winMaxY) * kDeg) * kDeg * kEarthRadius;
}

int ScaleBarRow(const CViewTransform& view, bool legendShown) {
    const int bottom = view.WorldToScreenY(view.winMinY);
    // The row lies halfway between the map bottom and the page bottom when the legend is shown,
    // otherwise three quarters of the way down.
    return ToPixel(bottom + ToPixel((legendShown ? 0.5 : 0.75) * (view.pageRect.bottom - bottom)));
}

std::string ScaleBarText(double metres, int viewCode, double diffFaktor) {
    std::string text = metres < 1      ? Format("%.2f m", metres)
                       : metres < 20   ? Format("%.1f m", metres)
                       : metres < 2000 ? Format("%.0f m", metres)
                                       : Format("%.0f km", metres / 1000);
    // 0x10 and 0x20 are the difference codings; the tooltip shows position and height differences
    // for them. For example, 100 m at factor 500 appends " / 200 mm".
    if (viewCode & 0x30) {
        // A factor of 0 would divide by zero; 1 shows the vectors unmagnified.
        const double factor = diffFaktor > 0 && std::isfinite(diffFaktor) ? diffFaktor : 1.0;
        text += Format(" / %.0f mm", metres / factor * 1000);
    }
    return text;
}

std::string ScaleText(double denominator) {
    const std::string digits = Format("%.0f", denominator);
    // Negative or non-finite denominators skip the thousands grouping.
    if (!std::isfinite(denominator) || denominator < 0) return "1 : " + digits;
    return "1 : " + WithThousandsDots(digits, 2);
}

std::string FooterTitle(const std::string& titel, int count) {
    static const std::string kMarker = "%ANZ%";
    const std::string n = std::to_string(count);
    std::string text = titel;
    // The search resumes after the inserted number, so a count of 12 turns "Title %ANZ%" into
    // "Title 12" and replaced text is never scanned again.
    for (std::size_t at = text.find(kMarker); at != std::string::npos; at = text.find(kMarker, at + n.size()))
        text.replace(at, kMarker.size(), n);
    return text;
}

void GroundExtent(const CFlaeche& f, double& w, double& h) {
    w = h = 0;
    // The negated comparisons reject NaN bounds and inverted extents as well as empty projects.
    if (f.Count() <= 0 || !(f.maxX >= f.minX) || !(f.maxY >= f.minY)) return;
    w = f.maxX - f.minX;
    h = f.maxY - f.minY;
    if (f.koorType == kGeographic) {
        const double lat = (f.minY + f.maxY) / 2 * std::numbers::pi / 180;
        // The map's sphere, as the view measures its scale.
        const double metresPerDegree = std::numbers::pi / 180 * kWgs84A;
        h *= metresPerDegree;
        // A degree of longitude shrinks by the cosine of the middle latitude.
        w *= metresPerDegree * std::cos(lat);
    }
    if (!std::isfinite(w) || !std::isfinite(h)) w = h = 0;
}

int FittingScaleIndex(double widthMetres, double heightMetres, double boxWidthMm, double boxHeightMm) {
    const double w = std::isfinite(widthMetres) ? std::max(widthMetres, 0.0) : 0.0;
    const double h = std::isfinite(heightMetres) ? std::max(heightMetres, 0.0) : 0.0;
    for (int i = 1; i < kWorldScaleIndex; ++i) {
        const double n = ScaleEntry(i);
        // The first index from 1 upward whose denominator n fits both sides within 90 % of the box
        // is returned. A width of 2000 m in a 180 mm box needs 2 000 000 / n ≤ 162, that is n ≥
        // about 12 346.
        if (w * 1000 / n <= 0.9 * boxWidthMm && h * 1000 / n <= 0.9 * boxHeightMm) return i;
    }
    return kWorldScaleIndex - 1;
}

}  // namespace kuvo
