// The tile background of a full-screen view against a loopback tile server
// that takes 100 ms per tile: how long until the first view is complete,
// and how long the calling (UI) thread is held by the fetcher meanwhile.
// One tile after the other would take the number of tiles times 100 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "mapview/TileFetcher.h"
#include "mapview/TileServers.h"
#include "model/PointTypes.h"
#include "support/TestFiles.h"
#include "support/TileHttpServer.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using kuvo::test::CTileHttpServer;

// A field near Berlin in a 1920 x 1080 window.
kuvo::CViewTransform FullScreenView() {
    kuvo::CFlaeche f;
    f.koorType = kuvo::kGeographic;
    kuvo::oPunkt a, b;
    a.x = 13.40, a.y = 52.50, a.type = kuvo::kTypeSingle;
    b.x = 13.43, b.y = 52.52, b.type = kuvo::kTypeSingle;
    f.AddPoint(a);
    f.AddPoint(b);
    kuvo::CViewTransform v;
    v.ComputeLayout({0, 0, 1920, 1080}, 96, 12, false);
    kuvo::oSettings s;
    v.PrepareWindow(f, s, false);
    return v;
}

struct oRun {
    double maxCallerMs = 0;
    std::size_t tiles = 0;
};

// Requests the view's tiles and collects them the way a UI thread would:
// short calls, polling between them.
oRun LoadView(kuvo::CTileFetcher& fetcher, const std::vector<kuvo::oTileRequest>& requests) {
    oRun run;
    auto timed = [&](auto&& call) {
        const auto t0 = Clock::now();
        call();
        run.maxCallerMs =
            std::max(run.maxCallerMs, std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    };
    timed([&] { fetcher.NewGeneration(); });
    for (const kuvo::oTileRequest& r : requests) timed([&] { fetcher.Request(r); });
    const auto deadline = Clock::now() + 60s;
    while (run.tiles < requests.size() && Clock::now() < deadline) {
        timed([&] { run.tiles += fetcher.TakeResults().size(); });
        std::this_thread::sleep_for(1ms);
    }
    return run;
}

void BM_FirstFullScreenView(benchmark::State& state) {
    CTileHttpServer server([](const std::string&) {
        return CTileHttpServer::oResponse{200, "image/png", kuvo::test::PngTile('t', 20000),
                                          CTileHttpServer::Mode::kNormal, 100ms};
    });
    kuvo::basetest::TempDir dir;
    kuvo::oTileServer osm = kuvo::SelectServer(kuvo::BuiltInServerTable(), 5);
    osm.urlTemplate = server.Url("/%z/%x/%y.png");
    const kuvo::CViewTransform view = FullScreenView();
    const kuvo::oTileGrid grid = kuvo::MakeTileGrid(osm, view);
    const std::vector<kuvo::oTileRequest> requests = kuvo::TileRequests(osm, dir.Path() + "/cache/", grid, false);
    double maxCaller = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove_all(dir.Path() + "/cache");
        state.ResumeTiming();
        // A new fetcher: no connection is open yet, as at the first paint.
        kuvo::CTileFetcher fetcher;
        const oRun run = LoadView(fetcher, requests);
        if (run.tiles != requests.size()) state.SkipWithError("tiles missing");
        maxCaller = std::max(maxCaller, run.maxCallerMs);
    }
    state.counters["tiles"] = static_cast<double>(requests.size());
    state.counters["one_by_one_s"] = static_cast<double>(requests.size()) * 0.1;
    state.counters["max_caller_ms"] = maxCaller;
}
BENCHMARK(BM_FirstFullScreenView)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// The same view again, every tile in the disk cache: no request at all.
void BM_FullScreenViewFromCache(benchmark::State& state) {
    CTileHttpServer server([](const std::string&) {
        return CTileHttpServer::oResponse{200, "image/png", kuvo::test::PngTile('t', 20000)};
    });
    kuvo::basetest::TempDir dir;
    kuvo::oTileServer osm = kuvo::SelectServer(kuvo::BuiltInServerTable(), 5);
    osm.urlTemplate = server.Url("/%z/%x/%y.png");
    const kuvo::oTileGrid grid = kuvo::MakeTileGrid(osm, FullScreenView());
    const std::vector<kuvo::oTileRequest> requests = kuvo::TileRequests(osm, dir.Path() + "/cache/", grid, false);
    {
        kuvo::CTileFetcher fill;
        LoadView(fill, requests);
    }
    const int before = server.Requests();
    kuvo::CTileFetcher fetcher;
    double maxCaller = 0;
    for (auto _ : state) {
        const oRun run = LoadView(fetcher, requests);
        if (run.tiles != requests.size()) state.SkipWithError("tiles missing");
        maxCaller = std::max(maxCaller, run.maxCallerMs);
    }
    if (server.Requests() != before) state.SkipWithError("cached tiles were requested");
    state.counters["tiles"] = static_cast<double>(requests.size());
    state.counters["max_caller_ms"] = maxCaller;
}
BENCHMARK(BM_FullScreenViewFromCache)->Unit(benchmark::kMillisecond)->UseRealTime();

// Zoom choice and grid of the full-screen view.
void BM_TileGrid(benchmark::State& state) {
    const kuvo::oTileServer osm = kuvo::SelectServer(kuvo::BuiltInServerTable(), 5);
    const kuvo::CViewTransform view = FullScreenView();
    for (auto _ : state) benchmark::DoNotOptimize(kuvo::MakeTileGrid(osm, view));
}
BENCHMARK(BM_TileGrid)->Unit(benchmark::kMicrosecond);

}  // namespace
