#pragma once
// NMEA sentences for tests, with their checksums computed here rather than
// by the code under test.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>

#include "model/Punkt.h"

namespace kuvo::test {

// "$" + body + "*hh": the exclusive-or of the body's characters.
inline std::string WithChecksum(std::string_view body) {
    unsigned sum = 0;
    for (const char c : body) sum ^= static_cast<unsigned char>(c);
    char tail[8];
    std::snprintf(tail, sizeof tail, "*%02X", sum);
    return "$" + std::string(body) + tail;
}

// An angle as ddmm.mmmmmmmm (latitude) or dddmm.mmmmmmmm (longitude).
inline std::string NmeaAngleText(double degrees, bool longitude) {
    const double a = std::fabs(degrees);
    const int d = static_cast<int>(a);
    const double minutes = (a - d) * 60;
    char text[40];
    std::snprintf(text, sizeof text, longitude ? "%03d%011.8f" : "%02d%011.8f", d, minutes);
    return text;
}

struct GgaFields {
    std::string talker = "GP";
    std::string time = "120000.00";
    double lat = 52.5, lon = 13.4;
    int quality = 1;
    std::string sats = "08";
    std::string hdop = "0.9";
    double altitude = 40.0, geoid = 45.0;
};

inline std::string Gga(const GgaFields& g) {
    char rest[160];
    std::snprintf(rest, sizeof rest, ",%d,%s,%s,%.3f,M,%.3f,M,,", g.quality, g.sats.c_str(), g.hdop.c_str(), g.altitude,
                  g.geoid);
    return WithChecksum(g.talker + "GGA," + g.time + "," + NmeaAngleText(g.lat, false) + "," + (g.lat < 0 ? "S" : "N") +
                        "," + NmeaAngleText(g.lon, true) + "," + (g.lon < 0 ? "W" : "E") + rest);
}

// What a line point recorded from one GGA or GLL sentence holds.
struct oExpectedRecord {
    const char* code;
    double lat, lon, height;
    int sats;
    float dop;
    int solution;
};

// The point's fields against what the sentence says; a recorded line point
// always has mode 1, one epoch and no name, and its time is the sentence's
// time of day (on the date of the clock or of the last RMC).
inline void ExpectLinePointOf(const oPunkt& p, const oExpectedRecord& e, double heightTolerance) {
    EXPECT_EQ(p.code.str(), e.code);
    EXPECT_NEAR(p.y, e.lat, 1e-9);
    EXPECT_NEAR(p.x, e.lon, 1e-9);
    EXPECT_NEAR(p.height, e.height, heightTolerance);
    EXPECT_EQ(p.sats, e.sats);
    EXPECT_FLOAT_EQ(p.dop, e.dop);
    EXPECT_EQ(p.solution, e.solution);
    EXPECT_EQ(p.mode, 1);
    EXPECT_EQ(p.epochs, 1);
    EXPECT_TRUE(p.name.empty());
    const std::string code = e.code;
    EXPECT_GT(p.time, 0);
    if (code.size() != 6) return;  // no time of day: dated at the reference itself
    const double seconds =
        std::stoi(code.substr(0, 2)) * 3600 + std::stoi(code.substr(2, 2)) * 60 + std::stoi(code.substr(4));
    const double midnight = std::floor(p.time - 0.5) + 0.5;
    EXPECT_NEAR((p.time - midnight) * 86400, seconds, 1.0);  // the code drops the fraction
}

}  // namespace kuvo::test
