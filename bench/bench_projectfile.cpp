// Saving and opening a project of a million points, and what the progress
// display costs while saving.
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "generators.h"
#include "model/ProjectFile.h"

namespace {

constexpr int kPoints = 1000000;

const std::string& Folder() { return kuvo::bench::ScratchFolder(); }

// 2,000 areas of 100 vertices and recorded lines, every point with a name and
// a code as the field computers give them.
kuvo::CFlaeche& Project() {
    // The static initializer builds this project once. The write benchmarks and the read benchmark
    // share it, and the naming loop runs only on the first call.
    static kuvo::CFlaeche f = [] {
        kuvo::CFlaeche p = kuvo::bench::MakeProject(kPoints, 2000, 100);
        char text[32];
        for (std::size_t i = 0; i < p.Points().size(); ++i) {
            // Each point is copied out, given a name, a code and a time, and written back with
            // SetPoint.
            kuvo::oPunkt q = p.Point(static_cast<int>(i));
            // %06zu zero-pads the index to six digits: 42 becomes "Punkt 000042", and 999999 still
            // fits the 32-byte buffer.
            std::snprintf(text, sizeof text, "Punkt %06zu", i);
            q.name = text;
            // The codes cycle through GR0 to GR999, so each one repeats every 1000 points.
            std::snprintf(text, sizeof text, "GR%zu", i % 1000);
            q.code = text;
            // Each point is one second, 1/86400 of a day, later than the one before.
            q.time = 2460000.5 + static_cast<double>(i) / 86400;
            p.SetPoint(static_cast<int>(i), q);
        }
        p.datum = "01.02.2024";
        p.titel = "Benchmark";
        return p;
    }();
    return f;
}

// Methods that do trivial work, so only the calls and the text formatting
// are measured.
class CountingUi : public kuvo::IProgress {
public:
    // Each override does only a counter update, so the cost measured is that of the calls and the
    // text handed to them.
    void SetStatus(const std::string& text) override { chars += text.size(); }
    void ProcessPendingEvents() override { ++pumps; }
    // cursor counts only the calls that switch the cursor on.
    void SetWaitCursor(bool on) override { cursor += on; }
    std::size_t chars = 0;
    long pumps = 0, cursor = 0;
};

// If stat fails this returns 0, and the byte rate shows zero instead of stopping the run.
std::int64_t FileSize(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? st.st_size : 0;
}

void Write(benchmark::State& state, kuvo::IProgress* ui) {
    kuvo::CFlaeche& f = Project();
    const kuvo::oSettings display;
    // An empty folder path means ScratchFolder could not create its directory.
    if (Folder().empty()) return state.SkipWithError("no scratch folder");
    const std::string path = Folder() + "/write.prj";
    for (auto _ : state) {
        // WriteProject returns 1 on success. Every iteration rewrites the same file.
        if (kuvo::WriteProject(f, path, 4.2f, display, ui) != 1) state.SkipWithError("write failed");
    }
    state.SetItemsProcessed(state.iterations() * f.Count());
    state.SetBytesProcessed(state.iterations() * FileSize(path));
}

// A null progress pointer is the baseline for the progress variant below.
void BM_WriteProject(benchmark::State& state) { Write(state, nullptr); }
BENCHMARK(BM_WriteProject)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WriteProjectWithProgress(benchmark::State& state) {
    CountingUi ui;
    Write(state, &ui);
    // This reports how many times events were pumped per save, taken as the total over all
    // iterations divided by the iteration count.
    state.counters["pumps"] = static_cast<double>(ui.pumps) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_WriteProjectWithProgress)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadProject(benchmark::State& state) {
    if (Folder().empty()) return state.SkipWithError("no scratch folder");
    const std::string path = Folder() + "/read.prj";
    // The file is written once before timing, through the overload without a progress argument.
    if (kuvo::WriteProject(Project(), path, 4.2f, kuvo::oSettings{}) != 1) {
        state.SkipWithError("write failed");
        return;
    }
    int count = 0;
    for (auto _ : state) {
        // Each iteration reads into a new, empty project, so points never pile up across reads.
        kuvo::CFlaeche f;
        kuvo::oSettings display;
        bool layerChanged = false;
        if (kuvo::ReadProject(f, path, display, layerChanged) != 1) state.SkipWithError("read failed");
        count = f.Count();
        benchmark::DoNotOptimize(f.Points().Records());
    }
    // count holds the point total from the last read. It is checked against the million after the
    // loop.
    if (count != kPoints) state.SkipWithError("points lost");
    state.SetItemsProcessed(state.iterations() * count);
    state.SetBytesProcessed(state.iterations() * FileSize(path));
}
BENCHMARK(BM_ReadProject)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
