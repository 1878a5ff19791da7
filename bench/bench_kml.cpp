// Reading KML placemarks and long line strings, and writing a million points to KML.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "doc/FormatCommands.h"
#include "formats/Kml.h"
#include "formats/Registry.h"
#include "generators.h"
#include "geodesy/Trans.h"
#include "doc/KuvoDoc.h"
#include "model/PointTypes.h"

namespace {

constexpr int kPlacemarks = 200000;
constexpr int kTuples = 1000000;

const std::string& Folder() { return kuvo::bench::ScratchFolder(); }

void Header(std::FILE* f) {
    std::fputs(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<kml xmlns=\"http://www.opengis.net/kml/2.2\">\n"
        "<Document>\n<name>Bench</name>\n",
        f);
}

// Point placemarks with a description and a style, one element a line, as
// globe viewers write them (about 60 MB).
const std::string& PlacemarkFile() {
    static const std::string path = [] {
        const std::string p = Folder() + "/points.kml";
        std::FILE* f = std::fopen(p.c_str(), "wb");
        Header(f);
        for (int i = 0; i < kPlacemarks; ++i)
            std::fprintf(f,
                         "<Placemark>\n  <name>Punkt %d</name>\n  <description>Stra\xC3\237e %d</description>\n"
                         "  <styleUrl>#waypoint_blue</styleUrl>\n  <Point>\n"
                         "    <coordinates>%.6f,%.6f,%.1f</coordinates>\n  </Point>\n</Placemark>\n",
                         i, i % 100, 9.5 + (i % 1000) * 1e-4, 50.0 + (i / 1000) * 1e-4, 100.0 + i % 50);
        std::fputs("</Document>\n</kml>\n", f);
        std::fclose(f);
        return p;
    }();
    return path;
}

// One line string of a million tuples, one a line or all on one line.
const std::string& LineFile(bool oneLine) {
    static std::string paths[2];
    std::string& p = paths[oneLine];
    if (p.empty()) {
        p = Folder() + (oneLine ? "/oneline.kml" : "/lines.kml");
        std::FILE* f = std::fopen(p.c_str(), "wb");
        Header(f);
        std::fputs("<Placemark>\n<name>Spur</name>\n<LineString>\n<coordinates>\n", f);
        for (int i = 0; i < kTuples; ++i)
            std::fprintf(f, "%.7f,%.7f,%d%c", 9.5 + i * 1e-7, 50.0 + i * 1e-7, i % 100, oneLine ? ' ' : '\n');
        std::fputs("\n</coordinates>\n</LineString>\n</Placemark>\n</Document>\n</kml>\n", f);
        std::fclose(f);
    }
    return p;
}

void Import(benchmark::State& state, const std::string& path, int expected) {
    kuvo::CSilentUi ui;
    kuvo::oAppState app;
    for (auto _ : state) {
        kuvo::CKuvoDoc doc(app, ui);
        doc.project.koorType = kuvo::AsKoordSystem(static_cast<int>(state.range(0)));
        doc.project.meridian = kuvo::kAutoMeridian;
        if (kuvo::ImportFile(doc, *kuvo::FindFormat("kml"), path) != 1 || doc.project.Count() != expected)
            state.SkipWithError("import failed");
        benchmark::DoNotOptimize(doc.project.Count());
    }
    state.SetItemsProcessed(state.iterations() * expected);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(std::filesystem::file_size(path)));
}

// Into a Gauss-Krüger project (every position through the datum shift) and a
// geographic one (positions as they are).
void BM_ImportKmlPlacemarks(benchmark::State& state) { Import(state, PlacemarkFile(), kPlacemarks); }
BENCHMARK(BM_ImportKmlPlacemarks)->Arg(kuvo::kGaussKrueger)->Arg(kuvo::kGeographic)->Unit(benchmark::kMillisecond);

void BM_ImportKmlLineString(benchmark::State& state) { Import(state, LineFile(false), kTuples); }
BENCHMARK(BM_ImportKmlLineString)->Arg(kuvo::kGeographic)->Unit(benchmark::kMillisecond);

// The same line string as one 30 MB line, which the line reader hands over in pieces.
void BM_ImportKmlLineStringOneLine(benchmark::State& state) { Import(state, LineFile(true), kTuples); }
BENCHMARK(BM_ImportKmlLineStringOneLine)->Arg(kuvo::kGeographic)->Unit(benchmark::kMillisecond);

// 10,000 Gauss-Krüger areas of 100 vertices with single points among them.
void BM_ExportKml(benchmark::State& state) {
    kuvo::CSilentUi ui;
    kuvo::oAppState app;
    kuvo::CKuvoDoc doc(app, ui);
    doc.project = kuvo::bench::MakeProject(kTuples, kTuples / 100, 100);
    for (std::size_t i = 0; i < doc.project.Points().size(); ++i)
        if (i % 100 == 50) doc.project.Edit(i)->type = kuvo::kTypeSingle;
    doc.project.meridian = 9;
    const std::string path = Folder() + "/out.kml";
    for (auto _ : state) {
        if (!kuvo::ExportFile(doc, *kuvo::FindFormat("kml"), path, {}).ok) state.SkipWithError("export failed");
    }
    state.SetItemsProcessed(state.iterations() * kTuples);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(std::filesystem::file_size(path)));
}
BENCHMARK(BM_ExportKml)->Unit(benchmark::kMillisecond);

}  // namespace
