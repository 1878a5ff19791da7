/*
 * Turns coordinates into the texts the map view, the point dialog and the exports show, and reads
 * the dialog's typed text back. FormatCoordinate chooses the label and the precision, then hands
 * metre values to Projected and degree values to Geographic, where GeographicForm maps a precision
 * to one of the printed forms. DialogCoordinateText calls FormatCoordinate without labels, except
 * for its decimal-degree form. ParseCoordinateText reads one number through LeadingNumber when
 * projected, or up to three blank-separated parts that it sums as degrees, minutes and seconds.
 */
#include "geodesy/CoordText.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <optional>

#include "base/TagScan.h"
#include "base/Text.h"

namespace kuvo {

namespace {

constexpr char kDegreeSign = '\xB0';

// Counts the thresholds the scale denominator stays within: projected scale 50 gives 2 decimals
// and scale 5 gives 3; geographic scale 50000 gives form 2, whole seconds.
int AutomaticPrecision(double scale, bool projected) {
    if (projected) return (scale <= 1000) + (scale <= 100) + (scale <= 10);
    return (scale <= 1000000) + (scale <= 100000) + (scale <= 10000);
}

// Forms that are never requested fall to their nearest neighbour.
int GeographicForm(int precision) {
    // e.g. 7 gives 5 and 12 gives 10; 0 to 5 and 10 pass unchanged.
    if (precision >= 6 && precision <= 9) return 5;
    if (precision > 10) return 10;
    return precision;
}

// The number is at least 13 wide: 5432109.0 at precision 4 prints " 5432109.0000", which becomes "
// 5432109"; with labels the text is label, number and "m".
std::string Projected(double value, bool withLabels, int precision, std::string_view label) {
    std::string text = withLabels ? std::string(label) : std::string();
    std::string number;
    AppendF(number, "%13.*f", precision, value);
    // Whole numbers lose their zero decimals (".000", ".0000"); a fraction
    // with other digits is never cut.
    const std::size_t dot = number.find('.');
    // Only from 3 decimals up: at precision 2, "12.00" keeps its zeros.
    if (precision >= 3 && dot != std::string::npos && number.find_first_not_of('0', dot + 1) == std::string::npos)
        number.erase(dot);
    text += number;
    if (withLabels) text += 'm';
    return text;
}

// Splits |value| into degrees, minutes and seconds without rounding; each form then rounds its
// last shown unit itself. Sign characters come from positions 0 and 2 of signChars, and sign
// letters such as "S N" get a blank after them.
std::string Geographic(double value, bool withLabels, int form, std::string_view signChars, std::string_view label) {
    const char negative = signChars.size() >= 3 ? signChars[0] : '-';
    const char positive = signChars.size() >= 3 ? signChars[2] : '+';

    // Degrees stay a double: trunc(|value|) of a corrupt 1e300 has no int.
    const double a = std::fabs(value);
    double d = std::trunc(a);
    const double r = (a - d) * 60;
    int m = static_cast<int>(r);
    double s = (r - m) * 60;

    std::string text = withLabels ? std::string(label) : std::string();
    text += value >= 0 ? positive : negative;
    if (negative != '-' && positive != '+') text += ' ';

    // Seconds rounded up to 60 move into the minute, and 60 minutes into the degree: 47° 59' 59.6"
    // in form 2 prints 48° 00' 00".
    auto carryMinute = [&] {
        if (++m == 60) {
            m = 0;
            d += 1;
        }
    };
    switch (form) {
        case 0:
            // Minutes are truncated, not rounded; a value with no whole minute prints as degrees
            // only, e.g. "48°".
            if (m == 0)
                AppendF(text, "%.0f\xB0", d);
            else
                AppendF(text, "%.0f\xB0 %02d'", d, m);
            break;
        case 1:
            AppendF(text, "%.0f\xB0 %4.1f'", d, m + s / 60);
            break;
        case 2: {
            // Seconds are rounded half up to whole seconds.
            int whole = static_cast<int>(std::trunc(s + 0.5));
            if (whole == 60) {
                whole = 0;
                carryMinute();
            }
            AppendF(text, "%.0f\xB0 %02d' %02d\"", d, m, whole);
            break;
        }
        case 3:
        case 4:
        case 5: {
            // Seconds above the threshold would print as 60 at this many decimals, so they become
            // 0 and carry into the minute; in form 3, 59.996" becomes the next minute.
            const double threshold = form == 3 ? 59.995 : form == 4 ? 59.9995 : 59.99995;
            if (s > threshold) {
                s = 0;
                carryMinute();
            }
            // Seconds are form + 3 wide with form decimals. Form 3 with 48° 08' 5.5" prints "48°
            // 08'  5.500"", and the replacements below turn it into "48° 08' 05.5"".
            AppendF(text, "%.0f\xB0 %02d' %*.*f\"", d, m, form + 3, form, s);
            // Zero decimals go in pairs and triples; a blank-padded seconds
            // field gets its leading zero.
            if (form == 3) {
                ReplaceAll(text, ".000\"", "\"");
                ReplaceAll(text, "00\"", "\"");
                ReplaceAll(text, "'  ", "' 0");
                ReplaceAll(text, "0' 00\"", "0'");
            } else if (form == 4) {
                ReplaceAll(text, ".0000\"", "\"");
                ReplaceAll(text, "000\"", "\"");
                ReplaceAll(text, "00\"", "\"");
                ReplaceAll(text, "'  ", "' 0");
            } else {
                ReplaceAll(text, ".00000\"", "\"");
                ReplaceAll(text, "0000\"", "\"");
                ReplaceAll(text, "000\"", "\"");
                ReplaceAll(text, "00\"", "\"");
                ReplaceAll(text, "'  ", "' 0");
            }
            break;
        }
        default:  // 10
            AppendF(text, "%.0f\xB0 %6.3f'", d, m + s / 60);
            break;
    }
    // Without labels the marks go, leaving blank-separated numbers such as "+48 08 05.5", which
    // ParseCoordinateText reads back.
    if (!withLabels) {
        std::erase(text, kDegreeSign);
        std::erase(text, '\'');
        std::erase(text, '"');
    }
    return text;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A decimal number at the start of the text (after an optional sign); none
// for other text and for values beyond the double range.
std::optional<double> LeadingNumber(std::string_view text) {
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    const bool number =
        i < text.size() && (IsDigit(text[i]) || (text[i] == '.' && i + 1 < text.size() && IsDigit(text[i + 1])));
    if (!number) return std::nullopt;
    double v = 0;
    const auto result = std::from_chars(text.data() + i, text.data() + text.size(), v, std::chars_format::general);
    if (result.ec != std::errc()) return std::nullopt;
    return negative ? -v : v;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

// The test !(a < INT_MAX) also catches infinities; 48.1425 splits into 48°, 8' and about 33".
DegreeParts SplitDegrees(double value) {
    DegreeParts p;
    if (std::isnan(value)) return p;
    p.sign = value >= 0 ? 1 : -1;
    const double a = std::fabs(value);
    if (!(a < static_cast<double>(INT_MAX))) {
        p.degrees = INT_MAX;
        return p;
    }
    p.degrees = static_cast<int>(a);
    const double r = (a - p.degrees) * 60;
    p.minutes = static_cast<int>(r);
    p.seconds = (r - p.minutes) * 60;
    return p;
}

std::string FormatCoordinate(double value, double scale, bool withLabels, int precision, std::string_view signChars,
                             std::string_view labelGeo, std::string_view labelGk, std::string_view labelUtm,
                             KoordSystem koordSystem) {
    const bool projected = koordSystem != 0;
    const std::string_view label = !projected ? labelGeo : koordSystem == 2 ? labelUtm : labelGk;
    if (!std::isfinite(value)) return (withLabels ? std::string(label) : std::string()) + std::string(kNoCoordinate);
    // Any negative precision, not only -1, takes the automatic one.
    if (precision < 0) precision = AutomaticPrecision(scale, projected);
    // Projected precision is capped at 10; geographic precision goes through GeographicForm.
    if (projected) return Projected(value, withLabels, std::min(precision, 10), label);
    return Geographic(value, withLabels, GeographicForm(precision), signChars, label);
}

std::string DialogCoordinateText(double value, DialogGeoForm form, KoordSystem koordSystem) {
    const auto plain = [&](int precision) {
        return FormatCoordinate(value, 1.0, false, precision, kSignsPlain, "", "", "", koordSystem);
    };
    // Projected systems always get 4 decimals. Degrees always shows a sign character and nine
    // decimals, e.g. -7.5 gives "-7.500000000"; DegreesMinutes uses form 10 and
    // DegreesMinutesSeconds form 5.
    if (koordSystem != 0) return plain(4);
    switch (form) {
        case DialogGeoForm::Degrees: {
            if (!std::isfinite(value)) return std::string(kNoCoordinate);
            std::string text;
            AppendF(text, "%c%.9f", value >= 0 ? kSignsPlain[2] : kSignsPlain[0], std::fabs(value));
            return text;
        }
        case DialogGeoForm::DegreesMinutes:
            return plain(10);
        case DialogGeoForm::DegreesMinutesSeconds:
            break;
    }
    return plain(5);
}

bool ParseCoordinateText(std::string_view input, bool projected, double& value) {
    // Commas become points in a copy, so "48,5" reads as 48.5; text of only whitespace returns
    // false.
    std::string text(input);
    for (char& c : text)
        if (c == ',') c = '.';
    const std::size_t start = text.find_first_not_of(" \t\r\n\v\f");
    if (start == std::string::npos) return false;
    const std::string_view t = std::string_view(text).substr(start);

    if (projected) {
        const std::optional<double> v = LeadingNumber(t);
        if (!v) return false;
        value = *v;
        return true;
    }

    // Degrees, minutes, seconds; runs of blanks separate like one blank.
    double part[3] = {0, 0, 0};
    bool anyNumber = false;
    std::size_t pos = 0;
    // Each of at most three blank-separated fields goes through LeadingNumber; a field that is no
    // number leaves its part 0 but still takes a slot. Parts count by absolute value, so "-48 30"
    // gives -48.5 and "48 -30" gives 48.5.
    for (int n = 0; n < 3 && pos < t.size(); ++n) {
        std::size_t end = pos;
        while (end < t.size() && !IsBlank(t[end])) ++end;
        if (const std::optional<double> v = LeadingNumber(t.substr(pos, end - pos))) {
            part[n] = std::fabs(*v);
            anyNumber = true;
        }
        pos = end;
        while (pos < t.size() && IsBlank(t[pos])) ++pos;
    }
    if (!anyNumber) return false;
    // The sign comes only from a '-' as the first character.
    const double sign = t[0] == '-' ? -1.0 : 1.0;
    value = sign * (part[0] + part[1] / 60 + part[2] / 3600);
    return true;
}

// e.g. 32512345.6 gives 512345.6; fmod keeps the sign of the easting, so a negative easting gives
// a negative remainder.
double StripZoneDigits(double easting) {
    // fmod is the exact easting - trunc(easting / 1e6) * 1e6.
    return std::fmod(easting, 1e6);
}

}  // namespace kuvo
