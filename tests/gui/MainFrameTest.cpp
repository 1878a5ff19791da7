// Starting, placing and closing the main window, and the documents in it.
#include <gtest/gtest.h>

#include <QAction>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QToolBar>
#include <QUrl>

#include "GuiTestSupport.h"
#include "app/ChildFrame.h"
#include "app/KuvoApp.h"
#include "app/KuvoUi.h"
#include "app/MainFrame.h"
#include "app/RecentFiles.h"
#include "base/Version.h"
#include "dialogs/AlertDialog.h"
#include "dialogs/DlgWarning.h"
#include "doc/KuvoDoc.h"
#include "view/KuvoView.h"

namespace kuvo {
namespace {

using test::CDialogScript;
using test::CTempConfig;

TEST(MainWindow, OpensTitledKuvoWithAnEmptyWorkspaceAndIdleStatus) {
    // Each case creates a CTempConfig first, before any frame or application, and writes its files
    // under that config's Path().
    CTempConfig config;
    CMainFrame frame;
    frame.show();
    EXPECT_EQ(frame.windowTitle(), QStringLiteral("Kuvo"));
    EXPECT_TRUE(frame.MdiArea()->subWindowList().isEmpty());
    EXPECT_EQ(frame.statusBar()->currentMessage(), QStringLiteral("Bereit"));
    // The three status panes are found by object name, and each shows its own name as its text.
    for (const char* pane : {"UF", "NUM", "RF"}) {
        auto* label = frame.statusBar()->findChild<QLabel*>(QString::fromUtf8(pane));
        ASSERT_NE(label, nullptr) << pane;
        EXPECT_EQ(label->text(), QString::fromUtf8(pane));
    }
}

// Rows of the tile server table that cannot serve are said once at the start.
TEST(MainWindow, SaysWhichTileServerRowsCannotServe) {
    CTempConfig config;
    QFile csv(config.Path(QStringLiteral("OSM.csv")));
    ASSERT_TRUE(csv.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Two semicolon-separated rows: the first has no %x in its URL, the second gives a file type
    // other than png or jpg.
    csv.write("Karte;K;http://127.0.0.1:9/%z/%y.png;png;0;19\nGut;G;http://127.0.0.1:9/%z/%x/%y.png;jpeg;0;19\n");
    csv.close();
    CMainFrame frame;
    frame.show();
    // Both problems arrive in one status message, each with the file name and row number, joined
    // by "; ".
    EXPECT_EQ(frame.statusBar()->currentMessage(),
              QStringLiteral("OSM.csv, Zeile 1: URL \"http://127.0.0.1:9/%z/%y.png\" ohne %x: es kann keine Kachel "
                             "geladen werden; OSM.csv, Zeile 2: Dateityp \"jpeg\" ungültig (png oder jpg)"));
}

TEST(MainWindow, ReturnsToItsStoredPlaceAfterARestart) {
    CTempConfig config;
    const QRect placed(130, 90, 640, 470);
    {
        CMainFrame frame;
        frame.show();
        frame.move(placed.topLeft());
        frame.resize(placed.size());
        frame.Action(ID_STORE_PLACEMENT)->trigger();
        frame.close();
    }
    CMainFrame frame;
    frame.show();
    // Position and size must both come back unchanged.
    EXPECT_EQ(QRect(frame.pos(), frame.size()), placed);
}

TEST(MainWindow, HiddenToolbarStaysHiddenAtTheNextStart) {
    CTempConfig config;
    {
        CMainFrame frame;
        frame.show();
        EXPECT_TRUE(frame.ToolBar()->isVisible());
        // The action toggles the toolbar; the hidden state must survive the close.
        frame.Action(ID_VIEW_TOOLBAR)->trigger();
        EXPECT_FALSE(frame.Action(ID_VIEW_TOOLBAR)->isChecked());
        EXPECT_TRUE(frame.close());
    }
    CMainFrame frame;
    frame.show();
    EXPECT_FALSE(frame.ToolBar()->isVisible());
    EXPECT_FALSE(frame.Action(ID_VIEW_TOOLBAR)->isChecked());
}

TEST(MainWindow, RefusesToCloseWhileAProjectIsWritten) {
    CTempConfig config;
    CMainFrame frame;
    frame.show();
    // While App().writing is set, closing is refused and the window stays visible; clearing it
    // lets the same close succeed.
    frame.App().writing = true;
    EXPECT_FALSE(frame.close());
    EXPECT_TRUE(frame.isVisible());
    frame.App().writing = false;
    EXPECT_TRUE(frame.close());
}

TEST(Startup, APlainStartOpensNoDocument) {
    CTempConfig config;
    CKuvoApp app;
    // A command line with only the program name opens the main frame and no document.
    ASSERT_TRUE(app.InitInstance({QStringLiteral("kuvo")}));
    EXPECT_TRUE(app.MainFrame()->isVisible());
    EXPECT_EQ(app.MainFrame()->DocumentCount(), 0);
}

TEST(Startup, AProjectNamedOnTheCommandLineOpensInItsOwnWindow) {
    CTempConfig config;
    // The file is named differently from the project title, so the checks below show the window is
    // titled after the project.
    const QString file = test::WriteThreePoints(config.Path(QStringLiteral("Wiese hinterm Hof.prj")), "Gro\337e Wiese");
    CKuvoApp app;
    ASSERT_TRUE(app.InitInstance({QStringLiteral("kuvo"), file}));

    const std::vector<CChildFrame*> frames = app.MainFrame()->ChildFrames();
    ASSERT_EQ(frames.size(), 1u);
    // A child frame opens at the fixed kWidth by kHeight.
    EXPECT_EQ(frames[0]->size(), QSize(CChildFrame::kWidth, CChildFrame::kHeight));
    EXPECT_EQ(frames[0]->Title(), QStringLiteral("Große Wiese"));
    EXPECT_TRUE(frames[0]->View()->Caption().startsWith(QStringLiteral("3 Punkte - Große Wiese - GK9°")))
        << frames[0]->View()->Caption().toStdString();
    // The main window title adds the active project's title after "Kuvo - ".
    EXPECT_EQ(app.MainFrame()->windowTitle(), QStringLiteral("Kuvo - Große Wiese"));
}

TEST(Documents, TwoDroppedFilesOpenTwoWindows) {
    CTempConfig config;
    CMainFrame frame;
    frame.show();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(test::WriteThreePoints(config.Path(QStringLiteral("a.prj")), "Acker")),
                  QUrl::fromLocalFile(test::WriteThreePoints(config.Path(QStringLiteral("b.prj")), "Bruch"))});
    QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&frame, &enter);
    // The drag has to be accepted at enter, or the drop would not follow.
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&frame, &drop);
    test::Settle();

    QStringList titles;
    for (CChildFrame* f : frame.ChildFrames()) titles << f->Title();
    // Both files open, in the order of the URL list, and each window is titled after its project,
    // not its file name.
    EXPECT_EQ(titles, QStringList({QStringLiteral("Acker"), QStringLiteral("Bruch")}));
}

TEST(Documents, AFileThatCannotBeReadSaysSoAndOpensNothing) {
    CTempConfig config;
    CMainFrame frame;
    QString message;
    // The scripted answer reads the warning's text and accepts it, so the open call returns.
    CDialogScript script({[&](QDialog* d) {
        message = static_cast<CDlgWarning*>(d)->TextLabel()->text();
        d->accept();
    }});
    EXPECT_EQ(frame.OpenDocumentFile(config.Path(QStringLiteral("fehlt.prj"))), nullptr);
    EXPECT_EQ(message.trimmed(), QStringLiteral("Kann Datei nicht öffnen !"));
    // The same text is echoed into the status bar.
    EXPECT_EQ(frame.statusBar()->currentMessage(), QStringLiteral("Kann Datei nicht öffnen !"));
    EXPECT_EQ(frame.DocumentCount(), 0);
}

TEST(Documents, OpenedFilesAreOfferedAgainAfterARestart) {
    CTempConfig config;
    const QString file = test::WriteThreePoints(config.Path(QStringLiteral("Äcker & Wiesen.prj")));
    {
        // Opening inside this scope destroys the frame before the next one reads the recent-file
        // list.
        CMainFrame frame;
        ASSERT_NE(frame.OpenDocumentFile(file), nullptr);
    }
    CMainFrame frame;
    QMenu* fileMenu = nullptr;
    // The first visible menu bar entry with a submenu is taken as the file menu.
    for (QAction* a : frame.menuBar()->actions())
        if (a->isVisible() && a->menu()) {
            fileMenu = a->menu();
            break;
        }
    ASSERT_NE(fileMenu, nullptr);
    QStringList texts;
    for (QAction* a : fileMenu->actions())
        if (a->isVisible() && !a->isSeparator()) texts << a->text();
    // The recent entry is numbered "&1 ", and the "&" in the file name is doubled so the menu
    // shows it literally.
    EXPECT_TRUE(
        texts.contains(QStringLiteral("&1 ") + QString(file).replace(QStringLiteral("&"), QStringLiteral("&&"))))
        << texts.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(texts.contains(QStringLiteral("Letzte Datei")));
}

TEST(Documents, TheRecentFileListKeepsTheTenLatestNewestFirst) {
    CTempConfig config;
    CRecentFiles recent(config.Path(QStringLiteral("recent.ini")));
    // After twelve adds the list holds 12 down to 3; adding 5 again moves it to the front instead
    // of adding a duplicate, giving 5, 12, 11, 10, 9, 8, 7, 6, 4, 3.
    for (int i = 1; i <= 12; ++i) recent.Add(QStringLiteral("/feld/%1.prj").arg(i));
    recent.Add(QStringLiteral("/feld/5.prj"));
    const QStringList expected = {QStringLiteral("/feld/5.prj"),  QStringLiteral("/feld/12.prj"),
                                  QStringLiteral("/feld/11.prj"), QStringLiteral("/feld/10.prj"),
                                  QStringLiteral("/feld/9.prj"),  QStringLiteral("/feld/8.prj"),
                                  QStringLiteral("/feld/7.prj"),  QStringLiteral("/feld/6.prj"),
                                  QStringLiteral("/feld/4.prj"),  QStringLiteral("/feld/3.prj")};
    EXPECT_EQ(recent.Files(), expected);
    // A fresh object on the same file reads the same list, so each Add is saved at once.
    EXPECT_EQ(CRecentFiles(config.Path(QStringLiteral("recent.ini"))).Files(), expected);
}

// A damaged list (binary, cut off, overlong, far too many entries) never
// stops the program: it reads as at most ten names, and the next file opened
// makes it sound again.
TEST(Documents, ADamagedRecentFileListReadsAndIsRewrittenSound) {
    QByteArray binary;
    // 1024 bytes of i times 7, cut to char.
    for (int i = 0; i < 1024; ++i) binary += static_cast<char>(i * 7);
    QByteArray many = "[Recent]\nFiles=";
    for (int i = 0; i < 500; ++i) many += "/f/" + QByteArray::number(i) + ".prj, ";
    // Cases are raw bytes, a cut-off path, an unterminated quote, one 70000-byte value, 500
    // entries, and escaped high bytes followed by empty items.
    const QByteArray cases[] = {
        binary,
        "[Recent]\nFiles=/a.prj, /b",
        "[Recent]\nFiles=\"/a.prj\", \"unterminated",
        "[Recent]\nFiles=" + QByteArray(70000, 'x'),
        many,
        "[Recent]\nFiles=\xFF\xFE\xC3(, , ,",
    };
    for (const QByteArray& bytes : cases) {
        // Each case gets its own config, so no case sees another's file.
        CTempConfig config;
        const QString path = config.Path(QStringLiteral("recent.ini"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        CRecentFiles recent(path);
        // Whatever was read holds at most kMaxFiles names and no empty one.
        EXPECT_LE(recent.Files().size(), CRecentFiles::kMaxFiles);
        EXPECT_FALSE(recent.Files().contains(QString()));
        recent.Add(QStringLiteral("/feld/neu.prj"));
        // A fresh read after one Add starts with the new name.
        const QStringList again = CRecentFiles(path).Files();
        ASSERT_FALSE(again.isEmpty());
        EXPECT_EQ(again.front(), QStringLiteral("/feld/neu.prj"));
        EXPECT_LE(again.size(), CRecentFiles::kMaxFiles);
    }
}

TEST(Documents, ClosingAChangedProjectAsksAndCancelKeepsIt) {
    CTempConfig config;
    CMainFrame frame;
    CKuvoDoc* doc = frame.OpenDocumentFile(test::WriteThreePoints(config.Path(QStringLiteral("f.prj"))));
    ASSERT_NE(doc, nullptr);
    frame.Action(36011)->trigger();  // "alle Punkte löschen"
    ASSERT_TRUE(doc->IsModified());
    // The caption follows the change at once, showing 0 points.
    EXPECT_TRUE(frame.ChildFrames()[0]->View()->Caption().startsWith(QStringLiteral("0 Punkte - ")));

    QString question;
    // The first close is answered with Cancel; the question names the file "f.prj", and the
    // document stays open.
    CDialogScript cancel({[&](QDialog* d) {
        question = static_cast<CAlertDialog*>(d)->TextLabel()->text();
        static_cast<CAlertDialog*>(d)->CancelButton()->click();
    }});
    frame.Action(ID_FILE_CLOSE)->trigger();
    EXPECT_EQ(question, QStringLiteral("Änderungen in \"f.prj\" speichern?"));  // the file, not the title
    EXPECT_EQ(frame.DocumentCount(), 1);

    // The second close clicks Button(1), after which the frame closes and no document remains.
    CDialogScript no({[](QDialog* d) { static_cast<CAlertDialog*>(d)->Button(1)->click(); }});
    EXPECT_TRUE(frame.ChildFrames()[0]->close());
    EXPECT_EQ(frame.DocumentCount(), 0);
}

TEST(Documents, AChildWindowCannotCloseWhileAProjectIsWritten) {
    CTempConfig config;
    CMainFrame frame;
    // A new, unsaved document is blocked by the writing flag just like an opened one.
    frame.Action(ID_FILE_NEW)->trigger();
    frame.App().writing = true;
    EXPECT_FALSE(frame.ChildFrames()[0]->close());
    frame.App().writing = false;
    EXPECT_TRUE(frame.ChildFrames()[0]->close());
}

TEST(Commands, StatisticsShowsTheEvaluationAndHidesItTheNextTime) {
    CTempConfig config;
    CMainFrame frame;
    CKuvoDoc* doc = frame.OpenDocumentFile(test::WriteThreePoints(config.Path(QStringLiteral("s.prj"))));
    ASSERT_NE(doc, nullptr);
    QString shown;
    CDialogScript script({[&](QDialog* d) {
        shown = static_cast<CDlgWarning*>(d)->TextLabel()->text();
        d->accept();
    }});
    // The first trigger shows the evaluation in a dialog and turns showEllipses on.
    frame.Action(ID_STATISTICS)->trigger();
    EXPECT_TRUE(doc->showEllipses);
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Punktes insg.:\t3\n"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("Höhe"))) << shown.toStdString();

    // The second trigger only turns the ellipses off; no further dialog appears, so Answered stays
    // at 1.
    frame.Action(ID_STATISTICS)->trigger();
    EXPECT_FALSE(doc->showEllipses);
    EXPECT_EQ(script.Answered(), 1);
}

TEST(Commands, ProjectInfoShowsTheOverviewLineByLine) {
    CTempConfig config;
    CMainFrame frame;
    ASSERT_NE(frame.OpenDocumentFile(test::WriteThreePoints(config.Path(QStringLiteral("i.prj")))), nullptr);
    QString title, text;
    CDialogScript script({[&](QDialog* d) {
        title = d->windowTitle();
        // The overview comes in a plain-text editor inside the dialog.
        text = d->findChild<QPlainTextEdit*>()->toPlainText();
        d->accept();
    }});
    frame.Action(ID_PROJECT_INFO)->trigger();
    EXPECT_EQ(title, QStringLiteral("Projektübersicht"));
    EXPECT_TRUE(text.startsWith(QStringLiteral("*** 3 Punkte:\n    3 als Einzelpunkt\n"))) << text.toStdString();
}

TEST(Commands, ChangingPointTypesDeletesTheChosenKindAndReports) {
    CTempConfig config;
    CMainFrame frame;
    CKuvoDoc* doc = frame.OpenDocumentFile(test::WriteTestProject(
        config.Path(QStringLiteral("k.prj")), "Kreise",
        {{3500000, 5800000, 33, "r1"}, {3500010, 5800000, 1, "e"}, {3500020, 5800000, 33, "r2"}}));
    ASSERT_NE(doc, nullptr);
    QString report, reportTitle;
    // Two dialogs are answered in order: the first is accepted as offered, the second is the
    // report, closed with Button(0).
    CDialogScript script({[](QDialog* d) { d->accept(); },  // "Kreis rot" -> "löschen", as offered
                          [&](QDialog* d) {
                              reportTitle = d->windowTitle();
                              report = static_cast<CAlertDialog*>(d)->TextLabel()->text();
                              static_cast<CAlertDialog*>(d)->Button(0)->click();
                          }});
    frame.Action(36106)->trigger();
    // The two points of one type are removed, leaving the other.
    EXPECT_EQ(doc->project.Count(), 1);
    EXPECT_EQ(report, QStringLiteral("2 Punkte gelöscht!"));
    EXPECT_EQ(reportTitle, QStringLiteral("Punkte löschen"));
    // With one point left the caption uses the singular "Punkt".
    EXPECT_TRUE(frame.ChildFrames()[0]->View()->Caption().startsWith(QStringLiteral("1 Punkt - ")));
}

TEST(Commands, AboutBoxShowsVersionAndBuildDate) {
    CTempConfig config;
    CMainFrame frame;
    QString title, version, date;
    CDialogScript script({[&](QDialog* d) {
        title = d->windowTitle();
        // The labels are found by object name, "version" and "date".
        version = d->findChild<QLabel*>(QStringLiteral("version"))->text();
        date = d->findChild<QLabel*>(QStringLiteral("date"))->text();
        d->accept();
    }});
    frame.Action(ID_APP_ABOUT)->trigger();
    EXPECT_EQ(title, QStringLiteral("Info über Kuvo"));
    EXPECT_EQ(version, QStringLiteral("Kuvo Version ") + QString::fromStdString(VersionText()));
    EXPECT_EQ(date, QStringLiteral("Stand: ") + QString::fromStdString(BuildDate()));
}

TEST(StatusBar, ShowsTheDocumentsProgressTexts) {
    CTempConfig config;
    CMainFrame frame;
    frame.Action(ID_FILE_NEW)->trigger();
    ASSERT_NE(frame.ActiveDocument(), nullptr);
    // Adding 1000 points leaves the document's progress text in the status bar.
    for (int i = 0; i < 1000; ++i) frame.ActiveDocument()->project.AddPoint(oPunkt{});
    EXPECT_EQ(frame.statusBar()->currentMessage(), QStringLiteral("1000 Punkte geladen"));
    frame.Ui().SetStatus("Kann Datei nicht \366ffnen !");
    EXPECT_EQ(frame.statusBar()->currentMessage(), QStringLiteral("Kann Datei nicht öffnen !"));
    // An empty status falls back to "Bereit".
    frame.Ui().SetStatus("");
    EXPECT_EQ(frame.statusBar()->currentMessage(), QStringLiteral("Bereit"));
}

// A message's echo in the status bar is gone at the next command; progress
// texts stay until replaced.
TEST(StatusBar, AMessagesEchoGivesWayToTheNextCommand) {
    CTempConfig config;
    CMainFrame frame;
    frame.Action(ID_FILE_NEW)->trigger();
    test::CDialogScript script({[](QDialog* d) { d->accept(); }});
    // Leading newlines and spaces are dropped, and the inner line break becomes one space in the
    // status bar echo.
    frame.Ui().ShowMessage("\n\n   Mittelwert 3512000,000 5800000,000\n   Standardabweichung 0,012", 0);
    EXPECT_EQ(frame.statusBar()->currentMessage(),
              QStringLiteral("Mittelwert 3512000,000 5800000,000 Standardabweichung 0,012"));
    // Any command, here the toolbar toggle, clears the echo back to "Bereit".
    frame.Action(ID_VIEW_TOOLBAR)->trigger();
    EXPECT_EQ(frame.statusBar()->currentMessage(), QStringLiteral("Bereit"));

    frame.Ui().SetStatus("1000 Punkte geladen");
    // A progress text set through SetStatus is still there after the next command.
    frame.Action(ID_VIEW_TOOLBAR)->trigger();
    EXPECT_EQ(frame.statusBar()->currentMessage(), QStringLiteral("1000 Punkte geladen"));
}

}  // namespace
}  // namespace kuvo
