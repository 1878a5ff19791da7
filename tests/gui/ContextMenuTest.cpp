// The map's context menu: what each command does to the project and the map.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "GuiTestSupport.h"
#include "MapWindowFixture.h"
#include "dialogs/AlertDialog.h"
#include "dialogs/DlgKonfig.h"
#include "dialogs/DlgMesspunkt.h"
#include <QComboBox>
#include <QLineEdit>
#include "mapview/PointCommands.h"
#include "mapview/ViewTransform.h"
#include "model/ProjectFile.h"

namespace kuvo {
namespace {

using test::MapWindow;

// Catches what the program hands to the browser.
class CUrlCatcher : public QObject {
    Q_OBJECT
public:
    // While it exists, https URLs that QDesktopServices opens go to Open instead of a browser. The
    // destructor unregisters the handler, so later tests are not caught.
    CUrlCatcher() { QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "Open"); }
    ~CUrlCatcher() override { QDesktopServices::unsetUrlHandler(QStringLiteral("https")); }
    QStringList urls;
public slots:
    void Open(const QUrl& url) { urls << QString::fromLatin1(url.toEncoded()); }
};

// Finds the action whose data holds the command id, or returns nullptr when no action carries it.
QAction* ActionOf(QMenu& menu, int id) {
    for (QAction* a : menu.actions())
        if (a->data().toInt() == id) return a;
    return nullptr;
}

// Empty is 60 pixels below point 0 and is used as a click with no point under it. World turns a
// screen pixel into project coordinates through the renderer's transform.
class ContextMenu : public MapWindow {
protected:
    QPoint Empty() const { return PixelOf(0) + QPoint(0, 60); }
    double WindowWidth() const { return view->Renderer().tf.winMaxX - view->Renderer().tf.winMinX; }
    void World(const QPoint& p, double& x, double& y) const { view->Renderer().tf.ScreenToWorld(p.x(), p.y(), x, y); }
};

// With no point (-1) the menu has 16 actions, and the commands that need a point are disabled.
// Setting followName to "B" makes Follow checked only on the menu built for point 1.
TEST_F(ContextMenu, ItemsAreEnabledAndCheckedByThePointUnderTheMouse) {
    std::unique_ptr<QMenu> none(view->BuildContextMenu(-1));
    EXPECT_EQ(none->actions().size(), 16);
    EXPECT_EQ(ActionOf(*none, kCmdNewArea)->text(), QStringLiteral("neue Fläche anfangen"));
    for (int id : {kCmdEditPoint, kCmdDeletePoint, kCmdCopyToOther})
        EXPECT_FALSE(ActionOf(*none, id)->isEnabled()) << id;
    for (int id : {kCmdSetPoint, kCmdCentre1000, kCmdWebMap}) EXPECT_TRUE(ActionOf(*none, id)->isEnabled()) << id;

    view->followName = "B";
    std::unique_ptr<QMenu> onA(view->BuildContextMenu(0)), onB(view->BuildContextMenu(1));
    EXPECT_TRUE(ActionOf(*onA, kCmdEditPoint)->isEnabled());
    EXPECT_TRUE(ActionOf(*onA, kCmdDeletePoint)->isEnabled());
    EXPECT_FALSE(ActionOf(*onA, kCmdCopyToOther)->isEnabled()) << "only one project is open";
    EXPECT_FALSE(ActionOf(*onA, kCmdFollow)->isChecked());
    EXPECT_TRUE(ActionOf(*onB, kCmdFollow)->isChecked());
}

TEST_F(ContextMenu, SettingCommandsAppendAPointAtTheClickOrOnThePointHit) {
    // Each case holds a command, whether it is clicked on point 1 or on empty space, the point
    // type expected, and whether the command stores an undo copy.
    struct Case {
        int id;
        bool onPoint;
        int type;
        bool undoCopy;
    };
    // kCmdSetPoint takes its type from defPkt, which is why that case expects 20.
    doc->settings.defPkt = 20;
    for (const Case c : {Case{kCmdSetPoint, false, 20, false}, Case{kCmdSetAreaPoint, true, kTypeAreaPoint, false},
                         Case{kCmdNewArea, false, kTypeNewArea, true}, Case{kCmdSetLinePoint, false, kTypeLine, false},
                         Case{kCmdNewLine, true, kTypeNewLine, true}}) {
        SCOPED_TRACE(c.id);
        doc->SetModified(false);
        doc->history.Clear();
        const int before = doc->project.Count();
        // On a point, the new point copies point 1's x and y and has height 100. Off a point, it
        // gets the clicked world position and height 0.
        const QPoint at = c.onPoint ? PixelOf(1) : Empty();
        view->ContextCommand(c.id, at, c.onPoint ? 1 : -1);
        ASSERT_EQ(doc->project.Count(), before + 1);
        const oPunkt& p = doc->project.Points().back();
        EXPECT_EQ(p.type, c.type);
        // New points are named by the new count, so a project of 3 points gains "4".
        EXPECT_EQ(p.name.view(), std::to_string(before + 1));
        EXPECT_EQ(p.solution, 2);
        EXPECT_GT(p.time, 2460000.0);
        if (c.onPoint) {
            EXPECT_EQ(p.x, doc->project.Points()[1].x);
            EXPECT_EQ(p.y, doc->project.Points()[1].y);
            EXPECT_EQ(p.height, 100.0f);
        } else {
            double x, y;
            World(at, x, y);
            EXPECT_DOUBLE_EQ(p.x, x);
            EXPECT_DOUBLE_EQ(p.y, y);
            EXPECT_EQ(p.height, 0.0f);
        }
        EXPECT_TRUE(doc->IsModified());
        // The history was cleared before the command, so a command that stores no copy leaves a
        // Newest of 0 points. New area and new line store the project as it was, with `before`
        // points.
        EXPECT_EQ(doc->history.Newest().Count(), c.undoCopy ? before : 0)
            << "the undo copy holds the project before the point";
    }
    // One undo takes back the new area with its first point.
    const int before = doc->project.Count();
    // The area-point commands store no undo copy, so one Undo goes back to the copy that the
    // new-area command took and drops all three points.
    view->ContextCommand(kCmdNewArea, Empty(), -1);
    view->ContextCommand(kCmdSetAreaPoint, Empty() + QPoint(30, 0), -1);
    view->ContextCommand(kCmdSetAreaPoint, Empty() + QPoint(30, 30), -1);
    doc->Undo();
    EXPECT_EQ(doc->project.Count(), before);
}

TEST_F(ContextMenu, CentringSetsTheScaleAroundTheClickOrThePoint) {
    // Searches the scale table from index 1 for an exact denominator; -1 means it is not there.
    auto indexOf = [](double denominator) {
        for (int i = 1; i < kScaleEndIndex; ++i)
            if (ScaleEntry(i) == denominator) return i;
        return -1;
    };
    struct Case {
        double from;
        int id;
        double factor;
        double to;
    };
    // The factor is the ratio of the new scale to the old one. For example, 10000 to 1000 shrinks
    // the window width to a tenth, and 1000 to 10000 makes it ten times wider.
    for (const Case c : {Case{25000, kCmdCentre100000, 2.0, 50000}, Case{10000, kCmdCentre1000, 0.1, 1000},
                         Case{10000, kCmdCentre1000000, 25.0, 250000}, Case{1000, kCmdCentre10000, 10.0, 10000}}) {
        SCOPED_TRACE(c.to);
        view->ChooseScale(indexOf(c.from));
        // The view is rendered before the width is read and again before CurrentScale is checked.
        view->grab();
        const double width = WindowWidth();
        const QPoint at = Empty();
        double x, y;
        World(at, x, y);
        view->ContextCommand(c.id, at, -1);
        CViewTransform& tf = view->Renderer().tf;
        EXPECT_NEAR(WindowWidth(), width * c.factor, 1e-6 * width);
        EXPECT_NEAR((tf.winMinX + tf.winMaxX) / 2, x, 1e-6);
        EXPECT_NEAR((tf.winMinY + tf.winMaxY) / 2, y, 1e-6);
        // The project's extent follows the new window edges.
        EXPECT_EQ(doc->project.minX, tf.winMinX);
        EXPECT_EQ(doc->project.maxY, tf.winMaxY);
        EXPECT_EQ(doc->settings.Masstab, indexOf(c.to));
        // The chosen scale is also written to the application settings, not only to the document.
        EXPECT_EQ(frame.App().settings.Masstab, indexOf(c.to)) << "stored";
        view->grab();
        // The scale measured after rendering may differ by up to 0.2 percent.
        EXPECT_NEAR(tf.CurrentScale(), c.to, c.to * 0.002);
    }
    // On a point, the point is the centre.
    view->ContextCommand(kCmdCentre1000, PixelOf(2), 2);
    const CViewTransform& tf = view->Renderer().tf;
    EXPECT_NEAR((tf.winMinX + tf.winMaxX) / 2, doc->project.Points()[2].x, 1e-6);
}

// From the automatic scale the width changes by 1000 divided by the scale shown. Both the window
// and the project extent must keep their minimum below their maximum.
TEST_F(ContextMenu, CentringFromTheAutomaticScaleKeepsTheWindowTheRightWayRound) {
    ASSERT_EQ(doc->settings.Masstab, kScaleAutoIndex);
    const double shown = view->Renderer().tf.CurrentScale();
    const double width = WindowWidth();
    view->ContextCommand(kCmdCentre1000, PixelOf(1), 1);
    const CViewTransform& tf = view->Renderer().tf;
    EXPECT_LT(tf.winMinX, tf.winMaxX);
    EXPECT_LT(doc->project.minY, doc->project.maxY);
    EXPECT_NEAR(WindowWidth(), width * 1000 / shown, 1e-3 * width);
    view->grab();
    EXPECT_NEAR(tf.CurrentScale(), 1000, 2);
}

TEST_F(ContextMenu, FollowSwitchesOnAndOffOnThePoint) {
    view->ContextCommand(kCmdFollow, PixelOf(1), 1);
    EXPECT_EQ(view->followName, "B");
    // Follow on another point moves to that point's name. Following the same point again clears
    // the name to an empty string.
    view->ContextCommand(kCmdFollow, PixelOf(2), 2);
    EXPECT_EQ(view->followName, "C");
    view->ContextCommand(kCmdFollow, PixelOf(2), 2);
    EXPECT_EQ(view->followName, "");
}

TEST_F(ContextMenu, DeleteAsksFirstAndForgetsThePointHoveredBefore) {
    // Hover B, then empty space: B is the reference of the next tooltip.
    QTest::mouseMove(view, PixelOf(1));
    QTest::mouseMove(view, Empty());
    ASSERT_EQ(view->LastMoveHit(), 1);
    QString asked;
    // Builds a dialog handler that records the question and clicks the button at the given index.
    // Each script lives in its own block, so it has ended before the checks run.
    auto answer = [&](int button) {
        return [&asked, button](QDialog* d) {
            auto* alert = qobject_cast<CAlertDialog*>(d);
            ASSERT_NE(alert, nullptr);
            asked = alert->TextLabel()->text();
            alert->Button(button)->click();
        };
    };
    {
        test::CDialogScript script({answer(1)});  // "Nein"
        view->ContextCommand(kCmdDeletePoint, PixelOf(1), 1);
    }
    // Answering "Nein" leaves all three points and the modified flag untouched.
    EXPECT_EQ(asked, QStringLiteral("Punkt 'B' löschen?"));
    EXPECT_EQ(doc->project.Count(), 3);
    EXPECT_FALSE(doc->IsModified());
    {
        test::CDialogScript script({answer(0)});  // "Ja"
        view->ContextCommand(kCmdDeletePoint, PixelOf(1), 1);
    }
    // Answering "Ja" removes B, so C moves to index 1; the document is marked modified and one
    // Undo restores B.
    ASSERT_EQ(doc->project.Count(), 2);
    EXPECT_EQ(doc->project.Points()[1].name.view(), "C");
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(view->LastMoveHit(), -1);
    doc->Undo();
    EXPECT_EQ(doc->project.Count(), 3);
}

TEST_F(ContextMenu, ARightClickOnAPointRunsTheChosenCommand) {
    const int before = doc->project.Count();
    // The timer fires while the right-click menu is open and blocking. It picks the line-point
    // command and confirms it with Return. If no popup is open it does nothing, and the count
    // check below fails.
    QTimer::singleShot(50, [] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return;
        QAction* a = ActionOf(*menu, kCmdSetLinePoint);
        menu->setActiveAction(a);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    QTest::mouseClick(view, Qt::RightButton, Qt::NoModifier, PixelOf(2));
    ASSERT_EQ(doc->project.Count(), before + 1);
    // The line point copies point 2's position, and point 2 becomes the current point.
    EXPECT_EQ(doc->project.Points().back().type, kTypeLine);
    EXPECT_EQ(doc->project.Points().back().x, doc->project.Points()[2].x);
    EXPECT_EQ(view->currentPoint, 2);
}

TEST_F(ContextMenu, CopyGoesToTheOtherProjectOnlyWhenBothShareTheSystem) {
    // The second project opened becomes secondProject, and this document stays firstProject. Copy
    // is enabled only with both open.
    CKuvoDoc* other = frame.OpenDocumentFile(test::WriteTestProject(config.Path(QStringLiteral("Zwei.prj")), "Zwei",
                                                                    {{3500100, 5800100, kTypeSingle, "Z"}}));
    ASSERT_NE(other, nullptr);
    ASSERT_EQ(frame.App().firstProject, doc);
    ASSERT_EQ(frame.App().secondProject, other);
    std::unique_ptr<QMenu> menu(view->BuildContextMenu(1));
    EXPECT_TRUE(ActionOf(*menu, kCmdCopyToOther)->isEnabled());
    // The copy appends B to the other project, marks it modified and leaves the source at 3
    // points.
    view->ContextCommand(kCmdCopyToOther, PixelOf(1), 1);
    ASSERT_EQ(other->project.Count(), 2);
    EXPECT_EQ(other->project.Points()[1].name.view(), "B");
    EXPECT_TRUE(other->IsModified());
    EXPECT_EQ(doc->project.Count(), 3);

    // Once the systems differ, the item is disabled and running the command anyway adds nothing.
    other->project.koorType = kUtm;
    std::unique_ptr<QMenu> again(view->BuildContextMenu(1));
    EXPECT_FALSE(ActionOf(*again, kCmdCopyToOther)->isEnabled());
    view->ContextCommand(kCmdCopyToOther, PixelOf(1), 1);
    EXPECT_EQ(other->project.Count(), 2);
}

// Runs "Bearbeiten" on point index with the dialog driven by `step`.
void EditWith(CKuvoView* view, int index, std::function<void(CDlgMesspunkt*)> step) {
    // The script's single handler casts the dialog to the point dialog and runs `step` on it.
    // Answered equal to 1 checks that exactly one dialog opened.
    test::CDialogScript script({[step](QDialog* d) {
        auto* dialog = qobject_cast<CDlgMesspunkt*>(d);
        ASSERT_NE(dialog, nullptr);
        step(dialog);
    }});
    view->ContextCommand(kCmdEditPoint, QPoint(), index);
    EXPECT_EQ(script.Answered(), 1);
}

// The point names in order, so that whole lists can be compared in one assertion.
std::vector<std::string> Names(const CFlaeche& f) {
    std::vector<std::string> names;
    for (const oPunkt& p : f.Points()) names.push_back(p.name.str());
    return names;
}

TEST_F(ContextMenu, AnEditConfirmedWithOkStaysAndCanBeUndone) {
    // After OK the rename stays and the document is marked modified. One Undo brings back "B".
    doc->SetModified(false);
    EditWith(view, 1, [](CDlgMesspunkt* d) {
        d->NameEdit()->setText(QStringLiteral("Brunnen"));
        d->OkButton()->click();
    });
    EXPECT_EQ(Names(doc->project), (std::vector<std::string>{"A", "Brunnen", "C"}));
    EXPECT_TRUE(doc->IsModified()) << "or the edit is lost on closing without a question";
    doc->Undo();
    EXPECT_EQ(Names(doc->project), (std::vector<std::string>{"A", "B", "C"}));
}

TEST_F(ContextMenu, AnEditEndedWithoutOkTakesBackEverythingTheDialogDid) {
    // Renaming, setting and deleting inside the dialog and then cancelling must leave both the
    // names and the modified flag as they were.
    doc->SetModified(false);
    EditWith(view, 1, [](CDlgMesspunkt* d) {
        d->NameEdit()->setText(QStringLiteral("Brunnen"));
        d->SetButton()->click();
        d->DeleteButton()->click();
        d->CancelButton()->click();
    });
    EXPECT_EQ(Names(doc->project), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_FALSE(doc->IsModified());
}

TEST_F(ContextMenu, AfterSteppingOrDeletingInTheDialogNoOtherPointIsOverwritten) {
    // Area points: the edit stores an area point back when the dialog ends.
    doc->project.EditPoints([&](oPunkt& p) { p.type = kTypeAreaPoint; });
    doc->project.Edit(0)->type = kTypeNewArea;
    doc->project.Recompute(Remeasure::kExtentAndFigures);
    EditWith(view, 1, [](CDlgMesspunkt* d) {
        d->DeleteButton()->click();  // B goes; the dialog shows C as point 2
        d->OkButton()->click();
    });
    EXPECT_EQ(Names(doc->project), (std::vector<std::string>{"A", "C"}));

    // Stepping from A to the next point and confirming must not write A's data over C.
    EditWith(view, 0, [](CDlgMesspunkt* d) {
        d->NextButton()->click();
        d->OkButton()->click();
    });
    EXPECT_EQ(Names(doc->project), (std::vector<std::string>{"A", "C"}));
}

TEST_F(ContextMenu, SearchOpensThePointDialogOnTheCurrentPoint) {
    QString title;
    auto capture = [&title](QDialog* d) {
        title = d->windowTitle();
        d->reject();
    };
    {
        test::CDialogScript script({capture});
        frame.Action(kCmdSearch)->trigger();
    }
    // The title shows the current point's number counted from 1, with the point count in brackets.
    // Setting currentPoint to 2 gives "Meßpunkt 3 (3)".
    EXPECT_EQ(title, QStringLiteral("Meßpunkt 1 (3)"));
    view->currentPoint = 2;
    {
        test::CDialogScript script({capture});
        frame.Action(kCmdSearch)->trigger();
    }
    EXPECT_EQ(title, QStringLiteral("Meßpunkt 3 (3)"));
}

TEST_F(ContextMenu, KonfigurationConvertsTheProjectFitsTheMapAndIsUndoneInOneStep) {
    const std::vector<oPunkt> before(doc->project.Points().begin(), doc->project.Points().end());
    test::CDialogScript script({[](QDialog* d) {
        auto* dialog = qobject_cast<CDlgKonfig*>(d);
        ASSERT_NE(dialog, nullptr);
        dialog->ProjectionList()->setCurrentIndex(0);  // "geographisch"
        dialog->OkButton()->click();
    }});
    // The K key opens the configuration dialog, and the script picks the first projection and
    // confirms it.
    QTest::keyClick(view, Qt::Key_K);
    ASSERT_EQ(script.Answered(), 1);
    EXPECT_EQ(doc->project.koorType, kGeographic);
    // After conversion, y holds the latitude in degrees.
    EXPECT_NEAR(doc->project.Points()[0].y, 52.3, 0.1);
    EXPECT_TRUE(doc->IsModified());
    view->grab();
    const CViewTransform& tf = view->Renderer().tf;
    EXPECT_TRUE(tf.Geographic());
    EXPECT_LT(tf.winMinX, doc->project.Points()[0].x) << "the map shows the converted project";
    EXPECT_GT(tf.winMaxX, doc->project.Points()[2].x);

    // One Undo restores the system and the exact coordinates of all three points.
    doc->Undo();
    ASSERT_EQ(doc->project.Count(), 3);
    EXPECT_EQ(doc->project.koorType, kGaussKrueger);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(doc->project.Points()[i].x, before[i].x);
        EXPECT_EQ(doc->project.Points()[i].y, before[i].y);
    }
}

// A geographic project, so that the position text is known exactly.
class WebMap : public ::testing::Test {
protected:
    // Builds a geographic project with meridian 0 and four points. Their names and codes hold
    // brackets, '#', '&', '=' and non-ASCII bytes, and two points have an empty name. The project
    // is written, opened in a 1000 by 700 frame and rendered once, so that the transform is laid
    // out.
    void SetUp() override {
        CFlaeche f;
        f.koorType = kGeographic;
        f.meridian = 0;
        auto add = [&f](double lon, double lat, const char* name, const char* code) {
            oPunkt p;
            p.x = lon;
            p.y = lat;
            p.type = kTypeSingle;
            p.name = name;
            p.code = code;
            f.AddPoint(p);
        };
        add(13.4, 52.1, "Brunnen (alt)", "");
        add(13.41, 52.101, "Brunnen #3 & Co=\xE9\x01", "");
        add(13.42, 52.102, "", "GC1&x=1#");
        add(-3.5, -12.25, "", "");
        f.Recompute(Remeasure::kExtentAndFigures);
        const QString path = config.Path(QStringLiteral("Geo.prj"));
        ASSERT_EQ(WriteProject(f, ToPath(path), kProjectVersion, oSettings{}), 1);
        frame.resize(1000, 700);
        frame.show();
        doc = frame.OpenDocumentFile(path);
        ASSERT_NE(doc, nullptr);
        view = frame.ChildFrames().at(0)->View();
        view->grab();
    }
    test::CTempConfig config;
    CMainFrame frame;
    CKuvoDoc* doc = nullptr;
    CKuvoView* view = nullptr;
};

TEST_F(WebMap, TheAddressCarriesThePositionAndTheEscapedLabel) {
    CUrlCatcher catcher;
    // Each position is written as degrees and decimal minutes: 52.1 gives "+52 06.000" and 13.41
    // gives "13 24.600". Negative values keep the sign: -12.25 gives "-12 15.000" and -3.5 gives
    // "-03 30.000". The label has its parentheses turned into square brackets and its reserved
    // characters percent-escaped. When the name is empty, the code is used instead.
    for (int i = 0; i < 4; ++i) view->ContextCommand(kCmdWebMap, QPoint(10, 10), i);
    const QString tail = QStringLiteral(")&spn=0.042439,0.127364&t=k&iwloc=A&hl=de");
    const QString base = QStringLiteral("https://maps.google.com/maps?q=");
    const QStringList expected = {
        base + "+52+06.000%2C++13+24.000%20(Brunnen+[alt]" + tail,
        base + "+52+06.060%2C++13+24.600%20(Brunnen+%233+%26+Co%3D%C3%A9%01" + tail,
        base + "+52+06.120%2C++13+25.200%20(GC1%26x%3D1%23" + tail,
        base + "-12+15.000%2C+-03+30.000%20(A" + tail,
    };
    ASSERT_EQ(catcher.urls.size(), 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(catcher.urls[i].toStdString(), expected[i].toStdString()) << i;

    // No point: the mouse position.
    view->ContextCommand(kCmdWebMap, view->rect().center(), -1);
    ASSERT_EQ(catcher.urls.size(), 5);
    EXPECT_TRUE(catcher.urls[4].endsWith(QStringLiteral("%20(Mausposition") + tail)) << catcher.urls[4].toStdString();
}

TEST_F(WebMap, TheTileMenuChoosesTheServerOfAGeographicMap) {
    QAction* osm = frame.Action(36081);  // the seventh row: "OpenCycleMap"
    QAction* none = frame.Action(36064);
    QAction* offline = frame.Action(36065);
    ASSERT_TRUE(osm && none && offline);
    EXPECT_TRUE(osm->text().startsWith(QStringLiteral("OpenCycleMap")));
    EXPECT_TRUE(osm->isEnabled());
    EXPECT_FALSE(osm->isChecked());
    EXPECT_TRUE(none->isChecked()) << "no background until one is chosen";
    EXPECT_TRUE(offline->isChecked()) << "the cache is used";

    // OSMServer stores the row of the chosen server. "none" sets it to -1, and the choice is
    // stored in the application settings too.
    osm->trigger();
    EXPECT_EQ(doc->settings.OSMServer, 6);
    frame.Action(36079)->trigger();  // "MapQuest", row 4
    EXPECT_EQ(doc->settings.OSMServer, 4);
    EXPECT_EQ(frame.App().settings.OSMServer, 4) << "stored";
    EXPECT_TRUE(frame.Action(36079)->isChecked());
    EXPECT_FALSE(osm->isChecked());

    none->trigger();
    EXPECT_EQ(doc->settings.OSMServer, -1);
    EXPECT_TRUE(none->isChecked());

    // Triggering the checked offline action switches OSMOnline on and unchecks it.
    offline->trigger();
    EXPECT_TRUE(doc->settings.OSMOnline);
    EXPECT_FALSE(offline->isChecked());
}

// The ContextMenu fixture's project is not geographic, so the tile server, "none" and offline
// actions are all disabled.
TEST_F(ContextMenu, TheTileMenuIsOffForAProjectedMap) {
    for (int id : {36086, 36081, 36064, 36065}) EXPECT_FALSE(frame.Action(id)->isEnabled()) << id;
}

}  // namespace
}  // namespace kuvo

#include "ContextMenuTest.moc"
