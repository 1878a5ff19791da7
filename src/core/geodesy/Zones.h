#pragma once
// The one home of zone arithmetic. Projected x values carry their zone in
// the millions (Gauss-Krüger: the Kennziffer, central meridian 3 degrees
// times it; UTM: the zone number, central meridian 6 times it less 183), the
// rest is the easting with 500 km added at the central meridian.
#include <cmath>

#include "geodesy/Trans.h"

namespace kuvo {

constexpr double kWgs84A = 6378137.0;      // WGS84 semi-major axis, metres
constexpr double kZoneFactor = 1000000.0;  // the zone digits' place in x
constexpr double kFalseEasting = 500000.0;

// The zone number in the millions of x (truncated toward zero).
inline double ZoneNumberOf(double x) { return std::trunc(x / kZoneFactor); }

// Central meridian of a zone number: Gauss-Krüger 3 * zone, UTM 6 * zone - 183.
inline int MeridianOfZone(KoordSystem system, int zone) { return system == kUtm ? 6 * zone - 183 : 3 * zone; }

// Gauss-Krüger central meridian of a Kennziffer as the import questions offer
// them ("2", "3", "4": 6, 9 and 12 degrees).
inline int MeridianOfKennziffer(int kennziffer) { return MeridianOfZone(kGaussKrueger, kennziffer); }

// Metres east of the zone's central meridian (negative to the west).
inline double EastingFromMeridian(double x) { return x - kFalseEasting - kZoneFactor * ZoneNumberOf(x); }

// The x of a Gauss-Krüger central meridian: its Kennziffer in the millions
// plus the false easting.
inline double GaussKruegerMeridianX(int meridian) {
    const int kennziffer = meridian / 3;
    return kennziffer * kZoneFactor + kFalseEasting;
}

// The central meridian of the zone an easting lies in, the zone rounded half
// away from zero from the false easting (for an extent's centre, where x may
// have been read without its zone digits). kAutoMeridian when there is none:
// geographic coordinates, not a number, or farther than 1000 zones out.
inline int MeridianNearest(KoordSystem system, double x) {
    if (system == kGeographic) return kAutoMeridian;
    double u = (x - kFalseEasting) / kZoneFactor;
    if (system == kUtm) u -= 30;
    if (!std::isfinite(u) || !(std::fabs(u) < 1000)) return kAutoMeridian;
    const int zone = static_cast<int>(std::round(u));
    return system == kUtm ? 6 * zone - 3 : 3 * zone;
}

}  // namespace kuvo
