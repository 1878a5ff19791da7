/*
 * Keeps a project's point sequence and its counters in step. Every call that changes points clears
 * the measured figures (measured_.valid) and moves the single, range and line-point counters by
 * the same amount. SelectArea and SelectLine scan the point types to set rangeFirst and rangeLast,
 * which later computations over the current range read. Copy rebuilds a project through CopyHeader
 * and then one AddPoint per point, so the counters are recounted, not copied. TransformAll
 * converts every point through WGS84: one point at a time until the target meridian is fixed, then
 * in parallel chunks.
 */
#include "model/Flaeche.h"

#include <algorithm>
#include <cmath>
#include <thread>
#include <vector>
#include <cstdio>

#include "geodesy/Trans.h"
#include "model/Chunks.h"
#include "model/PointTypes.h"
#include "geodesy/Zones.h"

namespace kuvo {

CFlaeche::CFlaeche() { ApplyResetValues(); }

// Touches only the header, not the points or counters, and keeps koorType. A geographic project
// therefore gets whole-world bounds, and any other project gets empty ones.
void CFlaeche::ApplyResetValues() {
    perimeter = soll = area = tolArea = 0;
    tolPercent = 5.0;
    if (koorType == kGeographic) {
        minX = -180, maxX = 180, minY = -85, maxY = 85;
    } else {
        // Empty bounds have min above max, so the first Widen sets both to that point: x = 4500000
        // gives minX = maxX = 4500000.
        minX = minY = kEmptyMin;
        maxX = maxY = kEmptyMax;
    }
    minH = kEmptyMin;
    maxH = kEmptyMax;
    meridian = kAutoMeridian;
    titel.clear(), datum.clear(), betrieb.clear(), flur.clear(), regNr.clear(), schlag.clear();
    tolCode = 1.25f;
    version = 3.0f;
    rechnerNr = 0;
    rechner = 32;
    tolMode = 2;
    SetToleranceRule(tolMode);
    diffStart = 0;
}

void CFlaeche::Reset() {
    measured_.valid = false;
    points_.clear();
    singleCount = rangeSingles = rangeLinePoints = rangeCount = 0;
    areaCount = lineCount = rangeFirst = rangeLast = 0;
    ApplyResetValues();
}

// minH skips points without a height, so the -9999 marker never becomes the lowest height.
void CFlaeche::Widen(const oPunkt& p) {
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y);
    maxY = std::max(maxY, p.y);
    maxH = std::max(maxH, static_cast<double>(p.height));
    if (p.HasHeight()) minH = std::min(minH, static_cast<double>(p.height));
}

// An automatic meridian is fixed by the first point whose x yields a usable zone; a geographic
// project fixes it at 0.
int CFlaeche::AddPoint(const oPunkt& record, int index) {
    if (meridian == kAutoMeridian) {
        // The zone sits in the millions of x; a point far outside any zone
        // (or NaN) leaves the meridian to the next point.
        const double zone = ZoneNumberOf(record.x);
        if (koorType == kGeographic)
            meridian = 0;
        else if (std::isfinite(zone) && std::fabs(zone) < 1000)
            meridian = MeridianOfZone(koorType, static_cast<int>(zone));
    }
    measured_.valid = false;
    oPunkt p = record;
    if (p.mode == 0) p.epochs = 0;

    // With an area selected, the point goes before the range's closing point. For range 10..20 it
    // lands at 20, the old closing point moves to 21, and rangeLast becomes 21.
    if (index == -1 && selectedArea != 0) index = rangeLast;
    if (index < 0 || index > Count()) {
        points_.push_back(p);
    } else {
        points_.insert(static_cast<std::size_t>(index), p);
    }

    ++rangeCount;
    ++rangeLinePoints;
    // The first point leaves rangeLast at 0, where it already points; each later point moves it by
    // one.
    if (Count() > 1) ++rangeLast;
    if (Count() % 1000 == 0 && progress) {
        char text[48];
        std::snprintf(text, sizeof text, "%d Punkte geladen", Count());
        progress->SetStatus(text);
    }
    if (p.type == kTypeSingle) {
        ++singleCount;
        ++rangeSingles;
    }
    Widen(p);
    return Count();
}

bool CFlaeche::RemovePoint(int index) {
    if (index < 0 || index >= Count()) return false;
    measured_.valid = false;
    // The type is read before the erase, because afterwards the index names the next point.
    const bool single = TypeAt(index) == kTypeSingle;
    points_.erase(static_cast<std::size_t>(index));
    --rangeCount;
    --rangeLinePoints;
    --rangeLast;
    if (single) {
        --singleCount;
        --rangeSingles;
    }
    return true;
}

// Points beyond the end of `remove` are kept. For 4 points and remove = {0,1,0,1}, moved =
// {0,-1,1,-1}: a link to 2 becomes 1, a link to 3 becomes -1, and a diffStart of 3 drops to 2.
int CFlaeche::RemovePoints(const std::vector<char>& remove) {
    const int n = std::min(Count(), static_cast<int>(std::min(points_.size(), remove.size())));
    // New index of every old one, -1 for the removed.
    std::vector<int> moved(points_.size(), -1);
    int kept = 0, removed = 0, singles = 0, removedBeforeDiff = 0;
    for (int i = 0; i < static_cast<int>(points_.size()); ++i) {
        const std::size_t u = static_cast<std::size_t>(i);
        if (i < n && remove[u]) {
            ++removed;
            if (TypeAt(i) == kTypeSingle) ++singles;
            if (i < diffStart) ++removedBeforeDiff;
            continue;
        }
        moved[u] = kept;
        ++kept;
    }
    // Returns before clearing measured_, so a call that removes nothing keeps the figures current.
    if (removed == 0) return 0;
    measured_.valid = false;
    points_.EraseMarked(remove, static_cast<std::size_t>(n));
    for (std::size_t i = 0; i < points_.size(); ++i) {
        PointRecord& p = points_.MutableRecord(i);
        // A link past the old point count cannot be mapped and is dropped.
        if (p.ref >= 0) p.ref = p.ref < static_cast<int>(moved.size()) ? moved[static_cast<std::size_t>(p.ref)] : -1;
    }
    rangeCount -= removed;
    rangeLinePoints -= removed;
    rangeLast -= removed;
    singleCount -= singles;
    rangeSingles -= singles;
    diffStart -= removedBeforeDiff;
    return removed;
}

int CFlaeche::GetPoint(int index, oPunkt& out) const {
    if (index < 0 || index >= Count()) return 0;
    out = points_[static_cast<std::size_t>(index)];
    return 1;
}

void CFlaeche::SetPoint(int index, const oPunkt& p) {
    if (index < 0 || index >= Count()) return;
    measured_.valid = false;
    // Holds +1 when a single is replaced by another type and -1 when another type becomes a
    // single. Example: a single turned into a line point makes singleCount one lower.
    const int before = (TypeAt(index) == kTypeSingle) - (p.type == kTypeSingle);
    points_.Set(static_cast<std::size_t>(index), p);
    singleCount -= before;
    // rangeSingles only counts singles inside rangeFirst..rangeLast.
    if (index >= rangeFirst && index <= rangeLast) rangeSingles -= before;
}

void CFlaeche::DropLinksOutside(int first, int end) {
    for (std::size_t i = 0; i < points_.size(); ++i) {
        PointRecord& p = points_.MutableRecord(i);
        // end is exclusive, and a link that is already -1 stays -1 for any first of 0 or more.
        if (p.ref >= end || p.ref < first) p.ref = -1;
    }
}

void CFlaeche::Truncate(int n) {
    n = std::clamp(n, 0, Count());
    if (n == Count()) return;
    measured_.valid = false;
    int singles = 0;
    // The singles are counted before the truncate, while their types are still there.
    for (int i = n; i < Count(); ++i) singles += TypeAt(i) == kTypeSingle;
    const int removed = Count() - n;
    points_.truncate(static_cast<std::size_t>(n));
    // Cutting to nothing zeroes every counter and range, subtractionCount included, instead of
    // subtracting.
    if (n == 0) {
        subtractionCount = singleCount = 0;
        rangeSingles = rangeCount = rangeFirst = rangeLast = rangeLinePoints = 0;
        return;
    }
    rangeCount -= removed;
    rangeLinePoints -= removed;
    rangeLast -= removed;
    singleCount -= singles;
    rangeSingles -= singles;
}

// The n-th run that starts at a point of type `start`: its first index and
// the last point of type `part` inside it, or -1 when missing.
struct Run {
    // singles (types 1 to 7) and linePoints are counted from the run's first point up to the next
    // point of the start type.
    int first = -1, last = -1, singles = 0, linePoints = 0;
};

// Once the counter passes n, every later point is skipped. Types 16,0,0,16,0 with n = 2 give first
// = 3 and last = 4; with n = 1 they give first = 0 and last = 2.
static Run FindRun(const PointStore& points, int n, int start, int part) {
    Run r;
    int counter = 0;
    for (int i = 0; i < static_cast<int>(points.size()); ++i) {
        const int t = points.Record(static_cast<std::size_t>(i)).type;
        if (t == start && ++counter == n) r.first = i;
        if (counter != n) continue;
        if (t == part) r.last = i;
        if (t >= 1 && t <= 7) ++r.singles;
        if (t == kTypeLine || t == kTypeNewLine) ++r.linePoints;
    }
    return r;
}

// Any n of 0 or less selects the whole project. For 5 points that means 0..4, rangeCount 5; an
// empty project gets rangeLast -1, rangeCount 0 and no name.
void CFlaeche::SelectArea(int n) {
    areaName.clear();
    n = std::min(n, areaCount);
    if (n > 0) {
        const Run r = FindRun(points_, n, kTypeNewArea, kTypeAreaPoint);
        // A missing start falls back to index 0 and a missing closing point to the last point.
        rangeFirst = r.first < 0 ? 0 : r.first;
        rangeLast = r.last < 0 ? Count() - 1 : r.last;
        rangeSingles = r.singles;
        selectedArea = n;
    } else {
        rangeFirst = 0;
        rangeLast = Count() - 1;
        rangeSingles = singleCount;
        selectedArea = 0;
    }
    rangeCount = rangeLast - rangeFirst + 1;
    if (rangeFirst < Count()) areaName = points_.Name(static_cast<std::size_t>(rangeFirst));
}

void CFlaeche::SelectLine(int n) {
    lineName.clear();
    n = std::min(n, lineCount);
    if (n > 0) {
        const Run r = FindRun(points_, n, kTypeNewLine, kTypeLine);
        rangeFirst = r.first < 0 ? 0 : r.first;
        rangeLast = r.last < 0 ? Count() - 1 : r.last;
        rangeLinePoints = r.linePoints;
    } else {
        rangeFirst = 0;
        rangeLast = Count() - 1;
        // With no line selected, every point counts as a line point.
        rangeLinePoints = Count();
    }
    rangeCount = rangeLast - rangeFirst + 1;
    if (rangeFirst < Count()) lineName = points_.Name(static_cast<std::size_t>(rangeFirst));
}

void CFlaeche::Copy(const CFlaeche& source) {
    if (&source == this) return;
    CopyHeader(source);
    points_.reserve(source.points_.size());
    // CopyHeader has set selectedArea to 0, so each AddPoint appends in source order instead of
    // inserting into a range.
    for (const oPunkt& p : source.points_) AddPoint(p);
    SelectArea(0);
}

void CFlaeche::CopyHeader(const CFlaeche& source) {
    if (&source == this) return;
    Reset();
    // Assigns every header field, so extent, figures, meridian and counts come over from the
    // source. The bounds then widen through the added points.
    static_cast<oFlaecheHeader&>(*this) = source.Header();
    // The rule's bounds follow its mode; without them an undo would quietly
    // fall back to the default rule.
    SetToleranceRule(tolMode);
    selectedArea = 0;
}

namespace {

// Converts the points in order through the two transformations; `m` is the
// target meridian, fixed by the first point that can fix it.
void TransformRange(PointRecord* first, PointRecord* last, CTrans& from, CTrans& to, KoordSystem srcKind,
                    int srcMeridian, KoordSystem dstKind, int& m) {
    for (PointRecord* p = first; p != last; ++p) {
        double lat = p->y, lon = p->x, h = p->height;
        // A geographic source is read directly, with x as longitude and y as latitude.
        if (srcKind != kGeographic) from.ToWgs84(srcKind, srcMeridian, p->x, p->y, p->height, lat, lon, h);
        double x = lon, y = lat, hOut = h;
        if (dstKind != kGeographic) {
            to.FromWgs84(dstKind, m, lat, lon, h, x, y, hOut);
            // The first FromWgs84 with an automatic meridian fixes it, and every later point uses
            // that meridian.
            m = to.meridian;
        }
        p->x = x;
        p->y = y;
        // The datum shift would turn the "no height" marker into a plausible
        // height of about -9950 m; unknown stays unknown.
        if (p->HasHeight()) p->height = static_cast<float>(hOut);
    }
}

}  // namespace

int CFlaeche::TransformAll(KoordSystem srcKind, int srcMeridian, KoordSystem dstKind, int dstMeridian, int threads) {
    measured_.valid = false;
    CTrans from(0, srcMeridian);
    CTrans to(0, dstMeridian);
    int m = dstMeridian;
    // An empty project leaves p and end both null, so neither loop runs.
    PointRecord* p = points_.empty() ? nullptr : &points_.MutableRecord(0);
    PointRecord* const end = p + points_.size();
    // One at a time until the target meridian is fixed: from then on each
    // point's result depends on that point alone, and chunks may run apart.
    while (p != end && dstKind != kGeographic && m == kAutoMeridian) {
        TransformRange(p, p + 1, from, to, srcKind, srcMeridian, dstKind, m);
        ++p;
    }
    const std::size_t rest = static_cast<std::size_t>(end - p);
    // For example, 100000 points with threads 0 on 8 cores give min(100000 / 32768, 8) = 3 chunks
    // of up to 33334 points.
    const std::size_t chunks = ChunkCount(rest, threads);
    PointRecord* const start = p;
    // Each chunk has its own copies of the transformations, which already
    // hold the fixed meridian.
    ForChunks(0, rest, chunks, [&](std::size_t a, std::size_t b) {
        // Each chunk has its own CTrans copies and meridian, so threads share no converter state.
        // The meridian returned comes from the serial phase.
        CTrans f = from, t = to;
        int mc = m;
        TransformRange(start + a, start + b, f, t, srcKind, srcMeridian, dstKind, mc);
    });
    return m;
}

}  // namespace kuvo
