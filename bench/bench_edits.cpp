// Project-wide edits on a million points: each must stay linear.
#include <benchmark/benchmark.h>

#include <cmath>

#include "doc/AppState.h"
#include "doc/KuvoDoc.h"
#include "doc/Ui.h"
#include "generators.h"
#include "model/PointTypes.h"

namespace {

using namespace kuvo;

const CFlaeche& Template() {
    static const CFlaeche f = bench::MakeProject(1000000, 2000, 100);
    return f;
}

// A field of 100 vertices over the first rows of areas: about a tenth of the
// project lies inside it.
void MakeMask(CFlaeche& mask) {
    mask.Reset();
    mask.Truncate(0);
    mask.koorType = Template().koorType;
    mask.meridian = Template().meridian;
    const double kPi = std::acos(-1.0);
    oPunkt p;
    for (int i = 0; i < 100; ++i) {
        const double t = 2 * kPi * i / 100;
        p.x = 3515000 + 16000 * std::cos(t);
        p.y = 5800300 + 1200 * std::sin(t);
        p.type = i == 0 ? kTypeNewArea : kTypeAreaPoint;
        mask.AddPoint(p);
    }
    mask.SelectArea(0);
    mask.Recompute(Remeasure::kExtentAndFigures);
}

void BM_MaskByFirstProject(benchmark::State& state) {
    oAppState app;
    CSilentUi ui;
    CKuvoDoc first(app, ui), second(app, ui);
    MakeMask(first.project);
    std::int64_t points = 0;
    for (auto _ : state) {
        state.PauseTiming();
        second.project.Copy(Template());
        state.ResumeTiming();
        second.MaskByFirstProject();
        points += Template().Count();
        benchmark::DoNotOptimize(second.project.Count());
    }
    state.counters["kept"] = second.project.Count();
    state.SetItemsProcessed(points);
}
BENCHMARK(BM_MaskByFirstProject)->Unit(benchmark::kMillisecond);

// An edit of the whole million-point project, from a fresh copy each time.
template <class Edit>
void RunEdit(benchmark::State& state, Edit edit) {
    oAppState app;
    CSilentUi ui;
    CKuvoDoc doc(app, ui);
    for (auto _ : state) {
        state.PauseTiming();
        doc.project.Copy(Template());
        state.ResumeTiming();
        edit(doc);
        benchmark::DoNotOptimize(doc.project.Count());
    }
    state.SetItemsProcessed(state.iterations() * Template().Count());
}

// The three bulk deletes; each takes its undo copy first, as in the program.
template <void (CKuvoDoc::*Delete)()>
void BM_BulkDelete(benchmark::State& state) {
    RunEdit(state, [](CKuvoDoc& doc) { (doc.*Delete)(); });
}
BENCHMARK_TEMPLATE(BM_BulkDelete, &CKuvoDoc::DeleteAllAreas)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_BulkDelete, &CKuvoDoc::DeleteAllLines)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_BulkDelete, &CKuvoDoc::DeleteAllPoints)->Unit(benchmark::kMillisecond);

void BM_ThinLines(benchmark::State& state) {
    RunEdit(state, [](CKuvoDoc& doc) { doc.ThinLines(10.0); });
}
BENCHMARK(BM_ThinLines)->Unit(benchmark::kMillisecond);

}  // namespace
