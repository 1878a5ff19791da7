// Reading a GPX track of a million points and writing a million points to GPX.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "doc/FormatCommands.h"
#include "formats/Gpx.h"
#include "formats/Registry.h"
#include "generators.h"
#include "geodesy/Trans.h"
#include "doc/KuvoDoc.h"
#include "model/PointTypes.h"

namespace {

constexpr int kPoints = 1000000;

const std::string& Folder() { return kuvo::bench::ScratchFolder(); }

// A logger's day: tracks of 3600 points, one position per second, with height
// and time, as handhelds write them (about 110 MB).
const std::string& TrackFile() {
    static const std::string path = [] {
        const std::string p = Folder() + "/track.gpx";
        std::FILE* f = std::fopen(p.c_str(), "wb");
        std::fputs(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<gpx version=\"1.1\" creator=\"bench\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n",
            f);
        for (int i = 0; i < kPoints; ++i) {
            if (i % 3600 == 0)
                std::fprintf(f, "%s<trk><name>Track %d</name><trkseg>\n", i ? "</trkseg></trk>\n" : "", i / 3600);
            const int s = i % 86400;
            std::fprintf(f,
                         "  <trkpt lat=\"%.9f\" lon=\"%.9f\">\n    <ele>%.1f</ele>\n"
                         "    <time>2024-05-%02dT%02d:%02d:%02dZ</time>\n  </trkpt>\n",
                         50.0 + (i % 3600) * 1e-5, 9.5 + (i / 3600) * 1e-4, 120.0 + (i % 100) * 0.1, 1 + i / 86400,
                         s / 3600, s / 60 % 60, s % 60);
        }
        std::fputs("</trkseg></trk>\n</gpx>\n", f);
        std::fclose(f);
        return p;
    }();
    return path;
}

// Into a Gauss-Krüger project (every position through the datum shift) and a
// geographic one (positions as they are).
void BM_ImportGpx(benchmark::State& state) {
    const std::string& path = TrackFile();
    kuvo::CSilentUi ui;
    kuvo::oAppState app;
    for (auto _ : state) {
        kuvo::CKuvoDoc doc(app, ui);
        doc.project.koorType = kuvo::AsKoordSystem(static_cast<int>(state.range(0)));
        doc.project.meridian = kuvo::kAutoMeridian;
        if (kuvo::ImportFile(doc, *kuvo::FindFormat("gpx"), path) != 1 || doc.project.Count() != kPoints)
            state.SkipWithError("import failed");
        benchmark::DoNotOptimize(doc.project.Count());
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(std::filesystem::file_size(path)));
}
BENCHMARK(BM_ImportGpx)->Arg(kuvo::kGaussKrueger)->Arg(kuvo::kGeographic)->Unit(benchmark::kMillisecond);

// 10,000 Gauss-Krüger areas of 100 vertices with times: 990,000 track points
// in 10,000 segments, plus 10,000 single points as waypoints.
void BM_ExportGpx(benchmark::State& state) {
    kuvo::CSilentUi ui;
    kuvo::oAppState app;
    kuvo::CKuvoDoc doc(app, ui);
    doc.project = kuvo::bench::MakeProject(kPoints, kPoints / 100, 100);
    for (std::size_t i = 0; i < doc.project.Points().size(); ++i) {
        kuvo::oPunkt p = doc.project.Point(static_cast<int>(i));
        p.time = 2460000.5 + static_cast<double>(i) / 86400;
        if (i % 100 == 50) p.type = kuvo::kTypeSingle;
        doc.project.SetPoint(static_cast<int>(i), p);
    }
    doc.project.meridian = 9;
    const std::string path = Folder() + "/out.gpx";
    for (auto _ : state) {
        if (!kuvo::WriteExport(doc, kuvo::WriteGpx, path, {}).ok) state.SkipWithError("export failed");
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(std::filesystem::file_size(path)));
}
BENCHMARK(BM_ExportGpx)->Unit(benchmark::kMillisecond);

}  // namespace
