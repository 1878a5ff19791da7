/*
 * Checks the text helpers that read NMEA sentences: splitting at commas, degree-and-minute angles
 * and their hemispheres, time of day, and the checksum, including how each one treats empty, short
 * or malformed input.
 */
#include "gnss/NmeaSentence.h"

#include <gtest/gtest.h>

#include <string>

namespace kuvo {
namespace {

TEST(NmeaSentence, FieldsAreCutAtEveryComma) {
    // The first field keeps the "$" and the talker. An index past the end or below zero yields an
    // empty field rather than failing; "" has no fields and "," has two empty ones.
    const NmeaFields f("$GPGLL,4916.45,N,,W,225444,A*1D");
    EXPECT_EQ(f.Count(), 7);
    EXPECT_EQ(f[0], "$GPGLL");
    EXPECT_EQ(f[3], "");
    EXPECT_EQ(f[6], "A*1D");  // the checksum stays with the last field
    EXPECT_EQ(f[7], "");
    EXPECT_EQ(f[-1], "");
    EXPECT_EQ(NmeaFields("").Count(), 0);
    EXPECT_EQ(NmeaFields(",").Count(), 2);
}

TEST(NmeaSentence, AnglesAreDegreesAndMinutes) {
    // An angle is degrees followed by two digits of minutes: "4807.038" is 48 + 7.038 / 60 =
    // 48.1173. Surrounding spaces are allowed; a sign, a trailing checksum, an exponent, an inner
    // space or a field without digits is refused.
    struct Case {
        const char* field;
        bool ok;
        double degrees;
    } cases[] = {
        {"4807.038", true, 48.1173},
        {"01131.000", true, 11.516666667},
        {"12311.12", true, 123.185333333},
        {"0000.0000", true, 0},
        {"5959.99999999", true, 59.99999999983},
        {"4807.", true, 48.116666667},
        {" 4807.038 ", true, 48.1173},
        {"", false, 0},
        {"N", false, 0},
        {".", false, 0},
        {"-4807.038", false, 0},
        {"4807.038*47", false, 0},
        {"1e400", false, 0},
        {"48 07.038", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        double d = -1;
        EXPECT_EQ(NmeaAngle(c.field, d), c.ok);
        if (c.ok) {
            EXPECT_NEAR(d, c.degrees, 1e-9);
        }
    }
}

TEST(NmeaSentence, HemispheresGiveTheSignAndBoundTheAngle) {
    double a = 0;
    // Latitude may not pass 90 degrees and longitude may not pass 180. S and W make the value
    // negative, and a letter of the other axis, an empty field or any other letter is refused.
    EXPECT_TRUE(NmeaLatitude("4807.038", "S", a));
    EXPECT_NEAR(a, -48.1173, 1e-9);
    EXPECT_TRUE(NmeaLongitude("12311.12", "W", a));
    EXPECT_NEAR(a, -123.185333333, 1e-9);
    EXPECT_TRUE(NmeaLatitude("9000.000", "N", a));
    EXPECT_TRUE(NmeaLongitude("18000.000", "E", a));
    EXPECT_FALSE(NmeaLatitude("9000.001", "N", a));
    EXPECT_FALSE(NmeaLongitude("18000.001", "W", a));
    EXPECT_FALSE(NmeaLatitude("4807.038", "E", a));
    EXPECT_FALSE(NmeaLatitude("4807.038", "", a));
    EXPECT_FALSE(NmeaLatitude("4807.038", "3", a));
    EXPECT_FALSE(NmeaLongitude("01131.000", "N", a));
}

TEST(NmeaSentence, TimeOfDayFromTheFirstSixCharacters) {
    // Fractions of a second are dropped and missing digits count as zero, so "1235" is 12:35:00
    // and "1" is one hour.
    EXPECT_EQ(NmeaTimeToSeconds("123519"), 12 * 3600 + 35 * 60 + 19);
    EXPECT_EQ(NmeaTimeToSeconds("235959.999"), 86399);
    EXPECT_EQ(NmeaTimeToSeconds("000000"), 0);
    EXPECT_EQ(NmeaTimeToSeconds("1235"), 12 * 3600 + 35 * 60);
    EXPECT_EQ(NmeaTimeToSeconds("1"), 3600);
    EXPECT_EQ(NmeaTimeToSeconds(""), 0);
}

TEST(NmeaSentence, ChecksumIsTheExclusiveOrBetweenDollarAndStar) {
    const std::string gga = "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47";
    // The checksum is the XOR of the characters between "$" and "*", and the hex digits after the
    // star may be upper or lower case. One digit, no digits or a sign is refused, and "" and "$"
    // both give 0.
    EXPECT_EQ(NmeaChecksum(gga), 0x47);
    EXPECT_TRUE(NmeaChecksumValid(gga));
    EXPECT_TRUE(NmeaChecksumValid("$GPGLL,4916.45,N,12311.12,W,225444,A,*1D"));
    EXPECT_TRUE(NmeaChecksumValid("$GPGLL,4916.45,N,12311.12,W,225444,A,*1d"));
    EXPECT_FALSE(NmeaChecksumValid("$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*48"));
    // Not yet received in full, or no checksum at all.
    EXPECT_FALSE(NmeaChecksumValid("$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*4"));
    EXPECT_FALSE(NmeaChecksumValid("$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*"));
    EXPECT_FALSE(NmeaChecksumValid("$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,"));
    EXPECT_FALSE(NmeaChecksumValid("$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*-1"));
    EXPECT_EQ(NmeaChecksum(""), 0);
    EXPECT_EQ(NmeaChecksum("$"), 0);
}

}  // namespace
}  // namespace kuvo
