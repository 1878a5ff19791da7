// A point recorded into a large project must not cost a pass over all of
// it: AddPointMeasured looks at the new point only. Whatever path it takes,
// the figures must be exactly those of AddPoint followed by Recompute(Remeasure::kFigures).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "model/Flaeche.h"
#include "model/PointTypes.h"
#include "support/Projects.h"
#include "support/SameProject.h"

namespace kuvo {
namespace {

using test::AddHole;
using test::AddSquare;
using test::ExpectSameFigures;
using test::Pt;

// Appends each point through AddPointMeasured and, on a copy taken just
// before, through AddPoint and a full Recompute(Remeasure::kFigures); compares after each.
void AppendAndCompare(CFlaeche& f, const std::vector<oPunkt>& points) {
    for (std::size_t i = 0; i < points.size(); ++i) {
        SCOPED_TRACE("point " + std::to_string(i));
        CFlaeche full = f;
        const int before = f.Count();
        const int at = f.AddPointMeasured(points[i]);
        full.AddPoint(points[i]);
        full.Recompute(Remeasure::kFigures);
        ExpectSameFigures(f, full);
        EXPECT_EQ(f.Points()[static_cast<std::size_t>(at)].x, points[i].x);
        EXPECT_EQ(f.Count(), before + 1);
    }
}

// A track leaving (dx, dy) per point from (x, y): a new line, then line
// points, with a single point in between.
std::vector<oPunkt> Track(double x, double y, double dx, double dy, int n) {
    std::vector<oPunkt> t;
    for (int i = 0; i < n; ++i) {
        oPunkt p = Pt(x + i * dx, y + i * dy, i == 0 ? kTypeNewLine : i == n / 2 ? kTypeSingle : kTypeLine);
        p.height = static_cast<float>(100 + i);
        t.push_back(p);
    }
    return t;
}

// Areas with a hole, a line and single points, in a projected system.
CFlaeche Fields(KoordSystem system, double x0, double y0) {
    CFlaeche f = test::Project(system);
    AddSquare(f, x0, y0, 100);
    AddHole(f, {{x0 + 10, y0 + 10}, {x0 + 30, y0 + 10}, {x0 + 30, y0 + 30}});
    AddSquare(f, x0 + 200, y0, 50);
    for (const oPunkt& p : Track(x0 - 50, y0 - 50, 3, 1, 20)) f.AddPoint(p);
    f.soll = 12000;
    f.SelectArea(0);
    f.Recompute(Remeasure::kExtentAndFigures);
    return f;
}

TEST(AddPointMeasured, GivesTheFiguresOfAFullRecompute) {
    struct Case {
        const char* what;
        std::function<CFlaeche()> project;
        std::vector<oPunkt> track;
    } cases[] = {
        {"Gauss-Krüger, the track widens the extent", [] { return Fields(kGaussKrueger, 3500000, 5800000); },
         Track(3499000, 5799000, -7, 5, 40)},
        {"Gauss-Krüger, the track inside the extent", [] { return Fields(kGaussKrueger, 4500000, 5300000); },
         Track(4500010, 5300020, 1, 1, 30)},
        {"UTM", [] { return Fields(kUtm, 32500000, 5800000); }, Track(32500300, 5800300, 4, -2, 30)},
        {"geographic, walking north",
         [] {
             CFlaeche f = test::Project(kGeographic);
             AddSquare(f, 13.40, 52.50, 0.001);
             AddHole(f, {{13.4002, 52.5002}, {13.4004, 52.5002}, {13.4004, 52.5004}});
             f.Recompute(Remeasure::kExtentAndFigures);
             return f;
         },
         Track(13.401, 52.5005, 0.00001, 0.00002, 30)},
        {"geographic, walking south of everything",
         [] {
             CFlaeche f = test::Project(kGeographic);
             AddSquare(f, 13.40, 52.50, 0.001);
             f.Recompute(Remeasure::kExtentAndFigures);
             return f;
         },
         Track(13.401, 52.4999, 0.00001, -0.00002, 30)},
        {"the project ends with a subtraction area",
         [] {
             CFlaeche f = test::Project(kGaussKrueger);
             AddSquare(f, 3500000, 5800000, 100);
             for (const auto& [x, y] : {std::pair{3500010.0, 5800010.0},
                                        {3500040.0, 5800010.0},
                                        {3500040.0, 5800040.0},
                                        {3500010.0, 5800010.0}})
                 f.AddPoint(Pt(x, y, kTypeSubtraction));
             f.Recompute(Remeasure::kExtentAndFigures);
             return f;
         },
         Track(3500200, 5800200, 2, 2, 10)},
        {"an empty project", [] { return test::Project(kGaussKrueger); }, Track(3500000, 5800000, 1, 0, 8)},
        {"area points recorded", [] { return Fields(kGaussKrueger, 3500000, 5800000); },
         [] {
             std::vector<oPunkt> t;
             for (int i = 0; i < 6; ++i) t.push_back(Pt(3499000 + i * 10, 5799000 + (i % 3) * 10, i ? 0 : 16));
             return t;
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CFlaeche f = c.project();
        AppendAndCompare(f, c.track);
    }
}

TEST(AddPointMeasured, WithAnAreaSelectedInsertsAsAddPointDoes) {
    CFlaeche f = Fields(kGaussKrueger, 3500000, 5800000);
    f.SelectArea(2);
    f.Recompute(Remeasure::kExtentAndFigures);
    AppendAndCompare(f, Track(3500300, 5800300, 1, 1, 5));
    EXPECT_EQ(f.selectedArea, 2);
}

TEST(AddPointMeasured, AfterAChangeAndARecomputeCountsTheChange) {
    CFlaeche f = Fields(kGaussKrueger, 3500000, 5800000);
    AppendAndCompare(f, Track(3499000, 5799000, -7, 5, 5));
    // The first area grows; the program recomputes after such an edit.
    f.Edit(2)->x += 50;
    f.Edit(1)->x += 50;
    f.Recompute(Remeasure::kFigures);
    AppendAndCompare(f, Track(3499100, 5799100, -7, 5, 5));
    f.RemovePoint(3);
    AppendAndCompare(f, Track(3499200, 5799200, -7, 5, 3));
    f.SelectArea(1);
    f.Recompute(Remeasure::kFigures);
    f.SelectArea(0);
    AppendAndCompare(f, Track(3499300, 5799300, -7, 5, 3));
    f.tolMode = 4;
    AppendAndCompare(f, Track(3499400, 5799400, -7, 5, 3));
}

// A vertex moved through the project is seen by the next point's figures:
// the shortcut over the new point alone is taken only while nothing else
// changed.
TEST(AddPointMeasured, SeesAVertexMovedSinceTheLastPoint) {
    CFlaeche f = Fields(kGaussKrueger, 3500000, 5800000);
    f.AddPointMeasured(Pt(3499000, 5799000, kTypeNewLine));
    const double area = f.area;
    f.Edit(1)->x += 50;
    f.Edit(2)->x += 50;
    f.AddPointMeasured(Pt(3499001, 5799001, kTypeLine));
    EXPECT_GT(f.area, area + 4000);
    const double moved = f.area;
    f.Recompute(Remeasure::kFigures);
    EXPECT_EQ(f.area, moved);
}

}  // namespace
}  // namespace kuvo
