// Reading a point list and a station list of a million lines, and writing
// the CSV, ExpertGPS and LFS lists of a million-point project.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/Text.h"
#include "doc/FormatCommands.h"
#include "formats/Csv.h"
#include "formats/Registry.h"
#include "formats/Lfs.h"
#include "generators.h"
#include "geodesy/Trans.h"
#include "doc/KuvoDoc.h"

namespace {

// Sets the line count of both generated lists and the point count of the written projects.
constexpr int kLines = 1000000;

const std::string& Folder() { return kuvo::bench::ScratchFolder(); }

// label;longitude;latitude;height with decimal commas, around Hanover.
std::string WritePointList() {
    const std::string path = Folder() + "/punkte.csv";
    std::ofstream out(path, std::ios::binary);
    std::string line;
    for (int i = 0; i < kLines; ++i) {
        // For example, i = 1234 gives P1234;9.7023400;52.3000100;51.300, which covers a 1000 by
        // 1000 grid with heights cycling over 37 values.
        line = kuvo::StrF("P%d;%.7f;%.7f;%.3f\r\n", i, 9.7 + (i % 1000) * 1e-5, 52.3 + (i / 1000) * 1e-5,
                          50.0 + (i % 37) * 0.1);
        // The label holds no dots, so only the three numbers get decimal commas.
        for (char& c : line)
            if (c == '.') c = ',';
        out << line;
    }
    // When the stream failed, this returns an empty path, which Read reports as a missing scratch
    // folder.
    return out ? path : std::string();
}

// Reference-station lines with empty fields, makes and decimal commas.
std::string WriteStationList() {
    const std::string path = Folder() + "/stationen.csv";
    std::ofstream out(path, std::ios::binary);
    // Both arrays have four entries and are picked with i % 4, so each stream always pairs with
    // the same make.
    const char* streams[] = {"NTRIP", "GSM", "NTRIP2", "SSR"};
    const char* makes[] = {"LEI", "TRM", "JAV", "SEP"};
    for (int i = 0; i < kLines; ++i) {
        std::string line = kuvo::StrF("%02d.%02d.2024;%02d:%02d:%02d;%s;;%d;;;Station Nummer %d;;;%.6f;%.6f;%s;\r\n",
                                      1 + i % 28, 1 + i % 12, i % 24, i % 60, i % 60, streams[i % 4], i % 9, i,
                                      47.5 + (i % 5000) * 1e-3, 6.0 + (i / 5000) * 0.04, makes[i % 4]);
        // Decimal commas in the two coordinates only.
        for (std::size_t at = line.find('.', 20); at != std::string::npos; at = line.find('.', at + 1)) line[at] = ',';
        out << line;
    }
    return out ? path : std::string();
}

void Read(benchmark::State& state, const std::string& path, int koorType) {
    if (path.empty()) return state.SkipWithError("no scratch folder");
    kuvo::CSilentUi ui;
    kuvo::oAppState app;
    int count = 0;
    for (auto _ : state) {
        kuvo::CKuvoDoc doc(app, ui);
        // koorType is set after Reset, so the reset cannot undo the chosen system.
        doc.project.Reset();
        // The benchmark argument arrives as an int and is converted back to the coordinate system
        // here.
        doc.project.koorType = kuvo::AsKoordSystem(koorType);
        if (kuvo::ImportFile(doc, *kuvo::FindFormat("csv"), path) != 1) state.SkipWithError("import failed");
        count = doc.project.Count();
        benchmark::DoNotOptimize(doc.project.Points().Records());
    }
    // Reports the point count of the last iteration only.
    state.counters["points"] = count;
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(std::filesystem::file_size(path)));
}

void BM_ReadPointList(benchmark::State& state) {
    // Static, so the file is written once per process, on the first call and outside timing. Both
    // arguments then read the same file.
    static const std::string path = WritePointList();
    Read(state, path, static_cast<int>(state.range(0)));
}
// Runs the same file once for a geographic project and once for a Gauss-Krüger project.
BENCHMARK(BM_ReadPointList)->Arg(kuvo::kGeographic)->Arg(kuvo::kGaussKrueger)->Unit(benchmark::kMillisecond);

void BM_ReadStationList(benchmark::State& state) {
    static const std::string path = WriteStationList();
    Read(state, path, kuvo::kGeographic);
}
BENCHMARK(BM_ReadStationList)->Unit(benchmark::kMillisecond);

// The exporter must return 1 on success. The options go through to the writer unchanged.
void Write(benchmark::State& state, const char* name,
           int (*exporter)(kuvo::CKuvoDoc&, const std::string&, const kuvo::ExportOptions&),
           const kuvo::ExportOptions& options) {
    if (Folder().empty()) return state.SkipWithError("no scratch folder");
    kuvo::CSilentUi ui;
    kuvo::oAppState app;
    kuvo::CKuvoDoc doc(app, ui);
    // The project is built on each call of Write, outside the timed loop.
    doc.project = kuvo::bench::MakeProject(kLines, 1000, 500);
    const std::string path = Folder() + "/" + name;
    for (auto _ : state)
        if (exporter(doc, path, options) != 1) state.SkipWithError("export failed");
    // Takes the size of the last file written.
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(std::filesystem::file_size(path)));
}

int ExportCsv(kuvo::CKuvoDoc& doc, const std::string& path, const kuvo::ExportOptions& options) {
    return kuvo::WriteExport(doc, kuvo::WriteCsv, path, options).ok ? 1 : 0;
}

void BM_WriteCsvList(benchmark::State& state) { Write(state, "liste.csv", ExportCsv, {}); }
BENCHMARK(BM_WriteCsvList)->Unit(benchmark::kMillisecond);

// Uses the same CSV writer as the plain list; only the flavour option differs.
void BM_WriteExpertGps(benchmark::State& state) { Write(state, "expert.csv", ExportCsv, {{"flavour", "expertgps"}}); }
BENCHMARK(BM_WriteExpertGps)->Unit(benchmark::kMillisecond);

// The LFS writer as the export runs it: atomically into the file.
int ExportLfs(kuvo::CKuvoDoc& doc, const std::string& path, const kuvo::ExportOptions& options) {
    return kuvo::WriteExport(doc, kuvo::WriteLfs, path, options).ok ? 1 : 0;
}

void BM_WriteLfs(benchmark::State& state) { Write(state, "liste.lfs", ExportLfs, {}); }
BENCHMARK(BM_WriteLfs)->Unit(benchmark::kMillisecond);

}  // namespace
