/*
 * Turns a dotted file version, or a two-decimal version from a project file, into the version text
 * shown to users. VersionText applies VersionTextFrom to the version the build defines.
 */
#include "base/Version.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

#include "base/Text.h"

#ifndef KUVO_FILE_VERSION
#define KUVO_FILE_VERSION ""
#endif
#ifndef KUVO_BUILD_DATE
#define KUVO_BUILD_DATE "30.12.02"
#endif

namespace kuvo {

std::string VersionTextFrom(const std::string& fileVersion) {
    if (fileVersion.empty()) return "0.00";
    // Missing parts count as 0, so "1.8" reads as 1.8.0.0.
    int part[4];
    // Each of the four dot-separated fields is read with LeadingInt, so "1.8" gives 1, 8, 0, 0;
    // clamping keeps a huge field inside int.
    for (int i = 0; i < 4; ++i)
        part[i] = static_cast<int>(std::clamp<long long>(LeadingInt(GetField(fileVersion, '.', i)), INT_MIN, INT_MAX));
    char buf[64];
    if (part[3] == 0 || part[3] == 49)
        std::snprintf(buf, sizeof buf, "%d.%d.%d", part[0], part[1], part[2]);
    else
        std::snprintf(buf, sizeof buf, "%d.%d.%d.%d", part[0], part[1], part[2], part[3]);
    return buf;
}

std::string VersionText() { return VersionTextFrom(KUVO_FILE_VERSION); }

std::string VersionTextOf(double version) {
    // The project file writes the version with two decimals: a.bc.
    if (!std::isfinite(version) || version < 0 || version >= 1000) return "0.00";
    // Rounding to hundredths first turns 4.2 into 420, which splits into 4, 2 and 0 for "4.2.0".
    const long hundredths = std::lround(version * 100);
    return StrF("%ld.%ld.%ld", hundredths / 100, hundredths / 10 % 10, hundredths % 10);
}

std::string BuildDate() { return KUVO_BUILD_DATE; }

}  // namespace kuvo
