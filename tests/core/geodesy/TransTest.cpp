/*
 * Unit tests for CTrans pin down its ellipsoid table and selection, derived constants, radii and
 * meridian arc, the Gauss-Krüger and UTM series, Cartesian conversion, Helmert and datum shifts,
 * dispatch by coordinate system, and geodesic distance. CTrans keeps state between calls: the
 * first forward projection with an automatic meridian stores that meridian, and datum shifts
 * switch the ellipsoid and load parameters that stay loaded. Tests therefore build a fresh object
 * wherever earlier calls would change the result. Reference numbers come from PROJ or from
 * published ellipsoid constants.
 */
#include "geodesy/Trans.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kuvo {
namespace {

constexpr double kPi = 3.14159265358979323846;
// NaN serves both as bad input and as a preset for outputs, so a value left unwritten is caught by
// an exact comparison.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Rough metres per degree, good enough to state angular tolerances in metres.
constexpr double kMetresPerDegree = 111200.0;

// ---------------------------------------------------------------------------
// Ellipsoids

TEST(TransEllipsoid, TableHoldsTheStoredValues) {
    // Bessel 1/f and the Clarke axis deliberately differ from the textbook values.
    struct Row {
        const char* name;
        double a, rf;
    };
    const Row expected[] = {
        {"Bessel", 6377397.155, 299.152815}, {"Krassowski", 6378245.0, 298.3},  {"WGS84", 6378137.0, 298.257223563},
        {"Hayford", 6378388.0, 297.0},       {"Clarke1866", 6378206.0, 294.98},
    };
    // The expected table holds exactly five rows, in the order of kEllipsoids.
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_STREQ(kEllipsoids[i].name, expected[i].name);
        // Exact comparison, because the table values are literals and no arithmetic happens.
        EXPECT_EQ(kEllipsoids[i].a, expected[i].a);
        EXPECT_EQ(kEllipsoids[i].rf, expected[i].rf);
    }
}

TEST(TransEllipsoid, ConstructionCodeSelectsRow) {
    // Hayford (row 3) is never selected: code 3 falls to WGS84 like any unknown code.
    const struct {
        int code;
        const char* name;
    } cases[] = {{0, "Bessel"},     {1, "Krassowski"}, {2, "WGS84"}, {3, "WGS84"},
                 {4, "Clarke1866"}, {-1, "WGS84"},     {99, "WGS84"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        const CTrans t(c.code);
        EXPECT_STREQ(t.ellipsoidName, c.name);
        EXPECT_EQ(t.ellipsoidCode, c.code);
        EXPECT_EQ(t.meridian, kAutoMeridian);
        // A fresh object holds the 11004 marker in dx, which Helmert treats as "no parameters" and
        // copies its input unchanged, so no datum shift is loaded at construction.
        EXPECT_EQ(t.dx, 11004.0);
    }
}

TEST(TransEllipsoid, SelectionReplacesAllDerivedConstants) {
    // Switch away first so stale constants of the previous ellipsoid would show.
    CTrans t(0);
    t.UseClarke1866();
    EXPECT_STREQ(t.ellipsoidName, "Clarke1866");
    t.UseKrassowski();
    EXPECT_STREQ(t.ellipsoidName, "Krassowski");
    t.UseWgs84();
    // Published WGS84 constants.
    EXPECT_STREQ(t.ellipsoidName, "WGS84");
    // b = a(1 - f) = 6378137 * (1 - 1/298.257223563); ep2 = e2 / (1 - e2); polarRadius = a^2 / b.
    EXPECT_NEAR(t.b, 6356752.314245, 1e-6);
    EXPECT_NEAR(t.e2, 0.00669437999014, 1e-14);
    EXPECT_NEAR(t.ep2, 0.00673949674228, 1e-14);
    EXPECT_NEAR(t.polarRadius, 6399593.6258, 1e-4);
    EXPECT_NEAR(t.f, 1 / 298.257223563, 1e-18);
    EXPECT_NEAR(t.rho, kPi / 180, 1e-17);
    t.UseBessel();
    EXPECT_STREQ(t.ellipsoidName, "Bessel");
    EXPECT_NEAR(t.b, 6356078.962975, 1e-6);  // with 1/f = 299.152815
    // a2b2 must be recomputed with the new axes as well.
    EXPECT_NEAR(t.a2b2, t.a * t.a - t.b * t.b, 1e-3);
}

TEST(TransEllipsoid, RadiiOfCurvatureAtEquatorAndPole) {
    CTrans t(2);
    // At the equator N = a, and M = a(1 - e2) = 6378137 * 0.99330562, about 6335439.33; at the
    // pole both equal a^2/b, the polar radius; N is even in latitude.
    EXPECT_NEAR(t.NormalRadius(0), 6378137.0, 1e-6);
    EXPECT_NEAR(t.MeridianRadius(0), 6335439.3273, 1e-4);
    EXPECT_NEAR(t.NormalRadius(kPi / 2), 6399593.6258, 1e-4);
    EXPECT_NEAR(t.MeridianRadius(kPi / 2), 6399593.6258, 1e-4);
    EXPECT_NEAR(t.NormalRadius(-kPi / 4), t.NormalRadius(kPi / 4), 1e-9);
}

TEST(TransEllipsoid, MeridianArcMatchesReferenceLengths) {
    // Reference values from PROJ's exact transverse Mercator on the meridian.
    const struct {
        int code;
        double lat, arc;
    } cases[] = {
        {2, 0.0, 0.0},
        {2, 50.0, 5540847.0417},
        {2, 90.0, 10001965.7293},
        {2, -50.0, -5540847.0417},
        {0, 90.0, 10000855.7646},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << c.code << " lat " << c.lat);
        const CTrans t(c.code);
        // MeridianArc takes degrees and is odd in latitude; agreement is to half a millimetre.
        EXPECT_NEAR(t.MeridianArc(c.lat), c.arc, 0.5e-3);
    }
}

// ---------------------------------------------------------------------------
// Gauss-Krüger

TEST(TransGaussKrueger, AutomaticMeridianIsKeptForLaterPoints) {
    // With an automatic meridian, 9.7 E picks the nearest multiple of three, 9, whose Kennziffer 3
    // leads the easting.
    CTrans t(0);
    double r = 0, h = 0;
    t.GeoToGk(50.5, 9.7, r, h);
    EXPECT_EQ(t.meridian, 9);
    EXPECT_NEAR(r, 3549658.3, 0.05);
    EXPECT_NEAR(h, 5596124.2, 0.05);

    // 12.1 E belongs to the 12 degree strip, but the object stays in strip 3.
    t.GeoToGk(50.5, 12.1, r, h);
    EXPECT_EQ(t.meridian, 9);
    EXPECT_EQ(std::floor(r / 1e6), 3);
    // 3.1 degrees east at 50.5 N is about 3.1 * 111200 * 0.636, or 219 km, so the easting lands
    // near 3719000.
    EXPECT_GT(r, 3700000);
}

TEST(TransGaussKrueger, AutomaticMeridianIsNearestMultipleOfThree) {
    const struct {
        double lon;
        int meridian;
    } cases[] = {{4.4, 3}, {4.6, 6}, {10.49, 9}, {10.51, 12}, {16.2, 15}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lon);
        CTrans t(0);
        double r = 0, h = 0;
        t.GeoToGk(50.0, c.lon, r, h);
        EXPECT_EQ(t.meridian, c.meridian);
        EXPECT_EQ(std::floor(r / 1e6), c.meridian / 3);
        // An easting above Kennziffer * 1e6 + 500000 means east of the meridian, e.g. 10.51 E on
        // meridian 12 gives less than 4500000.
        EXPECT_EQ(r > c.meridian / 3 * 1e6 + 500000, c.lon > c.meridian);
    }
}

TEST(TransGaussKrueger, GivenMeridianIsUsedOutsideItsStrip) {
    CTrans t(0, 12);
    double r = 0, h = 0;
    t.GeoToGk(50.5, 9.7, r, h);
    EXPECT_EQ(t.meridian, 12);
    // 2.3 degrees west of 12 E at 50.5 N is about 163 km.
    EXPECT_NEAR(r, 4500000 - 163300, 500);
}

// Four meridians, 11 latitudes and 9 offsets; latitude is also compared, with a millimetre turned
// into degrees.
TEST(TransGaussKrueger, InverseThenForwardReproducesCoordinates) {
    // Inside a strip (up to 1.7 degrees from the meridian) the two series
    // must agree to a millimetre.
    for (int meridian : {6, 9, 12, 15}) {
        for (double lat = 47.0; lat <= 55.5; lat += 0.85) {
            for (double dl = -1.7; dl <= 1.7001; dl += 0.425) {
                SCOPED_TRACE(testing::Message() << meridian << " " << lat << " " << dl);
                CTrans t(0, meridian);
                double r0 = 0, h0 = 0;
                t.GeoToGk(lat, meridian + dl, r0, h0);
                double la = 0, lo = 0, r1 = 0, h1 = 0;
                t.GkToGeo(r0, h0, la, lo);
                t.GeoToGk(la, lo, r1, h1);
                EXPECT_NEAR(r1, r0, 1e-3);
                EXPECT_NEAR(h1, h0, 1e-3);
                EXPECT_NEAR(la, lat, 1e-3 / kMetresPerDegree);
            }
        }
    }
}

// With no stored meridian, the inverse takes it from the leading Kennziffer digit (3 gives 9).
TEST(TransGaussKrueger, InverseWithAutomaticMeridianReadsKennziffer) {
    CTrans t(0);
    double lat = 0, lon = 0;
    t.GkToGeo(3549658.3, 5596124.2, lat, lon);  // rounded to the decimetre
    EXPECT_NEAR(lat, 50.5, 0.05 / kMetresPerDegree);
    EXPECT_NEAR(lon, 9.7, 0.05 / kMetresPerDegree);
    EXPECT_EQ(t.meridian, kAutoMeridian);  // the inverse does not store it
}

// ---------------------------------------------------------------------------
// UTM

TEST(TransUtm, ForwardCarriesZoneAndMirrorsSouth) {
    CTrans t(2);
    double e = 0, n = 0;
    t.GeoToUtm(50.0, 9.7, e, n);
    EXPECT_EQ(t.meridian, 9);
    // The easting is the zone in millions plus the in-zone easting: 32 * 1e6 + 550166.7.
    EXPECT_NEAR(e, 32550166.7, 0.05);
    EXPECT_NEAR(n, 5538865.5, 0.05);

    // No false northing in the south: the northing is simply negated.
    double eS = 0, nS = 0;
    t.GeoToUtm(-50.0, 9.7, eS, nS);
    EXPECT_DOUBLE_EQ(eS, e);
    EXPECT_DOUBLE_EQ(nS, -n);
}

// The cases fit meridian = 6 * floor(lon / 6) + 3: a longitude on a zone boundary goes to the
// eastern zone (6.0 gives 9), and -0.5 gives -3, zone 30.
TEST(TransUtm, AutomaticMeridianFollowsSixDegreeZones) {
    const struct {
        double lon;
        int meridian, zone;
    } cases[] = {{9.5, 9, 32}, {5.99, 3, 31},  {6.0, 9, 32},   {12.0, 15, 33},
                 {0.0, 3, 31}, {-0.5, -3, 30}, {-7.0, -9, 29}, {16.4, 15, 33}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lon);
        CTrans t(2);
        double e = 0, n = 0;
        t.GeoToUtm(48.0, c.lon, e, n);
        EXPECT_EQ(t.meridian, c.meridian);
        // The millions digit of the easting is the zone number.
        EXPECT_EQ(std::floor(e / 1e6), c.zone);
    }
}

TEST(TransUtm, InverseReadsZoneFromEasting) {
    // Eastings below 10,000,000 carry (zone - 30) in the millions.
    const struct {
        double east;
        double meridian;
    } cases[] = {{32512345, 9}, {512345, -3}, {31400000, 3}, {33600000, 15}, {2450000, 9}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.east);
        const CTrans t(2);
        double lat = 0, lon = 0;
        t.UtmToGeo(c.east, 5500000, lat, lon);
        // The remainder below a million, minus the 500000 false easting, tells which side of the
        // meridian the point lies on.
        const double offset = std::fmod(c.east, 1e6) - 500000;
        EXPECT_LT(std::fabs(lon - c.meridian), 2.0);
        EXPECT_EQ(lon > c.meridian, offset > 0);
        // A northing of 5500000 is about 49.6 degrees north at every easting used.
        EXPECT_NEAR(lat, 49.6, 0.1);
    }
}

TEST(TransUtm, ForwardThenInverseReturnsThePoint) {
    // Southern latitudes check that the negated northing is undone by the inverse; offsets reach
    // the zone edge at 3 degrees.
    const double lats[] = {-63.0, -33.3, 0.2, 47.0, 52.7, 71.0};
    const double offsets[] = {-3.0, -1.2, 0.0, 2.9};
    for (double lat : lats) {
        for (double dl : offsets) {
            SCOPED_TRACE(testing::Message() << lat << " " << dl);
            CTrans t(2, 9);
            double e = 0, n = 0, la = 0, lo = 0;
            t.GeoToUtm(lat, 9 + dl, e, n);
            t.UtmToGeo(e, n, la, lo);
            EXPECT_NEAR(la, lat, 0.01 / kMetresPerDegree);
            EXPECT_NEAR(lo, 9 + dl, 0.01 / kMetresPerDegree);
        }
    }
}

TEST(TransProjection, UnusableLongitudeLeavesMeridianAutomatic) {
    // A bad first point must not fix the zone (nor convert NaN to int).
    for (double bad : {kNaN, std::numeric_limits<double>::infinity(), 1e300}) {
        SCOPED_TRACE(bad);
        CTrans t(0);
        double x = 0, y = 0;
        t.GeoToGk(50.0, bad, x, y);
        EXPECT_TRUE(std::isnan(x) && std::isnan(y));
        t.GeoToUtm(50.0, bad, x, y);
        EXPECT_TRUE(std::isnan(x) && std::isnan(y));
        EXPECT_EQ(t.meridian, kAutoMeridian);
        // A later valid point still fixes the UTM meridian, here 9.
        t.GeoToUtm(50.0, 9.7, x, y);
        EXPECT_EQ(t.meridian, 9);
    }
}

TEST(TransProjection, NaNLatitudeGivesNaN) {
    // The meridian is fixed, so NaN latitude, easting or northing must spread into both outputs
    // rather than being masked by meridian selection.
    CTrans t(0, 9);
    double x = 0, y = 0;
    t.GeoToGk(kNaN, 9.7, x, y);
    EXPECT_TRUE(std::isnan(x) && std::isnan(y));
    t.GeoToUtm(kNaN, 9.7, x, y);
    EXPECT_TRUE(std::isnan(x) && std::isnan(y));
    t.UtmToGeo(kNaN, 5500000, x, y);
    EXPECT_TRUE(std::isnan(x) && std::isnan(y));
    t.GkToGeo(3500000, kNaN, x, y);
    EXPECT_TRUE(std::isnan(x) && std::isnan(y));
}

// ---------------------------------------------------------------------------
// Cartesian coordinates

TEST(TransCartesian, KnownPositionsOnTheEllipsoid) {
    const CTrans t(2);
    const struct {
        double lat, lon, h, X, Y, Z;
    } cases[] = {
        {0, 0, 0, 6378137.0, 0, 0},        {0, 90, 100, 0, 6378237.0, 0}, {90, 0, 0, 0, 0, 6356752.3142},
        {-90, 0, 10, 0, 0, -6356762.3142}, {0, 180, 0, -6378137.0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lat << " " << c.lon << " " << c.h);
        double X = 0, Y = 0, Z = 0;
        t.GeoToXyz(c.lat, c.lon, c.h, X, Y, Z);
        EXPECT_NEAR(X, c.X, 1e-4);
        EXPECT_NEAR(Y, c.Y, 1e-4);
        EXPECT_NEAR(Z, c.Z, 1e-4);
    }
}

TEST(TransCartesian, RoundTripThroughCartesian) {
    const CTrans t(0);
    const struct {
        double lat, lon, h;
    } cases[] = {{50.3, 9.7, 312.0},   {-33.9, 151.2, -20.0}, {0.0, -75.0, 0.0},
                 {89.9, 45.0, 1000.0}, {47.1, 170.0, 8848.0}, {10.0, 20.0, 35786000.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lat << " " << c.lon << " " << c.h);
        double X = 0, Y = 0, Z = 0, lat = 0, lon = 0, h = 0;
        t.GeoToXyz(c.lat, c.lon, c.h, X, Y, Z);
        t.XyzToGeo(X, Y, Z, lat, lon, h);
        EXPECT_NEAR(lat, c.lat, 1e-9);
        EXPECT_NEAR(lon, c.lon, 1e-9);
        EXPECT_NEAR(h, c.h, 1e-4);
    }
}

TEST(TransCartesian, PolarAxisGivesPole) {
    const CTrans t(2);
    // On the polar axis latitude must be exactly plus or minus 90 and longitude 0; Z = 0 counts as
    // north, and h = |Z| - b, so the centre gives -b.
    const struct {
        double Z, lat, h;
    } cases[] = {
        {0.0, 90.0, -6356752.3142},  // earth centre
        {7000000.0, 90.0, 7000000.0 - 6356752.3142},
        {-6356752.3142, -90.0, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Z);
        // NaN presets make the exact checks fail if any output is left unwritten.
        double lat = kNaN, lon = kNaN, h = kNaN;
        t.XyzToGeo(0.0, 0.0, c.Z, lat, lon, h);
        EXPECT_EQ(lat, c.lat);
        EXPECT_EQ(lon, 0.0);
        EXPECT_NEAR(h, c.h, 1e-4);
    }
}

TEST(TransCartesian, FarPointEndsWithFiniteResult) {
    // Here the height iteration used to flip between two doubles for ever.
    const CTrans t(2);
    double lat = 0, lon = 0, h = 0;
    t.XyzToGeo(1e12, 3e11, 5e11, lat, lon, h);
    // At 1e12 m the ellipsoid's flattening hardly matters, so spherical angles are the reference,
    // and h is the centre distance (about 1.158e12) within 1e7, which covers the earth radius.
    EXPECT_NEAR(lon, std::atan2(3e11, 1e12) * 180 / kPi, 1e-9);
    EXPECT_NEAR(lat, std::atan(5e11 / std::hypot(1e12, 3e11)) * 180 / kPi, 1e-3);
    EXPECT_NEAR(h, std::sqrt(1e24 + 9e22 + 25e22), 1e7);
}

TEST(TransCartesian, NonFiniteInputGivesNaN) {
    const CTrans t(2);
    const double inf = std::numeric_limits<double>::infinity();
    // Any non-finite coordinate must turn all three outputs into NaN.
    const struct { double X, Y, Z; } cases[] = {{kNaN, 0, 0}, {4e6, kNaN, 4e6}, {4e6, 1e6, kNaN}, {inf, 0, 0}};
    for (const auto& c : cases) {
        double lat = 0, lon = 0, h = 0;
        t.XyzToGeo(c.X, c.Y, c.Z, lat, lon, h);
        EXPECT_TRUE(std::isnan(lat) && std::isnan(lon) && std::isnan(h));
    }
}

// ---------------------------------------------------------------------------
// Helmert and datum shift

TEST(TransHelmert, MarkerValueCopiesInput) {
    const CTrans t(0);
    double X = 0, Y = 0, Z = 0;
    // Helmert returns 0 when it only copies and 1 when it applies the transform.
    EXPECT_EQ(t.Helmert(4e6, 7e5, 4.9e6, 11004.0, 5, 6, 7, 1e-5, 2e-5, 3e-5, X, Y, Z), 0);
    EXPECT_EQ(X, 4e6);
    EXPECT_EQ(Y, 7e5);
    EXPECT_EQ(Z, 4.9e6);
}

TEST(TransHelmert, SignsOfRotationScaleAndTranslation) {
    const CTrans t(0);
    // Also 1 ppm, since each case applies one parameter to coordinates of order 1e6 and expects
    // shifts of a few metres.
    const double r = 1e-6;  // 1 m at 1e6 m
    const struct {
        const char* what;
        double dx, dy, dz, ppm, r1, r2, r3;
        double X, Y, Z;  // result for input (1e6, 2e6, 3e6)
    } cases[] = {
        {"translation", 1, -2, 3, 0, 0, 0, 0, 1e6 + 1, 2e6 - 2, 3e6 + 3},
        {"scale", 0, 0, 0, 1, 0, 0, 0, 1e6 + 1, 2e6 + 2, 3e6 + 3},
        {"about x", 0, 0, 0, 0, r, 0, 0, 1e6, 2e6 + 3, 3e6 - 2},
        {"about y", 0, 0, 0, 0, 0, r, 0, 1e6 - 3, 2e6, 3e6 + 1},
        {"about z", 0, 0, 0, 0, 0, 0, r, 1e6 + 2, 2e6 - 1, 3e6},
        // translation is added after scaling
        {"scaled translation", 1000, 0, 0, 1, 0, 0, 0, 1e6 + 1001, 2e6 + 2, 3e6 + 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        double X = 0, Y = 0, Z = 0;
        EXPECT_EQ(t.Helmert(1e6, 2e6, 3e6, c.dx, c.dy, c.dz, c.ppm, c.r1, c.r2, c.r3, X, Y, Z), 1);
        EXPECT_NEAR(X, c.X, 1e-6);
        EXPECT_NEAR(Y, c.Y, 1e-6);
        EXPECT_NEAR(Z, c.Z, 1e-6);
    }
}

TEST(TransDatum, BesselToWgs84MatchesSevenParameterShift) {
    // Reference from PROJ (cart + helmert position_vector 582,105,414,
    // 1.04,0.35,-3.08,8.3 + inverse cart). PROJ applies the parameters in
    // one step; our three separate steps differ from it by about a centimetre.
    CTrans t(0);
    double lat = 0, lon = 0, h = 0;
    t.BesselToWgs84(50.0, 10.0, 100.0, lat, lon, h);
    EXPECT_NEAR(lat, 49.998861513, 0.03 / kMetresPerDegree);
    // The longitude tolerance is divided by cos(50 deg), about 0.64, so both checks allow 3 cm on
    // the ground.
    EXPECT_NEAR(lon, 9.998820502, 0.03 / (kMetresPerDegree * 0.64));
    EXPECT_NEAR(h, 149.2178, 0.03);
    EXPECT_STREQ(t.ellipsoidName, "WGS84");
    // The loaded dx has the opposite sign to PROJ's +x=582.
    EXPECT_EQ(t.dx, -582.0);  // loaded for the rest of the object's life
}

TEST(TransDatum, RoundTripStaysWithinCentimetres) {
    // The two directions are not exact inverses; a few millimetres are expected.
    for (double lat = 47.0; lat <= 55.0; lat += 2.0) {
        for (double lon = 6.0; lon <= 15.0; lon += 3.0) {
            SCOPED_TRACE(testing::Message() << lat << " " << lon);
            CTrans t(0);
            double latW = 0, lonW = 0, hW = 0, latB = 0, lonB = 0, hB = 0;
            t.BesselToWgs84(lat, lon, 250.0, latW, lonW, hW);
            t.Wgs84ToBessel(latW, lonW, hW, latB, lonB, hB);
            // The reverse shift returns the object to Bessel.
            EXPECT_STREQ(t.ellipsoidName, "Bessel");
            EXPECT_NEAR(latB, lat, 0.02 / kMetresPerDegree);
            // 0.57 is about cos(55 deg), the northernmost latitude in the loop.
            EXPECT_NEAR(lonB, lon, 0.02 / (kMetresPerDegree * 0.57));
            EXPECT_NEAR(hB, 250.0, 0.02);
            // and the shift itself is of the expected size (~100 m), not zero
            EXPECT_GT(std::hypot(latW - lat, lonW - lon) * kMetresPerDegree, 50.0);
        }
    }
}

TEST(TransDatum, GkAndUtmViaWgs84RoundTrip) {
    CTrans t(0);
    double r = 0, h = 0, hB = 0, latB = 0, lonB = 0;
    // Wgs84ToGk also returns the intermediate Bessel height and position; it leaves the object on
    // Bessel with meridian 9 stored.
    t.Wgs84ToGk(50.0, 9.7, 200.0, r, h, hB, latB, lonB);
    EXPECT_EQ(t.meridian, 9);
    EXPECT_STREQ(t.ellipsoidName, "Bessel");
    double latB2 = 0, lonB2 = 0, lat = 0, lon = 0, hW = 0;
    // The reverse takes the GK point and Bessel height and returns the Bessel position as well as
    // the WGS84 result, ending on WGS84.
    t.GkToWgs84(r, h, hB, latB2, lonB2, lat, lon, hW);
    EXPECT_NEAR(latB2, latB, 1e-3 / kMetresPerDegree);
    EXPECT_NEAR(lonB2, lonB, 1e-3 / kMetresPerDegree);
    EXPECT_NEAR(lat, 50.0, 0.02 / kMetresPerDegree);
    EXPECT_NEAR(lon, 9.7, 0.02 / kMetresPerDegree);
    EXPECT_NEAR(hW, 200.0, 0.02);
    EXPECT_STREQ(t.ellipsoidName, "WGS84");

    CTrans u(0);
    double e = 0, n = 0, hU = 0;
    u.Wgs84ToUtm(50.0, 9.7, 200.0, e, n, hU);
    // Same easting as a direct UTM on WGS84, and heights pass through unchanged, so this path
    // applies no datum shift even on an object built as Bessel.
    EXPECT_NEAR(e, 32550166.7, 0.05);
    EXPECT_EQ(hU, 200.0);
    u.UtmToWgs84(e, n, hU, lat, lon, hW);
    EXPECT_NEAR(lat, 50.0, 1e-3 / kMetresPerDegree);
    EXPECT_NEAR(lon, 9.7, 1e-3 / kMetresPerDegree);
    EXPECT_EQ(hW, 200.0);
}

// ---------------------------------------------------------------------------
// Dispatch by coordinate system

TEST(TransSystem, GeographicSwapsToXyOrder) {
    CTrans t(0);
    double x = 0, y = 0, h = 0;
    // Geographic output is in x/y order: x is longitude, y latitude, height unchanged.
    ASSERT_TRUE(t.FromWgs84(kGeographic, kAutoMeridian, 50.1, 9.2, 12.0, x, y, h));
    EXPECT_EQ(x, 9.2);
    EXPECT_EQ(y, 50.1);
    EXPECT_EQ(h, 12.0);
    double lat = 0, lon = 0;
    t.ToWgs84(kGeographic, kAutoMeridian, 9.2, 50.1, 12.0, lat, lon, h);
    EXPECT_EQ(lat, 50.1);
    EXPECT_EQ(lon, 9.2);
    EXPECT_EQ(h, 12.0);
}

TEST(TransSystem, RoundTripPerSystemAndMeridian) {
    const struct {
        int system, meridian;
        int storedMeridian;  // after FromWgs84
        // Zone for UTM, Kennziffer for GK: meridian 15 gives zone 33, meridian 12 gives Kennziffer
        // 4.
        double millions;     // zone or Kennziffer expected in x
    } cases[] = {
        {kUtm, kAutoMeridian, 9, 32},
        {kUtm, 15, 15, 33},
        {kGaussKrueger, kAutoMeridian, 9, 3},
        {kGaussKrueger, 12, 12, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.system << " " << c.meridian);
        CTrans t(0);
        double x = 0, y = 0, h = 0;
        ASSERT_TRUE(t.FromWgs84(static_cast<KoordSystem>(c.system), c.meridian, 50.0, 9.7, 100.0, x, y, h));
        EXPECT_EQ(t.meridian, c.storedMeridian);
        EXPECT_EQ(std::floor(x / 1e6), c.millions);
        double lat = 0, lon = 0, hOut = 0;
        // The inverse gets the meridian the forward call stored.
        t.ToWgs84(static_cast<KoordSystem>(c.system), c.storedMeridian, x, y, h, lat, lon, hOut);
        EXPECT_NEAR(lat, 50.0, 0.02 / kMetresPerDegree);
        EXPECT_NEAR(lon, 9.7, 0.02 / kMetresPerDegree);
        EXPECT_NEAR(hOut, 100.0, 0.02);
    }
}

TEST(TransSystem, UnknownCodeOnReadIsGaussKrueger) {
    CTrans t(0);
    double lat1 = 0, lon1 = 0, h1 = 0, lat7 = 0, lon7 = 0, h7 = 0;
    t.ToWgs84(kGaussKrueger, 9, 3549658.3, 5596124.2, 100.0, lat1, lon1, h1);
    // Code 7 must give exactly the Gauss-Krüger result.
    t.ToWgs84(static_cast<KoordSystem>(7), 9, 3549658.3, 5596124.2, 100.0, lat7, lon7, h7);
    EXPECT_EQ(lat7, lat1);
    EXPECT_EQ(lon7, lon1);
    EXPECT_EQ(h7, h1);
}

TEST(TransSystem, UnknownCodeOnWriteGivesNaN) {
    for (int system : {-1, 3, 5}) {
        SCOPED_TRACE(system);
        CTrans t(0);
        double x = 1, y = 1, h = 1;
        // FromWgs84 reports unknown systems with false and NaN in all three outputs, even over
        // preset values.
        EXPECT_FALSE(t.FromWgs84(static_cast<KoordSystem>(system), 9, 50.0, 9.7, 100.0, x, y, h));
        EXPECT_TRUE(std::isnan(x) && std::isnan(y) && std::isnan(h));
    }
}

// ---------------------------------------------------------------------------
// Distance and azimuth

TEST(TransDistance, DistanceAndAzimuthFromFiftyNineEast) {
    // Distances and azimuths agree with PROJ geod (89.61697375 degrees east).
    const struct {
        double lat2, lon2, distance, azimuth;
    } cases[] = {
        {51.0, 9.0, 111238.681, 0.0},
        {49.0, 9.0, 111219.409, kPi},
        {50.0, 10.0, 71695.220, 1.5641112587},
        {50.0, 8.0, 71695.220, -1.5641112587},  // due west: just above -pi/2
        {50.0, 9.0, 0.0, 0.0},                  // same point: no 0/0
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lat2 << " " << c.lon2);
        CTrans t(0);
        double d = kNaN, az = kNaN;
        // DistanceAzimuth returns 1; azimuth is in radians clockwise from north, so east is
        // positive and west negative. Identical points give 0 and 0.
        EXPECT_EQ(t.DistanceAzimuth(50.0, 9.0, c.lat2, c.lon2, d, az), 1);
        EXPECT_NEAR(d, c.distance, 2e-3);
        EXPECT_NEAR(az, c.azimuth, 1e-9);
        // The call switches even a Bessel object to WGS84.
        EXPECT_STREQ(t.ellipsoidName, "WGS84");
    }
}

}  // namespace
}  // namespace kuvo
