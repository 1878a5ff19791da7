// Point symbols: the plain shapes, the geocache pictograms and their icons.
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "app/GuiText.h"
#include "model/PointTypes.h"
#include "model/Punkt.h"
#include "view/MapRenderer.h"
#include "geodesy/Zones.h"

namespace kuvo {

namespace {

constexpr double kPi = 3.14159265358979323846;
// Black is the value 0, which is also the "leer" entry of kShapeFills; fill() reads 0 as no brush,
// so none of the shape fills can be black.
constexpr std::uint32_t kBlack = 0, kWhite = Rgb(255, 255, 255);
constexpr std::uint32_t kGrey = Rgb(125, 125, 125), kLight = Rgb(240, 240, 240), kOrange = Rgb(245, 184, 0);

// Fill of the "Kreis", "Dreieck" and "Quadrat" types by the colour word of
// their names: rot, gelb, grün, blau, leer (hollow).
const std::uint32_t kShapeFills[5] = {Rgb(255, 0, 0), Rgb(225, 225, 55), Rgb(55, 225, 55), Rgb(0, 0, 255), 0};

// Corners of a 12-corner polygon around (px, py).
void Dodecagon(QPoint (&out)[12], int px, int py, double rx, double ry) {
    // Steps of 0.5235 rad (about 30°) from a = 0. A thirteenth step at a = 12 × 0.5235 = 6.282
    // still passes the angle test, so the i < 12 test keeps the writes inside out. Corner 0 (sin
    // 0, cos 0) lies straight below the centre. Offsets are cut toward zero.
    int i = 0;
    for (double a = 0; a < 6.28318 && i < 12; a += 0.5235, ++i)
        out[i] = QPoint(px + static_cast<int>(std::sin(a) * rx), py + static_cast<int>(std::cos(a) * ry));
}

// Picks a brush style cyclically by a running counter.
Qt::BrushStyle HatchStyle(int n) {
    static const Qt::BrushStyle kStyles[6] = {Qt::HorPattern,   Qt::VerPattern,   Qt::FDiagPattern,
                                              Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
    // The double modulo also maps negative counters into range: n = -1 gives ((-1) + 6) % 6 = 5,
    // the DiagCrossPattern; n = 7 gives 1.
    return kStyles[((n % 6) + 6) % 6];
}

}  // namespace

// Draws one point symbol centred on (px, py) at size s by its type. Plain shapes are drawn
// directly. Geocache types become icons on screen and plain shapes on paper. Types matched by no
// branch draw nothing. pixels is the picture under the map, read only for the text colour.
// geographic tells the circle branch to turn metres into degrees.
void CMapRenderer::DrawSymbol(QPainter& p, const QImage* pixels, int px, int py, int type, int s, int dot,
                              const oPunkt& point, bool geographic) {
    // With s = 15, half is 7.
    const int half = s / 2;  // whole pixels, as the symbols were always drawn
    const QPen& thin = Pen(kBlack, 1);
    // A white disc of radius dot in a 2-pixel black ring, with a 1-pixel dot at its centre.
    auto singlePoint = [&] {
        p.setPen(Pen(kBlack, 2));
        p.setBrush(Brush(kWhite));
        p.drawEllipse(QPoint(px, py), dot, dot);
        p.setPen(thin);
        p.drawPoint(px, py);
    };
    // index 0..4 follows the colour order of kShapeFills; index 4 leaves the shape hollow.
    auto fill = [&](int index) {
        const std::uint32_t c = kShapeFills[index];
        if (c == 0)
            p.setBrush(Qt::NoBrush);
        else
            p.setBrush(Brush(c));
    };

    if (type == kTypeSingle) {
        singlePoint();
    } else if (type >= 33 && type <= 37) {
        // With s = 16: half = 8, 8 × 0.85 = 6.8, cut to 6.
        const double radius = static_cast<int>(half * 0.85);
        QPoint c[12];
        Dodecagon(c, px, py, radius, radius);
        p.setPen(thin);
        fill(type - 33);
        p.drawPolygon(c, 12);
    } else if (type >= 38 && type <= 42) {
        // 0.433012 is √3/4. The triangle is equilateral: its height is 3s/4 and its centroid lies
        // on py. With s = 16: t = 6, the apex is at py − 8 and the base at py + 4.
        const int t = static_cast<int>(s * 0.433012);
        const QPoint c[3] = {{px, py - s / 2}, {px + t, py + s / 4}, {px - t, py + s / 4}};
        p.setPen(thin);
        fill(type - 38);
        p.drawPolygon(c, 3);
    } else if (type >= 45 && type <= 49) {
        // With s = 16: h = int(8 × 0.7) = 5, so the corners lie at ±5 around the centre.
        const int h = static_cast<int>(half * 0.7);
        p.setPen(thin);
        fill(type - 45);
        p.drawRect(QRect(QPoint(px - h, py - h), QPoint(px + h, py + h)));
    } else if (type == kTypeCircle || type == kTypeCircleEmpty) {
        // The circle's radius in metres comes from the point's code. Text that is not a number
        // gives 0. Negative, NaN and infinite values also become 0, and then no ring is drawn.
        double metres = std::atof(point.code.c_str());
        if (!(metres > 0) || !std::isfinite(metres)) metres = 0;
        // On a geographic map the metres become degrees: metres divided by the length of one
        // degree on a circle of radius kWgs84A.
        const double world = geographic ? metres / (kWgs84A * kPi / 180.0) : metres;
        // The radius in pixels is measured vertically. py goes to world Y, the distance is added,
        // and the result goes back to the screen. The clamp bounds the ring when zoomed far in.
        const int r = std::clamp(std::abs(py - tf.WorldToScreenY(tf.ScreenToWorldY(py) + world)), 0, 100000);
        // A 1-pixel pen would be almost invisible at printer resolution, hence 5 when printing.
        p.setPen(Pen(kGrey, tf.printing ? 5 : 1));
        if (type == kTypeCircle)
            p.setBrush(QBrush(ToQColor(AreaColour(Rgb(225, 225, 55), areaCounter, false)), HatchStyle(hatchCounter)));
        else
            p.setBrush(Qt::NoBrush);
        // Both circle types advance the counters, so a hollow circle also shifts the colour and
        // hatch of the next filled one.
        ++areaCounter;
        ++hatchCounter;
        if (r > 0) p.drawEllipse(QPoint(px, py), r, r);
        // Only the filled circle marks its centre.
        if (type == kTypeCircle) singlePoint();
    } else if (type == kTypeText) {
        // The name is stored with underscores for spaces; they are shown as spaces.
        QString text = FromCp(point.name.str());
        text.replace(QLatin1Char('_'), QLatin1Char(' '));
        // Paper has no pixels to read back: the text is black there.
        const bool onWhite = !pixels || !pixels->valid(px, py) || (pixels->pixel(px, py) & 0xFFFFFF) == 0xFFFFFF;
        p.setFont(labelFont_);
        // Black text on a white background or on paper; white text over any other colour.
        p.setPen(Pen(onWhite ? kBlack : kWhite, 1));
        const QFontMetrics fm(labelFont_);
        const int w = fm.horizontalAdvance(text);
        // Centred on px. The baseline sits at py − height/2 + ascent, so the line's box is centred
        // vertically on py.
        p.drawText(px - w / 2, py - fm.height() / 2 + fm.ascent(), text);
    } else if ((type == 25 || (type >= 29 && type <= 32)) && tf.printing) {
        // Icons are screen pictures; paper gets shapes of the same size.
        p.setPen(thin);
        // The paper shapes copy the icons' colours: 25 is a hollow disc, 31 a yellow disc, 29 a
        // red triangle, and 30 and 32 yellow triangles.
        if (type == 25 || type == 31) {
            const double radius = static_cast<int>(half * 0.85);
            QPoint c[12];
            Dodecagon(c, px, py, radius, radius);
            if (type == 25)
                p.setBrush(Qt::NoBrush);
            else
                p.setBrush(Brush(kShapeFills[1]));
            p.drawPolygon(c, 12);
        } else {
            const int t = static_cast<int>(s * 0.433012);
            const QPoint c[3] = {{px, py - s / 2}, {px + t, py + s / 4}, {px - t, py + s / 4}};
            p.setBrush(Brush(type == 29 ? kShapeFills[0] : kShapeFills[1]));
            p.drawPolygon(c, 3);
        }
    } else if (type == 25 || (type >= 29 && type <= 32)) {
        DrawIcon(p, px, py, type, s);
    } else if (type >= 20 && type <= 28) {
        // Type 25 never gets here: the two branches above take it.
        DrawPictogram(p, px, py, type, s);
    }
}

// Vector pictograms of the geocache types, built from the unit L = s/4. DrawIcon also calls this
// to fill its cached images.
void CMapRenderer::DrawPictogram(QPainter& p, int px, int py, int type, int s) {
    const int half = s / 2;
    const int L = static_cast<int>(s * 0.25);
    p.setPen(Pen(kBlack, 1));
    // A box seen from above and the side: a coloured top face and two white faces, 2L wide and
    // 1.5L high.
    auto box = [&](int x, int y, std::uint32_t top) {
        const int h = static_cast<int>(1.5 * L);
        const QPoint topFace[4] = {{x - 2 * L, y}, {x, y}, {x + 2 * L, y - h}, {x, y - h}};
        const QPoint front[4] = {{x - 2 * L, y}, {x, y}, {x, y + h}, {x - 2 * L, y + h}};
        const QPoint side[4] = {{x, y}, {x + 2 * L, y - h}, {x + 2 * L, y}, {x, y + h}};
        p.setBrush(Brush(top));
        p.drawPolygon(topFace, 4);
        p.setBrush(Brush(kWhite));
        p.drawPolygon(front, 4);
        p.drawPolygon(side, 4);
    };
    switch (type) {
        case 20:
            box(px, py, Rgb(0, 150, 0));
            break;
        case 21: {
            const int h = static_cast<int>(1.5 * L);
            // Two orange boxes offset diagonally. The upper-right one is drawn last and covers the
            // overlap.
            box(px - L / 2, py + h / 2 + 1, kOrange);
            box(px + L / 2, py - h / 2 - 1, kOrange);
            break;
        }
        case 22: {
            QFont f = labelFont_;
            // setPixelSize needs a positive size, hence the floor of 1 for tiny symbols.
            f.setPixelSize(std::max(1, static_cast<int>(1.3 * s)));
            f.setWeight(QFont::Bold);
            p.setFont(f);
            const QFontMetrics fm(f);
            const QString q = QStringLiteral("?");
            const int x = px - fm.horizontalAdvance(q) / 2, y = py - fm.height() / 2 + fm.ascent();
            p.setPen(Pen(kGrey, 1));
            // A grey copy 2 pixels to the right serves as a shadow under the blue glyph.
            p.drawText(x + 2, y, q);
            p.setPen(Pen(Rgb(0, 0, 255), 1));
            p.drawText(x, y, q);
            break;
        }
        case 23: {
            const double r = static_cast<int>(s * 0.45);
            QPoint c[12];
            Dodecagon(c, px, py, r, r);
            p.setBrush(Brush(Rgb(0, 170, 170)));
            p.drawPolygon(c, 12);
            // A continent on the globe.
            const QPoint land[5] = {
                {px - L, py - L}, {px + L / 2, py - L - L / 2}, {px + L, py}, {px, py + L}, {px - L / 2, py + L / 3}};
            p.setBrush(Brush(kOrange));
            p.drawPolygon(land, 5);
            break;
        }
        case 24: {
            // A speech bubble: a flattened disc whose first corner points down.
            const double r = half;
            QPoint c[12];
            // A disc raised by r/3 and flattened to 0.7 of its width. Its corner 0, straight below
            // the centre, is then pulled down-left into the tail. With s = 18: r = 9, and corner 0
            // moves from (px, py + 3) to (px − 3, py + 9).
            Dodecagon(c, px, py - static_cast<int>(r / 3), r, r * 0.7);
            c[0] = QPoint(px - static_cast<int>(r / 3), py + static_cast<int>(r));
            p.setBrush(Brush(kLight));
            p.drawPolygon(c, 12);
            const int y = py - static_cast<int>(r / 3);
            p.drawLine(px - L, y - L / 2, px + L, y - L / 2);
            // The second line is shorter, like the end of a paragraph.
            p.drawLine(px - L, y + L / 2, px + L / 2, y + L / 2);
            break;
        }
        case 26: {
            const int u = static_cast<int>(s * 0.2);
            // A rectangle 4u wide and 3u high. The two lines from its top corners to the centre
            // form a flap.
            const QRect r(QPoint(px - 2 * u, py - u - u / 2), QPoint(px + 2 * u, py + u + u / 2));
            p.setBrush(Brush(kLight));
            p.drawRect(r);
            p.drawLine(r.topLeft(), QPoint(px, py));
            p.drawLine(QPoint(px, py), r.topRight());
            break;
        }
        case 27: {
            const int t = static_cast<int>(s * 0.433012);
            const int rh = static_cast<int>(s * 0.45);
            // The stand runs from the centre down to the bottom edge. The head sits rh/2 above the
            // centre and is drawn over the stand's tip.
            const QPoint stand[3] = {{px, py}, {px + t, py + s / 2}, {px - t, py + s / 2}};
            p.setBrush(Brush(kWhite));
            p.drawPolygon(stand, 3);
            QPoint head[12];
            Dodecagon(head, px, py - rh / 2, rh, rh);
            p.drawPolygon(head, 12);
            const int rl = static_cast<int>(s * 0.25);
            QPoint lens[12];
            Dodecagon(lens, px, py - rh / 2, rl, rl);
            p.setBrush(Brush(Rgb(140, 140, 140)));
            p.drawPolygon(lens, 12);
            break;
        }
        case 28: {
            const double r = half;
            QPoint c[12];
            Dodecagon(c, px, py, r, r);
            p.setBrush(Brush(Rgb(0, 0, 255)));
            p.drawPolygon(c, 12);
            const int h = static_cast<int>(s * 0.3);
            // A white play triangle pointing right.
            const QPoint tri[3] = {{px - h / 2, py - h}, {px + h, py}, {px - h / 2, py + h}};
            p.setBrush(Brush(kWhite));
            p.drawPolygon(tri, 3);
            break;
        }
        default:
            break;
    }
}

// Draws the cached picture for types 20..32, centred on (px, py). Out-of-range types and sizes ≤ 0
// draw nothing.
void CMapRenderer::DrawIcon(QPainter& p, int px, int py, int type, int size) {
    if (type < 20 || type > 32 || size <= 0) return;
    // The cap bounds the cache: 13 images × 512 × 512 × 4 bytes is about 13.6 MB. Larger symbols
    // are drawn at 512.
    size = std::min(size, 512);
    // Only one size is kept, so each change of size redraws all 13 images.
    if (size != iconSize_) {
        // Icons are drawn once per size, as the pictograms and a few more.
        iconSize_ = size;
        for (int k = 0; k < 13; ++k) {
            QImage& img = icons_[static_cast<std::size_t>(k)];
            img = QImage(size, size, QImage::Format_ARGB32_Premultiplied);
            img.fill(Qt::transparent);
            QPainter ip(&img);
            ip.setRenderHint(QPainter::Antialiasing);
            const int c = size / 2, t = k + 20;
            // Margin from the image edge: with size 32, m is 4.
            const int m = std::max(1, size / 8);
            ip.setPen(QPen(Qt::black, 1));
            switch (t) {
                case 25: {  // GC Virtuel: a dashed ring around a dot
                    QPen dashed(QColor(0, 0, 255), std::max(1, size / 10), Qt::DashLine);
                    ip.setPen(dashed);
                    ip.setBrush(Qt::white);
                    ip.drawEllipse(QRectF(m, m, size - 2 * m, size - 2 * m));
                    ip.setBrush(QColor(0, 0, 255));
                    ip.setPen(Qt::NoPen);
                    ip.drawEllipse(QPointF(c, c), size / 8.0, size / 8.0);
                    break;
                }
                case 29:    // GC Trash: red warning triangle with a bar
                case 30:    // GC Mega: yellow triangle with a band
                case 32: {  // GC Own: yellow triangle with a star point
                    const QPointF tri[3] = {
                        {c * 1.0, m * 1.0}, {size - m * 1.0, size - m * 1.0}, {m * 1.0, size - m * 1.0}};
                    ip.setBrush(t == 29 ? QColor(255, 0, 0) : QColor(225, 225, 55));
                    ip.drawPolygon(tri, 3);
                    ip.setPen(QPen(t == 29 ? Qt::white : Qt::black, std::max(1, size / 10)));
                    if (t == 29)
                        ip.drawLine(QPointF(c, size * 0.4), QPointF(c, size * 0.7));
                    else if (t == 30)
                        ip.drawLine(QPointF(size * 0.35, size * 0.7), QPointF(size * 0.65, size * 0.7));
                    else
                        ip.drawEllipse(QPointF(c, size * 0.65), size / 10.0, size / 10.0);
                    break;
                }
                case 31: {  // GC My Finds: yellow face
                    ip.setBrush(QColor(225, 225, 55));
                    ip.drawEllipse(QRectF(m, m, size - 2 * m, size - 2 * m));
                    ip.setBrush(Qt::black);
                    ip.drawEllipse(QPointF(size * 0.37, size * 0.4), size / 16.0, size / 16.0);
                    ip.drawEllipse(QPointF(size * 0.63, size * 0.4), size / 16.0, size / 16.0);
                    ip.setBrush(Qt::NoBrush);
                    // Angles are in sixteenths of a degree. The arc runs from 200° through 140° to
                    // 340°, below the eyes, as a smile.
                    ip.drawArc(QRectF(size * 0.3, size * 0.35, size * 0.4, size * 0.35), 200 * 16, 140 * 16);
                    break;
                }
                default:
                    // A paint device takes only one active painter at a time, so ip must end
                    // before vp starts. vp sets no antialiasing, so pictogram icons are drawn
                    // without it.
                    ip.end();
                    {
                        QPainter vp(&img);
                        DrawPictogram(vp, c, c, t, size);
                    }
                    break;
            }
        }
    }
    // The guard at the top keeps type − 20 within 0..12.
    const QImage& icon = icons_[static_cast<std::size_t>(type - 20)];
    p.drawImage(px - size / 2, py - size / 2, icon);
}

}  // namespace kuvo
