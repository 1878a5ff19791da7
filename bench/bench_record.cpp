// One position recorded from a receiver into a million-point project: the
// sentence parsed, gated, converted to Gauss-Krüger, appended and the
// project's figures brought up to date. It must stay far below the 5 ms a
// live recording may cost, however large the project.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "doc/AppState.h"
#include "doc/KuvoDoc.h"
#include "doc/Recording.h"
#include "doc/Ui.h"
#include "generators.h"

namespace {

using namespace kuvo;

const CFlaeche& Template() {
    static const CFlaeche f = bench::MakeProject(1000000, 2000, 100);
    return f;
}

std::string Checksummed(const std::string& body) {
    unsigned sum = 0;
    for (const char c : body) sum ^= static_cast<unsigned char>(c);
    char tail[8];
    std::snprintf(tail, sizeof tail, "*%02X\r\n", sum);
    return "$" + body + tail;
}

// A receiver's second: GGA, RMC and GSA, walking north-east near the
// project's lines (9 degrees zone, about 51.4 N 7.6 E).
std::vector<std::string> Stream(int n) {
    std::vector<std::string> s;
    for (int i = 0; i < n; ++i) {
        char gga[160], rmc[160];
        std::snprintf(gga, sizeof gga,
                      "GNGGA,12%02d%02d.00,5124.%08d,N,00736.%08d,E,4,14,0.7,95.%03d,M,47.3,M,1.0,0001", i / 60 % 60,
                      i % 60, 10000000 + i * 1000, 20000000 + i * 700, i % 1000);
        std::snprintf(rmc, sizeof rmc, "GNRMC,12%02d%02d.00,A,5124.%08d,N,00736.%08d,E,0.5,45.0,131224,,,R",
                      i / 60 % 60, i % 60, 10000000 + i * 1000, 20000000 + i * 700);
        s.push_back(Checksummed(gga) + Checksummed(rmc) + Checksummed("GNGSA,A,3,01,02,03,04,05,06,,,,,,,1.2,0.7,1.0"));
    }
    return s;
}

void Prepare(CKuvoDoc& doc) {
    doc.project.Copy(Template());
    doc.settings.KoordSystem = kGaussKrueger;
    doc.settings.ZentralMeridian = doc.project.meridian;
    // The figures are current, as after opening the project.
    doc.project.SelectArea(0);
    doc.project.Recompute(Remeasure::kExtentAndFigures);
}

// Position after position for most of a day at one a second: within the
// room the start made, the worst tick stays small.
void BM_RecordPosition(benchmark::State& state) {
    oAppState app;
    CSilentUi ui;
    CKuvoDoc doc(app, ui);
    Prepare(doc);
    CRecording rec(doc);
    rec.Begin(0, 0);
    const std::vector<std::string> stream = Stream(3600);
    double now = 0, worst = 0;
    std::size_t i = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        rec.Feed(stream[i++ % stream.size()]);
        now += 1;
        const oRecordingPoll r = rec.Poll(now);
        benchmark::DoNotOptimize(r.appended.data());
        worst =
            std::max(worst, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    if (rec.Points() != static_cast<int>(state.iterations())) state.SkipWithError("a position was not recorded");
    state.counters["points"] = doc.project.Count();
    state.counters["worst_ms"] = worst;
}
BENCHMARK(BM_RecordPosition)->Unit(benchmark::kMicrosecond)->Iterations(80000);

// Starting on a project whose vector is full: the room for a day of
// positions is made here, once, instead of in some tick.
void BM_StartOnAFullProject(benchmark::State& state) {
    oAppState app;
    CSilentUi ui;
    CKuvoDoc doc(app, ui);
    for (auto _ : state) {
        state.PauseTiming();
        Prepare(doc);
        doc.project.ShrinkToFit();
        CRecording rec(doc);
        state.ResumeTiming();
        rec.Begin(0, 0);
        benchmark::DoNotOptimize(doc.project.Points().Records());
    }
}
BENCHMARK(BM_StartOnAFullProject)->Unit(benchmark::kMillisecond)->Iterations(5);

// The first position after such a start: no growth left for the tick.
void BM_FirstPositionAfterTheStart(benchmark::State& state) {
    oAppState app;
    CSilentUi ui;
    CKuvoDoc doc(app, ui);
    const std::vector<std::string> stream = Stream(1);
    for (auto _ : state) {
        state.PauseTiming();
        Prepare(doc);
        doc.project.ShrinkToFit();
        CRecording rec(doc);
        rec.Begin(0, 0);
        state.ResumeTiming();
        rec.Feed(stream[0]);
        const oRecordingPoll r = rec.Poll(1);
        benchmark::DoNotOptimize(r.appended.data());
        if (r.appended.size() != 1) state.SkipWithError("the position was not recorded");
    }
}
BENCHMARK(BM_FirstPositionAfterTheStart)->Unit(benchmark::kMicrosecond)->Iterations(5);

// What each position would cost with a full Recompute(Remeasure::kFigures).
void BM_FullRecompute(benchmark::State& state) {
    CFlaeche f = Template();
    f.SelectArea(0);
    for (auto _ : state) {
        f.Recompute(Remeasure::kFigures);
        benchmark::DoNotOptimize(f.area);
    }
}
BENCHMARK(BM_FullRecompute)->Unit(benchmark::kMillisecond);

}  // namespace
