/*
 * CKuvoUi serves the core's requests for questions, messages, status text, file choice, the
 * external editor and two property dialogs, each shown through the main frame. It remembers
 * whether the override wait cursor is on. Each dialog holds a CNormalCursor for its lifetime, so
 * the normal cursor shows while the user answers and the wait cursor comes back afterwards.
 * Dialogs are parented to the active modal widget if there is one, so they stack above a dialog
 * that is already open.
 */
#include "app/KuvoUi.h"

#include <QApplication>
#include <QCursor>
#include <QEventLoop>
#include <QFileDialog>
#include <QProcess>
#include <algorithm>
#include <iterator>

#include "app/GuiText.h"
#include "app/MainFrame.h"
#include "dialogs/AlertDialog.h"
#include "dialogs/DlgDeletePoints.h"
#include "dialogs/DlgOverlay.h"
#include "dialogs/DlgWarning.h"
#include "doc/AppState.h"
#include "doc/KuvoDoc.h"

namespace kuvo {

namespace {

// The patterns of a Qt name filter: what stands in its last parentheses.
QStringList PatternsOf(const QString& filter) {
    // The last parentheses are used because a name from QtFilters may carry its own, as in
    // "Projekt (*.prj) (*.prj *.PRJ)".
    const qsizetype open = filter.lastIndexOf(QLatin1Char('('));
    const qsizetype close = filter.lastIndexOf(QLatin1Char(')'));
    if (open < 0 || close < open) return {};
    return filter.mid(open + 1, close - open - 1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// "*.prj" gives "prj"; a filter for every file gives nothing.
QString SuffixOf(const QString& filter) {
    const QStringList patterns = PatternsOf(filter);
    if (patterns.isEmpty() || !patterns[0].startsWith(QStringLiteral("*."))) return {};
    return patterns[0].mid(2);
}

}  // namespace

CKuvoUi::CKuvoUi(CMainFrame& frame) : frame_(frame) {}

// Ends an override cursor left on, since SetWaitCursor(false) does nothing when it is already off.
CKuvoUi::~CKuvoUi() { SetWaitCursor(false); }

// Saves the state before switching it off; the destructor puts back exactly that state, so nested
// dialogs restore correctly.
CKuvoUi::CNormalCursor::CNormalCursor(CKuvoUi& ui) : ui_(ui), wasWaiting_(ui.waitCursor_) { ui_.SetWaitCursor(false); }

CKuvoUi::CNormalCursor::~CNormalCursor() { ui_.SetWaitCursor(wasWaiting_); }

QWidget* CKuvoUi::DialogParent() const {
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    return &frame_;
}

int CKuvoUi::Ask(const std::string& text, const std::string& buttons, bool offerCancel, const std::string& title) {
    CNormalCursor cursor(*this);
    CAlertDialog dialog(FromCp(text), FromCp(buttons), offerCancel, FromCp(title), DialogParent());
    return dialog.exec();
}

void CKuvoUi::ShowMessage(const std::string& text, int seconds) {
    const QString message = FromCp(text);
    frame_.ShowPassingStatusText(StatusLine(message));
    CNormalCursor cursor(*this);
    CDlgWarning dialog(message, seconds, DialogParent());
    dialog.exec();
}

void CKuvoUi::SetStatus(const std::string& text) { frame_.ShowStatusText(FromCp(text)); }

bool CKuvoUi::ChooseFile(bool save, const std::string& filter, const std::string& defaultName, std::string& path) {
    CNormalCursor cursor(*this);
    // The active document's folder wins over the program's, and only when it is non-empty.
    std::string folder = frame_.App().settings.AktDir;
    if (const CKuvoDoc* doc = frame_.ActiveDocument(); doc && !doc->settings.AktDir.empty())
        folder = doc->settings.AktDir;
    QFileDialog dialog(DialogParent(), save ? QStringLiteral("Speichern unter") : QStringLiteral("Öffnen"),
                       FromPath(folder));
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // The names carry their patterns already; the dialog need not repeat them.
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    const QStringList filters = QtFilters(filter);
    dialog.setNameFilters(filters);
    dialog.resize(760, 480);

    // A name like "*.gpx" chooses the list of that kind of file.
    const QString initial = FromPath(defaultName);
    if (initial.startsWith(QStringLiteral("*."))) {
        // QtFilters lists the lower-case form first and writes "*.*" as "*", so "*.GPX" is matched
        // as "*.gpx".
        const QString wanted = initial == QStringLiteral("*.*") ? QStringLiteral("*") : initial.toLower();
        for (const QString& f : filters)
            if (PatternsOf(f).contains(wanted)) {
                dialog.selectNameFilter(f);
                break;
            }
    } else if (!initial.isEmpty()) {
        dialog.selectFile(initial);
    }
    if (save) {
        // A name typed without extension takes the one of the chosen list.
        dialog.setDefaultSuffix(SuffixOf(dialog.selectedNameFilter()));
        QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                         [&dialog](const QString& f) { dialog.setDefaultSuffix(SuffixOf(f)); });
    }
    // Cancelling, or an accept with no file, leaves `path` untouched.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    path = ToPath(dialog.selectedFiles().constFirst());
    return true;
}

bool CKuvoUi::ChooseOpenFile(const std::string& filter, const std::string& defaultName, std::string& path) {
    return ChooseFile(false, filter, defaultName, path);
}

bool CKuvoUi::ChooseSaveFile(const std::string& filter, const std::string& defaultName, std::string& path) {
    return ChooseFile(true, filter, defaultName, path);
}

void CKuvoUi::ProcessPendingEvents() { frame_.PumpEvents(); }

void CKuvoUi::RefreshViews() { frame_.RefreshViews(); }

// The on/off state is tracked here, so Qt's override-cursor stack never holds more than one entry
// from this class.
void CKuvoUi::SetWaitCursor(bool on) {
    // Long loops switch it on again and again; one switch-off must end it.
    if (on == waitCursor_) return;
    waitCursor_ = on;
    if (on)
        QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    else
        QApplication::restoreOverrideCursor();
}

bool CKuvoUi::RunEditor(const std::string& path) {
    const CKuvoDoc* doc = frame_.ActiveDocument();
    // The editor setting comes from the active document, or from the program when none is open,
    // and is split into program and arguments by QProcess rules; the file to edit becomes the last
    // argument.
    QStringList command = QProcess::splitCommand(FromPath(doc ? doc->settings.Editor : frame_.App().settings.Editor));
    if (command.isEmpty()) return false;
    QProcess editor;
    editor.setProgram(command.takeFirst());
    editor.setArguments(command << FromPath(path));
    editor.start();
    if (!editor.waitForStarted()) return false;
    // Wait with the window alive; the command that asked keeps others out.
    QEventLoop loop;
    QObject::connect(&editor, &QProcess::finished, &loop, &QEventLoop::quit);
    // The loop runs only while the editor is alive; if it has ended already, no finished signal
    // would arrive to quit the loop.
    if (editor.state() != QProcess::NotRunning) loop.exec();
    return true;
}

bool CKuvoUi::ChoosePointTypeChange(std::string& sourceName, int& target) {
    CNormalCursor cursor(*this);
    CDlgDeletePoints dialog(DialogParent());
    if (dialog.exec() != QDialog::Accepted) return false;
    sourceName = dialog.SourceName();
    target = dialog.Target();
    return true;
}

bool CKuvoUi::EditOverlayProperties(int (&values)[8]) {
    CNormalCursor cursor(*this);
    // The order of the eight values must match the one unpacked into `chosen` below, so that each
    // value comes back to the slot it came from.
    const oOverlayProperties given{values[0], values[1], values[2], values[3],
                                   values[4], values[5], values[6], values[7]};
    CDlgOverlay dialog(given, DialogParent());
    if (dialog.exec() != QDialog::Accepted) return false;
    const oOverlayProperties v = dialog.Values();
    const int chosen[8] = {v.symbolKind, v.colour,     v.symbolSize, v.zoomAttributes,
                           v.lineWidth,  v.symbolFill, v.areaFill,   v.areasAsPolygons};
    std::copy(std::begin(chosen), std::end(chosen), std::begin(values));
    return true;
}

}  // namespace kuvo
