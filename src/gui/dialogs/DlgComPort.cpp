/*
 * Hosts a GNSS recording window around a CRecording it owns. The port, baud rate and recording
 * rate go to Start, and the quality fields become a gate that is handed to the recorder on every
 * change. A timer calls Poll every 200 ms while recording, or while queued positions remain. Each
 * poll passes appended points to the view, and ShowState then copies the recorder's texts and
 * state into the controls. done() stops the recording and stores the port and baud rate in the
 * document's settings and the application's.
 */
#include "dialogs/DlgComPort.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleValidator>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <string>

#include "app/GuiText.h"
#include "doc/AppState.h"
#include "doc/KuvoDoc.h"
#include "doc/Recording.h"
#include "gnss/NmeaRecorder.h"
#include "gnss/SerialPort.h"
#include "view/KuvoView.h"

namespace kuvo {

namespace {

// Often enough that a position shows within a fraction of a second; the
// recording itself takes one a second at most.
constexpr int kPollMs = 200;

}  // namespace

CDlgComPort::CDlgComPort(CKuvoDoc& doc, CKuvoView* view, QWidget* parent)
    : QDialog(parent), doc_(doc), view_(view), recording_(std::make_unique<CRecording>(doc)) {
    setWindowTitle(FromCp(kRecordingIdleTitle));
    setModal(false);

    port_ = new QComboBox(this);
    // A device the list does not know (a pseudo-terminal) may be typed.
    port_->setEditable(true);
    // NoInsert keeps a typed device out of the list. It stays only as the edit text, which
    // currentText() returns.
    port_->setInsertPolicy(QComboBox::NoInsert);
    port_->setMinimumContentsLength(28);
    baud_ = new QComboBox(this);
    for (const int b : kSerialBaudRates) baud_->addItem(QString::number(b));
    // A stored baud rate that is not in the list gives findText -1, which max turns into the first
    // entry.
    baud_->setCurrentIndex(std::max(0, baud_->findText(QString::number(doc.settings.COMBaud))));
    rate_ = new QComboBox(this);
    for (const char* r : kRecordingRateTexts) rate_->addItem(FromCp(r));
    start_ = new QPushButton(QStringLiteral("Start"), this);
    // The newest point stays in view, without a fit at every point.
    follow_ = new QCheckBox(QStringLiteral("Position folgen"), this);
    follow_->setChecked(true);
    counter_ = new QLabel(this);
    log_ = new QPlainTextEdit(this);
    log_->setReadOnly(true);
    log_->setLineWrapMode(QPlainTextEdit::NoWrap);
    log_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    log_->setMinimumSize(520, 180);
    message_ = new QLabel(this);
    message_->setWordWrap(true);
    message_->setStyleSheet(QStringLiteral("color: #b00000;"));

    solution_ = new QComboBox(this);
    for (const char* s : kSolutionLevelTexts) solution_->addItem(FromCp(s));
    hdop_ = new QLineEdit(this);
    hdop_->setPlaceholderText(QStringLiteral("ohne"));
    // The range is 0.1 to 99.0 with one decimal. Text that is only partly typed can still stand,
    // and ApplyGate reads it as no limit.
    auto* hdopCheck = new QDoubleValidator(0.1, 99.0, 1, hdop_);
    hdopCheck->setNotation(QDoubleValidator::StandardNotation);
    hdop_->setValidator(hdopCheck);
    hdop_->setMaximumWidth(70);
    sats_ = new QSpinBox(this);
    sats_->setRange(0, 64);
    // Value 0 displays "ohne", the spin box's lowest value, so no minimum count is set.
    sats_->setSpecialValueText(QStringLiteral("ohne"));
    warning_ = new QLabel(this);
    warning_->setWordWrap(true);
    warning_->setStyleSheet(QStringLiteral("color: white; background: #c00000; padding: 3px;"));
    warning_->hide();

    averageCount_ = new QComboBox(this);
    for (const int n : kAveragingCounts) averageCount_->addItem(QString::number(n), n);
    average_ = new QPushButton(QStringLiteral("Punkt mitteln"), this);
    averageText_ = new QLabel(this);
    // The running mean is a long line; it wraps rather than widen the window.
    averageText_->setWordWrap(true);

    auto* port = new QFormLayout;
    port->addRow(QStringLiteral("Port:"), port_);
    port->addRow(QStringLiteral("Baudrate:"), baud_);
    port->addRow(QStringLiteral("Regisrierrate:"), rate_);
    auto* startRow = new QHBoxLayout;
    startRow->addWidget(start_);
    startRow->addWidget(counter_, 1);
    port->addRow(startRow);
    port->addRow(follow_);

    auto* gate = new QGroupBox(QStringLiteral("Qualität"), this);
    auto* gateForm = new QFormLayout(gate);
    gateForm->addRow(QStringLiteral("Lösung mindestens:"), solution_);
    gateForm->addRow(QStringLiteral("HDOP höchstens:"), hdop_);
    gateForm->addRow(QStringLiteral("Satelliten mindestens:"), sats_);

    auto* averaging = new QGroupBox(QStringLiteral("Einzelpunkt"), this);
    auto* averageGrid = new QGridLayout(averaging);
    averageGrid->addWidget(new QLabel(QStringLiteral("Positionen:"), averaging), 0, 0);
    averageGrid->addWidget(averageCount_, 0, 1);
    averageGrid->addWidget(average_, 0, 2);
    averageGrid->addWidget(averageText_, 1, 0, 1, 3);

    auto* top = new QHBoxLayout;
    top->addLayout(port, 1);
    top->addWidget(gate);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(warning_);
    layout->addWidget(averaging);
    layout->addWidget(log_, 1);
    layout->addWidget(message_);

    // The list is filled before editTextChanged is connected, so filling it triggers no ShowState.
    // The ShowState call at the end covers it.
    FillPorts();
    connect(start_, &QPushButton::clicked, this, &CDlgComPort::OnStartStop);
    connect(average_, &QPushButton::clicked, this, &CDlgComPort::OnAverage);
    // Gate changes reach the recorder at once, even while it is recording.
    connect(solution_, &QComboBox::currentIndexChanged, this, &CDlgComPort::ApplyGate);
    connect(hdop_, &QLineEdit::textChanged, this, &CDlgComPort::ApplyGate);
    connect(sats_, &QSpinBox::valueChanged, this, &CDlgComPort::ApplyGate);
    connect(port_, &QComboBox::editTextChanged, this, [this] { ShowState(); });
    timer_.setInterval(kPollMs);
    connect(&timer_, &QTimer::timeout, this, &CDlgComPort::Poll);
    // ShowState reads every control, so it runs only after all of them exist.
    ShowState();
}

// Ends polling and the recording even when the window goes without done() ever being called.
CDlgComPort::~CDlgComPort() {
    timer_.stop();
    recording_->Stop();
}

bool CDlgComPort::Recording() const { return recording_->IsRecording(); }

void CDlgComPort::FillPorts() {
    std::vector<std::string> typed;
    // The stored device goes to ListSerialPorts as a typed entry; an empty one is left out.
    if (!doc_.settings.COMDevice.empty()) typed.push_back(doc_.settings.COMDevice);
    const std::vector<oSerialPortEntry> entries = ListSerialPorts(typed);
    port_->clear();
    for (const oSerialPortEntry& e : entries) port_->addItem(FromPath(e.label));
    const int preferred = PreferredPortEntry(entries, doc_.settings);
    port_->setCurrentIndex(preferred);
    // With no preferred entry (-1) the edit text is cleared, so Start stays disabled until a port
    // is picked or typed.
    if (preferred < 0) port_->setEditText(QString());
}

void CDlgComPort::ApplyGate() {
    oQualityGate gate;
    gate.minSolution = solution_->currentIndex();
    bool ok = false;
    // A decimal comma is accepted: "1,5" becomes "1.5", which the C locale reads as 1.5.
    const double hdop = QLocale::c().toDouble(hdop_->text().replace(QLatin1Char(','), QLatin1Char('.')), &ok);
    // Empty or unreadable text, or a value at or below 0, gives 0, the same as the empty field
    // shown as "ohne".
    gate.maxHdop = ok && hdop > 0 ? hdop : 0;
    gate.minSats = sats_->value();
    recording_->SetGate(gate);
}

void CDlgComPort::OnStartStop() {
    if (recording_->IsRecording()) {
        recording_->Stop();
        // Positions queued while the project was busy still go in.
        if (!recording_->HasPending()) timer_.stop();
        ShowState();
        return;
    }
    const QString entry = port_->currentText().trimmed();
    // This repeats the check that ShowState uses to disable Start, in case the button is clicked
    // anyway.
    if (entry.isEmpty() || IsBusyLabel(ToPath(entry))) return;
    // The gate is set from the current fields before Start, so the recording begins with them.
    ApplyGate();
    // If Start fails, ShowState shows the recorder's message, the timer stays off and the live
    // segment is not drawn.
    if (!recording_->Start(ToPath(entry), baud_->currentText().toInt(), RecordingRateOf(ToCp(rate_->currentText())))) {
        ShowState();
        return;
    }
    // view_ may be null; recording still works then, but nothing is drawn.
    if (view_) view_->DrawLiveSegment(true);
    timer_.start();
    ShowState();
}

void CDlgComPort::OnAverage() {
    if (recording_->IsAveraging())
        recording_->CancelAveraging();
    else
        recording_->StartAveraging(averageCount_->currentData().toInt());
    ShowState();
}

void CDlgComPort::Poll() {
    const oRecordingPoll r = recording_->Poll();
    // Appended points are consumed by the poll even without a view, so they are not handed out
    // again later.
    for (const oAppendedPoint& a : r.appended) {
        if (!view_) continue;
        view_->RecordedPoint(a.index, a.averaged);
        if (follow_->isChecked()) view_->KeepPointInView(a.index);
    }
    // The timer stops only when recording has ended and nothing is queued. This also lets a hidden
    // window finish the queue after done().
    if (!recording_->IsRecording() && !recording_->HasPending()) timer_.stop();
    ShowState();
}

void CDlgComPort::ShowState() {
    const bool on = recording_->IsRecording();
    setWindowTitle(FromPath(recording_->Title()));
    start_->setText(FromCp(recording_->ButtonText()));
    // Start doubles as Stop, so it is always enabled while recording. When idle it needs a port
    // entry that is not empty and not a busy label.
    start_->setEnabled(on || (!port_->currentText().trimmed().isEmpty() && !IsBusyLabel(ToPath(port_->currentText()))));
    port_->setEnabled(!on);
    baud_->setEnabled(!on);
    rate_->setEnabled(!on);
    counter_->setText(FromCp(recording_->CounterText()));
    const QString log = FromCp(recording_->LogText());
    // The log is replaced only when it changed, since setPlainText resets the view. Otherwise it
    // would do so every 200 ms.
    if (log_->toPlainText() != log) log_->setPlainText(log);
    const QString warning = FromCp(recording_->WarningText());
    warning_->setText(warning);
    warning_->setVisible(!warning.isEmpty());
    average_->setEnabled(on);
    average_->setText(recording_->IsAveraging() ? QStringLiteral("Mitteln abbrechen")
                                                : QStringLiteral("Punkt mitteln"));
    // The number of positions is locked while averaging runs, and whenever there is no recording.
    averageCount_->setEnabled(on && !recording_->IsAveraging());
    averageText_->setText(FromCp(recording_->AveragingText()));
    message_->setText(FromCp(recording_->Message()));
}

void CDlgComPort::StoreChoice() {
    const std::string entry = ToPath(port_->currentText().trimmed());
    // The list holds only kSerialBaudRates, so the text parses to one of those rates.
    const long baud = baud_->currentText().toLong();
    StorePortChoice(doc_.settings, entry, baud);
    // The main window's settings become the document's, port included.
    StoreAppSettings(doc_.App(), doc_.settings);
}

void CDlgComPort::done(int result) {
    // Esc and the close box end the recording; the window stays until the
    // next "COM Port" command or until the map goes.
    if (recording_->IsRecording()) recording_->Stop();
    // Positions queued while the project was busy still go in; the hidden
    // window's timer runs until they have.
    if (!recording_->HasPending()) timer_.stop();
    StoreChoice();
    // Closed() reports this, so a caller can tell that the window was ended rather than only
    // hidden.
    closed_ = true;
    QDialog::done(result);
}

}  // namespace kuvo
