// Writing a project of many areas as an overlay and reading it back.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "doc/FormatCommands.h"
#include "formats/Overlay.h"
#include "formats/Registry.h"
#include "generators.h"
#include "geodesy/Trans.h"
#include "doc/KuvoDoc.h"

namespace {

const std::string& Folder() { return kuvo::bench::ScratchFolder(); }

// A Gauss-Krüger project of a million points, of which the given number of
// areas of 100 vertices; the rest are recorded lines, which an overlay leaves out.
void BM_ExportOverlay(benchmark::State& state) {
    // state.range(0) is the number of areas, 100 or 10,000 as registered below; the rest of the
    // million points become recorded lines.
    const int areas = static_cast<int>(state.range(0));
    kuvo::CSilentUi ui;
    kuvo::oAppState app;
    kuvo::CKuvoDoc doc(app, ui);
    // With 100 areas this gives 100 × 100 = 10,000 area vertices and 990,000 line points. With
    // 10,000 areas it gives 1,000,000 vertices and no lines at all.
    doc.project = kuvo::bench::MakeProject(1000000, areas, 100);
    doc.project.meridian = 9;
    const std::string path = Folder() + "/out.ovl";
    for (auto _ : state) {
        // Each iteration overwrites the same file. A failed export marks the run as errored, but
        // the loop keeps going.
        if (!kuvo::WriteExport(doc, kuvo::WriteOverlay, path, {}).ok) state.SkipWithError("export failed");
    }
    // Only area vertices are counted, areas × 100: 10,000 areas give 1,000,000 items per
    // iteration, because lines are not written.
    state.SetItemsProcessed(state.iterations() * areas * 100);
    // The byte rate uses the size of the file left by the last iteration.
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(std::filesystem::file_size(path)));
}
BENCHMARK(BM_ExportOverlay)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_ImportOverlay(benchmark::State& state) {
    kuvo::CSilentUi ui;
    kuvo::oAppState app;
    const std::string path = Folder() + "/in.ovl";
    {
        kuvo::CKuvoDoc doc(app, ui);
        // 10,000 areas × 100 vertices fill the whole million, so no lines are left out and every
        // point should come back on import.
        doc.project = kuvo::bench::MakeProject(1000000, 10000, 100);
        doc.project.meridian = 9;
        if (!kuvo::WriteExport(doc, kuvo::WriteOverlay, path, {}).ok) state.SkipWithError("export failed");
    }
    for (auto _ : state) {
        // A fresh document in each iteration makes every import start from an empty project.
        kuvo::CKuvoDoc doc(app, ui);
        doc.project.koorType = kuvo::kGaussKrueger;
        doc.project.meridian = 9;
        // A run counts as good only if ImportFile returns 1 and exactly 1,000,000 points arrive.
        if (kuvo::ImportFile(doc, *kuvo::FindFormat("ovl"), path) != 1 || doc.project.Count() != 1000000)
            state.SkipWithError("import failed");
    }
    state.SetItemsProcessed(state.iterations() * 1000000);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(std::filesystem::file_size(path)));
}
BENCHMARK(BM_ImportOverlay)->Unit(benchmark::kMillisecond);

}  // namespace
