/*
 * Reads a background layer of latitude and longitude pairs, projects each vertex into the system
 * chosen by layerKind, and measures the extent of the projected vertices. The calls must run in
 * that order: Load fills only lat and lon, Project sets x and y, and ComputeExtent reads only x
 * and y. Any vertex still at x and y zero counts as invalid.
 */
#include "model/Layer.h"

#include <cmath>
#include <cstdio>
#include <memory>

#include "base/Text.h"
#include "geodesy/Trans.h"

namespace kuvo {

int CLayer::Load(const std::string& path) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!f) return -1;
    vertices.clear();
    // Reading stops at the first empty string ReadLine returns. Lines that do not parse as two
    // finite numbers are skipped and are not counted.
    for (std::string line = ReadLine(f.get()); !line.empty(); line = ReadLine(f.get())) {
        oLayer v;
        // Non-finite numbers would poison the extent and the projection.
        if (std::sscanf(line.c_str(), "%lf %lf", &v.lat, &v.lon) == 2 && std::isfinite(v.lat) && std::isfinite(v.lon))
            vertices.push_back(v);
    }
    layerCount = static_cast<int>(vertices.size());
    return layerCount;
}

void CLayer::Project() {
    CTrans t(0, meridian);
    for (oLayer& v : vertices) {
        // A latitude above 90 is not projected. Its x and y stay zero from loading, so
        // ComputeExtent skips the vertex.
        if (v.lat > 90) continue;
        // Layer files hold WGS84; Gauss-Krüger coordinates are on Bessel, so
        // the datum shift belongs in the step.
        double h = 0, latB = 0, lonB = 0;
        if (layerKind == kGaussKrueger) {
            t.Wgs84ToGk(v.lat, v.lon, 0, v.x, v.y, h, latB, lonB);
        } else if (layerKind == kUtm) {
            t.Wgs84ToUtm(v.lat, v.lon, 0, v.x, v.y, h);
        } else {
            v.x = v.lon;
            v.y = v.lat;
        }
    }
}

int CLayer::ComputeExtent() {
    // With no valid vertex the extent stays inverted, 9e15 to -9e15, and the return is 0.
    minX = minY = 9e15;
    maxX = maxY = -9e15;
    int n = 0;
    for (const oLayer& v : vertices) {
        if (!v.Valid()) continue;
        minX = std::fmin(minX, v.x);
        maxX = std::fmax(maxX, v.x);
        minY = std::fmin(minY, v.y);
        maxY = std::fmax(maxY, v.y);
        ++n;
    }
    return n;
}

}  // namespace kuvo
