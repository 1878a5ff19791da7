// Extents, areas, perimeters, line lengths and the tolerance check of a
// project's current range. Projected coordinates are measured in the plane
// and corrected for the projection's scale; geographic ones on the WGS84
// ellipsoid.
#include <algorithm>
#include <cmath>
#include <vector>

#include "geodesy/Trans.h"
#include "model/Chunks.h"
#include "model/Flaeche.h"
#include "model/PointTypes.h"
#include "geodesy/Zones.h"

namespace kuvo {

namespace {

const double kDeg = std::atan(1.0) / 45.0;
constexpr double kUtmScale = 0.9996;

// Radii and the meridian arc come from the one ellipsoid implementation.
const CTrans& Wgs84() {
    static const CTrans t(2);
    return t;
}

constexpr ToleranceRule kRules[kToleranceRuleCount] = {
    {0.52f, 0.52, 12, 1, 1e14f, 0, 1},    {-1.5f, 1.5, 10, 2, 10000, 0, 0},   {1.25f, 1.25, 5, 1, 1e14f, 0, 1},
    {2.5f, 1.25, 9999, 0, 10000, 200, 0}, {-1.25f, 1.25, 10, 2, 10000, 0, 1}, {-1.8f, 1.25, 10, 2, 10000, 0, 0},
};

bool IsRingType(int t) { return t == kTypeAreaPoint || t == kTypeSubtraction || t == kTypeNewArea; }

// Twice the signed strip of the ellipsoid between the parallel whose
// meridian arc is g0 and the edge from a to b, in m².
double GeoEdge(const PointRecord& a, const PointRecord& b, double g0) {
    const CTrans& wgs = Wgs84();
    const double phi = kDeg * (a.y + b.y) / 2;
    return (b.x - a.x) * kDeg * wgs.NormalRadius(phi) * std::cos(phi) * (wgs.MeridianArc(phi / kDeg) - g0);
}

// The terms term(points[i - 1], points[i]) of a large geographic range,
// computed ahead on several threads for every i in (first, last] where
// pair(type of i - 1, type of i) holds; the sums then take them in their
// usual order, so the figures keep their bits. Empty for a projected range,
// whose terms are a product or two (no thread pays for itself), and for a
// small one.
template <class Pair, class Term>
std::vector<double> TermsAhead(const CFlaeche& f, int first, int last, Pair pair, Term term) {
    std::vector<double> ahead;
    if (f.koorType != kGeographic || last <= first) return ahead;
    const std::size_t size = static_cast<std::size_t>(last - first);
    const std::size_t chunks = ChunkCount(size, f.measureThreads);
    if (chunks <= 1) return ahead;
    ahead.resize(size + 1);
    const PointRecord* p = f.Points().Records();
    ForChunks(static_cast<std::size_t>(first) + 1, size, chunks, [&](std::size_t a, std::size_t b) {
        for (std::size_t i = a; i < b; ++i)
            if (pair(p[i - 1].type, p[i].type)) ahead[i - static_cast<std::size_t>(first)] = term(p[i - 1], p[i]);
    });
    return ahead;
}

// Distance of the extent's centre from the Gauss-Krüger central meridian.
double DistanceFromMeridian(double minX, double maxX) {
    const double c = (minX + maxX) / 2;
    return EastingFromMeridian(c);
}

}  // namespace

const ToleranceRule& ToleranceRuleOf(int mode) {
    if (mode < 0 || mode >= kToleranceRuleCount) mode = 2;
    return kRules[mode];
}

void CFlaeche::SetToleranceRule(int mode) {
    const ToleranceRule& r = ToleranceRuleOf(mode);
    tolFactor = r.factor;
    tolMaxPercent = r.maxPercent;
    tolMinPercent = r.minPercent;
    tolMaxArea = r.maxArea;
    tolMinArea = r.minArea;
    tolWithSubtraction = r.withSubtraction;
}

oExtent CFlaeche::Extent(int kindMask) const {
    oExtent e;
    if (Count() == 0) return e;
    double sx = 0, sy = 0;
    const int first = std::max(0, rangeFirst), last = std::min(Count() - 1, rangeLast);
    for (int i = first; i <= last; ++i) {
        const PointRecord& p = points_.Record(static_cast<std::size_t>(i));
        const int kind = PointKindOf(p.type);
        if (kind < 0 || !(kindMask & (1 << kind))) continue;
        e.minX = std::min(e.minX, p.x);
        e.maxX = std::max(e.maxX, p.x);
        e.minY = std::min(e.minY, p.y);
        e.maxY = std::max(e.maxY, p.y);
        e.maxH = std::max(e.maxH, static_cast<double>(p.height));
        if (p.HasHeight()) e.minH = std::min(e.minH, static_cast<double>(p.height));
        sx += p.x;
        sy += p.y;
        ++e.count;
    }
    if (e.count == 0) return e;
    if (e.count == 1) {
        const double w = koorType == kGeographic ? 0.00046 : 5.0;
        e.minX -= w, e.maxX += w, e.minY -= w, e.maxY += w;
    }
    e.centreX = sx / e.count;
    e.centreY = sy / e.count;
    return e;
}

int CFlaeche::ComputeExtent(int kindMask) { return ApplyExtent(Extent(kindMask)); }

int CFlaeche::ApplyExtent(const oExtent& e) {
    if (Count() == 0) {
        minX = minY = minH = kEmptyMin;
        maxX = maxY = maxH = kEmptyMax;
        return 0;
    }
    // Without a counted point the previous extent stays.
    if (e.count == 0) return 0;
    minX = e.minX, maxX = e.maxX, minY = e.minY, maxY = e.maxY, minH = e.minH, maxH = e.maxH;
    centreX = e.centreX, centreY = e.centreY;
    return e.count;
}

void CFlaeche::WidenDegenerateExtent() {
    // A straight line along a parallel or a meridian has no height or width.
    // It gets a ground distance on each side, not half a unit: half a degree
    // would open a recorded lane at a scale of 1 : 500,000.
    double halfX = kFlatExtentHalfSide, halfY = kFlatExtentHalfSide;
    if (koorType == kGeographic) {
        const CTrans& wgs = Wgs84();
        const double phi = kDeg * std::clamp((minY + maxY) / 2, -89.0, 89.0);
        halfY /= kDeg * wgs.MeridianRadius(phi);
        halfX /= kDeg * wgs.NormalRadius(phi) * std::cos(phi);
    }
    if (minY == maxY) minY -= halfY, maxY += halfY;
    if (minX == maxX) minX -= halfX, maxX += halfX;
    if (minH == maxH) minH -= 0.5, maxH += 0.5;
}

double CFlaeche::ComputeArea() {
    subtractionCount = 0;
    // A one-point project is the whole project, not one area: masking by it
    // would remove every point.
    if (rangeFirst == 0) {
        if (WholeProjectIsRange())
            areaCount = 0;
        else if (rangeLast == 0)
            areaCount = 1;
    }
    WidenDegenerateExtent();

    area = 0;
    areaSums_ = {0, 0, minY};
    const CTrans& wgs = Wgs84();
    const bool geographic = koorType == kGeographic;
    const double g0 = geographic ? wgs.MeridianArc(minY) : 0;
    const int first = std::max(0, rangeFirst), last = std::min(Count() - 1, rangeLast);
    if (last - first < 2) return area;

    // Twice-signed trapezoid sums; the geographic form integrates strips of
    // the ellipsoid between the parallel of minY and the edge.
    bool onMinY = false;
    const std::vector<double> ahead = TermsAhead(
        *this, first, last,
        [](int ta, int tb) {
            return (tb == kTypeAreaPoint && (ta == kTypeNewArea || ta == kTypeAreaPoint)) ||
                   (ta == kTypeSubtraction && tb == kTypeSubtraction);
        },
        [g0](const PointRecord& a, const PointRecord& b) { return GeoEdge(a, b, g0); });
    auto edgeOf = [&](int ia, int ib) {
        const PointRecord &a = points_.Record(static_cast<std::size_t>(ia)),
                          &b = points_.Record(static_cast<std::size_t>(ib));
        if (!geographic) return (b.x - a.x) * (b.y + a.y) / 2;
        onMinY = true;
        if (ib == ia + 1 && !ahead.empty()) return ahead[static_cast<std::size_t>(ib - first)];
        return GeoEdge(a, b, g0);
    };

    const bool whole = WholeProjectIsRange();
    double total = 0, sum = 0;
    int firstV = -1, lastV = -1;
    // Every ring is closed, also a run of area points without a start point
    // (the oldest files have only such runs); otherwise its area would depend
    // on where the coordinate origin lies.
    auto close = [&] {
        if (firstV < 0) return;
        sum += edgeOf(lastV, firstV);
        total += std::fabs(sum);
        sum = 0;
        firstV = lastV = -1;
    };
    for (int i = first; i <= last; ++i) {
        const int t = TypeAt(i);
        if (t == kTypeNewArea) {
            close();
            firstV = lastV = i;
            if (whole) ++areaCount;
        } else if (t == kTypeAreaPoint) {
            if (firstV < 0) {
                firstV = lastV = i;
            } else {
                sum += edgeOf(lastV, i);
                lastV = i;
            }
        }
    }
    close();

    // Subtraction areas: runs of type-8 points, closed by the copy of their
    // first vertex that the insertion adds.
    double subTotal = 0, holeSum = 0;
    bool holeOpen = false;
    auto closeHole = [&] {
        subTotal += std::fabs(holeSum);
        holeSum = 0;
        holeOpen = false;
    };
    for (int j = first; j <= last; ++j) {
        const int s = (j + 1 == last) ? j : j + 1;
        if (s >= Count()) {  // a type-8 point ends the project: nothing follows it
            break;
        }
        const PointRecord& pj = points_.Record(static_cast<std::size_t>(j));
        const PointRecord& ps = points_.Record(static_cast<std::size_t>(s));
        if (pj.type == kTypeSubtraction && ps.type == kTypeSubtraction) {
            if (!holeOpen) {
                holeOpen = true;
                ++subtractionCount;
            }
            // Geographic holes are measured like the areas themselves, in m².
            holeSum += geographic ? edgeOf(j, s) : (pj.x - ps.x) * (pj.y + ps.y);
        }
        if ((pj.type == kTypeSubtraction && (ps.type == kTypeAreaPoint || ps.type == kTypeSingle)) || j == last - 1)
            closeHole();
    }
    if (holeOpen) closeHole();

    areaSums_ = {total, subTotal, minY, onMinY};
    FinishArea(areaSums_);
    return area;
}

void CFlaeche::FinishArea(const AreaSums& sums) {
    const bool geographic = koorType == kGeographic;
    area = sums.ringSum - (geographic ? sums.holeSum : sums.holeSum / 2);
    const double m = DistanceFromMeridian(minX, maxX);
    if (koorType == kGaussKrueger)
        area *= 1 - (m / kWgs84A) * (m / kWgs84A);
    else if (koorType == kUtm)
        area /= kUtmScale * kUtmScale;
}

double SegmentLength(double ax, double ay, double bx, double by, bool geographic) {
    const double dx = bx - ax, dy = by - ay;
    if (!geographic) return std::sqrt(dx * dx + dy * dy);
    const CTrans& wgs = Wgs84();
    const double phi = kDeg * (ay + by) / 2;
    const double north = dy * kDeg * wgs.MeridianRadius(phi);
    const double east = dx * kDeg * wgs.NormalRadius(phi) * std::cos(phi);
    return std::sqrt(north * north + east * east);
}

double CFlaeche::ComputePerimeter() {
    SetToleranceRule(tolMode);
    perimeter = 0;
    double subPerimeter = 0;
    const int first = std::max(0, rangeFirst), last = std::min(Count() - 1, rangeLast);
    const bool geographic = koorType == kGeographic;
    if (last - first >= 2) {
        const std::vector<double> ahead = TermsAhead(
            *this, first, last, [](int ta, int tb) { return IsRingType(ta) && IsRingType(tb); },
            [](const PointRecord& a, const PointRecord& b) { return SegmentLength(a, b, true); });
        auto next = [&](int j) { return j >= last ? first : j + 1; };
        bool wrapped = false;
        for (int i = first; i <= last && !wrapped; ++i) {
            const int t = TypeAt(i);
            if (!IsRingType(t)) continue;
            // b decides whether the edge is taken; the wrap accepts the first
            // point of the range whatever its type.
            int b = i;
            do {
                if (b >= last) {
                    b = first;
                    wrapped = true;
                    break;
                }
                ++b;
            } while (!IsRingType(TypeAt(b)));
            const int tb = TypeAt(b);
            if ((t == kTypeAreaPoint && tb == kTypeSubtraction) || (t == kTypeSubtraction && tb == kTypeAreaPoint))
                continue;
            // The edge itself ends at the next ring point, past the wrap.
            int e = b;
            for (int guard = first; !IsRingType(TypeAt(e)) && guard <= last; ++guard) e = next(e);
            const double len = e == i + 1 && !ahead.empty()
                                   ? ahead[static_cast<std::size_t>(e - first)]
                                   : SegmentLength(points_.Record(static_cast<std::size_t>(i)),
                                                   points_.Record(static_cast<std::size_t>(e)), geographic);
            (t == kTypeSubtraction ? subPerimeter : perimeter) += len;
        }
    }
    if (koorType == kUtm) perimeter /= kUtmScale;
    if (tolWithSubtraction) perimeter += subPerimeter;
    return perimeter;
}

double CFlaeche::ComputeLineLength() {
    const bool whole = WholeProjectIsRange();
    if (rangeFirst == 0) {
        if (whole)
            lineCount = 0;
        else if (rangeLast == 0)
            lineCount = 1;
    }
    const int first = std::max(0, rangeFirst), last = std::min(Count() - 1, rangeLast);
    if (last - first + 1 < 2) return 0;
    const bool geographic = koorType == kGeographic;

    const std::vector<double> ahead = TermsAhead(
        *this, first, last, [](int ta, int tb) { return tb == kTypeLine && (ta == kTypeNewLine || ta == kTypeLine); },
        [](const PointRecord& a, const PointRecord& b) { return SegmentLength(a, b, true); });
    double total = 0, running = 0;
    int prev = -1;
    for (int i = first; i <= last; ++i) {
        const int t = TypeAt(i);
        if (t == kTypeNewLine) {
            total += running;
            running = 0;
            prev = i;
            if (whole) ++lineCount;
        } else if (t == kTypeLine) {
            if (prev == i - 1 && !ahead.empty())
                running += ahead[static_cast<std::size_t>(i - first)];
            else if (prev >= 0)
                running += SegmentLength(points_.Record(static_cast<std::size_t>(prev)),
                                         points_.Record(static_cast<std::size_t>(i)), geographic);
            prev = i;
        }
    }
    total += running;

    if (koorType == kGaussKrueger) {
        // A Gauss-Krüger length is stretched by about 1 + m²/2a² at a
        // distance m from the central meridian.
        const double m = DistanceFromMeridian(minX, maxX);
        total *= 1 - (m * m) / (2 * kWgs84A * kWgs84A);
    } else if (koorType == kUtm) {
        total /= kUtmScale;
    }
    return total;
}

bool CFlaeche::Recompute(Remeasure what) {
    const int level = static_cast<int>(what);
    oExtent extent;
    if (level >= 2) {
        extent = Extent(kMaskUsual);
        ApplyExtent(extent);
    }
    if (level >= 1) {
        ComputeArea();
        SetToleranceRule(tolMode);
        ComputePerimeter();
        const double lines = ComputeLineLength();
        measured_ = {true,
                     Count(),
                     rangeFirst,
                     rangeLast,
                     tolMode,
                     koorType,
                     areaSums_.ringSum,
                     areaSums_.holeSum,
                     areaSums_.minY,
                     perimeter,
                     areaCount,
                     subtractionCount,
                     lineCount,
                     level >= 2 ? 2 : 1,
                     lines,
                     areaSums_.onMinY,
                     extent};
    }
    ComputeTolerance();
    return inTolerance;
}

bool CFlaeche::PointsAsMeasured() const {
    return measured_.valid && measured_.count == Count() && measured_.rangeFirst == rangeFirst &&
           measured_.rangeLast == rangeLast && measured_.tolMode == tolMode && measured_.koorType == koorType;
}

bool CFlaeche::FiguresCurrent() const { return PointsAsMeasured() && measured_.level >= 2; }

bool CFlaeche::SumsHoldForExtent() const {
    // Geographic edges are summed from the parallel of minY; the projected
    // corrections are applied afresh over the present extent.
    return !measured_.onMinY || minY == measured_.minY;
}

void CFlaeche::RestoreMeasured() {
    const Measured m = measured_;
    subtractionCount = m.subtractionCount;
    areaCount = m.areaCount;
    lineCount = m.lineCount;
    areaSums_ = {m.ringSum, m.holeSum, m.minY, m.onMinY};
    FinishArea(areaSums_);
    SetToleranceRule(tolMode);
    perimeter = m.perimeter;
}

void CFlaeche::ComputePerimeterAreaExtent() {
    // Perimeter and area depend on the points and on the extent the area is
    // summed and finished over; ComputeArea widens a flat extent first.
    WidenDegenerateExtent();
    if (PointsAsMeasured() && SumsHoldForExtent()) {
        RestoreMeasured();
    } else {
        ComputePerimeter();
        ComputeArea();
    }
    MeasureExtent();
}

void CFlaeche::MeasureExtent() {
    // The same points give the same extent as the last full recompute found.
    if (FiguresCurrent())
        ApplyExtent(measured_.extent);
    else
        ComputeExtent(kMaskUsual);
}

bool CFlaeche::RefreshFigures() {
    if (!PointsAsMeasured()) return Recompute(Remeasure::kExtentAndFigures);
    // The extent is measured again and widened as ComputeArea widens a flat
    // one; the figures are those measured over the same points, finished
    // over the same extent.
    MeasureExtent();
    WidenDegenerateExtent();
    if (!SumsHoldForExtent()) return Recompute(Remeasure::kExtentAndFigures);
    RestoreMeasured();
    ComputeTolerance();
    return inTolerance;
}

void CFlaeche::ComputeTolerance() {
    if (Count() > 2 && area > 0) {
        SetToleranceRule(tolMode);
        tolCode = ToleranceRuleOf(tolMode).code;
        double p = perimeter * tolFactor / area * 100;
        if (p > tolMaxPercent) p = tolMaxPercent;
        if (p < tolMinPercent) p = tolMinPercent;
        const double h = area * p * 0.01;
        if (h > tolMaxArea) p = tolMaxArea / area * 100;
        if (h < tolMinArea) p = tolMinArea / area * 100;
        tolPercent = p;
        tolArea = area * p * 0.01;
        inTolerance = soll > 0 && soll < 9.9e11 && tolArea > std::fabs(area - soll);
    } else {
        tolArea = tolPercent = 0;
        inTolerance = false;
    }
}

int CFlaeche::AddPointMeasured(const oPunkt& p) {
    int at = selectedArea != 0 ? rangeLast : -1;
    if (at < 0 || at > Count()) at = Count();

    // A point outside every ring, appended behind the whole project, changes
    // no ring sum and no perimeter; the subtraction scan only looks at the
    // pairs up to the last point, so a project ending in type-8 points is
    // measured again in full.
    const Measured before = measured_;
    const bool holeAtEnd = (Count() >= 1 && TypeAt(Count() - 1) == kTypeSubtraction) ||
                           (Count() >= 2 && TypeAt(Count() - 2) == kTypeSubtraction);
    const bool appendOnly = before.valid && selectedArea == 0 && WholeProjectIsRange() && Count() >= 3 &&
                            before.count == Count() && before.rangeFirst == rangeFirst &&
                            before.rangeLast == rangeLast && before.koorType == koorType && before.tolMode == tolMode &&
                            !IsRingType(p.type) && !holeAtEnd;
    AddPoint(p);
    if (!appendOnly) {
        Recompute(Remeasure::kFigures);
        return at;
    }

    // What ComputeArea does besides its sums.
    subtractionCount = before.subtractionCount;
    areaCount = before.areaCount;
    WidenDegenerateExtent();
    // Geographic sums hang on the southernmost parallel.
    if (koorType == kGeographic && minY != before.minY) {
        Recompute(Remeasure::kFigures);
        return at;
    }
    areaSums_ = {before.ringSum, before.holeSum, minY, before.onMinY};
    FinishArea(areaSums_);
    SetToleranceRule(tolMode);
    perimeter = before.perimeter;
    lineCount = before.lineCount + (p.type == kTypeNewLine ? 1 : 0);
    measured_ = before;
    measured_.count = Count();
    measured_.rangeLast = rangeLast;
    measured_.lineCount = lineCount;
    // The extent grew point by point and the lines may be longer: not what
    // a full recompute would leave.
    measured_.level = 1;
    ComputeTolerance();
    return at;
}

bool CFlaeche::PointInRange(double x, double y, int first, int last) const {
    first = std::max(0, first);
    last = std::min(Count() - 1, last);
    if (last < first) return false;
    int crossings = 0;
    const PointRecord* start = nullptr;
    const PointRecord* prev = nullptr;
    auto test = [&](const PointRecord& a, const PointRecord& b) {
        if ((a.x <= x && x < b.x) || (b.x <= x && x < a.x)) {
            if (y > a.y + (x - a.x) / (b.x - a.x) * (b.y - a.y)) ++crossings;
        }
    };
    for (int i = first; i <= last; ++i) {
        const PointRecord& p = points_.Record(static_cast<std::size_t>(i));
        if (p.type != kTypeAreaPoint && p.type != kTypeNewArea) continue;
        if (prev)
            test(*prev, p);
        else
            start = &p;
        prev = &p;
    }
    if (prev && start) test(*prev, *start);
    return crossings % 2 == 1;
}

int CFlaeche::FindArea(double x, double y) {
    if (areaCount < 1) return 0;
    int found = 0;
    for (int n = 1; n <= areaCount; ++n) {
        SelectArea(n);
        ComputeExtent(kMaskUsual);
        if (x >= minX && x <= maxX && y >= minY && y <= maxY && PointInRange(x, y, rangeFirst, rangeLast)) found = n;
    }
    SelectArea(0);
    ComputeExtent(kMaskUsual);
    return found;
}

}  // namespace kuvo
