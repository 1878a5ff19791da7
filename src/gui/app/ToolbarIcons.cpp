/*
 * Draws the toolbar pictures in code: ToolbarIcon picks a drawing routine by command id, and Drawn
 * renders it twice, at 16 and 32 pixels, into one QIcon so Qt can pick the sharper pixmap on
 * high-density screens. Every routine draws in the same 16-unit logical square, sharing helpers
 * for the page, magnifier and arrow shapes; ids without a case get an empty icon.
 */
#include "app/ToolbarIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>
#include <functional>
#include <tuple>

namespace kuvo {

namespace {

constexpr int kSize = 16;
const QColor kInk(40, 40, 40);
const QColor kPaper(255, 255, 255);

QIcon Drawn(const std::function<void(QPainter&)>& draw) {
    QIcon icon;
    for (int scale : {1, 2}) {
        // The device pixel ratio makes the 32-pixel pixmap count as 16 logical units, so each
        // routine draws in the same coordinates at both scales.
        QPixmap pixmap(kSize * scale, kSize * scale);
        pixmap.setDevicePixelRatio(scale);
        // A transparent fill lets the toolbar background show around the shape.
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        draw(p);
        // The painter is ended so the pixmap is finished before the icon takes it.
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

void Page(QPainter& p) {
    // A sheet with its top-right corner cut off; the polyline then draws the folded flap between
    // (10,1.5) and (13.5,5).
    const QPolygonF page({{3.5, 1.5}, {10, 1.5}, {13.5, 5}, {13.5, 14.5}, {3.5, 14.5}});
    p.setPen(QPen(kInk, 1));
    p.setBrush(kPaper);
    p.drawPolygon(page);
    p.drawPolyline(QPolygonF({{10, 1.5}, {10, 5}, {13.5, 5}}));
}

// The horizontal bar is drawn for plus and for minus; plus adds the vertical bar to make a cross,
// and with both false only the glass and handle remain.
void Magnifier(QPainter& p, bool plus, bool minus) {
    p.setPen(QPen(kInk, 1.5));
    p.setBrush(QColor(225, 238, 250));
    p.drawEllipse(QPointF(6.5, 6.5), 5, 5);
    p.setPen(QPen(kInk, 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(10.3, 10.3), QPointF(14.2, 14.2));
    p.setPen(QPen(kInk, 1.5));
    if (plus || minus) p.drawLine(QPointF(4, 6.5), QPointF(9, 6.5));
    if (plus) p.drawLine(QPointF(6.5, 4), QPointF(6.5, 9));
}

// The base polygon points left with its tip at (-7,0); translating first turns it about the icon's
// centre (8,8), and Qt rotates clockwise on screen, so 90 points up, 180 right and 270 down. The
// painter belongs to one pixmap, so the transform goes no further.
void Arrow(QPainter& p, qreal angle) {
    p.translate(8, 8);
    p.rotate(angle);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(30, 90, 170));
    p.drawPolygon(QPolygonF({{-7, 0}, {-1, -6}, {-1, -2.5}, {6.5, -2.5}, {6.5, 2.5}, {-1, 2.5}, {-1, 6}}));
}

}  // namespace

QIcon ToolbarIcon(int id) {
    switch (id) {
        case 57600:  // new
            return Drawn([](QPainter& p) { Page(p); });
        case 57601:  // open
            return Drawn([](QPainter& p) {
                p.setPen(QPen(QColor(130, 95, 20), 1));
                p.setBrush(QColor(240, 200, 90));
                // The folder's back with its tab, then a lighter front flap shifted right so the
                // folder looks opened.
                p.drawPolygon(QPolygonF({{1.5, 3.5}, {6, 3.5}, {7.5, 5}, {13.5, 5}, {13.5, 13.5}, {1.5, 13.5}}));
                p.setBrush(QColor(250, 222, 130));
                p.drawPolygon(QPolygonF({{3.5, 7.5}, {15, 7.5}, {13.5, 13.5}, {1.5, 13.5}}));
            });
        case 57603:  // save
            return Drawn([](QPainter& p) {
                p.setPen(QPen(QColor(20, 50, 110), 1));
                p.setBrush(QColor(50, 100, 190));
                p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 1.5, 1.5);
                p.setBrush(kPaper);
                p.drawRect(QRectF(4, 1.5, 8, 5));
                p.setBrush(QColor(200, 210, 225));
                p.drawRect(QRectF(4, 9.5, 8, 5));
            });
        case 57602:  // close
            return Drawn([](QPainter& p) {
                Page(p);
                p.setPen(QPen(QColor(200, 40, 30), 2, Qt::SolidLine, Qt::RoundCap));
                p.drawLine(QPointF(6, 7.5), QPointF(11, 12.5));
                p.drawLine(QPointF(11, 7.5), QPointF(6, 12.5));
            });
        case 57607:  // print
            return Drawn([](QPainter& p) {
                p.setPen(QPen(kInk, 1));
                p.setBrush(kPaper);
                p.drawRect(QRectF(4.5, 1.5, 7, 5));
                p.setBrush(QColor(170, 170, 175));
                p.drawRoundedRect(QRectF(1.5, 6.5, 13, 5.5), 1, 1);
                p.setBrush(kPaper);
                p.drawRect(QRectF(4.5, 10, 7, 4.5));
            });
        case 32781:  // zoom in
            return Drawn([](QPainter& p) { Magnifier(p, true, false); });
        case 32783:  // zoom out
            return Drawn([](QPainter& p) { Magnifier(p, false, true); });
        case 32788:  // fit
            return Drawn([](QPainter& p) {
                p.setPen(QPen(QColor(60, 120, 30), 1));
                p.setBrush(QColor(160, 205, 100));
                p.drawPolygon(QPolygonF({{4, 8}, {8, 4.5}, {12.5, 6.5}, {11, 12}, {5, 12}}));
                p.setPen(QPen(kInk, 1.5));
                p.setBrush(Qt::NoBrush);
                QPainterPath corners;
                // Each tuple is a corner and the inward direction; (15,1,-1,1) draws from (11,1)
                // to (15,1) to (15,5), an L of four units, so the four brackets frame the green
                // shape.
                for (const auto& [x, y, dx, dy] :
                     {std::tuple{1.0, 1.0, 1, 1}, {15.0, 1.0, -1, 1}, {1.0, 15.0, 1, -1}, {15.0, 15.0, -1, -1}}) {
                    corners.moveTo(x + 4 * dx, y);
                    corners.lineTo(x, y);
                    corners.lineTo(x, y + 4 * dy);
                }
                p.drawPath(corners);
            });
        case 32785:  // pan left
            return Drawn([](QPainter& p) { Arrow(p, 0); });
        case 32784:  // pan right
            return Drawn([](QPainter& p) { Arrow(p, 180); });
        case 32786:  // pan down
            return Drawn([](QPainter& p) { Arrow(p, 270); });
        case 32787:  // pan up
            return Drawn([](QPainter& p) { Arrow(p, 90); });
        // Any other id gets a null QIcon, which callers can test with isNull().
        default:
            return {};
    }
}

}  // namespace kuvo
