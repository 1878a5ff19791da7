// The point dialog "Meßpunkt": its controls, and what its buttons do to the
// project and the map.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "GuiTestSupport.h"
#include "../core/support/Projects.h"
#include "app/ChildFrame.h"
#include "app/GuiText.h"
#include "app/KuvoUi.h"
#include "app/MainFrame.h"
#include "base/DateTime.h"
#include "dialogs/AlertDialog.h"
#include "dialogs/DlgMesspunkt.h"
#include "dialogs/DlgProjection.h"
#include "dialogs/DlgWarning.h"
#include "doc/KuvoDoc.h"
#include "doc/WebLinks.h"
#include "view/KuvoView.h"

namespace kuvo {
namespace {

using test::CDialogScript;
using test::CTempConfig;

class PointDialog : public ::testing::Test {
protected:
    void SetUp() override {
        // Shown at a fixed size, so the map views opened later get a real size.
        frame.resize(1000, 700);
        frame.show();
    }

    // A project opened in a map window.
    void Open(std::initializer_list<test::oTestPoint> points) {
        // Writes a project file into the temporary configuration and opens it. The first child
        // frame's view becomes the map.
        doc = frame.OpenDocumentFile(test::WriteTestProject(config.Path(QStringLiteral("Feld.prj")), "Feld", points));
        ASSERT_NE(doc, nullptr);
        view = frame.ChildFrames().at(0)->View();
        // grab() paints the view once. After Settle, clearing the modified flag leaves only the
        // dialog's own changes visible.
        view->grab();
        test::Settle();
        doc->SetModified(false);
    }
    // Three single points, A, B and C, 10 units apart along x.
    void OpenThree() {
        Open({{3500000, 5800000, kTypeSingle, "A"},
              {3500010, 5800000, kTypeSingle, "B"},
              {3500020, 5800000, kTypeSingle, "C"}});
    }
    // A project without a window, for what needs no map.
    // The new point, to change in one statement.
    CFlaeche::PointEdit Add(const char* name, int type, double x = 3500000, double y = 5800000) {
        // Points go into a document with no map window. The returned PointEdit lets a caller set
        // fields such as code or time in the same statement.
        Bare().project.AddPoint(test::Pt(x, y, type, name));
        return Bare().project.Edit(Bare().project.Count() - 1);
    }
    // Dialog numbers start at 1, project indices at 0.
    oPunkt At(const CKuvoDoc& d, int number) const { return d.project.Point(number - 1); }

    CTempConfig config;
    CMainFrame frame;
    CKuvoDoc* doc = nullptr;
    CKuvoView* view = nullptr;
    std::unique_ptr<CKuvoDoc> bare_;
    // Created on first use from the frame's App and Ui, so tests that only use the map window
    // never build it.
    CKuvoDoc& Bare() {
        if (!bare_) bare_ = std::make_unique<CKuvoDoc>(frame.App(), frame.Ui());
        return *bare_;
    }
};

TEST_F(PointDialog, ShowsEveryControlWithItsGermanText) {
    OpenThree();
    CDlgMesspunkt d(*doc, view, 2, &frame);
    // The title is the point's number followed by the project's point count.
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Meßpunkt 2 (3)"));
    const std::pair<QPushButton*, const char*> buttons[] = {
        {d.SearchButton(), "Suchen"},
        {d.FollowButton(), "Folgen"},
        {d.GeocachingButton(), "GeoCaching"},
        {d.OkButton(), "OK"},
        {d.SetButton(), "Setzen"},
        {d.FirstButton(), "|<---"},
        {d.PreviousButton(), "<---"},
        {d.NextButton(), "--->"},
        {d.LastButton(), "--->|"},
        {d.CentreButton(), "Zentrieren"},
        {d.DeleteButton(), "Löschen"},
        {d.CancelButton(), "Abbrechen"},
        {d.ProjectionButton(), "Projektion"},
    };
    for (const auto& [button, text] : buttons) EXPECT_EQ(button->text(), QString::fromUtf8(text));
    // Search is the default button, so Enter in the dialog searches.
    EXPECT_TRUE(d.SearchButton()->isDefault());

    QStringList labels;
    for (const QLabel* l : d.findChildren<QLabel*>()) labels << l->text();
    for (const char* text : {"Suche:", "Name:", "Code:", "Art:", "Rechts:", "Hoch:", "Höhe:", "Datum:", "Zeit:", "SV:",
                             "PDOP:", "Meßart:", "Meßgenauigkeit:"})
        EXPECT_TRUE(labels.contains(QString::fromUtf8(text))) << text;

    const char* forms[] = {"DD.ddddddd", "DD MM.mmm", "DD MM SS.sss"};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(d.FormButton(k)->text(), QString::fromUtf8(forms[k]));
        // The three forms apply only to geographic coordinates, so they are disabled here.
        EXPECT_FALSE(d.FormButton(k)->isEnabled());  // a Gauss-Krüger project
    }
    EXPECT_EQ(d.DateEdit()->maxLength(), 10);
    EXPECT_EQ(d.TimeEdit()->maxLength(), 8);

    EXPECT_EQ(d.NameEdit()->text(), QStringLiteral("B"));
    EXPECT_EQ(d.TypeList()->currentText(), QStringLiteral("Einzelpunkt"));
    // The easting is shown with a leading blank.
    EXPECT_EQ(d.XEdit()->text(), QStringLiteral(" 3500010"));
    EXPECT_EQ(d.HeightEdit()->text(), QStringLiteral("100.0000"));
    // currentPoint is 0-based, so 1 is point 2.
    EXPECT_EQ(view->currentPoint, 1);  // highlighted at once
}

TEST_F(PointDialog, OkStoresWhatWasTypedAndMarksTheProjectModifiedOnlyWhenItChanged) {
    OpenThree();
    {
        CDlgMesspunkt d(*doc, view, 2, &frame);
        d.OkButton()->click();
        EXPECT_EQ(d.result(), QDialog::Accepted);
        // OK with nothing changed leaves the project unmodified.
        EXPECT_FALSE(doc->IsModified());
    }
    CDlgMesspunkt d(*doc, view, 2, &frame);
    d.NameEdit()->setText(QStringLiteral("Mein Punkt"));
    d.OkButton()->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_TRUE(doc->IsModified());  // so closing the program asks to save
    // The blank in the typed name is stored as '_'. When the dialog reopens, the name is shown
    // with a blank again.
    EXPECT_EQ(At(*doc, 2).name, "Mein_Punkt");
    EXPECT_TRUE(d.StillShows(2));
    EXPECT_EQ(d.Record().name, "Mein_Punkt");
    EXPECT_EQ(CDlgMesspunkt(*doc, view, 2, &frame).NameEdit()->text(), QStringLiteral("Mein Punkt"));
}

TEST_F(PointDialog, StepsThroughThePointsAndStopsAtBothEnds) {
    OpenThree();
    // Each row is a starting point, a button, and the point expected after the click. Previous on
    // point 1 and Next on point 3 stay where they are.
    const struct {
        int from;
        QPushButton* (CDlgMesspunkt::*button)() const;
        int to;
    } cases[] = {
        {2, &CDlgMesspunkt::FirstButton, 1}, {1, &CDlgMesspunkt::PreviousButton, 1},
        {3, &CDlgMesspunkt::NextButton, 3},  {1, &CDlgMesspunkt::LastButton, 3},
        {1, &CDlgMesspunkt::NextButton, 2},  {3, &CDlgMesspunkt::PreviousButton, 2},
    };
    for (const auto& c : cases) {
        CDlgMesspunkt d(*doc, view, c.from, &frame);
        (d.*c.button)()->click();
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Meßpunkt %1 (3)").arg(c.to)) << c.from;
        // Points A, B and C are named by letter, so point n has the letter 'A'+n-1.
        EXPECT_EQ(d.NameEdit()->text(), QString(QChar('A' + c.to - 1)));
        EXPECT_EQ(view->currentPoint, c.to - 1);
        // StillShows(from) is true only when the click left the dialog on its starting point.
        EXPECT_EQ(d.StillShows(c.from), c.from == c.to);
    }
}

TEST_F(PointDialog, EnterSearchesFromTheNextPointAndWrapsAround) {
    Open({{3500000, 5800000, kTypeSingle, "Baum"},
          {3500010, 5800000, 33, "Stein"},
          {3500020, 5800000, kTypeSingle, "Pfahl"}});
    CDlgMesspunkt d(*doc, view, 1, &frame);
    d.show();
    // Each search starts at the point after the one shown and matches the type name regardless of
    // case. "einzel" from point 1 skips point 2 (type 33) and finds point 3. "EINZEL" from point 3
    // wraps around to point 1. "kreis" is expected to match type 33.
    const std::pair<const char*, const char*> steps[] = {{"einzel", "Pfahl"}, {"EINZEL", "Baum"}, {"kreis", "Stein"}};
    for (const auto& [text, found] : steps) {
        d.SearchEdit()->setText(QString::fromUtf8(text));
        QTest::keyClick(d.SearchEdit(), Qt::Key_Return);
        EXPECT_EQ(d.NameEdit()->text(), QString::fromUtf8(found)) << text;
    }
    // Searching never closes the dialog.
    EXPECT_TRUE(d.isVisible());
}

TEST_F(PointDialog, SearchSaysNichtsGefundenAndStays) {
    OpenThree();
    CDlgMesspunkt d(*doc, view, 2, &frame);
    QString text, title;
    int shown = 0;
    CDialogScript script({[&](QDialog* dialog) {
        auto* ask = qobject_cast<CAlertDialog*>(dialog);
        ASSERT_NE(ask, nullptr);
        text = ask->TextLabel()->text();
        title = ask->windowTitle();
        // Counts the alert's visible buttons; the result must be a single-button alert.
        for (int k = 0; k < CAlertDialog::kMaxButtons; ++k) shown += ask->Button(k)->isVisible();
        ask->Button(0)->click();
    }});
    d.SearchEdit()->setText(QStringLiteral("Grenzstein"));
    d.SearchButton()->click();
    EXPECT_EQ(script.Answered(), 1);
    EXPECT_EQ(text, QStringLiteral("Nichts gefunden!"));
    EXPECT_EQ(title, QStringLiteral("Ergebnis:"));
    EXPECT_EQ(shown, 1);
    // A failed search leaves point 2 shown.
    EXPECT_EQ(d.NameEdit()->text(), QStringLiteral("B"));
}

TEST_F(PointDialog, DeletingTheLastPointShowsTheNewLast) {
    OpenThree();
    CDlgMesspunkt d(*doc, view, 3, &frame);
    d.show();
    d.DeleteButton()->click();
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Meßpunkt 2 (2)"));
    EXPECT_EQ(d.NameEdit()->text(), QStringLiteral("B"));
    EXPECT_EQ(doc->project.Count(), 2);
    // The newest history entry holds the three points as they were before the delete.
    EXPECT_EQ(doc->history.Newest().Count(), 3);
    EXPECT_TRUE(doc->IsModified());
    // With point 3 gone, the dialog and the highlight move to the new last point, index 1.
    EXPECT_EQ(view->currentPoint, 1);
    EXPECT_FALSE(d.StillShows(3));
}

TEST_F(PointDialog, DeletingTheOnlyPointClosesTheDialogWithoutOk) {
    Open({{3500000, 5800000, kTypeSingle, "A"}});
    CDlgMesspunkt d(*doc, view, 1, &frame);
    int ended = -1;
    QObject::connect(&d, &QDialog::finished, [&](int r) { ended = r; });
    d.show();
    d.DeleteButton()->click();
    // With nothing left to show, the dialog finishes as Rejected even though no Cancel was
    // clicked.
    EXPECT_EQ(ended, QDialog::Rejected);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(doc->project.Count(), 0);
    EXPECT_EQ(doc->history.Newest().Count(), 1);
    EXPECT_FALSE(d.StillShows(1));
    // -1 means no point is highlighted.
    EXPECT_EQ(view->currentPoint, -1);
}

TEST_F(PointDialog, ProjectionSetsANewPointOffAndCloses) {
    Open({{1000, 2000, kTypeSingle, "A"}});
    CDlgMesspunkt d(*doc, view, 1, &frame);
    int ended = -1;
    QObject::connect(&d, &QDialog::finished, [&](int r) { ended = r; });
    QString proposed;
    CDialogScript script({[&](QDialog* dialog) {
        auto* p = qobject_cast<CDlgProjection*>(dialog);
        ASSERT_NE(p, nullptr);
        proposed = p->NameEdit()->text();
        p->DistanceEdit()->setText(QStringLiteral("100"));
        p->DirectionEdit()->setText(QStringLiteral("90"));
        p->accept();
    }});
    d.show();
    d.ProjectionButton()->click();
    // The new point's name is proposed as the source name plus ".1".
    EXPECT_EQ(proposed, QStringLiteral("A.1"));
    EXPECT_EQ(ended, QDialog::Accepted);
    ASSERT_EQ(doc->project.Count(), 2);
    // Distance 100 at direction 90 moves x from 1000 to 1100 and leaves y unchanged.
    EXPECT_NEAR(At(*doc, 2).x, 1100, 1e-9);
    EXPECT_NEAR(At(*doc, 2).y, 2000, 1e-9);
    // The proposed "A.1" ends up as the new point's code.
    EXPECT_EQ(At(*doc, 2).code, "A.1");
    EXPECT_TRUE(doc->IsModified());
}

TEST_F(PointDialog, ACancelledProjectionSetsNothing) {
    Add("A", kTypeSingle);
    // A null view: the dialog also works on a document with no map.
    CDlgMesspunkt d(Bare(), nullptr, 1, &frame);
    CDialogScript script({[](QDialog* dialog) { dialog->reject(); }});
    d.show();
    d.ProjectionButton()->click();
    EXPECT_EQ(script.Answered(), 1);
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(Bare().project.Count(), 1);
}

TEST_F(PointDialog, TheCoordinateFormRewritesTheFieldsAndStaysForTheNextOpening) {
    Bare().project.koorType = kGeographic;
    Bare().project.meridian = 0;
    Add("A", kTypeSingle, 9.1234567891, 50.9876543219);
    // Form 2 (degrees, minutes, seconds) is read from the application when the dialog opens.
    frame.App().pointDialogForm = 2;
    {
        CDlgMesspunkt d(Bare(), nullptr, 1, &frame);
        EXPECT_EQ(d.XLabel()->text(), QStringLiteral("Länge:"));
        EXPECT_EQ(d.YLabel()->text(), QStringLiteral("Breite:"));
        EXPECT_TRUE(d.FormButton(2)->isChecked());
        EXPECT_TRUE(d.FormButton(0)->isEnabled());
        // 9.1234567891° gives 0.1234567891 × 60 = 7.4074 minutes, and 0.4074 × 60 = 24.44444
        // seconds.
        EXPECT_EQ(d.XEdit()->text(), QStringLiteral("+9 07 24.44444"));
        d.NameEdit()->setText(QStringLiteral("Typed"));
        d.FormButton(0)->click();
        EXPECT_EQ(d.XEdit()->text(), QStringLiteral("+9.123456789"));
        EXPECT_EQ(d.YEdit()->text(), QStringLiteral("+50.987654322"));
        // The typed name survives the form switch.
        EXPECT_EQ(d.NameEdit()->text(), QStringLiteral("Typed"));  // only the coordinates are rewritten
        d.SetButton()->click();
        // Set stores the fields. The coordinates come back within 1e-9 of the original after going
        // through the nine-decimal text.
        EXPECT_NEAR(At(Bare(), 1).x, 9.1234567891, 1e-9);
        EXPECT_NEAR(At(Bare(), 1).y, 50.9876543219, 1e-9);
        EXPECT_EQ(At(Bare(), 1).name, "Typed");
        EXPECT_TRUE(Bare().IsModified());
    }
    // Once the dialog is gone, the application holds the form last chosen, and the next dialog
    // opens with it.
    EXPECT_EQ(frame.App().pointDialogForm, 0);
    CDlgMesspunkt again(Bare(), nullptr, 1, &frame);
    EXPECT_TRUE(again.FormButton(0)->isChecked());
}

TEST_F(PointDialog, GeoCachingNeedsACacheTypeWithACode) {
    // A code on a single point is not enough: the button stays disabled for point 1.
    Add("A", kTypeSingle)->code = "GC1A2B";
    Add("B", 20)->code = "GC1&x=1#";
    Add("C", kTypeSingle);
    EXPECT_FALSE(CDlgMesspunkt(Bare(), nullptr, 1, &frame).GeocachingButton()->isEnabled());

    std::vector<std::string> opened;
    {
        CDlgMesspunkt d(Bare(), nullptr, 2, &frame);
        // The opener replaces opening a real browser and records the URL instead. Its true return
        // reports success.
        d.SetWebPageOpener([&](const std::string& url) {
            opened.push_back(url);
            return true;
        });
        ASSERT_TRUE(d.GeocachingButton()->isEnabled());
        d.GeocachingButton()->click();
    }
    // The URL comes from GeocachingUrl for the stored code, special characters included.
    EXPECT_EQ(opened, std::vector<std::string>{GeocachingUrl("GC1&x=1#")});

    auto choose = [](CDlgMesspunkt& d, const char* type) {
        const int entry = d.TypeList()->findText(QString::fromUtf8(type));
        ASSERT_GE(entry, 0) << type;
        d.TypeList()->setCurrentIndex(entry);
        // QComboBox emits activated only on user interaction, so a setCurrentIndex call must be
        // followed by this emit to run the dialog's handler.
        emit d.TypeList()->activated(entry);
    };
    {
        CDlgMesspunkt d(Bare(), nullptr, 1, &frame);
        choose(d, "GC Tradi");
        EXPECT_TRUE(d.GeocachingButton()->isEnabled());
        choose(d, "Kreis rot");
        EXPECT_FALSE(d.GeocachingButton()->isEnabled());
    }
    // A cache type chosen for a point without a code: nothing to look up yet.
    CDlgMesspunkt d(Bare(), nullptr, 3, &frame);
    choose(d, "GC Tradi");
    // Point 3 has no code, so a cache type alone does not enable the button. Typing a code does.
    EXPECT_FALSE(d.GeocachingButton()->isEnabled());
    QTest::keyClicks(d.CodeEdit(), QStringLiteral("GC42"));
    EXPECT_TRUE(d.GeocachingButton()->isEnabled());
}

TEST_F(PointDialog, EmptyDateAndTimeClearTheTime) {
    Add("A", kTypeSingle)->time = ToJulian(1, 6, 2023, 8);
    CDlgMesspunkt d(Bare(), nullptr, 1, &frame);
    // The stored time is shown as a day.month.year date and a 24-hour time.
    EXPECT_EQ(d.DateEdit()->text(), QStringLiteral("01.06.2023"));
    EXPECT_EQ(d.TimeEdit()->text(), QStringLiteral("08:00:00"));
    d.DateEdit()->clear();
    d.TimeEdit()->clear();
    d.OkButton()->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    // Empty date and time fields store 0 as the point's time.
    EXPECT_EQ(At(Bare(), 1).time, 0);
    EXPECT_TRUE(Bare().IsModified());
}

TEST_F(PointDialog, AnUnreadableDateKeepsTheTimeSaysSoAndKeepsTheDialogOpen) {
    const double old = ToJulian(1, 6, 2023, 8);
    Add("A", kTypeSingle)->time = old;
    CDlgMesspunkt d(Bare(), nullptr, 1, &frame);
    int ended = -1;
    QObject::connect(&d, &QDialog::finished, [&](int r) { ended = r; });
    QString message;
    CDialogScript script({[&](QDialog* dialog) {
        auto* w = qobject_cast<CDlgWarning*>(dialog);
        ASSERT_NE(w, nullptr);
        message = w->TextLabel()->text();
        w->accept();
    }});
    d.show();
    // 31 February does not exist, so the date cannot be read.
    d.DateEdit()->setText(QStringLiteral("31.02.2024"));
    d.OkButton()->click();
    EXPECT_EQ(script.Answered(), 1);
    EXPECT_TRUE(message.contains(QStringLiteral("Datum"))) << message.toStdString();
    // The dialog never finished, so ended keeps -1.
    EXPECT_EQ(ended, -1);
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(At(Bare(), 1).time, old);
    // The stored time is unchanged, and the date field is put back to the stored date.
    EXPECT_EQ(d.DateEdit()->text(), QStringLiteral("01.06.2023"));
}

TEST_F(PointDialog, FollowAndCentreActOnTheMap) {
    OpenThree();
    CDlgMesspunkt d(*doc, view, 2, &frame);
    d.FollowButton()->click();
    // Follow hands the point's name to the view.
    EXPECT_EQ(view->followName, "B");
    d.LastButton()->click();
    d.CentreButton()->click();
    EXPECT_EQ(view->currentPoint, 2);
    const CViewTransform& tf = view->Renderer().tf;
    // Centring puts point C at the middle of the view's window in both axes.
    EXPECT_NEAR((tf.winMinX + tf.winMaxX) / 2, 3500020, 1e-6);
    EXPECT_NEAR((tf.winMinY + tf.winMaxY) / 2, 5800000, 1e-6);

    // Without a map there is nothing to centre or follow.
    Add("A", kTypeSingle);
    CDlgMesspunkt bareDialog(Bare(), nullptr, 1, &frame);
    // With a null view, Follow and Centre are disabled.
    EXPECT_FALSE(bareDialog.FollowButton()->isEnabled());
    EXPECT_FALSE(bareDialog.CentreButton()->isEnabled());
}

}  // namespace
}  // namespace kuvo
