#pragma once
#include <string>

#include "geodesy/Trans.h"
#include <vector>

namespace kuvo {

// One vertex of the background layer: the pair as read, and the pair shown.
// A vertex whose x and y are both zero has no display coordinates.
struct oLayer {
    double lat = 0, lon = 0;
    double x = 0, y = 0;
    bool Valid() const { return x != 0 && y != 0; }
};

// The background layer: outlines from a text file drawn under the project.
class CLayer {
public:
    virtual ~CLayer() = default;

    // Every line holding two numbers becomes a vertex. Returns the number of
    // vertices, -1 when the file cannot be opened.
    int Load(const std::string& path);
    void Project();
    int ComputeExtent();

    int layerCount = 0;
    KoordSystem layerKind = kGaussKrueger;
    int meridian = 9;
    double minX = 9e15, maxX = -9e15, minY = 9e15, maxY = -9e15;
    std::vector<oLayer> vertices;
};

}  // namespace kuvo
