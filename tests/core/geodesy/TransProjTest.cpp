// Checks the projection series against PROJ's exact transverse Mercator,
// run as the external programs `proj` and `cct` on grids inside each zone.
#include "geodesy/Trans.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace kuvo {
namespace {

// Largest differences the series may show against PROJ inside a zone, set a
// little above the measured maxima: GK 0.29 mm (about 0.2 mm of it because
// PROJ's Bessel has 1/f = 299.1528128), UTM 1.0 mm forward at 3 degrees from
// the meridian and 0.001 mm inverse, datum shift 12.6 mm (PROJ applies the
// seven parameters in one step, we in three).
constexpr double kGkToleranceM = 0.0005;
constexpr double kUtmToleranceM = 0.0015;
constexpr double kDatumToleranceM = 0.02;

// Used to turn degree differences into radians for the ground-distance conversion.
constexpr double kRadPerDeg = 3.14159265358979323846 / 180;

// Plain pair of doubles; in every use in this file `a` is latitude and `b` is longitude, and the
// grid loops unpack it as `[lat, lon]`.
struct Pair {
    double a, b;
};

// Splits PATH on ':' and accepts the first non-empty directory that holds an executable named
// `program`. An unset PATH reads as empty and gives false, so the tests skip rather than fail
// where PROJ is not installed.
bool OnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "");
    for (std::string dir; std::getline(dirs, dir, ':');)
        if (!dir.empty() && access((dir + "/" + program).c_str(), X_OK) == 0) return true;
    return false;
}

// Feeds "a b [c]" lines to a PROJ program and reads back the same number of
// values per line. Arguments are fixed strings of this file, never user text.
std::optional<std::vector<std::vector<double>>> RunPipe(const std::string& command,
                                                        const std::vector<std::vector<double>>& rows,
                                                        size_t valuesOut) {
    // mkstemp replaces the trailing XXXXXX in place, so the string's own buffer is passed and
    // afterwards names the created file.
    std::string path = testing::TempDir() + "kuvo_proj_XXXXXX";
    const int fd = mkstemp(path.data());
    if (fd < 0) return std::nullopt;
    // fdopen takes over the descriptor; only when it fails does the descriptor still need closing
    // here.
    FILE* in = fdopen(fd, "w");
    if (!in) {
        close(fd);
        return std::nullopt;
    }
    for (const auto& row : rows) {
        // Twelve decimals keep input rounding far below the sub-millimetre tolerances; each row
        // becomes one whitespace-separated line, one point per line for the program.
        for (double v : row) std::fprintf(in, "%.12f ", v);
        std::fputc('\n', in);
    }
    // Closing flushes the points to disk before the child process opens the file.
    std::fclose(in);

    std::optional<std::vector<std::vector<double>>> result;
    // Input comes from the file by shell redirection, so the pipe is only read; the temporary path
    // is single-quoted in the command.
    if (FILE* out = popen((command + " < '" + path + "'").c_str(), "r")) {
        std::vector<std::vector<double>> values;
        std::vector<double> row(valuesOut);
        bool ok = true;
        // Reads exactly `valuesOut` numbers for each input row and stops at the first failed scan,
        // so extra or short output cannot shift later rows into the wrong points.
        while (values.size() < rows.size() && ok) {
            for (double& v : row) ok = ok && std::fscanf(out, "%lf", &v) == 1;
            if (ok) values.push_back(row);
        }
        // A result is returned only when the program exited with status 0 and answered every row;
        // otherwise nullopt, which the callers turn into an assertion failure.
        if (pclose(out) == 0 && values.size() == rows.size()) result = std::move(values);
    }
    // The temporary file is removed whether or not the run succeeded.
    std::remove(path.c_str());
    return result;
}

// Metres on the ground for a difference in degrees.
double GroundDistance(double lat, double dLat, double dLon) {
    // A single round radius is enough for turning tiny differences into metres. Longitude is
    // scaled by cos(lat): at 50 N, 1e-8 degrees of longitude gives 1e-8 * 0.01745 * 6380000 *
    // 0.643, about 0.72 mm.
    const double r = 6380000.0;
    return std::hypot(dLat * kRadPerDeg * r, dLon * kRadPerDeg * r * std::cos(lat * kRadPerDeg));
}

// Latitudes 47 to 56 in half degrees give 19 rows; the small epsilons keep the end values despite
// float accumulation. A half width of 1.5 gives 7 columns (133 points), 3.0 gives 13 (247 points).
std::vector<Pair> Grid(double meridian, double halfWidth) {
    std::vector<Pair> grid;  // (lat, lon)
    for (double lat = 47.0; lat <= 56.0001; lat += 0.5)
        for (double dl = -halfWidth; dl <= halfWidth + 1e-9; dl += 0.5) grid.push_back({lat, meridian + dl});
    return grid;
}

// proj reads longitude first, so each point is swapped on the way out.
std::vector<std::vector<double>> LonLatRows(const std::vector<Pair>& grid) {
    std::vector<std::vector<double>> rows;
    for (const auto& p : grid) rows.push_back({p.b, p.a});
    return rows;
}

// Largest forward and inverse differences in metres over all zones of one test.
struct Maxima {
    double forward = 0, inverse = 0;
};

// Prints millimetres and also records them as test properties, so the measured maxima reach the
// test report.
void Report(const char* what, const std::string& key, const Maxima& m) {
    std::cout << "[ PROJ     ] " << what << ": largest difference forward " << m.forward * 1000 << " mm, inverse "
              << m.inverse * 1000 << " mm" << std::endl;
    testing::Test::RecordProperty(key + "_forward_mm", std::to_string(m.forward * 1000));
    testing::Test::RecordProperty(key + "_inverse_mm", std::to_string(m.inverse * 1000));
}

TEST(TransAgainstProj, GaussKruegerOnBessel) {
    if (!OnPath("proj")) GTEST_SKIP() << "PROJ program 'proj' not found (package proj-bin)";
    Maxima m;
    // Each strip's false easting is its Kennziffer (meridian/3) in millions plus 500000, e.g.
    // meridian 9 gives x_0 = 3500000; `-f %.6f` makes proj print micrometres.
    for (int meridian : {6, 9, 12, 15}) {
        SCOPED_TRACE(meridian);
        const auto grid = Grid(meridian, 1.5);
        const std::string cmd = "proj -f %.6f +proj=tmerc +lat_0=0 +lon_0=" + std::to_string(meridian) +
                                " +k=1 +x_0=" + std::to_string(meridian / 3 * 1000000 + 500000) +
                                " +y_0=0 +ellps=bessel";
        const auto ref = RunPipe(cmd, LonLatRows(grid), 2);
        ASSERT_TRUE(ref) << cmd;
        for (size_t i = 0; i < grid.size(); ++i) {
            const auto [lat, lon] = grid[i];
            const double rRef = (*ref)[i][0], hRef = (*ref)[i][1];
            // Bessel with a fixed meridian, so GeoToGk cannot pick its own strip; a fresh object
            // per point keeps state from leaking between points.
            CTrans t(0, meridian);
            double r = 0, h = 0;
            t.GeoToGk(lat, lon, r, h);
            const double fwd = std::hypot(r - rRef, h - hRef);
            double la = 0, lo = 0;
            // The inverse starts from PROJ's coordinates, not our forward result, so each
            // direction is checked against the reference on its own.
            t.GkToGeo(rRef, hRef, la, lo);
            const double inv = GroundDistance(lat, la - lat, lo - lon);
            EXPECT_LE(fwd, kGkToleranceM) << lat << " " << lon;
            EXPECT_LE(inv, kGkToleranceM) << lat << " " << lon;
            m.forward = std::max(m.forward, fwd);
            m.inverse = std::max(m.inverse, inv);
        }
    }
    Report("GK (Bessel, tmerc)", "gk", m);
}

TEST(TransAgainstProj, UtmOnWgs84) {
    if (!OnPath("proj")) GTEST_SKIP() << "PROJ program 'proj' not found (package proj-bin)";
    Maxima m;
    for (int zone : {31, 32, 33}) {
        SCOPED_TRACE(zone);
        // Zone centre meridian: zone 32 gives 6 * 32 - 183 = 9.
        const int meridian = 6 * zone - 183;
        const auto grid = Grid(meridian, 3.0);
        const std::string cmd = "proj -f %.6f +proj=utm +zone=" + std::to_string(zone) + " +ellps=WGS84";
        const auto ref = RunPipe(cmd, LonLatRows(grid), 2);
        ASSERT_TRUE(ref) << cmd;
        for (size_t i = 0; i < grid.size(); ++i) {
            const auto [lat, lon] = grid[i];
            // PROJ's UTM easting has no zone prefix, while GeoToUtm puts the zone in the millions
            // (32550166.7 in zone 32), so the prefix is added to the reference.
            const double eRef = (*ref)[i][0] + zone * 1e6, nRef = (*ref)[i][1];
            CTrans t(2, meridian);
            double e = 0, n = 0;
            t.GeoToUtm(lat, lon, e, n);
            const double fwd = std::hypot(e - eRef, n - nRef);
            double la = 0, lo = 0;
            t.UtmToGeo(eRef, nRef, la, lo);
            const double inv = GroundDistance(lat, la - lat, lo - lon);
            EXPECT_LE(fwd, kUtmToleranceM) << lat << " " << lon;
            EXPECT_LE(inv, kUtmToleranceM) << lat << " " << lon;
            m.forward = std::max(m.forward, fwd);
            m.inverse = std::max(m.inverse, inv);
        }
    }
    Report("UTM (WGS84)", "utm", m);
}

TEST(TransAgainstProj, DatumShiftBesselWgs84) {
    if (!OnPath("cct")) GTEST_SKIP() << "PROJ program 'cct' not found (package proj-bin)";
    // The stored parameters read as a position-vector Helmert from Bessel to WGS84.
    const std::string shift =
        " +step +proj=cart +ellps=bessel +step +proj=helmert +x=582 +y=105 +z=414"
        " +rx=1.04 +ry=0.35 +rz=-3.08 +s=8.3 +convention=position_vector +step +inv +proj=cart +ellps=WGS84";
    // unitconvert steps let cct read and write degrees around the radian-based Cartesian and
    // Helmert steps.
    const std::string cmd = "cct -d 10 +proj=pipeline +step +proj=unitconvert +xy_in=deg +xy_out=rad" + shift +
                            " +step +proj=unitconvert +xy_in=rad +xy_out=deg";
    std::vector<std::vector<double>> rows;
    std::vector<Pair> grid;
    // Latitudes 47 to 56 and longitudes 5 to 16 in whole degrees give 120 points, all at 300 m
    // height.
    for (double lat = 47.0; lat <= 56.0001; lat += 1.0)
        for (double lon = 5.0; lon <= 16.0001; lon += 1.0) {
            grid.push_back({lat, lon});
            rows.push_back({lon, lat, 300.0});
        }
    const auto ref = RunPipe(cmd, rows, 4);  // lon lat h time
    ASSERT_TRUE(ref) << cmd;
    Maxima m;
    for (size_t i = 0; i < grid.size(); ++i) {
        const auto [lat, lon] = grid[i];
        const double lonRef = (*ref)[i][0], latRef = (*ref)[i][1], hRef = (*ref)[i][2];
        // Code 0 starts on Bessel; the shift switches the object to WGS84 and the reverse call
        // switches it back.
        CTrans t(0);
        double latW = 0, lonW = 0, hW = 0;
        t.BesselToWgs84(lat, lon, 300.0, latW, lonW, hW);
        // Horizontal ground difference and height difference are combined into one 3D distance.
        const double fwd = std::hypot(GroundDistance(lat, latW - latRef, lonW - lonRef), hW - hRef);
        double latB = 0, lonB = 0, hB = 0;
        t.Wgs84ToBessel(latRef, lonRef, hRef, latB, lonB, hB);
        const double inv = std::hypot(GroundDistance(lat, latB - lat, lonB - lon), hB - 300.0);
        EXPECT_LE(fwd, kDatumToleranceM) << lat << " " << lon;
        EXPECT_LE(inv, kDatumToleranceM) << lat << " " << lon;
        m.forward = std::max(m.forward, fwd);
        m.inverse = std::max(m.inverse, inv);
    }
    Report("Datum Bessel->WGS84 (forward), WGS84->Bessel (inverse)", "datum", m);
}

}  // namespace
}  // namespace kuvo
