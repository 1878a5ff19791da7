#pragma once
// A project as an undo step keeps it, packed: a point's code and name take
// their length instead of their fixed room, so the copy of a recorded track
// needs less than half the memory of the project it keeps.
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

    int Count() const { return count_; }
    // The memory the copy holds.
    std::size_t Bytes() const;
    // The kept project as a whole, for a look at it.
    CFlaeche Unpacked() const;

private:
    CFlaeche header_;  // everything but the points
    std::vector<unsigned char> packed_;
    int count_ = 0;
};

}  // namespace kuvo
