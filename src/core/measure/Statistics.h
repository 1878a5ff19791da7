#pragma once
// The evaluation of a permanent point measurement and the links between a
// project and its comparison set.
#include "model/Flaeche.h"

namespace kuvo {

// Mean position, spread and error ellipse orientation of a project's points.
// Standard deviations are in the unit of the coordinates (degrees in a
// geographic project); the angle is in radians.
struct oPointStatistics {
    int statCount = 0;  // points used
    double meanX = 0, meanY = 0, meanH = 0;
    double sdMin = 0, sdMax = 0, sdH = 0;
    double ellipseAngle = 0;
    int heightCount = 0;  // points with a known height: meanH and sdH use only these
};

// Over every point except the "Umkreis" marks (type 43) that the evaluation
// itself may have left behind.
oPointStatistics ComputePointStatistics(const CFlaeche& project);

// Points before diffStart get the index of the first point from diffStart on
// with the same name (with the same code when their name is empty) as ref,
// or -1. Returns the number of points that found a partner; does nothing
// while diffStart is 0.
int LinkComparisonSet(CFlaeche& project);

}  // namespace kuvo
