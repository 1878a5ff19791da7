/*
 * Caches each area's point range and the extent its points span, so that Find can test a position
 * against every area's box and ring without selecting areas again. The constructor selects each
 * area in turn and finishes by reselecting the whole project and recomputing its extent.
 */
#include "measure/AreaFinder.h"

namespace kuvo {

CAreaFinder::CAreaFinder(CFlaeche& project) : project_(project) {
    if (project.areaCount < 1) return;
    // An area without counted points keeps the extent computed before it,
    // as ComputeExtent leaves it.
    double minX = project.minX, maxX = project.maxX, minY = project.minY, maxY = project.maxY;
    // Areas are numbered from 1, and selection 0 is the whole project.
    for (int n = 1; n <= project.areaCount; ++n) {
        project.SelectArea(n);
        const oExtent e = project.Extent(kMaskUsual);
        if (project.Count() == 0) {
            minX = minY = kEmptyMin;
            maxX = maxY = kEmptyMax;
        } else if (e.count > 0) {
            minX = e.minX, maxX = e.maxX, minY = e.minY, maxY = e.maxY;
        }
        areas_.push_back({project.rangeFirst, project.rangeLast, minX, maxX, minY, maxY});
    }
    project.SelectArea(0);
    project.ComputeExtent(kMaskUsual);
}

int CAreaFinder::Find(double x, double y) const {
    int found = 0;
    for (std::size_t i = 0; i < areas_.size(); ++i) {
        const oArea& a = areas_[i];
        // The cheap box test runs before the ring test. The loop never breaks, so a later matching
        // area overwrites an earlier one.
        if (x >= a.minX && x <= a.maxX && y >= a.minY && y <= a.maxY && project_.PointInRange(x, y, a.first, a.last))
            found = static_cast<int>(i) + 1;
    }
    return found;
}

}  // namespace kuvo
