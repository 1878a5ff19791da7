// Exporting a project of a million points as a DXF drawing: half of it area
// vertices, the rest lines with every fifth point a single point.
#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "doc/FormatCommands.h"
#include "formats/Dxf.h"
#include "generators.h"
#include "doc/KuvoDoc.h"
#include "model/PointTypes.h"

namespace {

constexpr int kPoints = 1000000;

const std::string& Folder() { return kuvo::bench::ScratchFolder(); }

kuvo::CKuvoDoc& Document() {
    // The UI and state are statics, so they exist for as long as the static document built from
    // them.
    static kuvo::CSilentUi ui;
    static kuvo::oAppState app;
    static std::unique_ptr<kuvo::CKuvoDoc> doc = [] {
        Folder();
        auto d = std::make_unique<kuvo::CKuvoDoc>(app, ui);
        d->project = kuvo::bench::MakeProject(kPoints, 5000, 100);
        char code[16];
        // Starting at 500000 and stepping by 5, this retypes 100000 points as single points.
        // Because the start is a multiple of 100000, i % 100000 gives SP0, SP5 up to SP99995, each
        // used once.
        for (std::size_t i = 500000; i < d->project.Points().size(); i += 5) {
            kuvo::oPunkt p = d->project.Point(static_cast<int>(i));
            p.type = kuvo::kTypeSingle;
            std::snprintf(code, sizeof code, "SP%zu", i % 100000);
            p.code = code;
            d->project.SetPoint(static_cast<int>(i), p);
        }
        // Recomputes after the retyping, so the extent and figures match the new point types.
        d->project.Recompute(kuvo::Remeasure::kExtentAndFigures);
        return d;
    }();
    return *doc;
}

void BM_ExportDxf(benchmark::State& state) {
    kuvo::CKuvoDoc& doc = Document();
    if (Folder().empty()) return state.SkipWithError("no scratch folder");
    const std::string path = Folder() + "/export.dxf";
    for (auto _ : state) {
        if (!kuvo::WriteExport(doc, kuvo::WriteDxf, path, {}).ok) state.SkipWithError("export failed");
    }
    // Because st is zero-initialised and stat's result is not checked, a failed stat gives a size
    // of 0.
    struct stat st {};
    stat(path.c_str(), &st);
    state.SetItemsProcessed(state.iterations() * doc.project.Count());
    state.SetBytesProcessed(state.iterations() * st.st_size);
}
BENCHMARK(BM_ExportDxf)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
