#pragma once
// Generators of large inputs for the benchmarks.
#include "model/Flaeche.h"

namespace kuvo::bench {

// A Gauss-Krüger project of `areas` areas with `pointsPerArea` vertices each,
// followed by recorded lines, `total` points in all.
CFlaeche MakeProject(int total, int areas, int pointsPerArea);

}  // namespace kuvo::bench
