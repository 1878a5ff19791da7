#pragma once
// Generators of large inputs for the benchmarks.
#include <string>

#include "model/Flaeche.h"

namespace kuvo::bench {

// A Gauss-Krüger project of `areas` areas with `pointsPerArea` vertices each,
// followed by recorded lines, `total` points in all.
CFlaeche MakeProject(int total, int areas, int pointsPerArea);

// One scratch folder under /tmp for the whole run, removed at exit; the
// settings folder lives there too, so the user's settings stay untouched.
const std::string& ScratchFolder();

}  // namespace kuvo::bench
