#pragma once
// What the map tells about the point under the mouse: which point it is and
// the text of its tooltip.
#include <string>
#include <utility>
#include <vector>

#include "base/Settings.h"
#include "mapview/ViewTransform.h"
#include "model/Flaeche.h"

namespace kuvo {

// The first point in project order whose pixel lies less than 4 pixels from
// (px, py) in both directions and whose kind the display switches show
// (`Area` for types 0 and 16, `Linie` for 18 and 19, `Punkte` for 1 and
// above 19); -1 for none. Only the points of the mouse's pixel row band are
// transformed, so a million points stay instant.
int HitTest(const CFlaeche& project, const CViewTransform& view, const oSettings& settings, int px, int py);

// The same answer from the points sorted by their northing or latitude: a
// mouse move over a million points reads only those of its pixel row band
// instead of every point record. Build it again whenever the project
// changed (the view does at every paint).
class CHoverIndex {
public:
    void Build(const CFlaeche& project);
    bool Empty() const { return byY_.empty(); }
    int HitTest(const CFlaeche& project, const CViewTransform& view, const oSettings& settings, int px, int py) const;

private:
    std::vector<std::pair<double, int>> byY_;  // (y, index); points without a position are left out
};

// The tooltip of point `hit`, lines separated by "|": name and code,
// coordinates and height, satellites, solution, time, the difference to its
// comparison partner, and distance, direction and time difference to
// `previous`, the point hovered before (-1 none). Code page 1252.
std::string PointTooltipText(const CFlaeche& project, int hit, int previous, const oSettings& settings,
                             const CViewTransform& view);

}  // namespace kuvo
