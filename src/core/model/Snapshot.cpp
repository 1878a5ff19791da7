/*
 * Holds a project's header and a tight copy of its points so that undo steps cost little memory,
 * and rebuilds a project from them.
 */
#include "model/Snapshot.h"

namespace kuvo {

void CProjectSnapshot::Take(const CFlaeche& project) {
    header_.CopyHeader(project);
    points_ = project.Points();
    // Dropping spare capacity makes Bytes() reflect only the points kept.
    points_.shrink_to_fit();
}

std::size_t CProjectSnapshot::Bytes() const {
    return sizeof(*this) + points_.Bytes() + header_.titel.capacity() + header_.areaName.capacity();
}

void CProjectSnapshot::RestoreInto(CFlaeche& project) const {
    project.CopyHeader(header_);
    project.Reserve(points_.size());
    for (const oPunkt& p : points_) project.AddPoint(p);
    // Leaves the first area selected after the rebuild.
    project.SelectArea(0);
}

void CProjectSnapshot::Clear() {
    header_.Reset();
    points_.clear();
    points_.shrink_to_fit();
}

CFlaeche CProjectSnapshot::Unpacked() const {
    CFlaeche f;
    RestoreInto(f);
    return f;
}

}  // namespace kuvo
