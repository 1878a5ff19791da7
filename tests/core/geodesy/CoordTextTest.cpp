/*
 * Checks how coordinate values become text and how dialog text becomes a value again. SplitDegrees
 * breaks decimal degrees into sign, degrees, minutes and seconds without rounding.
 * FormatCoordinate picks the form from the precision, or from the map scale when the precision is
 * -1, rounds and carries seconds, and adds labels and hemisphere letters when asked.
 * DialogCoordinateText writes the forms of the entry dialog, and ParseCoordinateText must read
 * each of them back within the rounding of that form. NaN, infinities and 1e300 are checked to
 * give bounded texts instead of overflowing.
 */
#include "geodesy/CoordText.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>

#include "geodesy/Trans.h"

namespace kuvo {
namespace {

// NaN and the infinities stand for corrupt values in the tests below.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Degrees, minutes and seconds to decimal degrees: Dms(50, 30, 45) = 50 + 0.5 + 0.0125 = 50.5125.
// A negative value needs the sign outside, as in -Dms(7, 59, 59.99999).
double Dms(double d, double m, double s) { return d + m / 60 + s / 3600; }

// Plain texts as the dialog and the files use them: no labels, "- +".
std::string Plain(double value, int precision, int system = kGeographic, double scale = 1.0) {
    // After the value come the map scale (used only for precision -1), whether to label, the
    // precision, the sign style, the label texts for geographic, Gauss-Krueger and UTM, and
    // finally the system; all labels are empty here.
    return FormatCoordinate(value, scale, false, precision, kSignsPlain, "", "", "", static_cast<KoordSystem>(system));
}

// Labelled geographic texts without a label, so the degree part is all there is.
std::string Marked(double value, int precision) {
    // With labelling on, the marks after degrees, minutes and seconds are written, and the empty
    // label adds nothing in front.
    return FormatCoordinate(value, 1.0, true, precision, kSignsPlain, "", "", "", kGeographic);
}

// Worked case 9.999999: 0.999999 × 60 = 59.99994 minutes, which gives 59, and 0.99994 × 60 =
// 59.9964 seconds, which stays below 60 instead of rounding the whole value up to 10°.
TEST(SplitDegrees, SplitsWithoutRounding) {
    const struct {
        double value;
        int sign, degrees, minutes;
        double seconds;
    } cases[] = {
        {-7.5, -1, 7, 30, 0.0},        {0.0, 1, 0, 0, 0.0}, {Dms(50, 30, 45), 1, 50, 30, 45.0},
        {9.999999, 1, 9, 59, 59.9964},  // not rounded up to 10°
        {-0.25, -1, 0, 15, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        // sign is -1 or 1 and the other parts are magnitudes, so -0.25 gives sign -1 with 0°15'.
        const DegreeParts p = SplitDegrees(c.value);
        EXPECT_EQ(p.sign, c.sign);
        EXPECT_EQ(p.degrees, c.degrees);
        EXPECT_EQ(p.minutes, c.minutes);
        EXPECT_NEAR(p.seconds, c.seconds, 1e-6);
    }
}

// -1e300 lies beyond int, so the degrees clamp to INT_MAX and the minutes to 0 instead of
// wrapping; NaN gives zero parts with a positive sign.
TEST(SplitDegrees, CorruptValuesDoNotOverflow) {
    const DegreeParts huge = SplitDegrees(-1e300);
    EXPECT_EQ(huge.sign, -1);
    EXPECT_EQ(huge.degrees, INT_MAX);
    EXPECT_EQ(huge.minutes, 0);
    const DegreeParts nan = SplitDegrees(kNaN);
    EXPECT_EQ(nan.sign, 1);
    EXPECT_EQ(nan.degrees, 0);
    EXPECT_EQ(nan.seconds, 0.0);
}

// The precision picks the parts. 0 gives at most degrees and minutes, 1 decimal minutes with one
// decimal, 2 whole seconds, 5 seconds, and 10 decimal minutes with three decimals. Minutes below
// 10 are padded with a blank, as in "+9  7.407". At precision 2 seconds are rounded: 29.4 gives 29
// and 29.6 gives 30.
TEST(FormatCoordinate, GeographicFormsWithoutLabelsAreBlankSeparatedNumbers) {
    const struct {
        double value;
        int precision;
        const char* text;
    } cases[] = {
        {50.5, 5, "+50 30 00"},
        {9.12345, 10, "+9  7.407"},
        {-7.25, 5, "-7 15 00"},
        {50.0, 0, "+50"},
        {Dms(50, 59, 59.9), 0, "+50 59"},  // seconds dropped, not rounded
        {Dms(50, 30, 42.25), 1, "+50 30.7"},
        {Dms(50, 30, 29.4), 2, "+50 30 29"},
        {Dms(50, 30, 29.6), 2, "+50 30 30"},
        {-0.5, 10, "-0 30.000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Plain(c.value, c.precision), c.text);
    }
}

TEST(FormatCoordinate, SecondsCarryIntoMinutesAndDegrees) {
    const struct {
        double value;
        int precision;
        const char* text;
    } cases[] = {
        {Dms(12, 59, 59.6), 2, "+13\xB0 00' 00\""},
        {Dms(12, 58, 59.6), 2, "+12\xB0 59' 00\""},
        {Dms(50, 59, 59.996), 3, "+51\xB0 00'"},  // above 59.995
        {Dms(50, 58, 59.994), 3, "+50\xB0 58' 59.994\""},
        {Dms(50, 58, 59.9996), 4, "+50\xB0 59' 00\""},
        {Dms(50, 58, 59.99996), 5, "+50\xB0 59' 00\""},
        {-Dms(7, 59, 59.99999), 5, "-8\xB0 00' 00\""},
        // Decimal minutes never carry.
        {Dms(10, 59.96, 0), 1, "+10\xB0 60.0'"},
        {Dms(10, 59.9996, 0), 10, "+10\xB0 60.000'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Marked(c.value, c.precision), c.text);
    }
}

// Whole seconds lose their decimals ("12"), and seconds below 10 get a leading zero ("05.250",
// "00.1"). In the first two cases precision 3 keeps 00" after 31' but drops it after 30', while
// precision 4 keeps 00" after 30'.
TEST(FormatCoordinate, ZeroDecimalsOfSecondsAreDroppedAndPaddingBecomesZero) {
    const struct {
        double value;
        int precision;
        const char* text;
    } cases[] = {
        {Dms(50, 31, 0), 3, "+50\xB0 31' 00\""},
        {Dms(50, 30, 0), 3, "+50\xB0 30'"},  // zero seconds after minutes ending in 0
        {Dms(50, 31, 12.5), 3, "+50\xB0 31' 12.5\""},
        {Dms(50, 31, 5.25), 3, "+50\xB0 31' 05.250\""},
        {Dms(50, 31, 12), 3, "+50\xB0 31' 12\""},
        {Dms(50, 30, 0), 4, "+50\xB0 30' 00\""},
        {Dms(50, 31, 12.34), 4, "+50\xB0 31' 12.34\""},
        {Dms(50, 31, 12.3), 4, "+50\xB0 31' 12.3\""},
        {Dms(9, 7, 7.407), 5, "+9\xB0 07' 07.407\""},
        {Dms(9, 7, 20), 5, "+9\xB0 07' 20\""},
        {Dms(9, 7, 0.1), 5, "+9\xB0 07' 00.1\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Marked(c.value, c.precision), c.text);
    }
}

// The label sets carry the label text and sign style for each axis. Geographic values get a
// hemisphere letter instead of a sign. Projected values end in m, keeping a whole number when the
// fraction is zero and three decimals otherwise, as in 32550166.7 giving "32550166.700m".
TEST(FormatCoordinate, MapLabelsAndHemisphereLetters) {
    const auto map = [](double value, const CoordinateLabels& l, int system) {
        return FormatCoordinate(value, 1.0, true, 3, l.signs, l.geo, l.gk, l.utm, static_cast<KoordSystem>(system));
    };
    EXPECT_EQ(map(9.12345, kMapLabelsX, kGeographic), "L\xE4nge  O 9\xB0 07' 24.420\"");
    EXPECT_EQ(map(-7.25, kMapLabelsX, kGeographic), "L\xE4nge  W 7\xB0 15' 00\"");
    EXPECT_EQ(map(-50.5, kMapLabelsY, kGeographic), "Breite  S 50\xB0 30'");
    EXPECT_EQ(map(5538865.0, kMapLabelsY, kUtm), "Nord=  5538865m");
    EXPECT_EQ(map(5538865.0, kMapLabelsY, kGaussKrueger), "Ho=  5538865m");
    EXPECT_EQ(map(32550166.7, kMapLabelsX, kUtm), "Ost= 32550166.700m");
    // Without labels the letters stay, the marks go.
    EXPECT_EQ(FormatCoordinate(-7.25, 1.0, false, 5, kSignsEastWest, "x", "", "", kGeographic), "W 7 15 00");
}

// At the scales tried with precision -1: above 1,000,000 gives degrees and minutes, 1,000,000 and
// 500,000 give decimal minutes, 50,000 whole seconds, and 5,000 and 1 seconds with three decimals.
// Projected text is right-aligned to 13 characters: 5000 gives whole metres, 1000 and 101 one
// decimal, 100 two, and 10 three.
TEST(FormatCoordinate, AutomaticPrecisionFollowsTheScale) {
    const double geo = Dms(50, 30, 42.25);
    const struct {
        double scale;
        const char* text;
    } geographic[] = {
        {2000000, "+50 30"},  {1000001, "+50 30"},     {1000000, "+50 30.7"}, {500000, "+50 30.7"},
        {50000, "+50 30 42"}, {5000, "+50 30 42.250"}, {1, "+50 30 42.250"},
    };
    for (const auto& c : geographic) {
        SCOPED_TRACE(c.scale);
        EXPECT_EQ(Plain(geo, -1, kGeographic, c.scale), c.text);
    }
    const struct {
        double scale;
        const char* text;
    } projected[] = {
        {5000, "      5538865"}, {1000, "    5538865.4"}, {101, "    5538865.4"},
        {100, "   5538865.40"},  {10, "  5538865.400"},
    };
    for (const auto& c : projected) {
        SCOPED_TRACE(c.scale);
        EXPECT_EQ(Plain(5538865.4, -1, kUtm, c.scale), c.text);
    }
}

// Worked case: 0.0004 at precision 3 is first padded as "        0.000" (13 characters), and then
// the all-zero ".000" goes, leaving "        0".
TEST(FormatCoordinate, ProjectedDropsOnlyAnAllZeroFraction) {
    const struct {
        double value;
        int precision;
        const char* text;
    } cases[] = {
        // The width of 13 holds before the fraction goes.
        {5538865.0, 4, " 5538865"},
        {5538865.0005, 4, " 5538865.0005"},
        {5538865.05, 4, " 5538865.0500"},
        {5538865.0, 3, "  5538865"},
        {0.0004, 3, "        0"},
        {12.0, 2, "        12.00"},
        {-12.5, 1, "        -12.5"},
        // Never requested, but must not cut ".000" out of the middle of a fraction.
        {5538865.00012, 5, "5538865.00012"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Plain(c.value, c.precision, kGaussKrueger), c.text);
    }
}

// Precisions 6 to 9 fall back to 5, and anything above 10, up to INT_MAX, falls back to 10.
TEST(FormatCoordinate, UndefinedPrecisionsUseTheNearestForm) {
    const double v = Dms(50, 31, 12.34567);
    for (int p : {6, 7, 8, 9}) EXPECT_EQ(Plain(v, p), Plain(v, 5)) << p;
    for (int p : {11, 50, INT_MAX}) EXPECT_EQ(Plain(v, p), Plain(v, 10)) << p;
}

// NaN and the infinities give "---" in every system and keep the label chosen by the system: kUtm
// takes the last label argument, so "Nord=" and not "Ho=".
TEST(FormatCoordinate, CorruptValuesGiveBoundedTexts) {
    for (double v : {kNaN, kInf, -kInf}) {
        SCOPED_TRACE(v);
        EXPECT_EQ(Plain(v, 5), "---");
        EXPECT_EQ(Plain(v, 3, kUtm), "---");
        EXPECT_EQ(FormatCoordinate(v, 1.0, true, 3, kSignsNorthSouth, "Breite  ", "Ho=", "Nord=", kUtm), "Nord=---");
    }
    // Degrees beyond the int range are written in full, not wrapped negative.
    const std::string huge = Plain(1e300, 5);
    EXPECT_EQ(huge.substr(0, 2), "+1");
    // The 1e300 text is the sign, 301 digits and " 00 00": 2 + 300 + 6 characters.
    EXPECT_EQ(huge.size(), 2 + 300 + std::string(" 00 00").size());
    EXPECT_EQ(huge.substr(huge.size() - 6), " 00 00");
    EXPECT_EQ(Plain(-1e300, 0).substr(0, 2), "-1");
    // Positive projected values carry no sign, so the 301 digits are the whole text and overrun
    // the 13-character field.
    EXPECT_EQ(Plain(1e300, 3, kUtm).size(), 301u);
}

// Degrees are written with nine decimals and always a sign; projected values with four decimals in
// a 13-character field.
TEST(DialogCoordinateText, ShowsTheChosenForm) {
    EXPECT_EQ(DialogCoordinateText(-7.5, DialogGeoForm::Degrees, kGeographic), "-7.500000000");
    EXPECT_EQ(DialogCoordinateText(50.123456789, DialogGeoForm::Degrees, kGeographic), "+50.123456789");
    EXPECT_EQ(DialogCoordinateText(9.12345, DialogGeoForm::DegreesMinutes, kGeographic), "+9  7.407");
    EXPECT_EQ(DialogCoordinateText(-7.25, DialogGeoForm::DegreesMinutesSeconds, kGeographic), "-7 15 00");
    // Projected systems ignore the form.
    EXPECT_EQ(DialogCoordinateText(5538865.4, DialogGeoForm::Degrees, kUtm), " 5538865.4000");
}

// Each form's text must read back within half a unit of its last digit: 1e-9 degrees for nine
// decimals and 0.0005' for three-decimal minutes, plus 1e-12 for floating-point error.
TEST(DialogCoordinateText, EveryFormReadsBackToTheShownValue) {
    const struct {
        DialogGeoForm form;
        double tolerance;  // degrees
    } forms[] = {
        {DialogGeoForm::Degrees, 1e-9},
        {DialogGeoForm::DegreesMinutes, 0.0005 / 60 + 1e-12},
        // Seconds above 59.99995 carry: the text is up to 0.00005" off.
        {DialogGeoForm::DegreesMinutesSeconds, 0.00005 / 3600 + 1e-12},
    };
    for (const auto& f : forms) {
        for (double v : {50.123456789, 9.1235, 0.5, 0.0001, 179.9999999, 12.99999999}) {
            for (double sign : {1.0, -1.0}) {
                const std::string text = DialogCoordinateText(sign * v, f.form, kGeographic);
                SCOPED_TRACE(text);
                // Starting from 1234 makes a parse that reports success without storing a value
                // show up as a mismatch.
                double back = 1234;
                ASSERT_TRUE(ParseCoordinateText(text, false, back));
                EXPECT_NEAR(back, sign * v, f.tolerance);
            }
        }
    }
    // Projected texts must read back within 5e-5, half a unit of the fourth decimal the dialog
    // writes.
    for (double v : {5538865.4, 32550166.7, -12.25, 0.0}) {
        const std::string text = DialogCoordinateText(v, DialogGeoForm::Degrees, kGaussKrueger);
        double back = 1234;
        ASSERT_TRUE(ParseCoordinateText(text, true, back)) << text;
        EXPECT_NEAR(back, v, 5e-5) << text;
    }
}

// A comma counts as the decimal point. Blanks separate degrees, minutes and seconds, and a run of
// blanks counts as one. Projected input stops at the first non-number character, so "12abc" gives
// 12.
TEST(ParseCoordinateText, ReadsDialogInput) {
    const struct {
        const char* text;
        bool projected;
        double value;
    } cases[] = {
        {"50,5", false, 50.5},
        {"-7 15", false, -7.25},
        {"  +9 7 24.6", false, 9.1235},
        {"50   30", false, 50.5},
        {"50 30 0 99", false, 50.5},  // further tokens ignored
        {"-0 30", false, -0.5},
        {"7 -15", false, 7.25},  // only the first token carries the sign
        {"5538865,25", true, 5538865.25},
        {" -3.5", true, -3.5},
        {"12abc", true, 12.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        double v = 1234;
        EXPECT_TRUE(ParseCoordinateText(c.text, c.projected, v));
        EXPECT_NEAR(v, c.value, 1e-9);
    }
}

// "1e999" overflows to infinity and counts as no number; whenever the result is false, v keeps its
// value.
TEST(ParseCoordinateText, TextWithoutNumberKeepsTheCoordinate) {
    for (bool projected : {false, true}) {
        for (const char* text : {"", "   ", "abc", "-", "1e999"}) {
            SCOPED_TRACE(std::string(text) + (projected ? " projected" : " geographic"));
            double v = 1234;
            EXPECT_FALSE(ParseCoordinateText(text, projected, v));
            EXPECT_EQ(v, 1234);
        }
    }
}

// The digits from the millions up are removed: 32550166.7 loses 32,000,000 and 3550000 loses
// 3,000,000. Values below a million pass unchanged, and NaN stays NaN.
TEST(StripZoneDigits, RemovesTheZoneFromTheMillions) {
    EXPECT_NEAR(StripZoneDigits(32550166.7), 550166.7, 1e-8);
    EXPECT_EQ(StripZoneDigits(3550000.0), 550000.0);
    EXPECT_EQ(StripZoneDigits(550000.0), 550000.0);
    EXPECT_TRUE(std::isnan(StripZoneDigits(kNaN)));
}

}  // namespace
}  // namespace kuvo
