// A large geographic project is measured on several threads; its figures
// must not depend on how many.
#include <gtest/gtest.h>

#include <cmath>

#include "model/Flaeche.h"
#include "model/PointTypes.h"
#include "support/Projects.h"
#include "support/SameProject.h"

namespace kuvo {
namespace {

using test::Pt;

// Fields of many vertices with holes, recorded lines between them and
// single points scattered through the sequence: every kind of run the sums
// walk, with pairs that straddle the chunk borders of any thread count.
CFlaeche Season() {
    CFlaeche f = test::Project(kGeographic);
    for (int field = 0; field < 6; ++field) {
        const double lon0 = 9.0 + 0.01 * field, lat0 = 48.0 + 0.003 * field;
        constexpr int kVertices = 700;
        for (int k = 0; k < kVertices; ++k) {
            const double a = 2 * M_PI * k / kVertices, r = 0.002 * (1 + 0.1 * std::sin(7 * a));
            f.AddPoint(
                Pt(lon0 + r * std::cos(a), lat0 + 0.6 * r * std::sin(a), k == 0 ? kTypeNewArea : kTypeAreaPoint));
            if (k % 97 == 50) f.AddPoint(Pt(lon0, lat0 + 0.01, kTypeSingle, "Stein"));
        }
        for (int k = 0; k <= 40; ++k) {
            const double a = 2 * M_PI * (k % 40) / 40;
            f.AddPoint(Pt(lon0 + 0.0003 * std::cos(a), lat0 + 0.0002 * std::sin(a), kTypeSubtraction));
        }
        for (int k = 0; k < 900; ++k)
            f.AddPoint(Pt(lon0 + 1e-5 * k, lat0 - 0.004 + 1e-6 * (k % 13), k == 0 ? kTypeNewLine : kTypeLine));
    }
    return f;
}

TEST(MeasureThreads, FiguresHaveTheSameBitsOnAnyNumberOfThreads) {
    const CFlaeche season = Season();
    for (int selected : {0, 3}) {
        SCOPED_TRACE(selected);
        CFlaeche serial;
        serial.Copy(season);
        serial.measureThreads = 1;
        serial.SelectArea(selected);
        serial.Recompute(Remeasure::kExtentAndFigures);
        const double lines = serial.ComputeLineLength();
        ASSERT_GT(serial.area, 0);
        ASSERT_GT(serial.perimeter, 0);
        if (selected == 0) {
            ASSERT_GT(lines, 0);
        }
        for (int threads : {2, 7}) {
            SCOPED_TRACE(threads);
            CFlaeche f;
            f.Copy(season);
            f.measureThreads = threads;
            f.SelectArea(selected);
            f.Recompute(Remeasure::kExtentAndFigures);
            test::ExpectSameFigures(serial, f);
            EXPECT_EQ(f.ComputeLineLength(), lines);
        }
    }
}

}  // namespace
}  // namespace kuvo
