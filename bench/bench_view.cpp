// The map paint of large projects at full-HD size, and the live segment.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <chrono>
#include <cmath>

#include "generators.h"
#include "walker.h"
#include "doc/KuvoDoc.h"
#include "model/PointTypes.h"
#include "view/MapRenderer.h"
#include "view/TileLayer.h"
#include "mapview/TileServers.h"

namespace {

using namespace kuvo;

// One recorded track of a million points, wandering over a few kilometres.
CFlaeche MillionLinePoints() {
    CFlaeche f;
    f.koorType = kGaussKrueger;
    f.meridian = 9;
    f.Reserve(1'000'000);
    oPunkt p;
    for (int i = 0; i < 1'000'000; ++i) {
        const double t = i * 0.001;
        p.x = 3500000 + 2000 * std::sin(t * 0.7) + 50 * std::sin(t * 13);
        p.y = 5800000 + 1500 * std::cos(t * 0.5) + 50 * std::cos(t * 11);
        p.type = (i % 5000 == 0) ? kTypeNewLine : kTypeLine;
        p.sats = 4 + i % 20;
        p.solution = i % 3;
        p.dop = 0.8f + (i % 50) * 0.1f;
        f.AddPoint(p);
    }
    f.Recompute(Remeasure::kExtentAndFigures);
    return f;
}

// A day's recording at 1 Hz, lanes 3 m apart over a row of fields: points
// a few pixels apart at full-HD size, not thinned to one per pixel; in
// geographic coordinates (Mercator on the screen) or converted to
// Gauss-Krüger.
CFlaeche WalkedLanes(bool geographic) {
    CFlaeche f;
    f.koorType = kGeographic;
    f.meridian = 0;
    f.Reserve(1'000'000);
    oPunkt p;
    for (long i = 0; i < 1'000'000; ++i) {
        const kuvo::bench::Fix w = kuvo::bench::Walk(i);
        p.x = w.lon;
        p.y = w.lat;
        p.height = static_cast<float>(w.ele);
        p.sats = w.sats;
        p.dop = static_cast<float>(w.hdop);
        p.solution = 2;
        p.type = (i % 3600 == 0) ? kTypeNewLine : kTypeLine;
        f.AddPoint(p);
    }
    if (!geographic) {
        f.meridian = f.TransformAll(kGeographic, 0, kGaussKrueger, 12);
        f.koorType = kGaussKrueger;
    }
    f.Recompute(Remeasure::kExtentAndFigures);
    return f;
}

void Paint(benchmark::State& state, CFlaeche project, int viewCode) {
    CSilentUi ui;
    kuvo::oAppState app;
    CKuvoDoc doc(app, ui);
    doc.project = std::move(project);
    doc.settings = oSettings{};
    doc.settings.ViewCode = viewCode;
    QImage image(1920, 1080, QImage::Format_RGB32);
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    CMapRenderer map;
    for (auto _ : state) {
        map.Paint(image, doc);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["points"] = doc.project.Count();
}

void BM_PaintMillionLinePoints(benchmark::State& state) { Paint(state, MillionLinePoints(), 0); }
BENCHMARK(BM_PaintMillionLinePoints)->Unit(benchmark::kMillisecond);

void BM_PaintMillionLinePointsFixCoded(benchmark::State& state) { Paint(state, MillionLinePoints(), 0x08); }
BENCHMARK(BM_PaintMillionLinePointsFixCoded)->Unit(benchmark::kMillisecond);

void BM_PaintWalkedLanesGeographic(benchmark::State& state) { Paint(state, WalkedLanes(true), 0); }
BENCHMARK(BM_PaintWalkedLanesGeographic)->Unit(benchmark::kMillisecond);

void BM_PaintWalkedLanesGaussKrueger(benchmark::State& state) { Paint(state, WalkedLanes(false), 0); }
BENCHMARK(BM_PaintWalkedLanesGaussKrueger)->Unit(benchmark::kMillisecond);

void BM_Paint2000AreasOf100Points(benchmark::State& state) { Paint(state, bench::MakeProject(200'000, 2000, 100), 0); }
BENCHMARK(BM_Paint2000AreasOf100Points)->Unit(benchmark::kMillisecond);

void BM_DrawLiveSegment(benchmark::State& state) {
    CSilentUi ui;
    kuvo::oAppState app;
    CKuvoDoc doc(app, ui);
    doc.project = MillionLinePoints();
    doc.settings = oSettings{};
    QImage image(1920, 1080, QImage::Format_RGB32);
    CMapRenderer map;
    map.Paint(image, doc);
    for (auto _ : state) benchmark::DoNotOptimize(map.DrawLiveSegment(image, doc, false));
}
BENCHMARK(BM_DrawLiveSegment)->Unit(benchmark::kMicrosecond);

// A full-HD repaint of a geographic map over tiles already decoded in
// memory: the cost of every paint once the tiles have come in.
void BM_RepaintOverDecodedTiles(benchmark::State& state) {
    CSilentUi ui;
    kuvo::oAppState app;
    CKuvoDoc doc(app, ui);
    doc.project.koorType = kGeographic;
    doc.project.meridian = 0;
    for (int i = 0; i < 2000; ++i) {
        oPunkt p;
        p.x = 13.40 + 0.00001 * i;
        p.y = 52.10 + 0.000005 * i;
        p.type = i == 0 ? kTypeNewLine : kTypeLine;
        doc.project.AddPoint(p);
    }
    doc.project.Recompute(Remeasure::kExtentAndFigures);
    doc.settings = oSettings{};

    // Every tile of the view in the disk cache, as a real 256 x 256 PNG.
    const QString folder = QDir::temp().filePath(QStringLiteral("kuvo-bench-tiles"));
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    const std::string cache = folder.toStdString() + "/";
    oTileServer server;
    server.serverName = "Bench";
    server.shortName = "B";
    server.urlTemplate = "http://127.0.0.1:9/%z/%x/%y.png";  // never asked: everything is cached
    server.extension = "png";
    server.maxZoom = 19;
    server.serverIndex = 0;
    QImage tile(256, 256, QImage::Format_RGB32);
    tile.fill(QColor(200, 230, 200));
    QByteArray png;
    {
        QBuffer b(&png);
        b.open(QIODevice::WriteOnly);
        tile.save(&b, "PNG");
    }

    QImage image(1920, 1080, QImage::Format_RGB32);
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    CMapRenderer map;
    map.Paint(image, doc);  // lays out the window
    for (const oGridTile& t : MakeTileGrid(server, map.tf).tiles) {
        QFile f(QString::fromStdString(MakeCacheName(cache, server, t.z, t.x, t.y)));
        if (f.open(QIODevice::WriteOnly)) f.write(png);
    }
    doc.settings.OSMPath = cache;
    CTileLayer tiles;
    map.tiles = &tiles;
    map.tileServer = server;
    map.tileWait = std::chrono::milliseconds(10000);
    map.Paint(image, doc);  // reads and decodes them once
    map.tileWait = std::chrono::milliseconds(0);
    for (auto _ : state) {
        map.Paint(image, doc);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["tiles"] = static_cast<double>(MakeTileGrid(server, map.tf).tiles.size());
    QDir(folder).removeRecursively();
}
BENCHMARK(BM_RepaintOverDecodedTiles)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Fonts need a GUI application; no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
