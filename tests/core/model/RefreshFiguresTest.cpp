// Opening a project measured it up to four times over; the repeats are now
// skipped while nothing changed. The state they leave must be exactly that
// of the full passes, whatever the project looks like.
#include <gtest/gtest.h>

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

// A named project builder for one case. Each case calls make twice, so the full and quick paths
// start from two identical fresh projects instead of sharing one object.
struct oShape {
    const char* name;
    std::function<CFlaeche()> make;
};

// The cases cover the three coordinate kinds and some edge shapes: a hole plus a line, two areas,
// points all on one latitude, a single point, and no points at all.
std::vector<oShape> Shapes() {
    return {
        {"geographic field with hole and line",
         [] {
             CFlaeche f = test::Project(kGeographic);
             test::AddArea(f, {{13.4, 52.1}, {13.402, 52.1}, {13.402, 52.101}, {13.4, 52.101}});
             AddHole(f, {{13.4005, 52.1002}, {13.401, 52.1002}, {13.401, 52.1006}});
             f.AddPoint(Pt(13.41, 52.11, kTypeNewLine));
             f.AddPoint(Pt(13.42, 52.12, kTypeLine));
             f.soll = 15000;
             return f;
         }},
        {"Gauss-Krüger off the meridian",
         [] {
             CFlaeche f = test::Project(kGaussKrueger);
             AddSquare(f, 3512000, 5800000, 100);
             AddSquare(f, 3512300, 5800000, 50);
             return f;
         }},
        {"UTM",
         [] {
             CFlaeche f = test::Project(kUtm);
             AddSquare(f, 32500000, 5800000, 100);
             return f;
         }},
        {"flat: every point on one parallel",
         [] {
             CFlaeche f = test::Project(kGeographic);
             // The first point (i == 0) is kTypeNewLine and opens the line; the next four are
             // kTypeLine. All share latitude 52.1, so the extent has zero height.
             for (int i = 0; i < 5; ++i) f.AddPoint(Pt(13.4 + i * 1e-3, 52.1, i ? kTypeLine : kTypeNewLine));
             return f;
         }},
        {"one point",
         [] {
             CFlaeche f = test::Project(kGaussKrueger);
             f.AddPoint(Pt(3500000, 5800000, kTypeSingle));
             return f;
         }},
        {"empty", [] { return test::Project(kGeographic); }},
    };
}

TEST(RefreshFigures, LeavesExactlyWhatTheFullPassesLeave) {
    // A reader ends with Recompute(Remeasure::kExtentAndFigures); an importer with Recompute(Remeasure::kFigures), over
    // the extent an empty project starts with.
    for (int level : {1, 2, 0}) {
        // Level 0 stands for the importer. Levels 1 and 2 are the reader's Recompute levels, cast
        // straight to Remeasure.
        for (const oShape& shape : Shapes()) {
            SCOPED_TRACE(std::string(shape.name) + (level ? ", read with Recompute(" + std::to_string(level) + ")"
                                                          : ", imported over the empty extent"));
            CFlaeche full = shape.make(), quick = shape.make();
            // For the import case, both copies first get an empty project's extent: ±180 by ±85
            // when geographic, otherwise kEmptyMin to kEmptyMax. Level 1 is then used for their
            // first Recompute.
            if (level == 0) {
                for (CFlaeche* f : {&full, &quick}) {
                    const bool geo = f->koorType == kGeographic;
                    f->minX = geo ? -180 : kEmptyMin, f->maxX = geo ? 180 : kEmptyMax;
                    f->minY = geo ? -85 : kEmptyMin, f->maxY = geo ? 85 : kEmptyMax;
                }
            }
            // Both copies run the same first pass, so they differ only from the next step on,
            // where full runs a complete pass and quick may skip the repeat.
            full.Recompute(static_cast<Remeasure>(level == 0 ? 1 : level));
            quick.Recompute(static_cast<Remeasure>(level == 0 ? 1 : level));
            full.Recompute(Remeasure::kExtentAndFigures);
            quick.RefreshFigures();
            ExpectSameFigures(full, quick);

            // The open sequence: perimeter, area, extent, tolerance, then the
            // batch program's Recompute(Remeasure::kExtentAndFigures).
            full.ComputePerimeter();
            full.ComputeArea();
            full.ComputeExtent(kMaskUsual);
            full.Recompute(Remeasure::kTolerance);
            // This one call must leave exactly what the three separate calls on full leave, before
            // either side adds the tolerance step.
            quick.ComputePerimeterAreaExtent();
            quick.Recompute(Remeasure::kTolerance);
            ExpectSameFigures(full, quick);
            full.Recompute(Remeasure::kExtentAndFigures);
            quick.RefreshFigures();
            ExpectSameFigures(full, quick);
            // The cached line length is compared with a fresh measurement only while quick reports
            // its figures as current.
            if (quick.FiguresCurrent()) {
                EXPECT_EQ(quick.MeasuredLineLength(), full.ComputeLineLength());
            }
        }
    }
}

TEST(RefreshFigures, AChangeThroughTheProjectIsMeasuredAgain) {
    // Each change comes after a full measurement, so any cached figures are stale. "extent
    // overwritten" is a plain field write with no method call, so RefreshFigures must spot a
    // change it was never told about.
    const std::vector<std::pair<const char*, std::function<void(CFlaeche&)>>> changes = {
        {"point added", [](CFlaeche& f) { f.AddPoint(Pt(3500500, 5800500, kTypeAreaPoint)); }},
        {"point removed", [](CFlaeche& f) { f.RemovePoint(2); }},
        {"converted",
         [](CFlaeche& f) {
             f.TransformAll(kGaussKrueger, 9, kUtm, 9);
             // TransformAll moves the coordinates only; the coordinate kind is set by hand so the
             // project is consistent.
             f.koorType = kUtm;
         }},
        {"area selected", [](CFlaeche& f) { f.SelectArea(1); }},
        {"other rule", [](CFlaeche& f) { f.tolMode = 4; }},
        {"extent overwritten", [](CFlaeche& f) { f.minX -= 1000; }},
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        CFlaeche f = test::Project(kGaussKrueger);
        AddSquare(f, 3512000, 5800000, 100);
        f.Recompute(Remeasure::kExtentAndFigures);
        change(f);
        // The copy is taken after the change, so both sides measure the same changed state.
        CFlaeche full = f;
        full.Recompute(Remeasure::kExtentAndFigures);
        f.RefreshFigures();
        ExpectSameFigures(full, f);
    }
}

}  // namespace
}  // namespace kuvo
