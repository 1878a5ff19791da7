#pragma once
// Small hand-made projects for the model and measurement tests.
#include <initializer_list>
#include <string>

#include "model/Flaeche.h"
#include "model/PointTypes.h"

namespace kuvo::test {

inline oPunkt Pt(double x, double y, int type, const char* name = "") {
    oPunkt p;
    p.x = x;
    p.y = y;
    p.type = type;
    p.name = name;
    p.height = 100;
    return p;
}

struct XY {
    double x, y;
};

// Appends a ring: the first vertex as "neue Fläche", the rest as area points.
inline void AddArea(CFlaeche& f, std::initializer_list<XY> ring, int firstType = kTypeNewArea) {
    bool first = true;
    for (const XY& v : ring) {
        f.AddPoint(Pt(v.x, v.y, first ? firstType : kTypeAreaPoint));
        first = false;
    }
}

// A square with its lower left corner at (x0, y0), counter-clockwise.
inline void AddSquare(CFlaeche& f, double x0, double y0, double side, int firstType = kTypeNewArea) {
    AddArea(f, {{x0, y0}, {x0 + side, y0}, {x0 + side, y0 + side}, {x0, y0 + side}}, firstType);
}

// A hole as the insertion of a subtraction area lays it out: the vertices as
// type 8, the first once more, then a copy of the project's last point.
inline void AddHole(CFlaeche& f, std::initializer_list<XY> ring) {
    oPunkt last = f.Points().back();
    for (const XY& v : ring) f.AddPoint(Pt(v.x, v.y, kTypeSubtraction));
    f.AddPoint(Pt(ring.begin()->x, ring.begin()->y, kTypeSubtraction));
    f.AddPoint(last);
}

inline CFlaeche Project(int koorType) {
    CFlaeche f;
    f.koorType = static_cast<KoordSystem>(koorType);
    return f;
}

}  // namespace kuvo::test
