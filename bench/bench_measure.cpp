#include <benchmark/benchmark.h>

#include "generators.h"

namespace {

// 1,000,000 points: 2,000 areas of 100 vertices, the rest recorded lines.
void BM_RecomputeProject(benchmark::State& state) {
    kuvo::CFlaeche f = kuvo::bench::MakeProject(1000000, 2000, 100);
    for (auto _ : state) benchmark::DoNotOptimize(f.Recompute(kuvo::Remeasure::kExtentAndFigures));
    state.SetItemsProcessed(state.iterations() * f.Count());
}
BENCHMARK(BM_RecomputeProject)->Unit(benchmark::kMillisecond);

// The same project in geographic coordinates, measured on the ellipsoid.
void BM_RecomputeGeographicProject(benchmark::State& state) {
    kuvo::CFlaeche f = kuvo::bench::MakeProject(1000000, 2000, 100);
    f.TransformAll(kuvo::kGaussKrueger, f.meridian, kuvo::kGeographic, 0);
    f.koorType = kuvo::kGeographic;
    for (auto _ : state) benchmark::DoNotOptimize(f.Recompute(kuvo::Remeasure::kExtentAndFigures));
    state.SetItemsProcessed(state.iterations() * f.Count());
}
BENCHMARK(BM_RecomputeGeographicProject)->Unit(benchmark::kMillisecond);

// The undo copy taken before every edit.
void BM_CopyProject(benchmark::State& state) {
    const kuvo::CFlaeche f = kuvo::bench::MakeProject(1000000, 2000, 100);
    kuvo::CFlaeche undo;
    for (auto _ : state) {
        undo.Copy(f);
        benchmark::DoNotOptimize(undo.Count());
    }
    state.SetItemsProcessed(state.iterations() * f.Count());
}
BENCHMARK(BM_CopyProject)->Unit(benchmark::kMillisecond);

}  // namespace
