#pragma once
// Pages on paper: the measurement protocol, and one-page PDF files of any
// page (the printed map or the protocol) for batch use.
#include <QRect>
#include <functional>
#include <string>

class QPainter;

namespace kuvo {

class CKuvoDoc;
class CMapRenderer;

// The resolution of PDF pages: that of an ordinary laser printer.
constexpr int kPdfResolution = 600;
// The height of "A" on a 96 dpi screen; sets the printed map's text sizes
// when there is no window to measure.
constexpr int kScreenLetterHeight = 16;

// Paints one page into the painter; page is the drawing rectangle in the
// device's pixels, dpi the device's resolution. False when nothing could be
// drawn.
using PagePainter = std::function<bool(QPainter& p, const QRect& page, int dpi)>;

// Writes one A4 landscape page as a PDF file. The file is replaced only when
// the whole document was written. Returns an error text, empty on success.
std::string WritePdfPage(const std::string& path, const std::string& title, const PagePainter& paint);

// The measurement protocol: the project's map at a fixed scale that fits,
// with scale bar and north arrow, and the table of its figures. printedJd is
// the date of printing (Julian Date).
bool PaintProtocolPage(QPainter& p, const QRect& page, int dpi, CKuvoDoc& doc, CMapRenderer& renderer,
                       double printedJd);

// The measurement protocol of the document as a one-page PDF file, dated
// today. An error text, empty on success.
std::string WriteProtocolPdfFile(const std::string& path, CKuvoDoc& doc, CMapRenderer& renderer);

}  // namespace kuvo
