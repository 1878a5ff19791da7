// Writing and reading a coordinate list of a million points, in both forms.
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "doc/FormatCommands.h"
#include "formats/CoordinateList.h"
#include "generators.h"
#include "doc/KuvoDoc.h"

namespace {

// Each exported file and each read holds this many points, and BM_ImportStatus checks the read
// count against it.
constexpr int kPoints = 1000000;

const std::string& Folder() { return kuvo::bench::ScratchFolder(); }

// A function-local static, so every call returns the same state object; the shared document and
// each fresh import document are built on it.
kuvo::oAppState& Context() {
    static kuvo::oAppState app;
    return app;
}

kuvo::CSilentUi& Ui() {
    static kuvo::CSilentUi ui;
    static kuvo::oAppState app;
    return ui;
}

// Recorded areas and lines with names, codes, times and receiver quality, as
// a day in the field gives them.
kuvo::CKuvoDoc& Document() {
    // The lambda runs once, on the first call, so the million-point project is generated outside
    // any timed loop. Both export benchmarks and the import's source file then use this one
    // document.
    static std::unique_ptr<kuvo::CKuvoDoc> doc = [] {
        (void)Folder();
        auto d = std::make_unique<kuvo::CKuvoDoc>(Context(), Ui());
        d->project.Copy(kuvo::bench::MakeProject(kPoints, 2000, 100));
        char text[32];
        // Points() is sized by the copied project, so this walks every generated point.
        for (std::size_t i = 0; i < d->project.Points().size(); ++i) {
            // p is declared by value, so changes reach the project only through the SetPoint call
            // below.
            kuvo::oPunkt p = d->project.Points()[i];
            std::snprintf(text, sizeof text, "Punkt %06zu", i);
            p.name = text;
            // i % 1000 yields only GR0 to GR999, so every code repeats every 1000 points: points 5
            // and 1005 both get GR5.
            std::snprintf(text, sizeof text, "GR%zu", i % 1000);
            p.code = text;
            // Each point is 1/86400 later than the one before, so the last one (i = 999999) lies
            // about 11.57 above the first.
            p.time = 2460000.5 + static_cast<double>(i) / 86400;
            p.sats = 9, p.dop = 1.4f, p.solution = 2;
            d->project.SetPoint(static_cast<int>(i), p);
        }
        d->project.titel = "Benchmark";
        // Runs once after all points are edited, rather than once for each SetPoint.
        d->project.Recompute(kuvo::Remeasure::kExtentAndFigures);
        return d;
    }();
    return *doc;
}

// The writer and the reader as the export and import run them: the file
// written atomically, read whole into memory.
int ExportCoordinateList(kuvo::CKuvoDoc& doc, const std::string& path, const kuvo::ExportOptions& options) {
    // Folds the write result to 1 or 0, so callers can test a single value with != 1.
    return kuvo::WriteExport(doc, kuvo::WriteCoordinateList, path, options).ok ? 1 : 0;
}

int ImportCoordinateList(kuvo::CKuvoDoc& doc, const std::string& path) {
    // Returns the reader's status unchanged; callers treat only 1 as success.
    return kuvo::ReadIntoProject(doc, kuvo::ReadCoordinateList, path, kuvo::ReadOptionsFor(doc, path)).status;
}

std::int64_t FileSize(const std::string& path) {
    // When stat fails, this returns 0, so the byte rate reads as zero instead of raising an error.
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? st.st_size : 0;
}

void Export(benchmark::State& state, const char* form) {
    // Fetched before the folder check, so the shared document is already generated when timing
    // starts.
    kuvo::CKuvoDoc& doc = Document();
    if (Folder().empty()) return state.SkipWithError("no scratch folder");
    // Every iteration overwrites the same file, so the scratch folder holds only one export at a
    // time.
    const std::string path = Folder() + "/write.asc";
    for (auto _ : state) {
        // The form name goes in as an option value. After a skip is recorded, the library ends the
        // loop.
        if (ExportCoordinateList(doc, path, {{"form", form}}) != 1) state.SkipWithError("write failed");
    }
    state.SetItemsProcessed(state.iterations() * doc.project.Count());
    // Uses the size of the last file written, which assumes every iteration writes the same number
    // of bytes.
    state.SetBytesProcessed(state.iterations() * FileSize(path));
}

void BM_ExportStatus(benchmark::State& state) { Export(state, "status"); }
BENCHMARK(BM_ExportStatus)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ExportShort(benchmark::State& state) { Export(state, "kurz"); }
BENCHMARK(BM_ExportShort)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ImportStatus(benchmark::State& state) {
    if (Folder().empty()) return state.SkipWithError("no scratch folder");
    const std::string path = Folder() + "/read.asc";
    // The source file is written outside the timed loop, from the shared document in status form.
    if (ExportCoordinateList(Document(), path, {{"form", "status"}}) != 1) {
        state.SkipWithError("write failed");
        return;
    }
    int count = 0;
    for (auto _ : state) {
        // A fresh document in each iteration, so points never pile up across reads. Its
        // construction is part of the timed work.
        kuvo::CKuvoDoc doc(Context(), Ui());
        doc.project.koorType = kuvo::kGaussKrueger;
        if (ImportCoordinateList(doc, path) != 1) state.SkipWithError("read failed");
        count = doc.project.Count();
        benchmark::DoNotOptimize(doc.project.Points().Records());
    }
    // Only the last iteration's count is checked. A short read marks the whole run as failed.
    if (count != kPoints) state.SkipWithError("points lost");
    state.SetItemsProcessed(state.iterations() * count);
    state.SetBytesProcessed(state.iterations() * FileSize(path));
}
BENCHMARK(BM_ImportStatus)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
