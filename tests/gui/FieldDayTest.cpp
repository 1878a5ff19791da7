// A day in the field, in the window: drawing and measuring a field from the
// map, editing its corners, recording into a new project, undoing a change
// of the coordinate system, and the project's own data.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "../core/support/NmeaText.h"
#include "../core/support/Pty.h"
#include "../core/support/TestFiles.h"
#include "GuiTestSupport.h"
#include "MapWindowFixture.h"
#include "app/ChildFrame.h"
#include "app/Commands.h"
#include "app/MainFrame.h"
#include "dialogs/AlertDialog.h"
#include "dialogs/DlgComPort.h"
#include "dialogs/DlgKonfig.h"
#include "dialogs/DlgMesspunkt.h"
#include "dialogs/DlgProjektdaten.h"
#include "doc/FormatCommands.h"
#include "doc/KuvoDoc.h"
#include "doc/Recording.h"
#include "formats/CoordinateList.h"
#include "mapview/PointCommands.h"
#include "view/KuvoView.h"

namespace kuvo {
namespace {

using test::MapWindow;

QPoint PixelAt(CKuvoView* view, double x, double y) {
    int px, py;
    view->Renderer().tf.WorldToScreen(x, y, px, py);
    return {px, py};
}

bool InWindow(const CViewTransform& tf, double x, double y) {
    return x >= tf.winMinX && x <= tf.winMaxX && y >= tf.winMinY && y <= tf.winMaxY;
}

// A field drawn point by point from the context menu is measured by the
// first double click, and the caption marks the project changed at once.
TEST_F(MapWindow, AFieldDrawnFromTheMapIsFoundByTheFirstDoubleClick) {
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
    doc->SetModified(false);
    frame.RefreshViews();
    view->grab();
    EXPECT_FALSE(frame.ChildFrames()[0]->isWindowModified());

    const double x0 = 3500000, y0 = 5800000;
    view->ContextCommand(kCmdNewArea, PixelAt(view, x0, y0 - 4), -1);
    view->ContextCommand(kCmdSetAreaPoint, PixelAt(view, x0 + 20, y0 - 4), -1);
    view->ContextCommand(kCmdSetAreaPoint, PixelAt(view, x0 + 20, y0 + 4), -1);
    view->ContextCommand(kCmdSetAreaPoint, PixelAt(view, x0, y0 + 4), -1);
    view->grab();
    test::Settle();
    EXPECT_TRUE(frame.ChildFrames()[0]->isWindowModified()) << "the caption's mark";

    QString shown;
    test::CDialogScript script({[&](QDialog* d) {
        for (QLabel* l : d->findChildren<QLabel*>()) shown += l->text();
        d->accept();
    }});
    QTest::mouseDClick(view, Qt::LeftButton, Qt::NoModifier, PixelAt(view, x0 + 10, y0));
    EXPECT_TRUE(shown.contains(QStringLiteral("Fläche:"))) << shown.toStdString();
    EXPECT_FALSE(shown.contains(QStringLiteral("Teilflächen"))) << shown.toStdString();
    EXPECT_EQ(script.Answered(), 1);
}

// "Bearbeiten" on the corner before a hole and on its copy after it: a new
// name, the field's area unchanged, and the caption marked.
TEST(FieldDay, RenamingTheCornersAroundAHoleKeepsTheField) {
    test::CTempConfig config;
    CMainFrame frame;
    frame.resize(1000, 700);
    CKuvoDoc* doc = frame.OpenDocumentFile(test::WriteTestProject(config.Path(QStringLiteral("Loch.prj")), "Loch",
                                                                  {{3500000, 5800000, kTypeNewArea, "A"},
                                                                   {3500100, 5800000, kTypeAreaPoint, "B"},
                                                                   {3500100, 5800100, kTypeAreaPoint, "C"},
                                                                   {3500000, 5800100, kTypeAreaPoint, "D"},
                                                                   {3500040, 5800040, kTypeSubtraction, "H1"},
                                                                   {3500060, 5800040, kTypeSubtraction, "H2"},
                                                                   {3500060, 5800060, kTypeSubtraction, "H3"},
                                                                   {3500040, 5800040, kTypeSubtraction, "H1"},
                                                                   {3500000, 5800100, kTypeAreaPoint, "D"}}));
    ASSERT_NE(doc, nullptr);
    CKuvoView* view = frame.ChildFrames().at(0)->View();
    view->grab();
    doc->project.Recompute(Remeasure::kExtentAndFigures);
    const double area = doc->project.area;
    ASSERT_NEAR(area, 10000 - 200, 1);
    for (const int index : {3, 8}) {
        test::CDialogScript script({[](QDialog* d) {
            auto* dialog = static_cast<CDlgMesspunkt*>(d);
            dialog->NameEdit()->setText(QStringLiteral("D2"));
            dialog->OkButton()->click();
        }});
        view->EditPoint(index);
        EXPECT_EQ(script.Answered(), 1);
        EXPECT_EQ(doc->project.Points()[static_cast<std::size_t>(index)].type, kTypeAreaPoint) << index;
        EXPECT_EQ(doc->project.Points()[static_cast<std::size_t>(index)].name.view(), "D2") << index;
        doc->project.Recompute(Remeasure::kExtentAndFigures);
        EXPECT_DOUBLE_EQ(doc->project.area, area) << index;
    }
    view->grab();
    test::Settle();
    EXPECT_TRUE(frame.ChildFrames()[0]->isWindowModified());
}

// K: geographic, OK; Ctrl+Z: the Gauss-Krüger points are back and the map
// shows them, not the window of the degrees.
TEST_F(MapWindow, AnUndoBackIntoTheFormerSystemShowsThePoints) {
    test::CDialogScript konfig({[](QDialog* d) {
        auto* dialog = static_cast<CDlgKonfig*>(d);
        dialog->ProjectionList()->setCurrentIndex(0);  // "geographisch"
        dialog->accept();
    }});
    QTest::keyClick(view, Qt::Key_K);
    ASSERT_EQ(konfig.Answered(), 1);
    ASSERT_EQ(doc->project.koorType, kGeographic);
    view->grab();
    frame.Action(ID_EDIT_UNDO)->trigger();
    ASSERT_EQ(doc->project.koorType, kGaussKrueger);
    view->grab();
    test::Settle();
    const CViewTransform& tf = view->Renderer().tf;
    for (const oPunkt& p : doc->project.Points()) EXPECT_TRUE(InWindow(tf, p.x, p.y)) << p.name.str();
    EXPECT_FALSE(view->Caption().endsWith(QStringLiteral("1:0"))) << view->Caption().toStdString();
    EXPECT_TRUE(view->Caption().contains(QStringLiteral("GK9°"))) << view->Caption().toStdString();
}

// Recording into a new project: the map fits the first position, the zone
// is that of the position, and "Position folgen" keeps the newest point in
// view as the receiver moves on.
TEST(FieldDay, RecordingIntoANewProjectShowsAndFollowsThePositions) {
    test::CTempConfig config;
    CMainFrame frame;
    frame.resize(1000, 700);
    frame.show();
    // Gauss-Krüger with the meridian of a project opened before, zones away.
    frame.App().settings.KoordSystem = kGaussKrueger;
    frame.App().settings.ZentralMeridian = 3;
    frame.Action(ID_FILE_NEW)->trigger();
    CKuvoDoc* doc = frame.ActiveDocument();
    ASSERT_NE(doc, nullptr);
    CKuvoView* view = frame.ChildFrames().at(0)->View();
    view->grab();

    test::CPty pty;
    frame.Action(36093)->trigger();  // "COM Port"
    CDlgComPort* d = view->ComPortDialog();
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->FollowBox()->isChecked()) << "on by default";
    d->PortList()->setEditText(QString::fromStdString(pty.Path()));
    d->StartButton()->click();
    ASSERT_TRUE(d->Recording()) << d->MessageText()->text().toStdString();
    // 13.4 E: Gauss-Krüger zone 4, meridian 12.
    const std::string first = test::Gga({.time = "120000.00", .lat = 51.0, .lon = 13.4}) + "\r\n";
    for (int i = 0; i < 50 && doc->project.Count() < 1; ++i) {
        pty.Write(first);
        QTest::qWait(100);
    }
    ASSERT_EQ(doc->project.Count(), 1);
    view->grab();
    test::Settle();
    EXPECT_EQ(doc->project.meridian, 12);
    EXPECT_EQ(static_cast<int>(doc->project.Points()[0].x / 1000000), 4);
    EXPECT_TRUE(view->Caption().contains(QStringLiteral("GK12°"))) << view->Caption().toStdString();
    const CViewTransform& tf = view->Renderer().tf;
    EXPECT_TRUE(InWindow(tf, doc->project.Points()[0].x, doc->project.Points()[0].y));
    EXPECT_LT(tf.winMaxX - tf.winMinX, 1000) << "fitted to the point, not the empty window";
    d->StartButton()->click();  // stop

    // The receiver walks east out of the window: the window goes with it,
    // keeping its size.
    const double width = tf.winMaxX - tf.winMinX;
    for (int i = 1; i <= 12; ++i) {
        oPunkt p = doc->project.Points()[0];
        p.x += i * width / 5;
        p.type = kTypeLine;
        doc->project.AddPoint(p);
        view->RecordedPoint(doc->project.Count() - 1, false);
        view->KeepPointInView(doc->project.Count() - 1);
        view->grab();
        EXPECT_TRUE(InWindow(tf, p.x, p.y)) << i;
        EXPECT_NEAR(tf.winMaxX - tf.winMinX, width, width * 1e-9) << i;
    }
}

// Points imported into a new project are shown at once, not the empty
// window the new project was drawn in.
TEST(FieldDay, AnImportIntoANewProjectShowsItsPoints) {
    test::CTempConfig config;
    CMainFrame frame;
    frame.resize(1000, 700);
    frame.App().settings.KoordSystem = kGaussKrueger;
    frame.Action(ID_FILE_NEW)->trigger();
    CKuvoDoc* doc = frame.ActiveDocument();
    ASSERT_NE(doc, nullptr);
    CKuvoView* view = frame.ChildFrames().at(0)->View();
    view->grab();
    const std::string list = ToPath(config.Path(QStringLiteral("punkte.asc")));
    basetest::WriteBytes(list, "A 3512000 5800000 100 <Ezp>\r\nB 3512080 5800040 100 <Ezp>\r\n");
    ASSERT_TRUE(RunImport(*doc, ReadCoordinateList, list, ReadOptionsFor(*doc, list)));
    view->grab();
    const CViewTransform& tf = view->Renderer().tf;
    ASSERT_EQ(doc->project.Count(), 2);
    for (const oPunkt& p : doc->project.Points()) EXPECT_TRUE(InWindow(tf, p.x, p.y)) << p.name.str();
    EXPECT_LT(tf.winMaxX - tf.winMinX, 1000);
}

// The dialog tells after a few seconds what the port delivers when no
// position comes: here bytes at the wrong baud rate.
TEST(FieldDay, ThePortDialogSaysWhatArrivesWhenNoPositionDoes) {
    test::CTempConfig config;
    CMainFrame frame;
    frame.show();
    frame.Action(ID_FILE_NEW)->trigger();
    CKuvoView* view = frame.ChildFrames().at(0)->View();
    view->grab();
    test::CPty pty;
    frame.Action(36093)->trigger();  // "COM Port"
    CDlgComPort* d = view->ComPortDialog();
    ASSERT_NE(d, nullptr);
    d->PortList()->setEditText(QString::fromStdString(pty.Path()));
    d->StartButton()->click();
    ASSERT_TRUE(d->Recording());
    QString warning;
    for (int i = 0; i < 100 && warning.isEmpty(); ++i) {
        pty.Write("\x81\xF3\x17\xA0\xFE\x03\x9B\xC4\x11\xE0");
        QTest::qWait(100);
        if (d->WarningText()->isVisible()) warning = d->WarningText()->text();
    }
    EXPECT_TRUE(warning.contains(QStringLiteral("Baudrate prüfen"))) << warning.toStdString();
    EXPECT_TRUE(warning.startsWith(QStringLiteral("Seit "))) << warning.toStdString();
}

// "Projektdaten": the farm in several words and the target area come back
// from the file, and the protocol compares with the target.
TEST_F(MapWindow, TheProjectDataAreEnteredInTheirDialogAndSurviveASave) {
    QAction* action = frame.Action(36202);
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->text(), QStringLiteral("Projektdaten..."));
    test::CDialogScript script({[](QDialog* d) {
        auto* dialog = static_cast<CDlgProjektdaten*>(d);
        dialog->FarmEdit()->setText(QStringLiteral("Hof Meier"));
        dialog->DistrictEdit()->setText(QStringLiteral("Flur 3, Flurstück 45/2"));
        dialog->TargetEdit()->setText(QStringLiteral("2,5 ha"));
        EXPECT_EQ(dialog->TargetHint()->text(), QStringLiteral("= 25000.00 m² = 2.5000 ha"));
        dialog->TargetEdit()->setText(QStringLiteral("zwei"));
        dialog->accept();  // refused: not a target area
        EXPECT_TRUE(dialog->isVisible());
        dialog->TargetEdit()->setText(QStringLiteral("25000"));
        dialog->RuleList()->setCurrentIndex(3);
        dialog->accept();
    }});
    action->trigger();
    ASSERT_EQ(script.Answered(), 1);
    EXPECT_EQ(doc->project.betrieb, "Hof Meier");
    EXPECT_EQ(doc->project.flur, "Flur 3, Flurst\374ck 45/2");
    EXPECT_EQ(doc->project.soll, 25000);
    EXPECT_EQ(doc->project.tolMode, 3);
    EXPECT_TRUE(doc->IsModified());

    frame.Action(ID_FILE_SAVE)->trigger();
    ASSERT_FALSE(doc->IsModified());
    const std::string path = doc->pathName;
    frame.Action(ID_FILE_CLOSE)->trigger();
    ASSERT_EQ(frame.DocumentCount(), 0);
    CKuvoDoc* again = frame.OpenDocumentFile(FromPath(path));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->project.betrieb, "Hof Meier");
    EXPECT_EQ(again->project.flur, "Flur 3, Flurst\374ck 45/2");
    EXPECT_EQ(again->project.soll, 25000);
    EXPECT_EQ(again->project.tolMode, 3);
}

}  // namespace
}  // namespace kuvo
