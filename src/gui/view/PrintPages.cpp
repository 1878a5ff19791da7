/*
 * Lays out and paints a one-page A4 landscape measurement protocol and writes it as a PDF.
 * WriteProtocolPdfFile fixes the print date and hands PaintProtocolPage to WritePdfPage, which
 * paints into an in-memory PDF and writes the file only after painting succeeds. PaintProtocolPage
 * works in millimetres converted by oMm. It draws a heading, then a map box drawn by
 * CMapRenderer::DrawOutline at a table scale from FittingScaleIndex, with a north arrow and a
 * scale bar. Beside the map it draws a figures column and, at the bottom, a footer. CColumn lays
 * the column out twice, measuring first, so the list of areas is cut to fit before the drawing
 * pass.
 */
#include "view/PrintPages.h"

#include <QBuffer>
#include <QFontMetrics>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <cerrno>
#include <cmath>

#include "app/GuiText.h"
#include "base/CodePage.h"
#include "base/AtomicFile.h"
#include "base/DateTime.h"
#include "base/Version.h"
#include "doc/KuvoDoc.h"
#include "mapview/FrameLayout.h"
#include "mapview/ViewTransform.h"
#include "measure/Protocol.h"
#include "view/MapRenderer.h"

namespace kuvo {

namespace {

// Millimetres on the page as device pixels.
struct oMm {
    int dpi;
    // Rounds to the nearest pixel; at 300 dpi, 25.4 mm gives 300 and 1.6 mm gives 19.
    int operator()(double mm) const { return static_cast<int>(std::lround(mm * dpi / 25.4)); }
};

QFont SheetFont(double points, int dpi, bool bold = false) {
    // Typographic points become pixels at 72 points per inch, so 9 pt at 300 dpi is 37.5, rounded
    // to 38.
    QFont f = MapFont(static_cast<int>(std::lround(points * dpi / 72.0)), bold ? 700 : 400);
    return f;
}

// The longest length of 1, 2 or 5 times a power of ten (metres) that is at
// most maxMm long on paper at 1 : n.
double ScaleBarMetres(double n, double maxMm) {
    // Paper millimetres times n give ground millimetres, and dividing by 1000 gives metres: 40 mm
    // at 1 : 1000 allows at most 40 m.
    const double most = maxMm / 1000 * n;
    double best = 0;
    // The candidates rise from 1 mm to 50000 km, so the last one that fits is the longest, for
    // example 20 m for 40 m. When even 1 mm does not fit, the result stays 0.
    for (double p = 1e-3; p <= 1e7; p *= 10)
        for (double k : {1.0, 2.0, 5.0})
            if (k * p <= most) best = k * p;
    return best;
}

QString MetresText(double m) {
    // From 1000 m on, the text switches to kilometres, so 2000 reads "2 km".
    return m >= 1000 ? QStringLiteral("%1 km").arg(m / 1000) : QStringLiteral("%1 m").arg(m);
}

void DrawScaleBar(QPainter& p, const oMm& mm, int x, int y, double n) {
    // The bar is at most 40 mm long; a zero or non-numeric length is not drawn at all.
    const double metres = ScaleBarMetres(n, 40);
    if (!(metres > 0)) return;
    // This converts back to paper length, so 20 m at 1 : 1000 is 20 mm.
    const int length = mm(metres * 1000 / n), h = mm(1.6), parts = 4;
    p.setPen(QPen(Qt::black, std::max(1, mm(0.2))));
    // Each segment's ends are computed from the whole length, so the four segments add up to
    // exactly length pixels; segments alternate black and white, starting with black.
    for (int i = 0; i < parts; ++i) {
        const int a = x + length * i / parts, b = x + length * (i + 1) / parts;
        p.fillRect(QRect(a, y, b - a, h), i % 2 ? Qt::white : Qt::black);
    }
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRect(x, y, length, h));
    p.setFont(SheetFont(8, mm.dpi));
    const QFontMetrics fm(p.font());
    // "0" is centred under the left end and the end value under the right end, 0.6 mm below the
    // bar.
    p.drawText(x - fm.horizontalAdvance(QLatin1Char('0')) / 2, y + h + fm.ascent() + mm(0.6), QStringLiteral("0"));
    const QString end = MetresText(metres);
    p.drawText(x + length - fm.horizontalAdvance(end) / 2, y + h + fm.ascent() + mm(0.6), end);
    p.setFont(SheetFont(9, mm.dpi));
    // The scale text sits 8 mm right of the bar, with its baseline on the bar's lower edge.
    p.drawText(x + length + mm(8), y + h, FromCp("Ma\xDFstab " + ScaleText(n)));
}

void DrawNorthArrow(QPainter& p, const oMm& mm, int cx, int top) {
    const int h = mm(9), w = mm(3);
    // Both halves share the tip and a notch 2.5 mm above the base, so filling one black and one
    // white gives the two-tone arrow.
    const QPoint left[3] = {{cx, top}, {cx - w, top + h}, {cx, top + h - mm(2.5)}};
    const QPoint right[3] = {{cx, top}, {cx + w, top + h}, {cx, top + h - mm(2.5)}};
    p.setPen(QPen(Qt::black, std::max(1, mm(0.2))));
    p.setBrush(Qt::black);
    p.drawPolygon(left, 3);
    p.setBrush(Qt::white);
    p.drawPolygon(right, 3);
    p.setFont(SheetFont(10, mm.dpi, true));
    const QFontMetrics fm(p.font());
    p.drawText(cx - fm.horizontalAdvance(QLatin1Char('N')) / 2, top - mm(1), QStringLiteral("N"));
}

// The right-hand column: sections of label and value rows. Laid out twice,
// first only measured, so that a long list of areas is shortened instead of
// running off the page.
class CColumn {
public:
    // When draw is false, no method paints anything; each one only advances y_, so Y() gives the
    // height the column would take.
    CColumn(QPainter& p, const oMm& mm, int left, int right, int top, bool draw)
        : p_(p), mm_(mm), left_(left), right_(right), y_(top), draw_(draw) {}

    // Each heading starts 2.5 mm below the previous content and is underlined by a grey rule
    // across the column.
    void Heading(const char* text) {
        y_ += mm_(2.5);
        p_.setFont(SheetFont(10.5, mm_.dpi, true));
        const QFontMetrics fm(p_.font());
        if (draw_) {
            p_.setPen(Qt::black);
            p_.drawText(left_, y_ + fm.ascent(), FromCp(text));
            p_.setPen(QPen(QColor(120, 120, 120), std::max(1, mm_(0.15))));
            p_.drawLine(left_, y_ + fm.height(), right_, y_ + fm.height());
        }
        y_ += fm.height() + mm_(1.2);
    }

    void Row(const std::string& label, const std::string& value, const QColor& colour = Qt::black, bool bold = false) {
        const int valueLeft = left_ + mm_(36);
        p_.setFont(SheetFont(9, mm_.dpi));
        const QFontMetrics lm(p_.font());
        const QFont valueFont = SheetFont(9, mm_.dpi, bold);
        const QFontMetrics vm(valueFont);
        // The value column starts 36 mm in; the box is almost unbounded in height, so word wrap
        // alone decides how many lines the value takes.
        const QRect box(valueLeft, y_, right_ - valueLeft, 100000);
        const QString v = FromCp(value);
        const QRect used = vm.boundingRect(box, Qt::TextWordWrap, v);
        if (draw_) {
            p_.setPen(QColor(70, 70, 70));
            p_.drawText(QRect(left_, y_, valueLeft - left_, lm.height()), Qt::AlignLeft | Qt::AlignTop, FromCp(label));
            p_.setFont(valueFont);
            p_.setPen(colour);
            p_.drawText(box, Qt::TextWordWrap, v);
        }
        // The row advances by whichever is taller, the single-line label or the wrapped value.
        y_ += std::max(lm.height(), used.height()) + mm_(0.6);
    }

    // Nr., name, area, perimeter and points in columns.
    void AreaRow(const QString& nr, const QString& name, const QString& area, const QString& perimeter,
                 const QString& points, bool bold = false) {
        p_.setFont(SheetFont(8.5, mm_.dpi, bold));
        const QFontMetrics fm(p_.font());
        if (draw_) {
            p_.setPen(Qt::black);
            const int base = y_ + fm.ascent();
            p_.drawText(left_, base, nr);
            const int nameLeft = left_ + mm_(7), areaRight = left_ + mm_(58), perimRight = left_ + mm_(79);
            // The name is cut with an ellipsis 20 mm before the right edge of the area column, so
            // it cannot run into the right-aligned area figure.
            p_.drawText(nameLeft, base, fm.elidedText(name, Qt::ElideRight, areaRight - mm_(20) - nameLeft));
            p_.drawText(areaRight - fm.horizontalAdvance(area), base, area);
            p_.drawText(perimRight - fm.horizontalAdvance(perimeter), base, perimeter);
            p_.drawText(right_ - fm.horizontalAdvance(points), base, points);
        }
        y_ += fm.height() + mm_(0.3);
    }

    // This is the height of a non-bold area row; it is used to convert an overflow into a number
    // of rows.
    int AreaRowHeight() const { return QFontMetrics(SheetFont(8.5, mm_.dpi)).height() + mm_(0.3); }
    int Y() const { return y_; }

private:
    QPainter& p_;
    const oMm& mm_;
    int left_, right_, y_;
    bool draw_;
};

void LayOutColumn(CColumn& c, const oProtocol& pr, int areaRows) {
    c.Heading("Projekt");
    for (const oProtocolRow& r : pr.project) c.Row(r.label, r.value);
    if (!pr.areas.empty()) {
        c.Heading("Fl\344chen");
        c.AreaRow(QStringLiteral("Nr."), QStringLiteral("Name"), FromCp("Fl\344che"), QStringLiteral("Umring"),
                  QStringLiteral("Punkte"), true);
        // When not all areas fit, one row is kept back for the "und N weitere" line, so the list
        // still takes areaRows rows. For example, 30 areas with areaRows 20 show 19 areas plus the
        // line for 11 more.
        const int shown = static_cast<int>(pr.areas.size()) <= areaRows ? areaRows : std::max(areaRows - 1, 0);
        for (int i = 0; i < std::min(shown, static_cast<int>(pr.areas.size())); ++i) {
            const oProtocolArea& a = pr.areas[static_cast<std::size_t>(i)];
            c.AreaRow(QString::number(a.number), FromCp(a.name), FromCp(ProtocolAreaShortText(a.area)),
                      FromCp(ProtocolLengthText(a.perimeter)), QString::number(a.points));
        }
        const int rest = static_cast<int>(pr.areas.size()) - shown;
        if (rest > 0)
            c.AreaRow(QString(), FromCp("und " + std::to_string(rest) + " weitere (Projektinfo)"), QString(), QString(),
                      QString());
    }
    c.Heading("Ergebnis");
    for (const oProtocolRow& r : pr.result) {
        if (r.label == "Ergebnis") {
            // The result row is green when within, red when outside and black otherwise; it is
            // bold unless there is no target.
            const QColor colour = pr.verdict == Verdict::Within    ? QColor(0, 120, 0)
                                  : pr.verdict == Verdict::Outside ? QColor(190, 0, 0)
                                                                   : QColor(Qt::black);
            c.Row(r.label, r.value, colour, pr.verdict != Verdict::NoTarget);
        } else {
            c.Row(r.label, r.value);
        }
    }
    c.Heading("Messung");
    for (const oProtocolRow& r : pr.quality) c.Row(r.label, r.value);
}

}  // namespace

std::string WritePdfPage(const std::string& path, const std::string& title, const PagePainter& paint) {
    // The PDF is built in memory first, so a failed paint leaves no file behind.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // The writer and painter live in this inner scope, so the PDF is finished when they are
        // destroyed, before the buffer is read.
        QPdfWriter writer(&buffer);
        writer.setResolution(kPdfResolution);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(0, 0, 0, 0)));
        writer.setCreator(QStringLiteral("Kuvo %1").arg(QString::fromStdString(VersionText())));
        writer.setTitle(FromCp(title));
        QPainter p;
        if (!p.begin(&writer)) return "cannot start a PDF page";
        // The paint receives the whole page as its rectangle, because the margins are zero, and
        // the writer's resolution as its dpi.
        const bool ok = paint(p, QRect(0, 0, writer.width(), writer.height()), kPdfResolution);
        p.end();
        if (!ok) return "the page has no room for a map";
    }
    // The bytes reach the path only through AtomicFile; a failed Commit is reported with its
    // reason.
    AtomicFile out(path);
    out.Write(buffer.data().constData(), static_cast<std::size_t>(buffer.data().size()));
    if (!out.Commit()) return Cp1252ToUtf8("Kann Datei nicht schreiben ! (" + FailureReason(out.Error()) + ")");
    // An empty string means success; every failure returns a message instead.
    return std::string();
}

bool PaintProtocolPage(QPainter& p, const QRect& page, int dpi, CKuvoDoc& doc, CMapRenderer& renderer,
                       double printedJd) {
    // An empty page or a dpi of zero would make the millimetre conversion meaningless.
    if (page.width() <= 0 || page.height() <= 0 || dpi <= 0) return false;
    const oMm mm{dpi};
    const oProtocol pr = MakeProtocol(doc.project, printedJd, VersionText());
    // This gives the page size in millimetres; A4 landscape at 300 dpi, 3508 × 2480 pixels, comes
    // to about 297 × 210 mm.
    const double pageW = page.width() * 25.4 / dpi, pageH = page.height() * 25.4 / dpi;
    const double margin = 12;

    // Drawing is shifted to the page's origin, and the save and restore hand the painter back
    // unchanged.
    p.save();
    p.translate(page.topLeft());
    p.setRenderHint(QPainter::Antialiasing, true);

    // Heading.
    p.setPen(Qt::black);
    p.setFont(SheetFont(18, dpi, true));
    QFontMetrics hm(p.font());
    const QString heading = QStringLiteral("Messprotokoll");
    p.drawText(mm(margin), mm(margin) + hm.ascent(), heading);
    if (!pr.title.empty()) {
        const int x = mm(margin) + hm.horizontalAdvance(heading) + mm(6);
        p.setFont(SheetFont(14, dpi));
        const QFontMetrics tm(p.font());
        // The title is cut to end at the right margin.
        const QString title = tm.elidedText(FromCp(pr.title), Qt::ElideRight, mm(pageW - margin) - x);
        p.drawText(x, mm(margin) + hm.ascent(), title);
    }
    const int ruleY = mm(margin) + hm.height() + mm(1.5);
    p.setPen(QPen(Qt::black, std::max(1, mm(0.3))));
    p.drawLine(mm(margin), ruleY, mm(pageW - margin), ruleY);

    // The map, at the largest scale of the table that holds the project.
    const double boxTop = margin + 16, boxW = std::floor(pageW * 0.58), boxH = pageH - boxTop - margin - 14;
    // The box starts 28 mm down and takes 58% of the width, floored to whole millimetres, for
    // example 172 × 156 mm on 297 × 210 mm. The 14 mm below it leave room for the scale bar and
    // the footer.
    const QRect box(mm(margin), mm(boxTop), mm(boxW), mm(boxH));
    double groundW = 0, groundH = 0;
    GroundExtent(doc.project, groundW, groundH);
    // The index is chosen from the ground extent and the box size in millimetres.
    const int index = FittingScaleIndex(groundW, groundH, boxW, boxH);
    if (doc.project.Count() > 0) {
        CViewTransform view;
        view.dpi = dpi;
        view.printing = true;
        view.frameRect = {box.left(), box.top(), box.right(), box.bottom()};
        // The scale is set on a copy, so the document's own settings and the window's scale are
        // left unchanged.
        oSettings settings = doc.settings;
        settings.Masstab = settings.StartMasstab = index;
        view.PrepareWindow(doc.project, settings, true);
        renderer.DrawOutline(p, doc, view);
        if (pr.areas.size() >= 2) {
            p.setFont(SheetFont(8, dpi, true));
            const QFontMetrics fm(p.font());
            for (const oProtocolArea& a : pr.areas) {
                int x = 0, y = 0;
                if (!view.WorldToScreen(a.centreX, a.centreY, x, y) || !box.contains(x, y)) continue;
                const QString n = QString::number(a.number);
                // Each number gets a circle with a radius of 60% of the larger of its text width
                // and line height; numbers whose centre cannot be mapped or lies outside the box
                // are skipped.
                const int r = std::max(fm.horizontalAdvance(n), fm.height()) * 6 / 10;
                p.setPen(QPen(Qt::black, std::max(1, mm(0.15))));
                p.setBrush(Qt::white);
                p.drawEllipse(QPoint(x, y), r, r);
                p.drawText(QRect(x - r, y - r, 2 * r, 2 * r), Qt::AlignCenter, n);
            }
        }
    } else {
        p.setFont(SheetFont(12, dpi));
        p.setPen(Qt::gray);
        p.drawText(box, Qt::AlignCenter, QStringLiteral("keine Punkte"));
    }
    // The frame is drawn after the map, over the map's edge.
    p.setPen(QPen(Qt::black, std::max(1, mm(0.35))));
    p.setBrush(Qt::NoBrush);
    p.drawRect(box);
    DrawNorthArrow(p, mm, box.right() - mm(8), box.top() + mm(7));
    // The scale bar uses the same table entry as the map, even when there are no points.
    DrawScaleBar(p, mm, box.left(), box.bottom() + mm(4), ScaleEntry(index));

    // The figures beside it; the list of areas gives way when it is long.
    const int left = box.right() + mm(8), right = mm(pageW - margin), top = box.top() - mm(2.5);
    // The column must end 8 mm above the bottom margin, leaving the footer clear. Its top sits 2.5
    // mm above the box because the first heading adds that gap back.
    const int bottom = mm(pageH - margin - 8);
    int areaRows = static_cast<int>(pr.areas.size());
    {
        CColumn measure(p, mm, left, right, top, false);
        LayOutColumn(measure, pr, areaRows);
        if (measure.Y() > bottom) {
            // The overflow is rounded up to whole area rows; 50 pixels over with 40-pixel rows
            // removes 2. Only the area list gives way, and at least one row stays.
            const int over = (measure.Y() - bottom + measure.AreaRowHeight() - 1) / measure.AreaRowHeight();
            areaRows = std::max(1, areaRows - over);
        }
    }
    CColumn column(p, mm, left, right, top, true);
    LayOutColumn(column, pr, areaRows);

    // Footer.
    const int footY = mm(pageH - margin + 2);
    // The footer baseline lies 2 mm inside the bottom margin, with a rule 4 mm above it.
    p.setPen(QPen(QColor(120, 120, 120), std::max(1, mm(0.15))));
    p.drawLine(mm(margin), footY - mm(4), mm(pageW - margin), footY - mm(4));
    p.setFont(SheetFont(8, dpi));
    p.setPen(QColor(70, 70, 70));
    p.drawText(mm(margin), footY, FromCp(pr.footer));
    p.restore();
    return true;
}

std::string WriteProtocolPdfFile(const std::string& path, CKuvoDoc& doc, CMapRenderer& renderer) {
    // The date is taken once before painting and passed to MakeProtocol.
    const double today = NowJulian();
    return WritePdfPage(path, "Messprotokoll " + doc.project.titel, [&](QPainter& p, const QRect& page, int dpi) {
        return PaintProtocolPage(p, page, dpi, doc, renderer, today);
    });
}

}  // namespace kuvo
