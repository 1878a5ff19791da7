// Reading and writing OziExplorer tracks of a million points.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "doc/FormatCommands.h"
#include "formats/Ozi.h"
#include "formats/Registry.h"
#include "generators.h"
#include "geodesy/Trans.h"
#include "doc/KuvoDoc.h"

namespace {

// The track file holds this many positions. Import expects one point more than this.
constexpr int kPoints = 1000000;

const std::string& Folder() { return kuvo::bench::ScratchFolder(); }

// A logger's tracks as OziExplorer writes them: one position a second, new
// segments every hour (about 60 MB).
const std::string& TrackFile() {
    // The static initializer writes the file only on the first call. Both the Gauss-Krüger and the
    // geographic runs then read the same file.
    static const std::string path = [] {
        const std::string p = Folder() + "/track.plt";
        std::FILE* f = std::fopen(p.c_str(), "wb");
        std::fprintf(f,
                     "OziExplorer Track Point File Version 2.1\r\nWGS 84\r\nAltitude is in Feet\r\nReserved 3\r\n"
                     "0,2,255,Logger,0,0,2,8421376\r\n%d\r\n",
                     kPoints);
        // Latitude rises by 1e-5 each second and wraps every 3600 points. Longitude rises by 1e-4
        // each hour. The third field is 1 where a new segment starts: i = 3600 gives 50.0, 9.5001
        // and 1.
        for (int i = 0; i < kPoints; ++i)
            std::fprintf(f, "%11.6f,%11.6f,%d,%7.1f,%13.7f, 01-Mai-24, 08:00:00\r\n", 50.0 + (i % 3600) * 1e-5,
                         9.5 + (i / 3600) * 1e-4, i % 3600 == 0 ? 1 : 0, 400.0 + (i % 100) * 0.3,
                         45413.0 + i / 86400.0);
        std::fclose(f);
        return p;
    }();
    return path;
}

// Into a Gauss-Krüger project (every position through the datum shift) and a
// geographic one (positions as they are).
void BM_ImportOziTrack(benchmark::State& state) {
    const std::string& path = TrackFile();
    kuvo::CSilentUi ui;
    kuvo::oAppState app;
    for (auto _ : state) {
        kuvo::CKuvoDoc doc(app, ui);
        // The registered argument carries the coordinate system as an int, and AsKoordSystem turns
        // it back into the enum.
        doc.project.koorType = kuvo::AsKoordSystem(static_cast<int>(state.range(0)));
        doc.project.meridian = kuvo::kAutoMeridian;
        // The count must be kPoints + 1, one point more than the positions written, and ImportFile
        // must return 1.
        if (kuvo::ImportFile(doc, *kuvo::FindFormat("plt"), path) != 1 || doc.project.Count() != kPoints + 1)
            state.SkipWithError("import failed");
        benchmark::DoNotOptimize(doc.project.Count());
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(std::filesystem::file_size(path)));
}
BENCHMARK(BM_ImportOziTrack)->Arg(kuvo::kGaussKrueger)->Arg(kuvo::kGeographic)->Unit(benchmark::kMillisecond);

// 10,000 Gauss-Krüger areas of 100 vertices: 990,000 track points in 10,000
// segments.
void BM_ExportOziTrack(benchmark::State& state) {
    kuvo::CSilentUi ui;
    kuvo::oAppState app;
    kuvo::CKuvoDoc doc(app, ui);
    // kPoints / 100 = 10,000 areas of 100 vertices take up all million points, so no recorded
    // lines are generated.
    doc.project = kuvo::bench::MakeProject(kPoints, kPoints / 100, 100);
    doc.project.meridian = 9;
    const std::string path = Folder() + "/out.plt";
    for (auto _ : state) {
        if (!kuvo::WriteExport(doc, kuvo::WriteOzi, path, {}).ok) state.SkipWithError("export failed");
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(std::filesystem::file_size(path)));
}
BENCHMARK(BM_ExportOziTrack)->Unit(benchmark::kMillisecond);

}  // namespace
