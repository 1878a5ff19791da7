// "Drucken", "Seitenansicht", "Druckereinrichtung" and the measurement
// protocol.
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include "app/GuiText.h"
#include "base/CodePage.h"
#include "app/KuvoUi.h"
#include "app/MainFrame.h"
#include "doc/KuvoDoc.h"
#include "view/KuvoView.h"
#include "view/MapRenderer.h"
#include "view/PrintPages.h"

namespace kuvo {

// Made on first use, whether by SetUpPrinter or a print command; HighResolution takes the
// printer's own resolution rather than the screen's, and this landscape setting holds only until
// SetUpPrinter chooses by the window's shape.
QPrinter& CMainFrame::Printer() {
    if (!printer_) {
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer_->setPageSize(QPageSize(QPageSize::A4));
        printer_->setPageOrientation(QPageLayout::Landscape);
        // Without a printer Qt prints into a PDF file; give it the
        // resolution of an ordinary laser printer, as the batch PDF has.
        if (printer_->outputFormat() == QPrinter::PdfFormat) printer_->setResolution(kPdfResolution);
    }
    // The same printer object is returned every time, so page setup, orientation and chosen device
    // carry over between all print commands.
    return *printer_;
}

void CMainFrame::SetUpPrinter() {
    QPrinter& printer = Printer();
    // A 1200×800 window gives landscape; a square or taller window gives portrait.
    printer.setPageOrientation(width() > height() ? QPageLayout::Landscape : QPageLayout::Portrait);
}

void CMainFrame::OnFilePrint() {
    CKuvoView* view = ActiveView();
    if (!view) return;
    QPrintDialog dialog(&Printer(), this);
    dialog.setWindowTitle(QStringLiteral("Drucken"));
    // Nothing is printed when the dialog is cancelled.
    if (dialog.exec() != QDialog::Accepted) return;
    view->Print(Printer());
}

void CMainFrame::OnFilePrintDirect() {
    // Prints with the current printer settings, without asking.
    if (CKuvoView* view = ActiveView()) view->Print(Printer());
}

void CMainFrame::OnFilePrintPreview() {
    CKuvoView* view = ActiveView();
    if (!view) return;
    QPrintPreviewDialog preview(&Printer(), this);
    preview.setWindowTitle(QStringLiteral("Seitenansicht"));
    // The preview requests pages whenever it needs them, so the view renders straight into the
    // preview's printer; the connection is tied to the view and ends with it.
    connect(&preview, &QPrintPreviewDialog::paintRequested, view, [view](QPrinter* printer) { view->Print(*printer); });
    preview.exec();
    view->Repaint();
}

void CMainFrame::OnFilePrintSetup() {
    QPageSetupDialog dialog(&Printer(), this);
    dialog.setWindowTitle(QStringLiteral("Druckereinrichtung"));
    dialog.exec();
}

void CMainFrame::OnProtocolPreview() {
    CKuvoView* view = ActiveView();
    if (!view) return;
    // The protocol is laid out for a landscape sheet, whatever the map uses.
    QPrinter& printer = Printer();
    // The current orientation is saved so the user's choice for map printing survives a protocol
    // preview.
    const QPageLayout::Orientation orientation = printer.pageLayout().orientation();
    printer.setPageOrientation(QPageLayout::Landscape);
    {
        // The preview lives in its own block so it is destroyed before the orientation is
        // restored.
        QPrintPreviewDialog preview(&printer, this);
        preview.setWindowTitle(QStringLiteral("Messprotokoll"));
        connect(&preview, &QPrintPreviewDialog::paintRequested, view, [view](QPrinter* p) { view->PrintProtocol(*p); });
        preview.exec();
    }
    printer.setPageOrientation(orientation);
    view->Repaint();
}

bool CMainFrame::WriteProtocolPdf(const QString& path) {
    CKuvoView* view = ActiveView();
    CKuvoDoc* doc = ActiveDocument();
    if (!view || !doc) return false;
    // An empty error string means success; otherwise it holds the reason in UTF-8, converted to
    // the message code page below.
    const std::string error = WriteProtocolPdfFile(ToPath(path), *doc, view->Renderer());
    view->Repaint();
    if (error.empty()) {
        ShowPassingStatusText(QStringLiteral("Messprotokoll gespeichert: %1").arg(path));
        return true;
    }
    // The message shows the path on one line and the reason on the next.
    Ui().ShowMessage(ToCp(path) + "\n" + Utf8ToCp1252(error), 0);
    return false;
}

void CMainFrame::OnProtocolPdf() {
    CKuvoDoc* doc = ActiveDocument();
    if (!doc) return;
    // Beside the project, named after it.
    const QFileInfo project(FromPath(doc->pathName));
    // A project "D:/Feld/Nord.kvo" suggests "D:/Feld/Nord_Messprotokoll.pdf"; completeBaseName
    // keeps inner dots, so "Nord.v2.kvo" gives "Nord.v2_Messprotokoll.pdf"; a document with no
    // file gets the bare "Messprotokoll.pdf".
    const QString suggested = project.fileName().isEmpty()
                                  ? QStringLiteral("Messprotokoll.pdf")
                                  : project.absolutePath() + QLatin1Char('/') + project.completeBaseName() +
                                        QStringLiteral("_Messprotokoll.pdf");
    std::string path;
    // Cancelling the chooser returns here without writing anything.
    if (!Ui().ChooseSaveFile("PDF Dateien (*.pdf)|*.pdf|", ToPath(suggested), path)) return;
    QString chosen = FromPath(path);
    // The check ignores case, so "bericht.PDF" stays as it is while "bericht" becomes
    // "bericht.pdf".
    if (!chosen.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)) chosen += QStringLiteral(".pdf");
    WriteProtocolPdf(chosen);
}

}  // namespace kuvo
