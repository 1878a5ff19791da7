#pragma once
// Which area of a project holds a position, for many positions: the answer
// of CFlaeche::FindArea without selecting every area again for each one
// (masking asks it for every point of a million-point project).
#include <vector>

#include "model/Flaeche.h"

namespace kuvo {

class CAreaFinder {
public:
    // Reads the areas' ranges and extents; leaves `project` as FindArea
    // does (whole project selected, its extent computed).
    explicit CAreaFinder(CFlaeche& project);
    // The same number FindArea gives: the last area whose extent and ring
    // hold the position, 0 for none.
    int Find(double x, double y) const;

private:
    struct oArea {
        int first, last;
        double minX, maxX, minY, maxY;
    };
    const CFlaeche& project_;
    std::vector<oArea> areas_;
};

}  // namespace kuvo
