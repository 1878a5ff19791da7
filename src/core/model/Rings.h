#pragma once
// The areas of a project as polygons with holes, for the exports that write
// them as such. An area is the run from a type-16 point over the type-0
// points that follow it; each run of type-8 points inside it is one of its
// holes (a run that an area point or a single point ends, as the area is
// measured).
#include <vector>

#include "model/Flaeche.h"

namespace kuvo {

struct oAreaRings {
    std::vector<int> outer;               // point indexes, the type-16 point first
    std::vector<std::vector<int>> holes;  // point indexes of each hole's vertices
};

// Every area of the project in order. A ring lists each position once: a
// point at the position of the one before it (the copy of the corner that
// follows a hole, the closing copy of a hole's first vertex) is left out,
// and so is a last point at the position of the first. Rings are not closed;
// a format that wants closed rings repeats the first vertex. Area points
// before the first type-16 point belong to no area; a ring of fewer than
// three positions is still listed.
std::vector<oAreaRings> AreaRings(const CFlaeche& project);

// Every line in order: the type-19 point and the type-18 points after it
// (other points inside the run do not end it, as the line is measured).
// Line points before the first type-19 point belong to no line.
std::vector<std::vector<int>> LineRuns(const CFlaeche& project);

}  // namespace kuvo
