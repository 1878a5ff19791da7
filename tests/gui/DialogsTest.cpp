// The query, message, overview and point-type dialogs, and the file filters.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QElapsedTimer>
#include <QFontInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>

#include "GuiTestSupport.h"
#include "app/GuiText.h"
#include "app/KuvoUi.h"
#include "app/MainFrame.h"
#include "dialogs/AlertDialog.h"
#include "dialogs/DlgDeletePoints.h"
#include "dialogs/DlgFlaecheninfo.h"
#include "dialogs/DlgOverlay.h"
#include "dialogs/DlgProjection.h"

namespace kuvo {
namespace {

using test::CDialogScript;
using test::CTempConfig;

// Press codes that cannot clash with a 1-based button number: -1 presses the Escape key and 0
// clicks the separate cancel button.
constexpr int kEscape = -1, kCancelButton = 0;

// One row of the Ask table. The first four fields are the call and the key or button pressed. The
// last four are what the call must return and what the dialog must have shown.
struct oAskCase {
    // Labels are separated by '|', one button each.
    const char* buttons;  // code page 1252, as the document passes them
    bool offerCancel;
    const char* title;
    int press;  // 1-based button, kCancelButton or kEscape
    // Ask's return value. Every row that presses Escape or the cancel button expects 0.
    int result;
    // Compared through QString::fromUtf8, so it is written in UTF-8, unlike buttons and title.
    const char* shownTitle;
    // In every row the icon is visible exactly when no title was passed and the default "Abfrage?"
    // is shown.
    bool icon;
    // Visible buttons counted over all kMaxButtons slots. The ten-label row expects eight, so
    // labels past the eighth get no button.
    int shownButtons;
};

// gtest uses this to name a failing row. FromCp turns the code page 1252 labels into readable text
// instead of raw bytes.
void PrintTo(const oAskCase& c, std::ostream* os) {
    *os << '"' << FromCp(c.buttons).toStdString() << "\" press " << c.press;
}

class AskTest : public ::testing::TestWithParam<oAskCase> {};

TEST_P(AskTest, ReturnsTheButtonPressedWithTheTitleAndButtonsAsked) {
    const oAskCase& c = GetParam();
    CTempConfig config;
    CMainFrame frame;
    frame.show();
    QString title, text;
    bool icon = false, cancel = false;
    int shown = 0;
    // The step runs while Ask's modal dialog is open and only copies what it sees into locals.
    // They are checked after Ask has returned. The press at the end of the step is what ends the
    // modal call.
    CDialogScript script({[&](QDialog* d) {
        auto* ask = static_cast<CAlertDialog*>(d);
        title = ask->windowTitle();
        text = ask->TextLabel()->text();
        icon = ask->IconLabel()->isVisible();
        cancel = ask->CancelButton()->isVisible();
        // Adding the bools counts the visible buttons. This count also decides whether the two-row
        // layout below is checked.
        for (int k = 0; k < CAlertDialog::kMaxButtons; ++k) shown += ask->Button(k)->isVisible();
        // Two rows of four.
        if (shown > 4) {
            // Buttons 0 and 3 share the first row. Button 4 starts a second row below it,
            // left-aligned with button 0.
            EXPECT_EQ(ask->Button(3)->y(), ask->Button(0)->y());
            EXPECT_GT(ask->Button(4)->y(), ask->Button(0)->y());
            EXPECT_EQ(ask->Button(4)->x(), ask->Button(0)->x());
        }
        // press is 1-based, so button press-1 is clicked. The two special codes close the dialog
        // without a numbered button.
        if (c.press == kEscape)
            QTest::keyClick(ask, Qt::Key_Escape);
        else if (c.press == kCancelButton)
            ask->CancelButton()->click();
        else
            ask->Button(c.press - 1)->click();
    }});
    // The question goes in as code page 1252 bytes, and the label is compared with its Unicode
    // form at the next check.
    EXPECT_EQ(frame.Ui().Ask("Punktnamen l\xF6schen?", c.buttons, c.offerCancel, c.title), c.result);
    EXPECT_EQ(title, QString::fromUtf8(c.shownTitle));
    EXPECT_EQ(text, QStringLiteral("Punktnamen löschen?"));
    EXPECT_EQ(icon, c.icon);
    EXPECT_EQ(cancel, c.offerCancel);
    EXPECT_EQ(shown, c.shownButtons);
}

// The rows cover these cases: Escape returns 0 even when a cancel button is offered; five labels
// wrap into two rows; an explicit title hides the icon; ten labels are cut to eight, and pressing
// the eighth still returns 8.
INSTANTIATE_TEST_SUITE_P(
    Query, AskTest,
    ::testing::Values(oAskCase{"Ja|Nein", true, "", 2, 2, "Abfrage?", true, 2},
                      oAskCase{"Ja|Nein", true, "", kEscape, 0, "Abfrage?", true, 2},
                      oAskCase{"a|b|c|d|e", true, "", kCancelButton, 0, "Abfrage?", true, 5},
                      oAskCase{"OK", false, "Erfolgreich", 1, 1, "Erfolgreich", false, 1},
                      oAskCase{"L\xF6schen|Behalten", false, "Punkte \xE4ndern", 1, 1, "Punkte ändern", false, 2},
                      oAskCase{"1|2|3|4|5|6|7|8|9|10", false, "", 8, 8, "Abfrage?", true, 8},
                      oAskCase{"10m|50m|100m|500m|1km|2km|5km|10km", false, "", kEscape, 0, "Abfrage?", true, 8}));

// The guard has no steps, so any dialog it meets counts as Unexpected and is closed. If the
// message never closes by itself, the test then fails instead of blocking.
TEST(MessageDialog, ClosesByItselfAfterItsSecondsAndEchoesTheTextInTheStatusBar) {
    CTempConfig config;
    CMainFrame frame;
    frame.show();
    // Closes it should the timer fail, so the test fails instead of hanging.
    CDialogScript guard({});
    QElapsedTimer clock;
    clock.start();
    // This call returns only once the message has closed. Going by the test name, the 1 is how
    // long it stays up.
    frame.Ui().ShowMessage("\n\n              Kann Datei nicht \366ffnen !", 1);
    // No dialog reached the guard, so the message closed on its own timer.
    EXPECT_EQ(guard.Unexpected(), 0);
    EXPECT_LT(clock.elapsed(), 15000);
    // The status bar gets the text without the leading line breaks and indentation used to centre
    // it in the dialog.
    EXPECT_EQ(frame.statusBar()->currentMessage(), QStringLiteral("Kann Datei nicht öffnen !"));
}

// Each '|' becomes a line break, so the trailing bar yields a trailing newline. Inner blanks are
// kept, and the fixed-pitch font keeps the padded columns aligned.
TEST(OverviewDialog, ShowsEachBarAsALineBreakInAFixedPitchFont) {
    CDlgFlaecheninfo dialog(QStringLiteral("*** 2 Flächen|gesamt        1.2 m² |"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Projektübersicht"));
    EXPECT_EQ(dialog.Edit()->toPlainText(), QStringLiteral("*** 2 Flächen\ngesamt        1.2 m² \n"));
    EXPECT_TRUE(dialog.Edit()->isReadOnly());
    EXPECT_TRUE(QFontInfo(dialog.Edit()->font()).fixedPitch());
}

// The target list is the source list plus one extra entry, "löschen". That entry is preselected,
// and Target gives -1 for it.
TEST(DeletePointsDialog, OffersTheSymbolTypesStartingAtRedCircleAndDelete) {
    CDlgDeletePoints dialog;
    EXPECT_EQ(dialog.SourceList()->currentText(), QStringLiteral("Kreis rot"));
    EXPECT_EQ(dialog.TargetList()->currentText(), QStringLiteral("löschen"));
    EXPECT_EQ(dialog.TargetList()->count(), dialog.SourceList()->count() + 1);
    EXPECT_EQ(dialog.SourceName(), "Kreis rot");
    EXPECT_EQ(dialog.Target(), -1);
    // Areas, lines and texts are no choice: a type change would break their runs.
    for (const char* absent : {"Flächenpunkt", "Linie", "neue Fläche", "Text"})
        EXPECT_EQ(dialog.SourceList()->findText(QString::fromUtf8(absent)), -1) << absent;

    dialog.SourceList()->setCurrentText(QStringLiteral("Kreis grün"));
    dialog.TargetList()->setCurrentText(QStringLiteral("Dreieck gelb"));
    // SourceName gives the name in code page 1252 bytes, not UTF-8.
    EXPECT_EQ(dialog.SourceName(), "Kreis gr\xFCn");
    // Target gives a number for each named entry; the number expected for "Dreieck gelb" is 39.
    EXPECT_EQ(dialog.Target(), 39);
}

TEST(OverlayDialog, GivesBackTheValuesItWasOpenedWith) {
    const oOverlayProperties values{6, 4, 25, 2, 3, 7, 8, 0};
    // A round trip: every value set into the controls is read back unchanged.
    EXPECT_EQ(CDlgOverlay(values).Values(), values);
    // A code no list knows shows the list's first entry.
    oOverlayProperties unknown = values;
    unknown.symbolKind = 99;
    // Values reads the code of the selected entry, so the unknown 99 comes back as 5, the code
    // this test expects for the first entry.
    EXPECT_EQ(CDlgOverlay(unknown).Values().symbolKind, 5);
}

TEST(ProjectionDialog, ReadsWhatIsTypedAsNumbers) {
    // Each case pairs typed text with the number read from it. A comma counts as a decimal point,
    // leading blanks and trailing units are skipped, a sign is kept, and text with no leading
    // number gives 0.
    const std::pair<const char*, double> cases[] = {{"12.5", 12.5}, {"12,5", 12.5}, {" 7.25 m", 7.25},
                                                    {"", 0},        {"Norden", 0},  {"-3", -3}};
    for (const auto& [typed, value] : cases) EXPECT_DOUBLE_EQ(LeadingNumber(QString::fromUtf8(typed)), value) << typed;
}

TEST(FileFilters, BecomeQtFiltersThatAlsoMatchUpperCaseNames) {
    // Each input is a list of description|pattern pairs. Each pair becomes "description
    // (patterns)", with every pattern also given in upper case. "*.*" becomes "*", and ';' between
    // patterns becomes a blank. An empty description, as in "||ignored", ends the list, and an
    // empty input gives no filters.
    const std::pair<const char*, QStringList> cases[] = {
        {"Kuvo Projekte (*.prj)|*.prj|Alle Dateien (*.*)|*.*|",
         {QStringLiteral("Kuvo Projekte (*.prj) (*.prj *.PRJ)"), QStringLiteral("Alle Dateien (*.*) (*)")}},
        {"NMEA Dateien (nur GGA) (*.nme)|*.nme|", {QStringLiteral("NMEA Dateien (nur GGA) (*.nme) (*.nme *.NME)")}},
        {"Layer (*.lay;*.dat)|*.lay;*.dat||ignored|*.x|",
         {QStringLiteral("Layer (*.lay;*.dat) (*.lay *.LAY *.dat *.DAT)")}},
        {"Kartesische Koordinaten (*.xyz)|*.xyz|", {QStringLiteral("Kartesische Koordinaten (*.xyz) (*.xyz *.XYZ)")}},
        {"Fl\344chen (*.fl)|*.fl|", {QStringLiteral("Flächen (*.fl) (*.fl *.FL)")}},
        {"", {}},
    };
    for (const auto& [filter, expected] : cases) EXPECT_EQ(QtFilters(filter), expected) << filter;
}

TEST(StatusLine, DropsTheLeadingLineBreaksThatCentreAMessage) {
    // The leading line breaks and blanks are dropped. An inner line break with its indentation
    // becomes one blank, and the trailing line break goes.
    EXPECT_EQ(StatusLine(QStringLiteral("\n\n           Abzugsfläche liegt nicht\n           innerhalb !\n")),
              QStringLiteral("Abzugsfläche liegt nicht innerhalb !"));
}

}  // namespace
}  // namespace kuvo
