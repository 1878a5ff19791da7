/*
 * MakeProject builds a synthetic project. It lays out areas as circles of radius 100 and fills any
 * remaining points with recorded lines, then brings extent and figures up to date. ScratchFolder
 * creates a temporary directory on first use, sets KUVO_CONFIG_DIR to a folder inside it, and
 * removes the directory at program exit.
 */
#include "generators.h"

#include <stdlib.h>

#include <cmath>
#include <filesystem>

#include "model/PointTypes.h"

namespace kuvo::bench {

CFlaeche MakeProject(int total, int areas, int pointsPerArea) {
    CFlaeche f;
    f.Reserve(static_cast<std::size_t>(total));
    oPunkt p;
    p.height = 100;
    p.sats = 9;
    p.name = "P";
    const double kPi = std::acos(-1.0);
    int n = 0;
    for (int a = 0; a < areas && n < total; ++a) {
        // Areas sit on a 300 m grid of 100 columns, so a = 150 is centred at 3515000, 5800300, and
        // circles of radius 100 never overlap.
        const double cx = 3500000 + (a % 100) * 300.0, cy = 5800000 + (a / 100) * 300.0;
        for (int i = 0; i < pointsPerArea && n < total; ++i, ++n) {
            const double t = 2 * kPi * i / pointsPerArea;
            p.x = cx + 100 * std::cos(t);
            p.y = cy + 100 * std::sin(t);
            p.type = i == 0 ? kTypeNewArea : kTypeAreaPoint;
            f.AddPoint(p);
        }
    }
    // The rest: lines recorded at one position per second, 3600 per line.
    for (int i = 0; n < total; ++i, ++n) {
        p.x = 3400000 + (i % 3600) * 1.5;
        p.y = 5700000 + (i / 3600) * 10.0;
        p.type = i % 3600 == 0 ? kTypeNewLine : kTypeLine;
        f.AddPoint(p);
    }
    f.Recompute(Remeasure::kExtentAndFigures);
    return f;
}

namespace {
struct Scratch {
    Scratch() {
        char templ[] = "/tmp/kuvo-bench-XXXXXX";
        if (mkdtemp(templ)) path = templ;
        setenv("KUVO_CONFIG_DIR", (path + "/config").c_str(), 1);
    }
    ~Scratch() {
        std::error_code ec;
        if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
    std::string path;
};
}  // namespace

const std::string& ScratchFolder() {
    // A function-local static is built on the first call. Its destructor removes the directory
    // when the program ends.
    static const Scratch folder;
    return folder.path;
}

}  // namespace kuvo::bench
