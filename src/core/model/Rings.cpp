/*
 * Builds the ring and line index lists the exports use from one pass over the points in file
 * order, keyed only on each point's type. The pass covers the smaller of Count() and the stored
 * points. Vertices that repeat the previous one are dropped as they are appended, and closing
 * copies once every ring is complete. Example: types NewArea, AreaPoint, Subtraction, Subtraction,
 * AreaPoint at indexes 0 to 4 give outer {0,1,4} and one hole {2,3}; if point 4 lies exactly on
 * point 1, outer is {0,1}.
 */
#include "model/Rings.h"

#include <algorithm>

#include "model/PointTypes.h"

namespace kuvo {

namespace {

// Exact comparison: points that differ only by rounding are kept as separate vertices.
bool SamePosition(const PointRecord& a, const PointRecord& b) { return a.x == b.x && a.y == b.y; }

// Appends index unless it repeats the position of the ring's last vertex.
void Append(const CFlaeche& f, std::vector<int>& ring, int index) {
    // Only the last vertex is compared, so a position that repeats an earlier, non-adjacent vertex
    // stays in the ring.
    const auto& points = f.Points();
    if (!ring.empty() && SamePosition(points.Record(static_cast<std::size_t>(ring.back())),
                                      points.Record(static_cast<std::size_t>(index))))
        return;
    ring.push_back(index);
}

// A one-vertex ring keeps its vertex, and at most one closing copy is removed.
void DropClosingVertex(const CFlaeche& f, std::vector<int>& ring) {
    if (ring.size() > 1 && SamePosition(f.Points().Record(static_cast<std::size_t>(ring.front())),
                                        f.Points().Record(static_cast<std::size_t>(ring.back()))))
        ring.pop_back();
}

}  // namespace

std::vector<oAreaRings> AreaRings(const CFlaeche& f) {
    std::vector<oAreaRings> areas;
    bool inHole = false;
    const int count = std::min(f.Count(), static_cast<int>(f.Points().size()));
    for (int i = 0; i < count; ++i) {
        const int type = f.Points().Record(static_cast<std::size_t>(i)).type;
        if (type == kTypeNewArea) {
            areas.emplace_back();
            inHole = false;
        }
        // Points before the first new-area point are skipped.
        if (areas.empty()) continue;
        oAreaRings& area = areas.back();
        if (type == kTypeNewArea || type == kTypeAreaPoint) {
            Append(f, area.outer, i);
            inHole = false;
        } else if (type == kTypeSubtraction) {
            // A subtraction point after a non-hole point opens a new hole; further subtraction
            // points extend it.
            if (!inHole) area.holes.emplace_back();
            Append(f, area.holes.back(), i);
            inHole = true;
        } else if (type == kTypeSingle) {
            // As the area is measured: an area point or a single point ends
            // a hole, other points inside it do not.
            inHole = false;
        }
    }
    // Closing copies can only be judged once each ring is complete.
    for (oAreaRings& area : areas) {
        DropClosingVertex(f, area.outer);
        for (std::vector<int>& hole : area.holes) DropClosingVertex(f, hole);
    }
    return areas;
}

std::vector<std::vector<int>> LineRuns(const CFlaeche& f) {
    std::vector<std::vector<int>> lines;
    const int count = std::min(f.Count(), static_cast<int>(f.Points().size()));
    for (int i = 0; i < count; ++i) {
        const int type = f.Points().Record(static_cast<std::size_t>(i)).type;
        // A new-line point opens a run with itself; line points join the latest run, and all other
        // types are ignored without ending it.
        if (type == kTypeNewLine)
            lines.emplace_back(1, i);
        else if (type == kTypeLine && !lines.empty())
            lines.back().push_back(i);
    }
    return lines;
}

}  // namespace kuvo
