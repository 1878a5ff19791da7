// Printing from the window: print, preview and the protocol leave the
// screen as it was; the page goes to the printer (here Qt's PDF printer).
#include <gtest/gtest.h>

#include <QDialog>
#include <QFile>
#include <QPrintPreviewWidget>
#include <QPrinter>

#include "MapWindowFixture.h"
#include "app/Commands.h"

namespace kuvo {
namespace {

using test::MapWindow;

// Reads the first five bytes of a file, enough to compare with the PDF signature "%PDF-"; a file
// that cannot be opened yields an empty array, so the comparison fails instead of the test
// crashing.
QByteArray Head(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.read(5) : QByteArray();
}

class PrintWindow : public MapWindow {
protected:
    // The printer writes PDF files: no print system is needed.
    void ToFile(QPrinter& printer, const QString& name) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setResolution(300);
        printer.setOutputFileName(config.Path(name));
    }
    // Printing must restore the on-screen state: the back buffer and the transform's frame, dpi
    // and scale must equal what was taken before, and the printing flag must be off again.
    void ExpectScreenAsBefore(const QImage& before, const CViewTransform& tf) {
        // grab() forces a repaint, so the buffer compared is one drawn after printing rather than
        // one left from before.
        view->grab();
        EXPECT_EQ(view->BackBuffer(), before);
        const CViewTransform& now = view->Renderer().tf;
        EXPECT_EQ(now.frameRect, tf.frameRect);
        EXPECT_EQ(now.dpi, tf.dpi);
        EXPECT_FALSE(now.printing);
        EXPECT_EQ(now.scaleDenominator, tf.scaleDenominator);
    }
};

TEST_F(PrintWindow, PrintAndPreviewDrawOnePageAndLeaveTheScreenAsItWas) {
    const QImage before = view->BackBuffer();
    // A copy, so later changes to the renderer's transform cannot move the reference values.
    const CViewTransform tf = view->Renderer().tf;

    QPrinter printer(QPrinter::HighResolution);
    ToFile(printer, QStringLiteral("print.pdf"));
    ASSERT_TRUE(view->Print(printer));
    EXPECT_EQ(Head(printer.outputFileName()), QByteArray("%PDF-"));
    ExpectScreenAsBefore(before, tf);

    // The preview draws through the same page.
    QPrinter previewPrinter(QPrinter::HighResolution);
    QPrintPreviewWidget preview(&previewPrinter);
    int pages = 0;
    // Counts how often the preview asks for drawing; with one request and one preview page, Print
    // drew exactly one page.
    QObject::connect(&preview, &QPrintPreviewWidget::paintRequested, view, [&](QPrinter* p) {
        EXPECT_TRUE(view->Print(*p));
        ++pages;
    });
    preview.updatePreview();
    // The count is checked right after updatePreview, so the request must have been handled by the
    // time it returns.
    EXPECT_EQ(pages, 1);
    EXPECT_EQ(preview.pageCount(), 1);
    ExpectScreenAsBefore(before, tf);

    QPrinter protocol(QPrinter::HighResolution);
    ToFile(protocol, QStringLiteral("protokoll.pdf"));
    ASSERT_TRUE(view->PrintProtocol(protocol));
    EXPECT_EQ(Head(protocol.outputFileName()), QByteArray("%PDF-"));
    ExpectScreenAsBefore(before, tf);
}

TEST_F(PrintWindow, TheCommandsPrintTheActiveMapAndWriteTheProtocol) {
    // The frame's own printer is sent to a file before the command runs, because the direct-print
    // command prints through it.
    ToFile(frame.Printer(), QStringLiteral("direct.pdf"));
    frame.Action(ID_FILE_PRINT_DIRECT)->trigger();
    EXPECT_EQ(Head(config.Path(QStringLiteral("direct.pdf"))), QByteArray("%PDF-"));

    const QString pdf = config.Path(QStringLiteral("Feld_Messprotokoll.pdf"));
    ASSERT_TRUE(frame.WriteProtocolPdf(pdf));
    EXPECT_EQ(Head(pdf), QByteArray("%PDF-"));
    // A folder that does not exist: the user is told.
    test::CDialogScript script({[](QDialog* d) { d->accept(); }});
    // The subfolder does not exist, so the write fails; the script accepts the one dialog shown,
    // and Answered counts it.
    EXPECT_FALSE(frame.WriteProtocolPdf(config.Path(QStringLiteral("nirgends/p.pdf"))));
    EXPECT_EQ(script.Answered(), 1);
}

TEST_F(PrintWindow, ThePrinterStartsLandscapeForAWideWindowAndPortraitForATallOne) {
    // 1000 by 700 is wider than tall, so landscape is expected; 600 by 900 below must give
    // portrait. SetUpPrinter runs after each resize because the orientation is read there.
    frame.resize(1000, 700);
    frame.SetUpPrinter();
    EXPECT_EQ(frame.Printer().pageLayout().orientation(), QPageLayout::Landscape);
    frame.resize(600, 900);
    frame.SetUpPrinter();
    EXPECT_EQ(frame.Printer().pageLayout().orientation(), QPageLayout::Portrait);
}

}  // namespace
}  // namespace kuvo
