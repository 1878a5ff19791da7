// A mouse move over a big project: the hit test and the tooltip text must
// stay instant on a million points.
#include <benchmark/benchmark.h>

#include "generators.h"
#include "mapview/Hover.h"

namespace {

using namespace kuvo;

void BM_HoverMillionPoints(benchmark::State& state) {
    const CFlaeche f = bench::MakeProject(1000000, 2000, 100);
    oSettings st;
    st.Punkte = st.Linie = st.Area = true;
    CViewTransform tf;
    tf.ComputeLayout({0, 0, 1200, 800}, 96, 16, false);
    tf.PrepareWindow(f, st, false);
    tf.scaleDenominator = tf.CurrentScale();
    CHoverIndex index;
    index.Build(f);
    // Across the map, over points and between them.
    int x = 100, hits = 0, previous = -1;
    for (auto _ : state) {
        // Half the moves over the rows of fields, half over the recorded lines.
        const int y = (x % 2) ? 20 + (x * 7) % 60 : 740 + (x * 7) % 40;
        const int hit = index.HitTest(f, tf, st, x, y);
        if (hit >= 0) {
            benchmark::DoNotOptimize(PointTooltipText(f, hit, previous, st, tf));
            previous = hit;
            ++hits;
        }
        x = 100 + (x + 37) % 1000;
    }
    state.counters["hits"] = hits;
}
BENCHMARK(BM_HoverMillionPoints)->Unit(benchmark::kMicrosecond);

// Building the index once after a change of the project.
void BM_HoverIndexBuild(benchmark::State& state) {
    const CFlaeche f = bench::MakeProject(1000000, 2000, 100);
    for (auto _ : state) {
        CHoverIndex index;
        index.Build(f);
        benchmark::DoNotOptimize(index.Empty());
    }
}
BENCHMARK(BM_HoverIndexBuild)->Unit(benchmark::kMillisecond);

}  // namespace
