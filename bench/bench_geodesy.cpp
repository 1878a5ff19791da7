#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "geodesy/Trans.h"

namespace {

constexpr int kPoints = 1000000;

struct Geo {
    double lat, lon, h;
};
struct Utm {
    double east, north;
};

// Points spread over Germany, fixed seed so runs are comparable.
const std::vector<Geo>& GermanyPoints() {
    static const std::vector<Geo> points = [] {
        std::mt19937_64 rng(20240611);
        std::uniform_real_distribution<double> lat(47.3, 55.0), lon(5.9, 15.0), h(0.0, 2000.0);
        std::vector<Geo> p(kPoints);
        for (Geo& g : p) g = {lat(rng), lon(rng), h(rng)};
        return p;
    }();
    return points;
}

// An importer builds one transformation per file and runs every point through it.
void BM_GeoToUtm(benchmark::State& state) {
    const auto& points = GermanyPoints();
    for (auto _ : state) {
        kuvo::CTrans t(0);
        t.UseWgs84();
        double sum = 0;
        for (const Geo& g : points) {
            double e = 0, n = 0;
            t.GeoToUtm(g.lat, g.lon, e, n);
            sum += e + n;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_GeoToUtm)->Unit(benchmark::kMillisecond);

void BM_UtmToGeo(benchmark::State& state) {
    // Each point in its own zone (31 to 33), as a UTM project spanning Germany holds them.
    std::vector<Utm> utm;
    utm.reserve(kPoints);
    for (const Geo& g : GermanyPoints()) {
        kuvo::CTrans t(2);
        double e = 0, n = 0;
        t.GeoToUtm(g.lat, g.lon, e, n);
        utm.push_back({e, n});
    }
    for (auto _ : state) {
        kuvo::CTrans t(0);
        t.UseWgs84();
        double sum = 0;
        for (const Utm& u : utm) {
            double lat = 0, lon = 0;
            t.UtmToGeo(u.east, u.north, lat, lon);
            sum += lat + lon;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_UtmToGeo)->Unit(benchmark::kMillisecond);

// Datum shift (with its cartesian iteration) plus the Gauss-Krüger series.
void BM_Wgs84ToGk(benchmark::State& state) {
    const auto& points = GermanyPoints();
    for (auto _ : state) {
        kuvo::CTrans t(0);
        double sum = 0;
        for (const Geo& g : points) {
            double r = 0, hw = 0, hB = 0, latB = 0, lonB = 0;
            t.Wgs84ToGk(g.lat, g.lon, g.h, r, hw, hB, latB, lonB);
            sum += r + hw + hB;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_Wgs84ToGk)->Unit(benchmark::kMillisecond);

}  // namespace
