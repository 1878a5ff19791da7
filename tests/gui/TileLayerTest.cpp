// Tiles under a geographic map in the program: drawn as they come in,
// crossed boxes for what cannot be had, nothing cached that is not an
// image, and a window that may close while tiles are under way.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QAction>
#include <QPrinter>
#include <QStatusBar>
#include <QTest>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <set>
#include <string>

#include "../core/support/TileHttpServer.h"
#include "GuiTestSupport.h"
#include "app/ChildFrame.h"
#include "app/MainFrame.h"
#include "doc/KuvoDoc.h"
#include "model/ProjectFile.h"
#include "view/KuvoView.h"
#include "view/TileLayer.h"

namespace kuvo {
namespace {

using test::CTileHttpServer;

std::string PngTile(QColor colour) {
    QImage image(256, 256, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

// A geographic project near 52.33 N 9.18 E, its window, and a tile server
// on the loopback that the settings folder's OSM.csv names.
class TileMap : public ::testing::Test {
protected:
    // chosen: the user has picked the test server; without, a first start.
    void Start(CTileHttpServer::Handler handler, bool chosen = true) {
        server_ = std::make_unique<CTileHttpServer>(std::move(handler));
        QFile csv(config.Path(QStringLiteral("OSM.csv")));
        ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
        csv.write(QByteArray::fromStdString("Test;TST;" + server_->Url("/%z/%x/%y.png") + ";png;0;19\n"));
        csv.close();
        if (chosen) {
            QFile ini(config.Path(QStringLiteral("kuvo.ini")));
            ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
            ini.write("[KuvoView]\nOSMServer=0\n");
            ini.close();
        }

        CFlaeche f;
        f.koorType = kGeographic;
        f.meridian = 0;
        for (const auto& [lon, lat] : {std::pair{9.175, 52.333}, {9.177, 52.333}, {9.177, 52.334}}) {
            oPunkt p;
            p.x = lon;
            p.y = lat;
            p.type = kTypeSingle;
            f.AddPoint(p);
        }
        f.Recompute(Remeasure::kExtentAndFigures);
        const QString path = config.Path(QStringLiteral("Geo.prj"));
        ASSERT_EQ(WriteProject(f, ToPath(path), kProjectVersion, oSettings{}), 1);
        frame = std::make_unique<CMainFrame>();
        frame->resize(1000, 700);
        frame->show();
        doc = frame->OpenDocumentFile(path);
        ASSERT_NE(doc, nullptr);
        view = frame->ChildFrames().at(0)->View();
    }
    // Paints until the tiles asked for have come in (or a generous limit).
    CTileLayer::oDrawResult PaintUntilSettled() {
        for (int i = 0; i < 300; ++i) {
            view->grab();
            QTest::qWait(20);
            if (!Waiting()) break;
        }
        // The view paints again shortly after the last tile came in.
        QTest::qWait(300);
        view->grab();
        return last_;
    }
    bool Waiting() {
        // What a paint of the view's frame would find now.
        QImage probe(view->size(), QImage::Format_RGB32);
        QPainter p(&probe);
        last_ = view->Tiles()->Draw(p, view->Renderer().tf, view->Renderer().tileServer, TileCacheFolder(doc->settings),
                                    false, QPen());
        return last_.waiting > 0;
    }
    QStringList CacheFiles() const {
        return QDir(FromPath(TileCacheFolder(doc->settings))).entryList(QDir::Files | QDir::NoDotAndDotDot);
    }

    test::CTempConfig config;
    std::unique_ptr<CTileHttpServer> server_;
    std::unique_ptr<CMainFrame> frame;
    CKuvoDoc* doc = nullptr;
    CKuvoView* view = nullptr;
    CTileLayer::oDrawResult last_;
};

TEST_F(TileMap, TilesComeInAfterThePaintAndAreDrawnUnderThePoints) {
    const std::string tile = PngTile(QColor(10, 200, 10));
    Start([&tile](const std::string&) { return CTileHttpServer::oResponse{.body = tile}; });
    const CTileLayer::oDrawResult r = PaintUntilSettled();
    EXPECT_GT(r.drawn, 0);
    EXPECT_EQ(r.crossed, 0);
    EXPECT_TRUE(view->Tiles()->AnyDecoded());
    EXPECT_EQ(CacheFiles().size(), r.drawn) << "each tile went into the cache";
    EXPECT_TRUE(view->Caption().contains(QStringLiteral("Test"))) << view->Caption().toStdString();
    // The map shows the tiles' green where no point is.
    const QImage& shown = view->BackBuffer();
    const oRect& fr = view->Renderer().tf.frameRect;
    EXPECT_EQ(shown.pixelColor(fr.left + 5, fr.top + 5).green(), 200);

    // A new window over the same cache makes no request.
    const int requests = server_->Requests();
    frame->Action(ID_WINDOW_NEW)->trigger();
    CKuvoView* second = frame->ChildFrames().back()->View();
    second->grab();
    QTest::qWait(300);
    second->grab();
    EXPECT_EQ(server_->Requests(), requests);
}

// Dark pixels inside the map frame: what the points, lines and labels
// draw, and whatever the background adds.
int DarkPixels(CKuvoView* view) {
    const QImage& image = view->BackBuffer();
    const oRect& fr = view->Renderer().tf.frameRect;
    int dark = 0;
    for (int y = fr.top + 2; y < fr.bottom - 1; ++y)
        for (int x = fr.left + 2; x < fr.right - 1; ++x)
            if (qGray(image.pixel(x, y)) < 120) ++dark;
    return dark;
}

TEST_F(TileMap, WhatIsNoImageIsALightCrossedBoxAndNeverCached) {
    Start([](const std::string&) {
        return CTileHttpServer::oResponse{.contentType = "text/html", .body = "<html>blocked</html>"};
    });
    const CTileLayer::oDrawResult r = PaintUntilSettled();
    EXPECT_EQ(r.drawn, 0);
    EXPECT_GT(r.crossed, 0);
    EXPECT_TRUE(CacheFiles().isEmpty());
    EXPECT_FALSE(view->Tiles()->AnyDecoded()) << "no attribution without a tile";
    // Marked lightly: the map over them is as dark as it is without tiles.
    const int withBoxes = DarkPixels(view);
    frame->Action(36064)->trigger();  // "keine"
    view->grab();
    EXPECT_LE(withBoxes, DarkPixels(view) + 50);
    EXPECT_EQ(frame->statusBar()->currentMessage().toStdString().find("Kartenkacheln werden geladen"),
              std::string::npos);
}

TEST_F(TileMap, AFirstStartHasNoBackgroundUntilOneIsChosen) {
    Start([](const std::string&) { return CTileHttpServer::oResponse{.mode = CTileHttpServer::Mode::kStall}; }, false);
    view->grab();
    QTest::qWait(200);
    EXPECT_EQ(view->Renderer().tileServer.serverIndex, -1);
    EXPECT_EQ(server_->Requests(), 0);
    EXPECT_FALSE(view->Caption().contains(QStringLiteral("Test"))) << view->Caption().toStdString();
}

TEST_F(TileMap, TilesUnderWayLeaveTheirPlaceEmptyAndTheStatusBarSaysSo) {
    Start([](const std::string&) { return CTileHttpServer::oResponse{.mode = CTileHttpServer::Mode::kStall}; });
    view->grab();
    ASSERT_TRUE(Waiting());
    view->grab();
    EXPECT_EQ(view->Renderer().tileResult.crossed, 0);
    EXPECT_GT(view->Renderer().tileResult.waiting, 0);
    const int waiting = DarkPixels(view);
    test::Settle();
    const QString status = frame->statusBar()->currentMessage();
    EXPECT_TRUE(status.startsWith(QStringLiteral("Kartenkacheln werden geladen: noch "))) << status.toStdString();
    frame->Action(36064)->trigger();  // "keine"
    view->grab();
    test::Settle();
    EXPECT_LE(waiting, DarkPixels(view) + 50) << "no lattice of boxes while they load";
    EXPECT_EQ(frame->statusBar()->currentMessage(), QStringLiteral("Bereit")) << "the word goes with the tiles";
}

TEST_F(TileMap, EscGivesUpTheTilesUnderWayAndTheWindowMayCloseMeanwhile) {
    Start([](const std::string&) { return CTileHttpServer::oResponse{.mode = CTileHttpServer::Mode::kStall}; });
    view->grab();
    ASSERT_TRUE(Waiting());
    frame->Action(ID_CANCEL_DRAWING)->trigger();  // Esc
    EXPECT_FALSE(Waiting());
    EXPECT_EQ(last_.drawn, 0);

    // Moving the map asks again; closing the window with the tiles under
    // way must not call into the view that is gone.
    view->ZoomOut(false);
    view->grab();
    ASSERT_TRUE(Waiting());
    frame->ChildFrames().at(0)->close();
    doc = nullptr;
    QTest::qWait(200);
    frame.reset();
}

// The tile size thresholds grow with the device's resolution: a page at
// 600 dpi takes the tiles of the zoom the screen takes at the same scale,
// not tiles two zoom levels finer that would print as a blur of detail.
TEST_F(TileMap, APrintedPageTakesTheTilesOfItsScaleNotOfItsPixels) {
    const std::string tile = PngTile(QColor(10, 200, 10));
    std::mutex mutex;
    std::set<int> zooms;
    Start([&](const std::string& path) {
        std::lock_guard lock(mutex);
        zooms.insert(std::atoi(path.c_str() + 1));
        return CTileHttpServer::oResponse{.body = tile};
    });
    // A small window: the sheet shows more ground, so it needs tiles of its own.
    frame->resize(420, 320);
    view->ChooseScale(13);  // 1:5000
    PaintUntilSettled();
    std::set<int> screen;
    {
        std::lock_guard lock(mutex);
        screen.swap(zooms);
    }
    ASSERT_EQ(screen.size(), 1u);

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setResolution(600);
    printer.setOutputFileName(config.Path(QStringLiteral("tiles.pdf")));
    const int before = server_->Requests();
    ASSERT_TRUE(view->Print(printer));
    EXPECT_GT(server_->Requests(), before) << "the sheet waited for the tiles it lacked";
    std::lock_guard lock(mutex);
    EXPECT_EQ(zooms, screen);
}

}  // namespace
}  // namespace kuvo
