#pragma once
// A walker at one position a second doing lanes 3 m apart over a row of
// fields of 300 m x 200 m near 52.1 N 13.4 E, with height, satellites and
// HDOP: the shape of a day's recording with a receiver at 1 Hz. Shared by
// the input generator of the speed table and the map benchmarks.
#include <cmath>

namespace kuvo::bench {

struct Fix {
    double lat, lon, ele, hdop;
    int sats;
    long second;  // from 2024-05-01 00:00:00 UTC
};

// Fields of 300 m x 200 m side by side, each walked in lanes along its length.
inline Fix Walk(long i) {
    constexpr double kLane = 3.0, kLength = 300.0, kWidth = 200.0, kStep = 1.6;
    constexpr long kPerLane = static_cast<long>(kLength / kStep);
    constexpr long kLanes = static_cast<long>(kWidth / kLane);
    const long lane = i / kPerLane, along = i % kPerLane;
    const long field = lane / kLanes, inField = lane % kLanes;
    const double x = field * (kLength + 20.0) + (inField % 2 ? kLength - along * kStep : along * kStep);
    const double y = (field % 7) * 260.0 + inField * kLane;
    const double wobble = std::sin(i * 0.37) * 0.15;
    Fix f;
    f.lat = 52.1 + (y + wobble) / 111320.0;
    f.lon = 13.4 + (x + wobble) / (111320.0 * std::cos(52.1 * 3.14159265358979 / 180));
    f.ele = 40.0 + 3.0 * std::sin(x / 97.0) + (i % 10) * 0.1;
    f.hdop = 0.6 + (i % 9) * 0.1;
    f.sats = 9 + static_cast<int>(i % 6);
    f.second = 6 * 3600 + i;
    return f;
}

}  // namespace kuvo::bench
