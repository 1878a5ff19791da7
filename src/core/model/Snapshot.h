#pragma once
// A project as an undo step keeps it: the points as compact as the project
// keeps them, the text arena without the room of replaced names.
#include <cstddef>
#include <vector>

#include "model/Flaeche.h"

namespace kuvo {

class CProjectSnapshot {
public:
    // Keeps what CFlaeche::Copy would take of the project.
    void Take(const CFlaeche& project);
    // The project as CFlaeche::Copy of the kept one would leave it.
    void RestoreInto(CFlaeche& project) const;
    void Clear();

    int Count() const { return static_cast<int>(points_.size()); }
    // The memory the copy holds.
    std::size_t Bytes() const;
    // The kept project as a whole, for a look at it.
    CFlaeche Unpacked() const;

private:
    CFlaeche header_;  // everything but the points
    PointStore points_;
};

}  // namespace kuvo
