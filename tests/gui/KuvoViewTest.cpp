// The map window in the program: caption, scale menu, wheel, timers, status
// read-out and the batch renderer.
#include <gtest/gtest.h>

#include <QFile>
#include <QAction>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QProcess>
#include <QStatusBar>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <QApplication>
#include <QMouseEvent>
#include <QWheelEvent>

#include "GuiTestSupport.h"
#include "app/ChildFrame.h"
#include "app/MainFrame.h"
#include "doc/KuvoDoc.h"
#include "view/KuvoView.h"
#include "MapWindowFixture.h"

namespace kuvo {
namespace {

using test::CTempConfig;
using test::MapWindow;

TEST_F(MapWindow, TheCaptionNamesPointsProjectSystemAndScale) {
    // Only the part before the denominator is compared; the number after "1:" is left open here
    // and checked separately at the next lines.
    EXPECT_TRUE(view->Caption().startsWith(QStringLiteral("3 Punkte - Feld - GK9°- 1:")))
        << view->Caption().toStdString();
    // The child frame's window title carries the same leading count and project title as the
    // view's caption, but not the zone or scale.
    EXPECT_TRUE(frame.ChildFrames()[0]->windowTitle().startsWith(QStringLiteral("3 Punkte - Feld")));
    // The stored scaleDenominator must agree with the scale tf.CurrentScale() reports after the
    // fixture's first paint.
    EXPECT_EQ(view->Renderer().tf.scaleDenominator, view->Renderer().tf.CurrentScale());
}

TEST_F(MapWindow, TheScaleMenuListsTheTableAndChoosingAScaleShowsIt) {
    QMenu* menu = ScaleMenu();
    ASSERT_NE(menu, nullptr);
    const QList<QAction*> items = menu->actions();
    // One entry for "   Auto" plus 34 scale values, ending at 1:200.000.000.
    ASSERT_EQ(items.size(), 35);
    EXPECT_EQ(items.front()->text(), QStringLiteral("   Auto"));
    EXPECT_EQ(items.back()->text(), QStringLiteral("200.000.000"));
    // With no scale chosen yet, the automatic entry is the checked one.
    EXPECT_TRUE(items.front()->isChecked());

    // The action's index in the menu is what gets stored: choosing item 13 sets Masstab to 13, not
    // to 5000.
    items[13]->trigger();  // 1 : 5.000
    EXPECT_EQ(doc->settings.Masstab, 13);
    EXPECT_EQ(frame.App().settings.Masstab, 13) << "written to the settings at once";
    EXPECT_TRUE(items[13]->isChecked());
    EXPECT_FALSE(items[0]->isChecked());
    // The chosen scale is read back only after grab() forces a paint.
    view->grab();
    // A tolerance of 2 around 5000 allows for rounding of the computed denominator.
    EXPECT_NEAR(view->Renderer().tf.CurrentScale(), 5000, 2);
    EXPECT_TRUE(view->Caption().endsWith(QStringLiteral("- 1:5000"))) << view->Caption().toStdString();

    // Built once: a second paint leaves the items alone.
    view->grab();
    // Still 35 items after the second paint, so painting does not append the table again.
    EXPECT_EQ(menu->actions().size(), 35);
}

TEST_F(MapWindow, TheWheelZoomsAroundTheMouse) {
    // A third of the way in, not the centre, so zooming around the mouse and zooming around the
    // middle of the window give different results.
    const QPoint at(view->width() / 3, view->height() / 3);
    // Each turn sends one vertical wheel step of the given delta to the view and paints, so the
    // scale is applied before the next read.
    auto turn = [&](int delta) {
        QWheelEvent e(QPointF(at), view->mapToGlobal(QPointF(at)), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(view, &e);
        view->grab();
    };
    // A notch of -120 leaves the automatic entry (index 0) for a table index above 0.
    turn(-120);  // from the automatic scale to the next table entry
    const int first = doc->settings.Masstab;
    EXPECT_GT(first, 0);
    double x0, y0;
    // World point under the mouse before the second notch; it must stay under the mouse
    // afterwards.
    view->Renderer().tf.ScreenToWorld(at.x(), at.y(), x0, y0);
    turn(-120);
    // Each further notch of -120 moves exactly one table entry.
    EXPECT_EQ(doc->settings.Masstab, first + 1);
    double x1, y1;
    view->Renderer().tf.ScreenToWorld(at.x(), at.y(), x1, y1);
    // World units per screen pixel: for example 500 world units across 1000 pixels gives 0.5, so
    // the point may drift by at most 1 unit.
    const double pixel = (view->Renderer().tf.winMaxX - view->Renderer().tf.winMinX) / view->Renderer().tf.FrameWidth();
    EXPECT_NEAR(x1, x0, 2 * pixel);
    EXPECT_NEAR(y1, y0, 2 * pixel);
    // A notch of +120 goes back one entry.
    turn(120);
    EXPECT_EQ(doc->settings.Masstab, first);

    // While loadingTiles is set, the wheel leaves Masstab untouched.
    view->loadingTiles = true;
    turn(120);
    EXPECT_EQ(doc->settings.Masstab, first) << "no wheel zoom while tiles load";
}

TEST_F(MapWindow, AutomaticRefreshRunsBothTimersUntilSwitchedOffOrClosed) {
    QAction* item = frame.Action(ID_AUTO_REFRESH);
    // The "5 sec" in the text matches the default interval of 5000 ms checked below.
    EXPECT_EQ(item->text(), QStringLiteral("autom. Refresh (5 sec)"));
    EXPECT_FALSE(item->isChecked());
    // The first trigger turns refresh on: the item is checked, settings.Refresh is set and both
    // the refresh and the fit timer run.
    item->trigger();
    EXPECT_TRUE(item->isChecked());
    EXPECT_TRUE(doc->settings.Refresh);
    EXPECT_TRUE(view->RefreshTimerRunning());
    EXPECT_TRUE(view->FitTimerRunning());
    EXPECT_EQ(view->RefreshInterval(), 5000);
    // A second trigger stops both timers again.
    item->trigger();
    EXPECT_FALSE(view->RefreshTimerRunning());
    EXPECT_FALSE(view->FitTimerRunning());
    EXPECT_FALSE(item->isChecked());

    // A refresh time of 0 seconds still waits one second between reloads.
    doc->settings.RefreshZeit = 0;
    item->trigger();
    // RefreshInterval is in milliseconds, so a RefreshZeit of 0 comes out as 1000 rather than 0.
    EXPECT_EQ(view->RefreshInterval(), 1000);
    // Closing the child frame that holds the view stops its refresh timer as well.
    frame.ChildFrames()[0]->close();
    EXPECT_FALSE(view->RefreshTimerRunning()) << "the timers go with the window";
}

TEST_F(MapWindow, ThePaintStartsTheTimersWhenRefreshIsOn) {
    // Refresh is set in the settings directly, not through the action; the next paint alone must
    // start both timers.
    doc->settings.Refresh = true;
    view->grab();
    EXPECT_TRUE(view->RefreshTimerRunning());
    EXPECT_TRUE(view->FitTimerRunning());
}

TEST_F(MapWindow, TheMousePositionIsReadOutInTheStatusBar) {
    const QPoint at(view->width() / 2, view->height() / 2);
    QMouseEvent e(QEvent::MouseMove, QPointF(at), view->mapToGlobal(QPointF(at)), Qt::NoButton, Qt::NoButton,
                  Qt::NoModifier);
    QCoreApplication::sendEvent(view, &e);
    const QString text = frame.statusBar()->currentMessage();
    EXPECT_TRUE(text.contains(QStringLiteral("Re=")) && text.contains(QStringLiteral("Ho="))) << text.toStdString();
    // The points lie near x 3500010, so the readout at the centre of the window contains the
    // digits 35000.
    EXPECT_TRUE(text.contains(QStringLiteral("35000"))) << text.toStdString();
}

TEST_F(MapWindow, DisplaySwitchesAndCodingsAreCheckedAndStored) {
    // The checked state of this action follows settings.Gitter both before and after the trigger,
    // and the new value reaches the application settings at once.
    QAction* grid = frame.Action(32795);
    const bool before = doc->settings.Gitter;
    EXPECT_EQ(grid->isChecked(), before);
    grid->trigger();
    EXPECT_EQ(doc->settings.Gitter, !before);
    EXPECT_EQ(grid->isChecked(), !before);
    EXPECT_EQ(frame.App().settings.Gitter, !before);

    // Triggering this coding sets ViewCode to 0x01 and switches Punkte on.
    QAction* sats = frame.Action(32799);
    sats->trigger();
    EXPECT_EQ(doc->settings.ViewCode, 0x01);
    EXPECT_TRUE(doc->settings.Punkte) << "a coding shows the points";
    EXPECT_TRUE(sats->isChecked());
    EXPECT_FALSE(frame.Action(36036)->isEnabled()) << "differences need a comparison set";
}

TEST_F(MapWindow, TheRefreshMessagePaintsEveryViewAnew) {
    // Renderer().paints counts map draws, so it is compared before and after.
    const int before = view->Renderer().paints;
    // RefreshViews marks the view for a full redraw, which happens at the next grab.
    doc->Ui().RefreshViews();
    view->grab();
    EXPECT_GT(view->Renderer().paints, before);
    // A mere expose does not paint the map again.
    const int after = view->Renderer().paints;
    view->grab();
    EXPECT_EQ(view->Renderer().paints, after);
}

TEST_F(MapWindow, APointIsFlashedAndBecomesTheCurrentOne) {
    // Flashing point 1 also makes it the renderer's current point.
    view->FlashPoint(1);
    EXPECT_EQ(view->FlashedPoint(), 1);
    EXPECT_EQ(view->Renderer().currentPoint, 1);
    const QImage shown = view->grab().toImage();
    int px, py;
    // Screen position of the coordinates used for point 1; the box around it is 41 by 41 pixels.
    view->Renderer().tf.WorldToScreen(3500010, 5800000, px, py);
    int blue = 0;
    for (int x = px - 20; x <= px + 20; ++x)
        for (int y = py - 20; y <= py + 20; ++y)
            if ((shown.pixel(x, y) & 0xFFFFFF) == 0x0000FF) ++blue;
    // More than 10 of the 1681 pixels in the box must be blue.
    EXPECT_GT(blue, 10);
    // An index with no point leaves the current point unchanged.
    view->FlashPoint(99);  // no such point
    EXPECT_EQ(view->Renderer().currentPoint, 1);
}

TEST(RenderCommand, WritesAPictureOfTheRequestedSize) {
    CTempConfig config;
    const QString project = test::WriteThreePoints(config.Path(QStringLiteral("f.prj")));
    const QString out = config.Path(QStringLiteral("map.png"));
    QProcess cli;
    // The command-line renderer is run as a separate process with an explicit size, scale 1:1000
    // and labels.
    cli.start(QStringLiteral(KUVO_BUILD_DIR "/src/cli/kuvo-cli"),
              {QStringLiteral("render"), project, out, QStringLiteral("--size"), QStringLiteral("640x480"),
               QStringLiteral("--scale"), QStringLiteral("1000"), QStringLiteral("--labels")});
    // Waits at most 60000 ms for the process.
    ASSERT_TRUE(cli.waitForFinished(60000));
    EXPECT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
    const QImage image(out);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(640, 480));
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) dark += qGray(image.pixel(x, y)) < 100;
    EXPECT_GT(dark, 500) << "frame, labels and points";

    // Another scale, another picture.
    const QString out2 = config.Path(QStringLiteral("map2.png"));
    // Same size, same project and labels, but scale 1:2000, so the image must differ from the
    // first.
    cli.start(QStringLiteral(KUVO_BUILD_DIR "/src/cli/kuvo-cli"),
              {QStringLiteral("render"), project, out2, QStringLiteral("--size"), QStringLiteral("640x480"),
               QStringLiteral("--scale"), QStringLiteral("2000"), QStringLiteral("--labels")});
    ASSERT_TRUE(cli.waitForFinished(60000));
    EXPECT_NE(QImage(out2), image);

    // This run has no --size and asks for 1:1234; a non-zero exit code is expected.
    cli.start(QStringLiteral(KUVO_BUILD_DIR "/src/cli/kuvo-cli"),
              {QStringLiteral("render"), project, out, QStringLiteral("--scale"), QStringLiteral("1234")});
    ASSERT_TRUE(cli.waitForFinished(60000));
    EXPECT_NE(cli.exitCode(), 0) << "1:1234 is not in the scale table";
}

// A file opened beside a project of another zone is converted into the zone
// of its own first point; its caption names that zone, not the one the
// settings last held.
TEST_F(MapWindow, TheCaptionNamesTheZoneOfItsOwnProject) {
    const QString gpx = config.Path(QStringLiteral("Tour.gpx"));
    QFile file(gpx);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Two waypoints at longitudes 12.4 and 12.5; the document's meridian comes out as 12, unlike
    // the fixture's GK9° project.
    file.write(
        "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\">\n"
        "<wpt lat=\"50.1\" lon=\"12.4\"><name>A</name></wpt>\n"
        "<wpt lat=\"50.2\" lon=\"12.5\"><name>B</name></wpt>\n</gpx>\n");
    file.close();
    CKuvoDoc* tour = frame.OpenDocumentFile(gpx);
    ASSERT_NE(tour, nullptr);
    ASSERT_EQ(tour->project.meridian, 12);
    // The GPX document opens in the second child frame, at index 1.
    CKuvoView* tourView = frame.ChildFrames().at(1)->View();
    tourView->grab();
    // Settle lets queued events run before the caption is read.
    test::Settle();
    EXPECT_TRUE(tourView->Caption().contains(QStringLiteral("GK12°"))) << tourView->Caption().toStdString();
    EXPECT_TRUE(view->Caption().contains(QStringLiteral("GK9°"))) << view->Caption().toStdString();
}

// Undoing "alle Punkte löschen" brings the points back into view, as opening
// shows them, whatever the window showed before.
TEST_F(MapWindow, UndoingTheDeletionOfEveryPointShowsThePointsAgain) {
    // Zooms in first, so the later checks show that undo brings the points into view whatever the
    // window showed.
    view->ZoomIn(false);
    view->grab();
    frame.Action(36011)->trigger();  // alle Punkte löschen
    ASSERT_EQ(doc->project.Count(), 0);
    view->grab();
    frame.Action(57643)->trigger();  // Rückgängig
    ASSERT_EQ(doc->project.Count(), 3);
    view->grab();
    test::Settle();
    const CViewTransform& tf = view->Renderer().tf;
    // Each restored point must lie within the window's world bounds.
    for (const oPunkt& p : doc->project.Points()) {
        EXPECT_GE(p.x, tf.winMinX);
        EXPECT_LE(p.x, tf.winMaxX);
        EXPECT_GE(p.y, tf.winMinY);
        EXPECT_LE(p.y, tf.winMaxY);
    }
}

// The edit menu names the step its keys take back or do again, and offers
// them exactly while there is one.
TEST_F(MapWindow, TheUndoItemsNameTheirCommand) {
    QAction* undo = frame.Action(57643);
    QAction* redo = frame.Action(57644);
    // With no step taken yet there is nothing to undo.
    EXPECT_FALSE(undo->isEnabled());
    frame.Action(36011)->trigger();  // alle Punkte löschen
    // The undo text names the command and ends with a tab and the shortcut.
    EXPECT_EQ(undo->text(), QStringLiteral("&Rückgängig: alle Punkte löschen\tStrg+Z"));
    EXPECT_TRUE(undo->isEnabled());
    EXPECT_FALSE(redo->isEnabled());
    undo->trigger();
    EXPECT_EQ(doc->project.Count(), 3);
    // After the only step is undone, undo is disabled and redo offers the same command.
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_EQ(redo->text(), QStringLiteral("&Wiederherstellen: alle Punkte löschen\tStrg+Y"));
    ASSERT_TRUE(redo->isEnabled());
    redo->trigger();
    EXPECT_EQ(doc->project.Count(), 0);
}

// Moving the mouse over A, over nothing, then over B: B's tooltip measures
// to A; outside the frame the read-out and the tooltip go.
TEST_F(MapWindow, HoverShowsATooltipThatMeasuresToThePointBefore) {
    // The view is shown and exposed first so that QTest mouse moves reach it.
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
    QTest::mouseMove(view, PixelOf(0));
    // Over point 0 the tip names it; its text starts with its name "A" and a bar.
    EXPECT_EQ(view->TipPoint(), 0);
    EXPECT_TRUE(view->TooltipText().startsWith(QStringLiteral("A|"))) << view->TooltipText().toStdString();
    // The coordinate readout appears alongside the tooltip.
    EXPECT_TRUE(frame.statusBar()->currentMessage().contains(QStringLiteral("Re=")))
        << frame.statusBar()->currentMessage().toStdString();
    QTest::mouseMove(view, PixelOf(0) + QPoint(0, 40));
    // Forty pixels below A nothing is under the mouse, so TipPoint is -1.
    EXPECT_EQ(view->TipPoint(), -1);
    QTest::mouseMove(view, PixelOf(2));
    EXPECT_EQ(view->TipPoint(), 2);
    // Moving over nothing in between did not forget A: the tip for point 2 gives 20.00 m at 270.0°
    // to A.
    EXPECT_TRUE(view->TooltipText().contains(QStringLiteral("20.00m/270.0° zu A")))
        << view->TooltipText().toStdString();
    QTest::mouseMove(view, QPoint(2, 2));  // outside the frame
    // Outside the frame the status bar falls back to "Bereit".
    EXPECT_EQ(frame.statusBar()->currentMessage(), QStringLiteral("Bereit"));
}

// Dragging with the left button moves the map with the mouse: the world
// point that was under the button is under the mouse again after the paint.
TEST_F(MapWindow, DraggingMovesTheMapByTheMouseDelta) {
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
    // tf is a reference, so after the drag and paint it reads the moved transform.
    const CViewTransform& tf = view->Renderer().tf;
    // The drag moves 60 pixels right and 40 down.
    const QPoint from(200, 150), to(260, 190);
    double x0, y0;
    tf.ScreenToWorld(from.x(), from.y(), x0, y0);
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, from);
    // A move event carries NoButton as its button and LeftButton as the held buttons, as during a
    // drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(to), view->mapToGlobal(QPointF(to)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(view, &move);
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, to);
    view->grab();
    test::Settle();
    double x1, y1;
    tf.ScreenToWorld(to.x(), to.y(), x1, y1);
    // World width of one screen pixel; the world point may drift by at most one and a half of
    // these.
    const double pixel = tf.ScreenToWorldX(1) - tf.ScreenToWorldX(0);
    EXPECT_NEAR(x1, x0, 1.5 * pixel);
    EXPECT_NEAR(y1, y0, 1.5 * pixel);
}

// A double click in an area shows that area's information; afterwards the
// whole project is the current range again.
TEST(MapMouse, ADoubleClickShowsTheAreaUnderTheMouse) {
    test::CTempConfig config;
    CMainFrame frame;
    CKuvoDoc* doc = frame.OpenDocumentFile(test::WriteTestProject(config.Path(QStringLiteral("Felder.prj")), "Felder",
                                                                  {{3500000, 5800000, kTypeNewArea, "Acker"},
                                                                   {3500100, 5800000, kTypeAreaPoint, ""},
                                                                   {3500100, 5800100, kTypeAreaPoint, ""},
                                                                   {3500000, 5800100, kTypeAreaPoint, ""},
                                                                   {3500300, 5800000, kTypeNewArea, "Wiese"},
                                                                   {3500350, 5800000, kTypeAreaPoint, ""},
                                                                   {3500350, 5800050, kTypeAreaPoint, ""},
                                                                   {3500300, 5800050, kTypeAreaPoint, ""}}));
    ASSERT_NE(doc, nullptr);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    CKuvoView* view = frame.ChildFrames().at(0)->View();
    view->grab();
    int px, py;
    // The centre of the second area, which runs from 3500300 to 3500350 and from 5800000 to
    // 5800050.
    view->Renderer().tf.WorldToScreen(3500325, 5800025, px, py);
    QString shown;
    // The scripted answer collects every label's text from the dialog that appears and accepts it.
    test::CDialogScript script({[&](QDialog* d) {
        for (QLabel* l : d->findChildren<QLabel*>()) shown += l->text();
        d->accept();
    }});
    QTest::mouseDClick(view, Qt::LeftButton, Qt::NoModifier, QPoint(px, py));
    EXPECT_TRUE(shown.contains(QStringLiteral("Teilfläche:\tWiese (2)"))) << shown.toStdString();
    // The second area is 50 by 50, so 2500.0 m².
    EXPECT_TRUE(shown.contains(QStringLiteral("Fläche:\t\t2500.0 m²"))) << shown.toStdString();
    // Once the dialog is closed, selectedArea reads 0.
    EXPECT_EQ(doc->project.selectedArea, 0);
}

// After a bulk change (here deleting every point and undoing it) the point
// hovered before is forgotten: the next tooltip measures to nothing.
TEST_F(MapWindow, ABulkChangeForgetsThePointHoveredBefore) {
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
    QTest::mouseMove(view, PixelOf(0));
    // Hovering A and then moving off it would make A the point measured to, as in the hover case
    // above.
    QTest::mouseMove(view, PixelOf(0) + QPoint(0, 40));
    frame.Action(36011)->trigger();  // alle Punkte löschen
    frame.Action(57643)->trigger();  // Rückgängig
    view->grab();
    test::Settle();
    QTest::mouseMove(view, PixelOf(2));
    ASSERT_EQ(view->TipPoint(), 2);
    // Unlike that case, the tip for point 2 names no point to measure to after the delete and
    // undo.
    EXPECT_FALSE(view->TooltipText().contains(QStringLiteral(" zu "))) << view->TooltipText().toStdString();
}

// Repaints asked for in a burst draw the map once; a file that reloads
// shows its progress in the status bar and draws the map once, when it is
// read, however often a repaint is asked for meanwhile (tiles, timers).
TEST_F(MapWindow, ABurstOfRepaintsAndAReloadDrawTheMapOnce) {
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
    test::Settle();
    int before = view->Renderer().paints;
    // Fifty repaint requests in a row; after the event loop settles the paint counter must have
    // risen by exactly one.
    for (int i = 0; i < 50; ++i) view->Repaint();
    test::Settle();
    EXPECT_EQ(view->Renderer().paints, before + 1);

    // Writes n track points with latitude stepping 1e-5 from 52.1 at a fixed longitude, with seven
    // decimals; for example i = 3 gives 52.1000300. Truncate lets a rewrite with more points
    // replace the file.
    const auto writeTrack = [&](int n) {
        QString text = QStringLiteral("<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" creator=\"t\"><trk><trkseg>\n");
        for (int i = 0; i < n; ++i)
            text += QStringLiteral("<trkpt lat=\"%1\" lon=\"13.4\"></trkpt>\n").arg(52.1 + i * 1e-5, 0, 'f', 7);
        text += QStringLiteral("</trkseg></trk></gpx>\n");
        const QString path = config.Path(QStringLiteral("Spur.gpx"));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.toUtf8());
        return path;
    };
    const QString path = writeTrack(200);
    CKuvoDoc* track = frame.OpenDocumentFile(path);
    ASSERT_NE(track, nullptr);
    // The track opens in the last child frame.
    CKuvoView* trackView = frame.ChildFrames().back()->View();
    trackView->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(trackView));
    test::Settle();
    ASSERT_EQ(track->project.Count(), 200);

    writeTrack(5000);
    track->fileTime = 0;  // as if the logger had written since
    QStringList progress;
    int paintsWhileReading = 0;
    before = trackView->Renderer().paints;
    // Every status message that reports points read is kept, and paintsWhileReading records how
    // many paints the track view has made since `before` at the time of each message.
    QObject::connect(frame.statusBar(), &QStatusBar::messageChanged, trackView, [&](const QString& m) {
        if (m.contains(QStringLiteral("Punkte gelesen"))) progress << m;
        paintsWhileReading = trackView->Renderer().paints - before;
    });
    // A zero-interval timer asks for a repaint each time the event loop gets a turn, which only
    // happens while the reader hands control back.
    QTimer asking;
    QObject::connect(&asking, &QTimer::timeout, trackView, [&] { trackView->Repaint(); });
    asking.start(0);
    ASSERT_TRUE(track->ViewReload());
    asking.stop();
    EXPECT_FALSE(progress.isEmpty()) << "the reader gave the window turns";
    // Despite the requests and the progress messages, no paint happened while reading.
    EXPECT_EQ(paintsWhileReading, 0);
    EXPECT_EQ(track->project.Count(), 5000);
    test::Settle();
    // Waits 120 ms and settles again so that any delayed paint would be counted before the final
    // check.
    QTest::qWait(120);
    test::Settle();
    EXPECT_EQ(trackView->Renderer().paints, before + 1);
}

}  // namespace
}  // namespace kuvo
