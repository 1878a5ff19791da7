// Importing an NMEA log of a million GGA sentences (eleven and a half days
// at one position a second), beside gpsbabel reading the same file.
#include <benchmark/benchmark.h>

#include "generators.h"
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/Text.h"
#include "formats/NmeaLog.h"
#include "geodesy/Trans.h"
#include "gnss/NmeaSentence.h"
#include "doc/FormatCommands.h"
#include "doc/KuvoDoc.h"

namespace {

constexpr int kSentences = 1000000;

const std::string& Folder() { return kuvo::bench::ScratchFolder(); }

// A receiver driving back and forth near Munich, with valid checksums.
std::string WriteLog() {
    const std::string path = Folder() + "/big.nmea";
    std::ofstream out(path, std::ios::binary);
    std::string line;
    // t wraps at 86400, so the time of day restarts about every 86400 sentences across the eleven
    // and a half days.
    for (int i = 0; i < kSentences; ++i) {
        const int t = i % 86400;
        const double north = 4807.0 + 0.5 * std::sin(i * 1e-4);
        const double east = 1131.0 + 0.5 * std::cos(i * 1.3e-4);
        // The fields follow the GGA layout. For example, i = 0 gives 000000.00, 4807.00000,N,
        // 01131.50000,E, fix 4, 06 satellites, 0.6 and 520.000. The fix value is 4 on every
        // seventh sentence and 1 otherwise.
        line = kuvo::StrF("$GPGGA,%02d%02d%02d.00,%010.5f,N,%011.5f,E,%d,%02d,%.1f,%.3f,M,46.9,M,,", t / 3600,
                          t / 60 % 60, t % 60, north, east, i % 7 == 0 ? 4 : 1, 6 + i % 9, 0.6 + (i % 5) * 0.1,
                          520.0 + (i % 100) * 0.1);
        // The checksum is computed over the sentence before the '*' is added, then appended as two
        // uppercase hex digits.
        kuvo::AppendF(line, "*%02X\r\n", kuvo::NmeaChecksum(line));
        out << line;
    }
    return out ? path : std::string();
}

const std::string& LogPath() {
    // With no scratch folder the path stays empty and WriteLog never runs. Otherwise the log is
    // written once per process.
    static const std::string path = Folder().empty() ? std::string() : WriteLog();
    return path;
}

void Import(benchmark::State& state, int koorType) {
    const std::string& path = LogPath();
    if (path.empty()) return state.SkipWithError("no scratch folder");
    kuvo::CSilentUi ui;
    kuvo::oAppState app;
    int count = 0;
    for (auto _ : state) {
        kuvo::CKuvoDoc doc(app, ui);
        // A fresh document each iteration, so every read starts from an empty project.
        doc.project.Reset();
        doc.project.koorType = kuvo::AsKoordSystem(koorType);
        if (!kuvo::ReadIntoProject(doc, kuvo::ReadNmeaLog, path, kuvo::ReadOptionsFor(doc, path)).Ok())
            state.SkipWithError("import failed");
        count = doc.project.Count();
        benchmark::DoNotOptimize(doc.project.Points().Records());
    }
    // Shows the point count of the last iteration.
    state.counters["points"] = count;
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(std::filesystem::file_size(path)));
}

// The same log is read into three coordinate systems: Gauss-Krüger, UTM and geographic.
void BM_ImportNmeaLog_GaussKrueger(benchmark::State& state) { Import(state, kuvo::kGaussKrueger); }
void BM_ImportNmeaLog_Utm(benchmark::State& state) { Import(state, kuvo::kUtm); }
void BM_ImportNmeaLog_Geographic(benchmark::State& state) { Import(state, kuvo::kGeographic); }

// Opening the log as a document: the import plus extent, areas and the undo copy.
void BM_OpenNmeaLog(benchmark::State& state) {
    const std::string& path = LogPath();
    if (path.empty()) return state.SkipWithError("no scratch folder");
    kuvo::CSilentUi ui;
    kuvo::oAppState app;
    for (auto _ : state) {
        kuvo::CKuvoDoc doc(app, ui);
        if (!doc.OnOpenDocument(path)) state.SkipWithError("open failed");
        benchmark::DoNotOptimize(doc.project.Points().Records());
    }
}

// gpsbabel on the same file, as tracks (a GGA carries no date, so one is
// given; without it gpsbabel drops every point).
void BM_Gpsbabel(benchmark::State& state) {
    const std::string& path = LogPath();
    if (path.empty()) return state.SkipWithError("no scratch folder");
    // Skips instead of failing when the gpsbabel command cannot run.
    if (std::system("gpsbabel -V >/dev/null 2>&1") != 0) return state.SkipWithError("gpsbabel is not installed");
    // The output goes to /dev/null, so only gpsbabel's reading and formatting are timed, not any
    // file written.
    const std::string cmd = "gpsbabel -t -i nmea,date=20240315 -f " + path + " -o unicsv -F /dev/null";
    for (auto _ : state) {
        if (std::system(cmd.c_str()) != 0) state.SkipWithError("gpsbabel failed");
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(std::filesystem::file_size(path)));
}

// Each of these runs exactly three iterations instead of letting the library choose the count.
BENCHMARK(BM_ImportNmeaLog_GaussKrueger)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ImportNmeaLog_Utm)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ImportNmeaLog_Geographic)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OpenNmeaLog)->Unit(benchmark::kMillisecond)->Iterations(3);
// The work happens in a child process, whose CPU time this process does not count, so wall-clock
// time is measured instead.
BENCHMARK(BM_Gpsbabel)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
