#pragma once
// Coordinates as the user reads and types them: the map view's labels and
// status line, the point dialog and several export files. Texts are code
// page 1252 ("°" is the byte 0xB0). Every function is stateless.
#include <string>
#include <string_view>

#include "geodesy/Trans.h"

namespace kuvo {

// A degree value split without rounding. degrees saturates at INT_MAX for
// values beyond the int range (minutes and seconds are then 0); NaN splits
// into +0° 0' 0".
struct DegreeParts {
    int sign = 1;  // +1 for values >= 0, else -1
    int degrees = 0;
    int minutes = 0;
    double seconds = 0;
};
DegreeParts SplitDegrees(double value);

// Sign characters: the first for negative values, the third for the others.
inline constexpr std::string_view kSignsPlain = "- +";
inline constexpr std::string_view kSignsEastWest = "W O";
inline constexpr std::string_view kSignsNorthSouth = "S N";

// How the map view names and signs its x and y coordinates (geographic,
// Gauss-Krüger and UTM labels).
struct CoordinateLabels {
    std::string_view signs, geo, gk, utm;
};
inline constexpr CoordinateLabels kMapLabelsX{kSignsEastWest, "L\xE4nge  ", "Re=", "Ost="};
inline constexpr CoordinateLabels kMapLabelsY{kSignsNorthSouth, "Breite  ", "Ho=", "Nord="};

// Text for a non-finite coordinate.
inline constexpr std::string_view kNoCoordinate = "---";

// One coordinate in the display coordinate system koordSystem (0 geographic,
// 2 UTM, any other code Gauss-Krüger). A negative precision (-1) picks the
// precision from the scale denominator. Geographic precisions select a form: 0 degrees and
// minutes, 1 decimal minutes (one decimal), 2 whole seconds, 3 to 5 seconds
// with that many decimals, 10 decimal minutes (three decimals); 6 to 9 act
// as 5 and anything above 10 as 10. Projected texts are 13 wide with that
// many decimals (at most 10), an all-zero fraction of 3 or more decimals is
// dropped. withLabels adds the label, the unit "m" and keeps the ° ' " marks.
// NaN and infinities give kNoCoordinate (after the label).
std::string FormatCoordinate(double value, double scale, bool withLabels, int precision, std::string_view signChars,
                             std::string_view labelGeo, std::string_view labelGk, std::string_view labelUtm,
                             KoordSystem koordSystem);

// The point dialog's text forms of a geographic coordinate.
enum class DialogGeoForm {
    Degrees,                // "DD.ddddddd"
    DegreesMinutes,         // "DD MM.mmm"
    DegreesMinutesSeconds,  // "DD MM SS.sss"
};
// The coordinate as the point dialog shows it; a projected system ignores form.
std::string DialogCoordinateText(double value, DialogGeoForm form, KoordSystem koordSystem);

// Reads the point dialog's coordinate text ("," counts as decimal point).
// Projected: one decimal number. Geographic: up to three blank-separated
// numbers, degrees, minutes and seconds, the sign taken from a leading "-".
// Returns false and leaves value alone when the text holds no number, so a
// typo keeps the old coordinate.
bool ParseCoordinateText(std::string_view text, bool projected, double& value);

// The easting without the zone number in its millions.
double StripZoneDigits(double easting);

}  // namespace kuvo
