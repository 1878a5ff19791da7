/*
 * Finds which project point lies under the mouse and builds its tooltip. The free HitTest scans
 * points in project order, while CHoverIndex answers the same query from a copy sorted by y that
 * Build fills. Both keep only points inside the world rows of a small pixel band around the mouse
 * row, then test the exact pixel distance and the display switches. The index stores point
 * indices, so it must be rebuilt after the project changes; its HitTest still skips indices beyond
 * the current count. PointTooltipText assembles "|"-separated lines for a hit, relating it to its
 * comparison partner and to the point hovered before.
 */
#include "mapview/Hover.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "base/DateTime.h"
#include "base/Text.h"
#include "geodesy/CoordText.h"
#include "geodesy/Zones.h"
#include "model/PointTypes.h"

namespace kuvo {
namespace {

// The test is strict in both axes, so a hit is a 7 × 7 pixel square centred on the point.
constexpr int kHitPixels = 4;
// Wider than the hit distance, so that rounding never drops a point.
constexpr int kBandPixels = kHitPixels + 2;

bool Shown(int type, const oSettings& st) {
    if ((type == kTypeAreaPoint || type == kTypeNewArea) && !st.Area) return false;
    if ((type == kTypeLine || type == kTypeNewLine) && !st.Linie) return false;
    if ((type == kTypeSingle || type > kTypeNewLine) && !st.Punkte) return false;
    return true;
}

std::string Blanked(std::string_view text) {
    std::string s(text);
    // Underscores are shown as blanks.
    std::replace(s.begin(), s.end(), '_', ' ');
    return s;
}

std::string NameLine(const oPunkt& p) {
    const std::string name = Blanked(p.name.view()), code = Blanked(p.code.view());
    // "name|code" shows the name and the code on separate tooltip lines.
    if (!name.empty() && !code.empty()) return name + "|" + code;
    return name.empty() ? code : name;
}

// Time as "[-]hh:mm:ss" or "n Tage, [-]hh:mm:ss"; "" for no difference.
std::string TimeDifference(double days) {
    if (days == 0 || !std::isfinite(days)) return {};
    const char sign = days >= 0 ? ' ' : '-';
    // Whole seconds are rounded before splitting, so a fraction carries into minutes and days
    // correctly. For example, 1.5 days give 129600 s, that is 1 day and 12:00:00.
    const long long seconds = std::llround(std::fabs(days) * 86400.0);
    const long long n = seconds / 86400, rest = seconds % 86400;
    const int h = static_cast<int>(rest / 3600), m = static_cast<int>(rest / 60 % 60), s = static_cast<int>(rest % 60);
    if (n == 0) return StrF("|%c%02d:%02d:%02d", sign, h, m, s);
    return StrF("|%lld Tage, %c%02d:%02d:%02d", n, sign, h, m, s);
}

}  // namespace

namespace {

// The world rows the pixel row band around py covers; false when the view
// cannot say (no window yet).
bool RowBand(const CViewTransform& tf, int py, double& lowY, double& highY) {
    // Screen rows and world rows may run in opposite directions, which is why min and max are
    // taken.
    const double y1 = tf.ScreenToWorldY(py - kBandPixels), y2 = tf.ScreenToWorldY(py + kBandPixels);
    lowY = std::min(y1, y2), highY = std::max(y1, y2);
    return std::isfinite(lowY) && std::isfinite(highY);
}

bool Near(const PointRecord& p, const CViewTransform& tf, int px, int py) {
    int x, y;
    // A point without a position has no pixel to be under the mouse.
    if (!tf.WorldToScreen(p.x, p.y, x, y)) return false;
    return std::abs(x - px) < kHitPixels && std::abs(y - py) < kHitPixels;
}

}  // namespace

void CHoverIndex::Build(const CFlaeche& f) {
    byY_.clear();
    const int n = std::min(f.Count(), static_cast<int>(f.Points().size()));
    byY_.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const PointRecord& p = f.Points().Record(static_cast<std::size_t>(i));
        // Non-finite positions are left out, so the index never returns such points.
        if (std::isfinite(p.x) && std::isfinite(p.y)) byY_.emplace_back(p.y, i);
    }
    // Pairs sort by y and then by index, so lower_bound with (lowY, -1) finds the first entry with
    // y ≥ lowY.
    std::sort(byY_.begin(), byY_.end());
}

int CHoverIndex::HitTest(const CFlaeche& f, const CViewTransform& tf, const oSettings& st, int px, int py) const {
    double lowY, highY;
    // Without a usable band, this falls back to the full scan.
    if (!RowBand(tf, py, lowY, highY)) return kuvo::HitTest(f, tf, st, px, py);
    const int n = std::min(f.Count(), static_cast<int>(f.Points().size()));
    int first = -1;
    auto it = std::lower_bound(byY_.begin(), byY_.end(), std::make_pair(lowY, -1));
    for (; it != byY_.end() && it->first <= highY; ++it) {
        const int i = it->second;
        // Band entries arrive in y order, not project order. Keeping the lowest matching index
        // gives the same answer as the free HitTest, and indices beyond the current count are
        // skipped.
        if (i >= n || (first >= 0 && i > first)) continue;
        const PointRecord& p = f.Points().Record(static_cast<std::size_t>(i));
        if (Near(p, tf, px, py) && Shown(p.type, st)) first = i;
    }
    return first;
}

int HitTest(const CFlaeche& f, const CViewTransform& tf, const oSettings& st, int px, int py) {
    double lowY = 0, highY = 0;
    const bool banded = RowBand(tf, py, lowY, highY);
    const int n = std::min(f.Count(), static_cast<int>(f.Points().size()));
    for (int i = 0; i < n; ++i) {
        const PointRecord& p = f.Points().Record(static_cast<std::size_t>(i));
        // Without a band every point is tested. With one, a NaN y fails the negated test and is
        // skipped.
        if (banded && !(p.y >= lowY && p.y <= highY)) continue;
        if (Near(p, tf, px, py) && Shown(p.type, st)) return i;
    }
    return -1;
}

std::string PointTooltipText(const CFlaeche& f, int hit, int previous, const oSettings& st, const CViewTransform& tf) {
    const int n = std::min(f.Count(), static_cast<int>(f.Points().size()));
    if (hit < 0 || hit >= n) return {};
    const oPunkt& p = f.Points()[static_cast<std::size_t>(hit)];
    const KoordSystem k = f.koorType;
    const bool geographic = k == kGeographic;
    std::string text = NameLine(p) + "|" +
                       FormatCoordinate(p.x, tf.scaleDenominator, true, 3, kMapLabelsX.signs, kMapLabelsX.geo,
                                        kMapLabelsX.gk, kMapLabelsX.utm, k) +
                       "|" +
                       FormatCoordinate(p.y, tf.scaleDenominator, true, 3, kMapLabelsY.signs, kMapLabelsY.geo,
                                        kMapLabelsY.gk, kMapLabelsY.utm, k) +
                       StrF("|H\xF6he:  %.3f m", static_cast<double>(p.height));
    // The satellite line appears only for points with a positive satellite count.
    if (p.sats > 0) AppendF(text, "|SV: %d, DOP: %.1f", p.sats, static_cast<double>(p.dop));
    if (p.type == kTypeAreaPoint || p.type == kTypeSingle || (p.type >= 33 && p.type <= 40)) {
        static const char* const kSolutions[] = {"GPS/DGPS", "float", "fix"};
        if (p.solution >= 0 && p.solution <= 2) text += std::string("|L\xF6sung: ") + kSolutions[p.solution];
    }
    if (p.time != 0 && std::isfinite(p.time)) {
        const oDateTime t = FromJulian(p.time);
        // The time of day is rounded to whole seconds; a time rounding to midnight shows the date
        // only, and % 24 keeps 86400 s from printing as 24:00:00.
        const long long secondOfDay = std::llround(t.hours * 3600.0);
        if (secondOfDay == 0)
            AppendF(text, "|Zeit: %02d.%02d.%04d", t.day, t.month, t.year);
        else
            AppendF(text, "|Zeit: %02d.%02d.%04d, %02d:%02d:%02d", t.day, t.month, t.year,
                    static_cast<int>(secondOfDay / 3600 % 24), static_cast<int>(secondOfDay / 60 % 60),
                    static_cast<int>(secondOfDay % 60));
    }
    if (p.ref >= 0 && p.ref < n) {
        const oPunkt& partner = f.Points()[static_cast<std::size_t>(p.ref)];
        double dx = partner.x - p.x, dy = partner.y - p.y;
        if (geographic) {
            // Degree differences become metres on the sphere, scaled by the view's middle latitude
            // rather than the point's own latitude.
            const double toMetres = kWgs84A * std::numbers::pi / 180;
            const double midLat = (tf.winMinY + tf.winMaxY) / 2 * std::numbers::pi / 180;
            dx *= toMetres * std::cos(midLat);
            dy *= toMetres;
        }
        const double dh = static_cast<double>(partner.height) - static_cast<double>(p.height);
        // 0x10 adds the horizontal difference and its length, and 0x20 adds the height difference.
        if (st.ViewCode & 0x10) AppendF(text, "|Diff:  %.3lfm, %.3lfm (%.3lfm)", dx, dy, std::hypot(dx, dy));
        if (st.ViewCode & 0x20) AppendF(text, "|Diff H: %.3lfm", dh);
    }
    if (previous >= 0 && previous < n && previous != hit) {
        const oPunkt& q = f.Points()[static_cast<std::size_t>(previous)];
        double d, b;
        if (geographic) {
            CTrans t(2);
            double az = 0;
            // The azimuth comes back in radians and is converted to degrees on the next line.
            t.DistanceAzimuth(p.y, p.x, q.y, q.x, d, az);
            b = az * 180 / std::numbers::pi;
        } else {
            d = std::hypot(q.x - p.x, q.y - p.y);
            // This is the planar bearing from the hit point towards the previous point, clockwise
            // from the y axis. If the previous point lies due north, atan2 gives 180°, minus 180
            // is 0°.
            b = std::atan2(p.x - q.x, p.y - q.y) * 180 / std::numbers::pi - 180;
        }
        b = Angle360(b);
        const std::string rule(32, '_');
        const std::string name = Blanked(q.name.empty() ? q.code.view() : q.name.view());
        // Precision drops as the distance grows, and from 20 km on the distance is given in
        // kilometres.
        if (d < 5)
            AppendF(text, "|%s|%.3lfm/%.1lf\xB0 zu %s", rule.c_str(), d, b, name.c_str());
        else if (d < 50)
            AppendF(text, "|%s|%.2lfm/%.1lf\xB0 zu %s", rule.c_str(), d, b, name.c_str());
        else if (d < 20000)
            AppendF(text, "|%s|%.1lfm/%.1lf\xB0 zu %s", rule.c_str(), d, b, name.c_str());
        else
            AppendF(text, "|%s|%.2lfkm/%.1lf\xB0 zu %s", rule.c_str(), d / 1000, b, name.c_str());
        // The time difference is added only when both points carry a positive time.
        if (p.time > 0 && q.time > 0) text += TimeDifference(p.time - q.time);
    }
    return text;
}

}  // namespace kuvo
