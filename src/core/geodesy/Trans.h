#pragma once
// Coordinate transformations between geographic (WGS84 / Bessel), Gauss-Krüger
// and UTM coordinates, the Bessel <-> WGS84 datum shift, earth-centred
// cartesian coordinates and distance/azimuth between two geographic points.
//
// Geographic operations take and return (latitude, longitude) in degrees; the
// rest of the program stores (x, y) = (longitude, latitude), so callers swap.
// Conversions never fail: they return numbers for any input (NaN in, NaN out).
//
// A CTrans is cheap and meant to live on the stack for one task. Its central
// meridian is automatic (-999) until the first forward projection picks one;
// from then on every conversion through the same object stays in that zone.
//
// Methods, where they hold, and the largest difference the PROJ comparison
// test (TransProjTest) measured on a 1-degree grid 47..56 N:
// - GeoToGk / GkToGeo: Gauss-Krüger transverse Mercator on Bessel (k0 = 1),
//   the meridian arc as a series in the second eccentricity (to its fourth
//   power) and the projection series cut after the terms of degree 5. Within +-1.5 degrees of the
//   central meridian (the zone): 0.29 mm forward, 0.28 mm inverse against
//   +proj=tmerc +ellps=bessel (about 0.2 mm of it PROJ's slightly different
//   flattening). The error grows fast with the distance from the meridian.
// - GeoToUtm / UtmToGeo: the same series on WGS84 with k0 = 0.9996. Within
//   +-3 degrees: 1.0 mm forward at the zone's edge, 0.001 mm inverse against
//   +proj=utm.
// - BesselToWgs84 / Wgs84ToBessel (and the Gk/Wgs84 pairs built on them):
//   geographic -> cartesian on one ellipsoid, a seven-parameter Helmert
//   transformation (one fixed parameter set, for Germany) applied as
//   translation, scale and rotation in turn, cartesian -> geographic on the
//   other (iterated, at most 30 steps). 12.6 mm against PROJ's cct applying
//   the same parameters in one step; outside Germany the parameters do not
//   hold.
// - GeoToXyz / XyzToGeo: exact in closed form / iterated; everywhere.
// - DistanceAzimuth: on the ellipsoid between two geographic points.
// Zones, false eastings and zone digits: geodesy/Zones.h.

namespace kuvo {

// Coordinate system codes, shared with the project's koorType and the settings.
enum KoordSystem : int { kGeographic = 0, kGaussKrueger = 1, kUtm = 2 };

// A stored code (a file's field, the setting KoordSystem) as a system;
// codes outside the three are Gauss-Krüger, the default.
constexpr KoordSystem AsKoordSystem(int code) {
    return code == kGeographic ? kGeographic : code == kUtm ? kUtm : kGaussKrueger;
}

constexpr int kAutoMeridian = -999;

struct Ellipsoid {
    const char* name;
    double a;   // semi-major axis, metres
    double rf;  // inverse flattening
};

// Rows: 0 Bessel, 1 Krassowski, 2 WGS84, 3 Hayford, 4 Clarke1866.
extern const Ellipsoid kEllipsoids[5];

class CTrans {
public:
    // Code 0 Bessel, 1 Krassowski, 4 Clarke1866, anything else WGS84.
    explicit CTrans(int ellipsoidCode = 0, int meridian = kAutoMeridian);
    virtual ~CTrans() = default;

    void UseBessel();
    void UseKrassowski();
    void UseWgs84();
    void UseClarke1866();

    double MeridianRadius(double latRad) const;  // M
    double NormalRadius(double latRad) const;    // N
    double MeridianArc(double latDeg) const;     // G, metres from the equator

    void GeoToGk(double lat, double lon, double& rechts, double& hoch);
    void GkToGeo(double rechts, double hoch, double& lat, double& lon) const;
    void GeoToUtm(double lat, double lon, double& east, double& north);
    void UtmToGeo(double east, double north, double& lat, double& lon) const;

    void GeoToXyz(double lat, double lon, double h, double& X, double& Y, double& Z) const;
    void XyzToGeo(double X, double Y, double Z, double& lat, double& lon, double& h) const;

    // Rotations in radians, scale in ppm. Returns 0 (input copied) while dx
    // still holds the "not loaded" marker 11004.0, else 1.
    int Helmert(double X, double Y, double Z, double dx, double dy, double dz, double scalePpm, double r1, double r2,
                double r3, double& Xo, double& Yo, double& Zo) const;

    void BesselToWgs84(double lat, double lon, double h, double& latW, double& lonW, double& hW);
    void Wgs84ToBessel(double lat, double lon, double h, double& latB, double& lonB, double& hB);

    void GkToWgs84(double rechts, double hoch, double height, double& latB, double& lonB, double& latW, double& lonW,
                   double& hW);
    void Wgs84ToGk(double lat, double lon, double height, double& rechts, double& hoch, double& hB, double& latB,
                   double& lonB);
    void UtmToWgs84(double east, double north, double height, double& lat, double& lon, double& hOut);
    void Wgs84ToUtm(double lat, double lon, double height, double& east, double& north, double& hOut);

    // kGeographic, kUtm, anything else Gauss-Krüger.
    void ToWgs84(KoordSystem system, int meridian, double x, double y, double h, double& lat, double& lon,
                 double& hOut);
    // Any code but the three sets the outputs to NaN and returns false.
    bool FromWgs84(KoordSystem system, int meridian, double lat, double lon, double h, double& x, double& y,
                   double& hOut);

    // Distance in metres, azimuth in radians clockwise from north in (-pi/2, 3pi/2).
    int DistanceAzimuth(double lat1, double lon1, double lat2, double lon2, double& distance, double& azimuth);

    // Members in the order of the original record.
    const char* ellipsoidName = nullptr;
    double a = 0, rf = 0, f = 0, polarRadius = 0, b = 0, a2b2 = 0, ep2 = 0;
    double dx = 11004.0, dy = 0, dz = 0;
    double rx = 0, ry = 0, rz = 0;  // arc seconds
    double scalePpm = 0;
    double rho = 0;
    int ellipsoidCode = 0;
    int meridian = kAutoMeridian;

    double e2 = 0;  // first eccentricity squared of the selected ellipsoid

private:
    void Select(int row);
    void LoadDatumShift();
};

}  // namespace kuvo
