// Recording from a receiver in the program: the "COM Port" command, the
// dialog driving a recording from a pseudo-terminal, and what the map shows.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "../core/support/Pty.h"
#include "GuiTestSupport.h"
#include "MapWindowFixture.h"
#include "dialogs/DlgComPort.h"
#include "doc/Recording.h"
#include "gnss/SerialPort.h"

namespace kuvo {
namespace {

// A GGA sentence with UTC time 123519, fix quality 1 and 8 satellites. Every point recorded from
// it shares that one position.
constexpr const char* kGga = "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n";

// A map-window fixture (view, doc, frame) plus a pseudo-terminal. The dialog opens the terminal's
// path as its port, and the test writes the receiver's side.
class ComPort : public test::MapWindow {
protected:
    // The C key in the map view runs the "COM Port" command. ComPortDialog then gives the dialog
    // the view holds, or null.
    CDlgComPort* Open() {
        QTest::keyClick(view, Qt::Key_C);
        return view->ComPortDialog();
    }
    // Starts recording from the pseudo-terminal.
    CDlgComPort* Start() {
        CDlgComPort* d = Open();
        if (!d) return nullptr;
        // setEditText lets a path be typed that the port list need not contain.
        d->PortList()->setEditText(QString::fromStdString(pty.Path()));
        d->RateList()->setCurrentIndex(0);  // "jede"
        d->StartButton()->click();
        return d;
    }
    // Writes to the receiver's side until the project has `count` points.
    bool RecordUntil(int count, const char* sentence = kGga) {
        for (int i = 0; i < 100 && doc->project.Count() < count; ++i) {
            if (!pty.Write(sentence)) return false;
            QTest::qWait(100);
        }
        return doc->project.Count() >= count;
    }
    test::CPty pty;
};

TEST_F(ComPort, RecordsALineIntoTheProjectAndShowsItAtOnce) {
    CDlgComPort* d = Start();
    ASSERT_NE(d, nullptr);
    // On failure, the dialog's message text tells why the start failed.
    ASSERT_TRUE(d->Recording()) << d->MessageText()->text().toStdString();
    EXPECT_EQ(d->windowTitle().toStdString(), pty.Path());
    EXPECT_EQ(d->StartButton()->text(), QStringLiteral("Stop"));
    EXPECT_FALSE(d->PortList()->isEnabled());
    // Cleared here, so the later IsModified check proves that recording alone marks the project.
    doc->SetModified(false);

    // The project already holds three points, so index 3 is the first recorded point. That point
    // starts a new line, and the next one continues it.
    ASSERT_TRUE(RecordUntil(4));
    ASSERT_TRUE(RecordUntil(5));
    const oPunkt& first = doc->project.Points()[3];
    EXPECT_EQ(first.type, kTypeNewLine);
    EXPECT_EQ(first.code.view(), "123519");
    EXPECT_EQ(first.sats, 8);
    EXPECT_EQ(doc->project.Points()[4].type, kTypeLine);
    // 11.5° east in the project's zone of the 9° meridian.
    EXPECT_NEAR(first.x, 3'687'000, 1000) << "converted into the project's Gauss-Krüger system";
    EXPECT_NEAR(first.y, 5'333'000, 2000);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_TRUE(d->LogEdit()->toPlainText().startsWith(QStringLiteral("$GPGGA,123519")));
    // A sentence that became a point is logged with " *" after its checksum. The quality-gate test
    // shows a rejected sentence without it.
    EXPECT_TRUE(d->LogEdit()->toPlainText().contains(QStringLiteral("*47 *")));
    // The dialog counts only the points of this recording (2). The caption counts the whole
    // project (5).
    EXPECT_EQ(d->CounterText()->text(), QStringLiteral("2 Punkte"));
    EXPECT_TRUE(view->Caption().startsWith(QStringLiteral("5 Punkte"))) << view->Caption().toStdString();
    // The flashed point is index 4, the point just recorded.
    EXPECT_EQ(view->FlashedPoint(), 4);
}

TEST_F(ComPort, TheCommandBringsARunningRecordingToTheFrontAndANewDialogAfterClosing) {
    CDlgComPort* d = Start();
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(d->Recording());
    // Running the command again returns the same dialog instead of opening a second one.
    EXPECT_EQ(Open(), d);
    EXPECT_TRUE(d->Recording()) << "the recording goes on";

    // Closing the dialog stops the recording and stores the port in the application settings.
    d->reject();
    EXPECT_TRUE(d->Closed());
    EXPECT_FALSE(d->Recording());
    EXPECT_EQ(frame.App().settings.COMDevice, pty.Path()) << "the port is remembered";
    // QPointer becomes null once the dialog object is destroyed. That lets the replacement be
    // checked without touching d.
    QPointer<CDlgComPort> old(d);
    CDlgComPort* again = Open();
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(old.isNull()) << "the closed dialog is replaced";
    EXPECT_EQ(again->PortList()->currentText().toStdString(), pty.Path());
}

TEST_F(ComPort, AnUnpluggedReceiverStopsTheRecordingAndKeepsThePoints) {
    CDlgComPort* d = Start();
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(RecordUntil(4));
    // Closing the receiver's side makes the port fail. The loop gives the dialog up to 5 s to
    // notice.
    pty.CloseMaster();
    for (int i = 0; i < 50 && d->Recording(); ++i) QTest::qWait(100);
    EXPECT_FALSE(d->Recording());
    EXPECT_EQ(d->StartButton()->text(), QStringLiteral("Start"));
    EXPECT_FALSE(d->MessageText()->text().isEmpty());
    // The four points recorded before the failure stay, and the project stays modified.
    EXPECT_EQ(doc->project.Count(), 4);
    EXPECT_TRUE(doc->IsModified());
}

TEST_F(ComPort, APortAnotherProgramHoldsIsMarkedAndCannotBeStarted) {
    CSerialPort other;
    // A second CSerialPort holds the pty path. The dialog lists that path with an "(x)" prefix and
    // keeps Start disabled for it.
    ASSERT_TRUE(other.Open(pty.Path(), 4800));
    doc->settings.COMDevice = pty.Path();
    CDlgComPort* d = Open();
    ASSERT_NE(d, nullptr);
    const int row = d->PortList()->findText(QStringLiteral("(x)") + QString::fromStdString(pty.Path()));
    ASSERT_GE(row, 0);
    d->PortList()->setCurrentIndex(row);
    EXPECT_FALSE(d->StartButton()->isEnabled());
    // A click on the disabled button starts nothing.
    d->StartButton()->click();
    EXPECT_FALSE(d->Recording());
}

TEST_F(ComPort, TheQualityGateOfTheDialogKeepsPoorPositionsOut) {
    CDlgComPort* d = Start();
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(d->Recording());
    // The gate asks for a better fix than quality 1, so 15 writes over about 1.5 s add no point.
    // The sentences still appear in the log, but without the " *" marker.
    d->SolutionList()->setCurrentIndex(3);  // "fix"; the sentence has quality 1
    for (int i = 0; i < 15; ++i) {
        ASSERT_TRUE(pty.Write(kGga));
        QTest::qWait(100);
    }
    EXPECT_EQ(doc->project.Count(), 3);
    EXPECT_TRUE(d->LogEdit()->toPlainText().startsWith(QStringLiteral("$GPGGA,123519")));
    EXPECT_FALSE(d->LogEdit()->toPlainText().contains(QStringLiteral("*47 *")));

    d->SolutionList()->setCurrentIndex(0);  // "alle"
    // With "alle" chosen, the same sentence is accepted again.
    ASSERT_TRUE(RecordUntil(4));
}

TEST_F(ComPort, PunktMittelnAddsOneSinglePointAveragedOverTheChosenCount) {
    CDlgComPort* d = Start();
    ASSERT_NE(d, nullptr);
    // Averaging is tried once a line is already running. It still adds a separate single point,
    // not a line point.
    ASSERT_TRUE(RecordUntil(4));           // the line has begun
    d->AverageList()->setCurrentIndex(0);  // 5 positions
    ASSERT_TRUE(d->AverageButton()->isEnabled());
    d->AverageButton()->click();
    ASSERT_TRUE(RecordUntil(5));
    const oPunkt& p = doc->project.Points()[4];
    // The averaged point takes the project's default point type. Its mode holds the number of
    // positions averaged, 5.
    EXPECT_EQ(p.type, doc->settings.defPkt);
    EXPECT_EQ(p.mode, 5);
    // All five positions are identical, so the mean equals the last line point's x to within 1 cm.
    EXPECT_NEAR(p.x, doc->project.Points()[3].x, 0.01) << "the same position five times";
    EXPECT_FALSE(d->AverageText()->text().isEmpty());
}

}  // namespace
}  // namespace kuvo
