/*
 * Builds web-map and cache-page links. Positions in a projected system are first converted to
 * WGS84. Each is written in degrees and decimal minutes, and every query value is converted from
 * code page 1252 to UTF-8 before escaping.
 */
#include "doc/WebLinks.h"

#include <cmath>
#include <cstdio>

#include "base/CodePage.h"
#include "geodesy/CoordText.h"

namespace kuvo {

namespace {

constexpr const char* kWebMapHost = "https://maps.google.com";
constexpr const char* kGeocachingHost = "https://www.geocaching.com";

// The unreserved characters of RFC 3986 URIs.
bool Unreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

std::string DegreesMinutes(double value) {
    const DegreeParts d = SplitDegrees(value);
    const double minutes = d.minutes + d.seconds / 60.0;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%c%02d %06.3lf", d.sign < 0 ? '-' : ' ', d.degrees, minutes);
    return buf;
}

}  // namespace

// Parentheses become square brackets, so a label cannot break the "(label)" that WebMapUrl wraps
// around it. A blank becomes '+', and every other byte of the UTF-8 is written as %XX. Example:
// "Ö" becomes "%C3%96".
std::string EscapeQueryValue(std::string_view cp1252) {
    static const char* const hex = "0123456789ABCDEF";
    const std::string utf8 = Cp1252ToUtf8(cp1252);
    std::string out;
    out.reserve(utf8.size() * 3);
    for (const char ch : utf8) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '(')
            out += '[';
        else if (c == ')')
            out += ']';
        else if (c == ' ')
            out += '+';
        else if (Unreserved(c) || c == '[' || c == ']')
            out += static_cast<char>(c);
        else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string WebMapPositionText(double lat, double lon) { return DegreesMinutes(lat) + ", " + DegreesMinutes(lon); }

// An empty label is shown as "A".
std::string WebMapUrl(double lat, double lon, std::string_view label) {
    // The position is escaped as well: its blanks and comma are not URL text.
    return std::string(kWebMapHost) + "/maps?q=" + EscapeQueryValue(WebMapPositionText(lat, lon)) + "%20(" +
           EscapeQueryValue(label.empty() ? std::string_view("A") : label) +
           ")&spn=0.042439,0.127364&t=k&iwloc=A&hl=de";
}

// The conversion starts from height 0 and drops the resulting height.
std::string WebMapUrlAt(KoordSystem system, int meridian, double x, double y, std::string_view label) {
    double lat = y, lon = x;
    if (system != kGeographic) {
        CTrans t(0, meridian);
        double h = 0;
        t.ToWgs84(system, meridian, x, y, 0, lat, lon, h);
    }
    return WebMapUrl(lat, lon, label);
}

std::string GeocachingUrl(std::string_view code) {
    return std::string(kGeocachingHost) + "/seek/cache_details.aspx?wp=" + EscapeQueryValue(code);
}

}  // namespace kuvo
