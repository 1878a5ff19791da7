#pragma once
// Web pages the map opens for a position or a cache: the addresses as text,
// every byte that comes from a file escaped so that it can neither end the
// query nor add to it. Opening them is the window's job (no shell).
#include <string>
#include <string_view>

#include "geodesy/Trans.h"

namespace kuvo {

// A query value: the text (code page 1252) as UTF-8, "(" and ")" as "[" and
// "]", blank as "+", and every other byte outside the unreserved characters
// of a URL (letters, digits, "-", ".", "_", "~") and "[", "]" as "%XX".
std::string EscapeQueryValue(std::string_view cp1252);

// "%c%02d %06.3lf, %c%02d %06.3lf": latitude then longitude, each as sign
// ("-" or blank), whole degrees and decimal minutes.
std::string WebMapPositionText(double lat, double lon);

// The web map at a WGS84 position with a label ("A" when the label is empty).
std::string WebMapUrl(double lat, double lon, std::string_view label);

// The web map at a position of a project in its system and meridian.
std::string WebMapUrlAt(KoordSystem system, int meridian, double x, double y, std::string_view label);

// The cache page of a geocache waypoint code.
std::string GeocachingUrl(std::string_view code);

}  // namespace kuvo
