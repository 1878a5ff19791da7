// Reading and writing a million points as WGS coordinate, cartesian, layer
// and GNSMART files.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "formats/LayerFiles.h"
#include "formats/WgsFiles.h"
#include "generators.h"
#include "geodesy/Trans.h"
#include "doc/FormatCommands.h"
#include "doc/KuvoDoc.h"
#include "model/PointTypes.h"

namespace {

constexpr int kPoints = 1000000;

const std::string& Folder() { return kuvo::bench::ScratchFolder(); }

// Writes `lines` lines made by `line` (index -> text) once per run.
template <class Line>
std::string MakeFile(const std::string& name, Line line) {
    // MakeFile writes kPoints lines into the scratch folder and returns the full path. The callers
    // keep that path in a static, so each file is made once per process.
    const std::string p = Folder() + "/" + name;
    std::FILE* f = std::fopen(p.c_str(), "wb");
    for (int i = 0; i < kPoints; ++i) std::fputs(line(i).c_str(), f);
    std::fclose(f);
    return p;
}

// A million points of the export's first format (degrees, minutes, seconds).
const std::string& DmsFile() {
    // Latitude degrees stay at 52 and longitude degrees at 09. For i = 61 the minutes and seconds
    // are 01 and 00.61000 in both, and the height is 100.610.
    static const std::string path = MakeFile("punkte.llh", [](int i) {
        char buf[128];
        std::snprintf(buf, sizeof buf, "P%-7d   52 %02d %08.5f   09 %02d %08.5f    %7.3f\r\n", i, i % 60,
                      (i % 6000) * 0.01, (i / 60) % 60, (i % 5900) * 0.01, 100 + (i % 1000) * 0.01);
        return std::string(buf);
    });
    return path;
}

// A million vertices of areas of 100 points, as the layer writer lays them out.
const std::string& LayerFile() {
    static const std::string path = MakeFile("rand.lay", [](int i) {
        char buf[96];
        // A "900 0" line comes before every 100th vertex and marks a new area. That adds 10,000
        // such lines to the million coordinate lines. The returned length n sizes the string.
        const int n = std::snprintf(buf, sizeof buf, "%s%.7f %.7f\n", i % 100 == 0 ? "900 0\n" : "",
                                    52.0 + (i % 100) * 1e-5, 9.0 + (i / 100) * 1e-4);
        return std::string(buf, static_cast<std::size_t>(n));
    });
    return path;
}

// A million earth-centred positions.
const std::string& XyzFile() {
    static const std::string path = MakeFile("punkte.xyz", [](int i) {
        // A CTrans is built for every line. GeoToXyz turns latitude, longitude and a height of 100
        // into earth-centred X, Y and Z.
        kuvo::CTrans t(2);
        double X, Y, Z;
        t.GeoToXyz(52.0 + (i % 1000) * 1e-5, 9.0 + (i / 1000) * 1e-5, 100, X, Y, Z);
        char buf[96];
        std::snprintf(buf, sizeof buf, "P%d %.4f %.4f %.4f\n", i, X, Y, Z);
        return std::string(buf);
    });
    return path;
}

// The reader is a template argument, so one body serves all three formats. state.range(0) picks
// the coordinate system of the target project.
template <kuvo::ReaderFn Read>
void ImportInto(benchmark::State& state, const std::string& path) {
    kuvo::CSilentUi ui;
    kuvo::oAppState app;
    for (auto _ : state) {
        // A new document in each iteration starts every import from an empty project.
        kuvo::CKuvoDoc doc(app, ui);
        doc.project.koorType = kuvo::AsKoordSystem(static_cast<int>(state.range(0)));
        doc.project.meridian = 9;
        // The import must report Ok() and yield exactly kPoints points. For the layer file this
        // means the 10,000 "900 0" lines add no points.
        if (!kuvo::ReadIntoProject(doc, Read, path, kuvo::ReadOptionsFor(doc, path)).Ok() ||
            doc.project.Count() != kPoints)
            state.SkipWithError("import failed");
        benchmark::DoNotOptimize(doc.project.Count());
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
    // The byte rate is taken from the size of the input file.
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(std::filesystem::file_size(path)));
}

void BM_ImportWgsFile(benchmark::State& state) { ImportInto<kuvo::ReadWgsFile>(state, DmsFile()); }
BENCHMARK(BM_ImportWgsFile)->Arg(kuvo::kGaussKrueger)->Arg(kuvo::kGeographic)->Unit(benchmark::kMillisecond);

void BM_ImportCartesianFile(benchmark::State& state) { ImportInto<kuvo::ReadCartesianFile>(state, XyzFile()); }
BENCHMARK(BM_ImportCartesianFile)->Arg(kuvo::kGaussKrueger)->Arg(kuvo::kGeographic)->Unit(benchmark::kMillisecond);

void BM_ImportLayerFile(benchmark::State& state) { ImportInto<kuvo::ReadLayerFile>(state, LayerFile()); }
BENCHMARK(BM_ImportLayerFile)->Arg(kuvo::kGaussKrueger)->Arg(kuvo::kGeographic)->Unit(benchmark::kMillisecond);

// 10,000 Gauss-Krüger areas of 100 vertices.
template <kuvo::WriterFn Write>
void WriteFrom(benchmark::State& state, const std::string& name) {
    kuvo::CSilentUi ui;
    kuvo::oAppState app;
    kuvo::CKuvoDoc doc(app, ui);
    // 10,000 areas × 100 vertices fill all kPoints, so the writers get only area points.
    doc.project = kuvo::bench::MakeProject(kPoints, kPoints / 100, 100);
    doc.project.meridian = 9;
    const std::string path = Folder() + "/" + name;
    // One set of default options is shared by every iteration.
    const kuvo::ExportOptions defaults;
    for (auto _ : state) {
        if (!kuvo::WriteExport(doc, Write, path, defaults).ok) state.SkipWithError("export failed");
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(std::filesystem::file_size(path)));
}

void BM_ExportWgsFile(benchmark::State& state) { WriteFrom<kuvo::WriteWgsFile>(state, "out.llh"); }
BENCHMARK(BM_ExportWgsFile)->Unit(benchmark::kMillisecond);

void BM_ExportLayerFile(benchmark::State& state) { WriteFrom<kuvo::WriteLayerFile>(state, "out.lay"); }
BENCHMARK(BM_ExportLayerFile)->Unit(benchmark::kMillisecond);

void BM_ExportGnsmartFile(benchmark::State& state) { WriteFrom<kuvo::WriteGnsmartFile>(state, "out.dat"); }
BENCHMARK(BM_ExportGnsmartFile)->Unit(benchmark::kMillisecond);

}  // namespace
