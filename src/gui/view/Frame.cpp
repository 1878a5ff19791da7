// The map frame: graduated border, coordinate labels, grid, legend, scale
// bar and footer.
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/GuiText.h"
#include "base/Version.h"
#include "geodesy/CoordText.h"
#include "geodesy/Trans.h"
#include "geodesy/Zones.h"
#include "mapview/Colours.h"
#include "mapview/FrameLayout.h"
#include "doc/KuvoDoc.h"
#include "view/MapRenderer.h"

namespace kuvo {

namespace {

// Black is used for the frame, bands, ticks and labels; the grey only for grid lines, the central
// meridian and the polar circles in the second pass.
constexpr std::uint32_t kBlack = 0, kGridGrey = Rgb(140, 140, 140);
// Latitude in degrees of the polar circles: drawn as is for the north and negated for the south.
constexpr double kArcticLatitude = 66.566667;

}  // namespace

// Draws a line of constant latitude from fromLon to toLon as one polyline, sampling every `step`
// degrees of longitude; the last sample is clamped to toLon, so from -180 to 180 with step 50 it
// gives -180, -130, …, 170, 180: nine points.
void CMapRenderer::TraceParallel(QPainter& p, double lat, double fromLon, double toLon, double step) {
    // Written as !(step > 0) so that a NaN step is rejected along with zero and negative ones,
    // none of which could ever reach toLon.
    if (!(step > 0)) return;
    polyline_.clear();
    // Bounded at 20001 samples; the break below ends it once the clamped longitude reaches toLon.
    for (int i = 0; i <= 20000; ++i) {
        const double lon = std::min(fromLon + i * step, toLon);
        QPoint q;
        tf.WorldToScreen(lon, lat, q.rx(), q.ry());
        polyline_.push_back(q);
        if (lon >= toLon) break;
    }
    // With fromLon at or past toLon only one point is collected, and nothing is drawn.
    if (polyline_.size() >= 2) p.drawPolyline(polyline_.data(), static_cast<int>(polyline_.size()));
}

// Draws a meridian from the south to the north pole at longitude lon; with step 7.5 the latitudes
// run -90, -82.5, …, 90: 25 points.
void CMapRenderer::TraceMeridian(QPainter& p, double lon, double step) {
    if (!(step > 0)) return;
    polyline_.clear();
    for (int i = 0; i <= 20000; ++i) {
        const double lat = std::min(-90 + i * step, 90.0);
        QPoint q;
        tf.WorldToScreen(lon, lat, q.rx(), q.ry());
        polyline_.push_back(q);
        if (lat >= 90) break;
    }
    if (polyline_.size() >= 2) p.drawPolyline(polyline_.data(), static_cast<int>(polyline_.size()));
}

// Draws in two passes over the same grid steps: the first draws the frame outline, the graduated
// bands, ticks, coordinate labels and the legend; the second, only when grid lines are switched
// on, draws the grey grid, the zone's central meridian and the polar circles.
void CMapRenderer::DrawFrame(QPainter& p, CKuvoDoc& doc, bool secondPass) {
    const oSettings& st = doc.settings;
    if (secondPass && !st.Gitter) return;
    // geo means the window is in degrees; world means grid lines are traced as sampled curves
    // instead of straight lines.
    const bool geo = tf.Geographic(), world = tf.WorldScale();
    const double xmin = tf.winMinX, xmax = tf.winMaxX, ymin = tf.winMinY, ymax = tf.winMaxY;
    const oRect& pr = tf.pageRect;

    p.save();
    // Clipped one pixel inside the page, so nothing reaches its border.
    p.setClipRect(QRect(pr.left + 1, pr.top + 1, pr.Width() - 2, pr.Height() - 2));
    p.setBackgroundMode(Qt::TransparentMode);
    p.setBrush(Qt::NoBrush);
    // t is the width of the bands below and left of the map; q insets the filled band pieces by a
    // quarter of it on both sides.
    const int t = BandWidth(tf), q = t / 4;
    const int left = tf.WorldToScreenX(xmin), right = tf.WorldToScreenX(xmax);
    // The window's top is ymax because screen rows grow downwards.
    const int top = tf.WorldToScreenY(ymax), bottom = tf.WorldToScreenY(ymin);

    if (!secondPass) {
        p.setPen(Pen(kBlack, 1));
        p.drawRect(QRect(QPoint(left, top), QPoint(right, bottom)));
        // Outline of the bottom band, t pixels deep under the map.
        p.drawLine(left, bottom, left, bottom + t);
        p.drawLine(left, bottom + t, right, bottom + t);
        p.drawLine(right, bottom + t, right, bottom);
        // Outline of the left band, t pixels wide beside the map.
        p.drawLine(left, bottom, left - t, bottom);
        p.drawLine(left - t, bottom, left - t, top);
        p.drawLine(left - t, top, left, top);
    }

    // Without valid steps only the outline is drawn: no labels, grid or legend.
    const oGridSteps steps = GridSteps(tf);
    if (steps.valid) {
        const KoordSystem koord = tf.koorType;
        const double scale = tf.scaleDenominator;

        // Columns: bottom band, ticks, eastings or longitudes.
        p.setFont(frameFont_);
        const QFontMetrics fm(frameFont_);
        // A column's label is drawn only when its line lies more than 1.6 label widths right of
        // the last drawn label, starting from the page's left edge; with a label 40 pixels wide
        // the gap must exceed 64 pixels.
        int lastLabel = pr.left;
        // The first band piece starts at the map's left edge.
        double previous = xmin;
        for (double x : GridColumns(steps, xmax)) {
            // The last column may lie past xmax; it is clamped so the band ends at the frame's
            // edge.
            const double xc = std::min(x, xmax);
            const int px = tf.WorldToScreenX(xc);
            if (!secondPass) {
                // Where GridBandFilled says so, the piece of band between the previous column and
                // this one is filled black.
                if (GridBandFilled(x, steps.gx)) {
                    const int pl = tf.WorldToScreenX(previous);
                    p.fillRect(
                        QRect(QPoint(std::min(pl, px), bottom + q), QPoint(std::max(pl, px), bottom + t - q - 1)),
                        Qt::black);
                }
                // Ticks reach from 2t below the frame up to it, and only for columns inside the
                // window.
                if (x <= xmax) {
                    p.setPen(Pen(kBlack, 1));
                    p.drawLine(px, bottom + 2 * t, px, bottom);
                }
                // A column at or beyond the right edge gets no label.
                if (x < xmax) {
                    const QString text =
                        FromCp(FormatCoordinate(x, scale, false, -1, kMapLabelsX.signs, kMapLabelsX.geo, kMapLabelsX.gk,
                                                kMapLabelsX.utm, koord));
                    const int w = fm.horizontalAdvance(text);
                    if (px - lastLabel > 1.6 * w) {
                        // The label's top sits 0.9 of a line height below the frame.
                        const int ty = bottom + static_cast<int>(0.9 * fm.height());
                        // Centred on its line, but never cut by the page's edge.
                        const int bx = std::clamp(px - w / 2, pr.left, std::max(pr.left, pr.right - w));
                        const QRect box(bx, ty, w, fm.height());
                        // Raised to this label's bottom edge when that lies lower.
                        gridLabelsBottom = std::max(gridLabelsBottom, box.bottom());
                        p.fillRect(box, Qt::white);
                        p.setPen(Pen(kBlack, 1));
                        p.drawText(box.left(), ty + fm.ascent(), text);
                        lastLabel = px;
                    }
                }
            } else {
                p.setPen(Pen(kGridGrey, 1));
                // At world scale a meridian is traced pole to pole with samples every quarter of
                // the row step.
                if (world)
                    TraceMeridian(p, xc, steps.gy / 4);
                else if (x <= xmax)
                    p.drawLine(px, bottom, px, top);
            }
            previous = xc;
        }

        // Central meridian of the zone.
        if (secondPass && !geo) {
            // The project's meridian is used when it is above -180, otherwise the configured one.
            const int meridian = doc.project.meridian > -180 ? doc.project.meridian : st.ZentralMeridian;
            double easting = std::nan("");
            if (koord == kUtm) {
                CTrans trans(2, meridian);
                double y = 0, h = 0;
                // Every point on the central meridian has the same easting, so any latitude
                // serves; a failed transformation leaves NaN and no line.
                if (!trans.FromWgs84(kUtm, meridian, 45.0, meridian, 0, easting, y, h)) easting = std::nan("");
            } else {
                easting = GaussKruegerMeridianX(meridian);
            }
            // The line is drawn only for a finite easting inside the window.
            if (std::isfinite(easting) && easting >= xmin && easting <= xmax) {
                const int px = tf.WorldToScreenX(easting) + 1;
                p.setPen(Pen(kGridGrey, 1));
                p.drawLine(px, bottom, px, top);
            }
        }

        // Rows: left band, ticks, northings or latitudes.
        int lastRow = pr.bottom;
        double previousY = ymin;
        for (double y : GridRows(steps, ymax)) {
            const double yc = std::min(y, ymax);
            const int py = tf.WorldToScreenY(yc);
            if (!secondPass) {
                if (GridBandFilled(y, steps.gy)) {
                    const int pb = tf.WorldToScreenY(previousY);
                    p.fillRect(QRect(QPoint(left - t + q, std::min(pb, py)), QPoint(left - q - 1, std::max(pb, py))),
                               Qt::black);
                }
                // No tick at the bottom edge row itself.
                if (y > ymin) {
                    p.setPen(Pen(kBlack, 1));
                    p.drawLine(left - 2 * t, py, left, py);
                }
                // Unlike the columns, a row exactly at ymax still gets a label.
                if (y <= ymax) {
                    const QString text =
                        FromCp(FormatCoordinate(y, scale, false, -1, kMapLabelsY.signs, kMapLabelsY.geo, kMapLabelsY.gk,
                                                kMapLabelsY.utm, koord));
                    const int w = fm.horizontalAdvance(text);
                    // Rotated labels run vertically, so their width is compared with the vertical
                    // gap.
                    if (lastRow - py > 1.6 * w) {
                        // Rotated to read downwards, its top towards the map.
                        const int ox = left - static_cast<int>(0.8 * fm.height());
                        // After the turn by 90 degrees the white box spans from ox minus one line
                        // height to ox across, and from py - w/2 to py + w/2 down, so the label is
                        // centred on its row.
                        const int oy = py - w / 2;
                        p.save();
                        p.translate(ox, oy);
                        p.rotate(90);
                        p.fillRect(QRect(0, 0, w, fm.height()), Qt::white);
                        p.setPen(Pen(kBlack, 1));
                        p.drawText(0, fm.ascent(), text);
                        p.restore();
                        lastRow = py;
                    }
                }
            } else {
                p.setPen(Pen(kGridGrey, 1));
                if (world) {
                    // At world scale each parallel is traced across all longitudes with samples
                    // every column step.
                    TraceParallel(p, yc, -180, 180, steps.gx);
                    // The equator is drawn a second time one pixel higher, making it two pixels
                    // thick.
                    if (yc == 0) {
                        p.translate(0, -1);
                        TraceParallel(p, 0, -180, 180, steps.gx);
                        p.translate(0, 1);
                    }
                } else if (y >= ymin && y <= ymax) {
                    p.drawLine(left, py, right, py);
                    // In degrees the equator gets lines one pixel above and below, three pixels in
                    // all.
                    if (geo && y == 0) {
                        p.drawLine(left, py - 1, right, py - 1);
                        p.drawLine(left, py + 1, right, py + 1);
                    }
                }
            }
            previousY = yc;
        }

        // Polar circles.
        if (secondPass) {
            p.setPen(Pen(kGridGrey, 1));
            if (geo) {
                for (double lat : {kArcticLatitude, -kArcticLatitude}) {
                    // A circle is drawn only between the steps' lowest row y0 and the window's
                    // top.
                    if (lat < steps.y0 || lat > ymax) continue;
                    if (world) {
                        TraceParallel(p, lat, -180, 180, steps.gx);
                    } else {
                        const int py = tf.WorldToScreenY(lat);
                        p.drawLine(left, py, right, py);
                    }
                }
            } else {
                // In projected systems the circles are curves found by transformation.
                DrawPolarCirclesProjected(p, doc);
            }
        }

        // The legend, scale and footer come only with the first pass.
        if (!secondPass) DrawLegend(p, doc, steps.gx, t);
    }
    p.restore();
}

// Converts the four window corners to geographic coordinates to find the latitude and longitude
// range they span, then traces each polar circle inside that range as short segments between
// successive samples that both lie strictly inside the frame.
void CMapRenderer::DrawPolarCirclesProjected(QPainter& p, const CKuvoDoc& doc) {
    const KoordSystem koord = tf.koorType;
    const int meridian = doc.project.meridian > -180 ? doc.project.meridian : doc.settings.ZentralMeridian;
    CTrans trans(2, meridian);
    const double cx[4] = {tf.winMinX, tf.winMaxX, tf.winMinX, tf.winMaxX};
    const double cy[4] = {tf.winMinY, tf.winMinY, tf.winMaxY, tf.winMaxY};
    // Start values that any real corner replaces.
    double minLat = 1e9, maxLat = -1e9, minLon = 1e9, maxLon = -1e9;
    for (int i = 0; i < 4; ++i) {
        double lat = 0, lon = 0, h = 0;
        trans.ToWgs84(koord, meridian, cx[i], cy[i], 0, lat, lon, h);
        // A corner that does not transform, or lies beyond ±180 degrees of longitude or ±85 of
        // latitude, ends the drawing without any circle.
        if (!std::isfinite(lat) || !std::isfinite(lon) || lon < -180 || lon > 180 || lat < -85 || lat > 85) return;
        minLat = std::min(minLat, lat), maxLat = std::max(maxLat, lat);
        minLon = std::min(minLon, lon), maxLon = std::max(maxLon, lon);
    }
    const oRect& fr = tf.frameRect;
    for (double lat : {kArcticLatitude, -kArcticLatitude}) {
        if (lat < minLat || lat > maxLat) continue;
        bool havePrevious = false;
        QPoint previous;
        // Samples every 0.2 degrees from one degree before to one after the corners' longitudes:
        // for 8.2 to 12.7 that is 7.2 to 13.7, about 33 samples; samples outside the frame are
        // never joined.
        for (double lon = minLon - 1; lon <= maxLon + 1; lon += 0.2) {
            double x = 0, y = 0, h = 0;
            if (!trans.FromWgs84(koord, meridian, lat, lon, 0, x, y, h)) {
                // A failed transformation breaks the line, so no segment spans the gap.
                havePrevious = false;
                continue;
            }
            QPoint q;
            const bool ok = tf.WorldToScreen(x, y, q.rx(), q.ry());
            const bool inside = ok && q.x() > fr.left && q.x() < fr.right && q.y() > fr.top && q.y() < fr.bottom;
            if (inside && havePrevious) p.drawLine(previous, q);
            havePrevious = inside;
            previous = q;
        }
    }
}

// Lays out the bottom row: the scale bar and the legend from the left, the numeric scale at the
// right, and the title in the room left between them, tracked by footerStart and footerEnd.
void CMapRenderer::DrawLegend(QPainter& p, CKuvoDoc& doc, double gx, int t) {
    const oSettings& st = doc.settings;
    const CFlaeche& f = doc.project;
    const oRect& pr = tf.pageRect;
    const int left = tf.WorldToScreenX(tf.winMinX), right = tf.WorldToScreenX(tf.winMaxX);
    const int bottom = tf.WorldToScreenY(tf.winMinY);
    const bool legend = LegendShown(st);
    // The right end of what the scale bar and the legend drew along the
    // bottom: the footer title starts after it.
    int footerStart = left;

    // Scale bar.
    if (ScaleBarShown(st, tf.printing)) {
        // Length of the bar in world units, chosen from the column step gx.
        const double length = ScaleBarLength(tf, gx);
        const int row = ScaleBarRow(tf, legend);
        // The bar's right end is where the window's left edge plus that length falls on screen.
        const int end = left + (tf.WorldToScreenX(tf.winMinX + length) - left);
        p.setPen(Pen(kBlack, 2));
        p.drawLine(left, row, end, row);
        // End ticks reach t above and below the bar.
        p.drawLine(left, row - t, left, row + t);
        p.drawLine(end, row - t, end, row + t);
        p.setFont(scaleBarFont_);
        const QFontMetrics fm(scaleBarFont_);
        const QString text = FromCp(ScaleBarText(ScaleBarMetres(tf, length), st.ViewCode, st.DiffFaktor));
        // The bar's text starts 4t past its end, vertically centred on the bar.
        const int tx = end + 4 * t, ty = row - fm.height() / 2;
        p.fillRect(QRect(tx, ty, fm.horizontalAdvance(text), fm.height()), Qt::white);
        p.setPen(Pen(kBlack, 1));
        p.drawText(tx, ty + fm.ascent(), text);
        footerStart = std::max(footerStart, tx + fm.horizontalAdvance(text));
    }

    // Legend of the active coding.
    if (legend) {
        p.setFont(frameFont_);
        const QFontMetrics fm(frameFont_);
        const int a = fm.height();  // the text extent of "a": the whole line height
        // The colour strip's top lies 2.3 line heights above the page's bottom, and it is one line
        // high.
        const int r = pr.bottom - static_cast<int>(2.3 * a);
        // The strip is 30 percent of the frame's width.
        const int P = static_cast<int>(0.3 * tf.FrameWidth());
        const oLegend lg = LegendFor(st.ViewCode, f.minH, f.maxH);
        p.setPen(Pen(kBlack, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRect(QPoint(left, r), QPoint(left + P, r + a)));
        // Each inner pixel column gets the colour of its fraction of the strip: with P = 300,
        // column 150 shows the colour at 0.5.
        for (int i = 1; i < P; ++i) {
            const std::uint32_t c = LegendColour(lg.coding, static_cast<double>(i) / P, f.minH, f.maxH);
            p.setPen(Pen(c, 1));
            p.drawLine(left + i, r + 1, left + i, r + a);
        }
        p.setPen(Pen(kBlack, 1));
        // The three value labels sit just below the strip, centred on its left end, middle and
        // right end.
        const int ly = r + static_cast<int>(1.2 * fm.height());
        const std::string* labels[3] = {&lg.left, &lg.middle, &lg.right};
        const int xs[3] = {left, left + P / 2, left + P};
        for (int k = 0; k < 3; ++k) {
            const QString text = FromCp(*labels[k]);
            const int w = fm.horizontalAdvance(text);
            p.fillRect(QRect(xs[k] - w / 2, ly, w, fm.height()), Qt::white);
            p.drawText(xs[k] - w / 2, ly + fm.ascent(), text);
        }
        const QString caption = FromCp(lg.caption);
        // The caption starts one "o" width right of the strip, at its top.
        const int cx = left + P + fm.horizontalAdvance(QLatin1Char('o'));
        p.fillRect(QRect(cx, r, fm.horizontalAdvance(caption), fm.height()), Qt::white);
        p.drawText(cx, r + fm.ascent(), caption);
        footerStart = std::max(footerStart, cx + fm.horizontalAdvance(caption));
    }

    // Numeric scale and footer title.
    tf.scaleDenominator = tf.CurrentScale();
    p.setFont(scaleFont_);
    const QFontMetrics fm(scaleFont_);
    // The footer row is centred between the band's bottom and the page's bottom.
    const int row = (bottom + t + pr.bottom) / 2;
    // Never over the coordinates below the frame: in a low or a tall window
    // the large font of this row would reach up into them.
    const QFontMetrics labels(frameFont_);
    // The bottom edge of the column labels: with a label height of 15 and the frame at row 500 it
    // is 500 + 13 + 15 = 528, the highest the footer may start.
    const int labelsEnd = bottom + static_cast<int>(0.9 * labels.height()) + labels.height();
    const int ty = std::max(row - fm.height() / 2, labelsEnd);
    p.setPen(Pen(kBlack, 1));
    int footerEnd = right;
    // The numeric scale is right-aligned to the frame; the title's room then ends at its left
    // edge.
    if (st.ShowMass) {
        const QString text = FromCp(ScaleText(tf.scaleDenominator));
        const int w = fm.horizontalAdvance(text);
        // Records the top of the footer row.
        footerTop = ty;
        p.fillRect(QRect(right - w, ty, w, fm.height()), Qt::white);
        p.drawText(right - w, ty + fm.ascent(), text);
        footerEnd = right - w;
    }
    // The title never covers the scale or the scale bar: it moves aside and,
    // when even then there is no room, is shortened with an ellipsis.
    const QString fullTitle = FromCp(FooterTitle(f.titel, f.Count()));
    const int gap = fm.horizontalAdvance(QLatin1Char(' '));
    const int endGap = st.ShowMass ? gap : 0;
    // With footerStart 200, footerEnd 700 and a space 5 wide next to the scale, the room is 490.
    const int room = footerEnd - footerStart - gap - endGap;
    const QString title = fm.horizontalAdvance(fullTitle) <= room
                              ? fullTitle
                              : fm.elidedText(fullTitle, Qt::ElideRight, std::max(room, 0));
    if (!title.isEmpty()) {
        const int w = fm.horizontalAdvance(title);
        // With the scale shown the title prefers two thirds of (left + right - w): left 100, right
        // 900, w 200 gives 533; otherwise it is right-aligned.
        int x = st.ShowMass ? (right + left - w) * 2 / 3 : right - w;
        // Then pulled left to end one space before the scale, and right to start one space after
        // the bar or legend; the latter wins when both clash.
        x = std::max(std::min(x, footerEnd - endGap - w), footerStart + gap);
        footerTop = ty;
        p.fillRect(QRect(x, ty, w, fm.height()), Qt::white);
        p.drawText(x, ty + fm.ascent(), title);
    }
}

}  // namespace kuvo

namespace kuvo {

// Writes the program's name and version right-aligned at the page's right edge, its top two line
// heights above the page's bottom.
void CMapRenderer::DrawCredit(QPainter& p) {
    const oRect& pr = tf.pageRect;
    const QString text = QStringLiteral("Kuvo %1, GNSS-Fl\u00e4chenmessung").arg(QString::fromStdString(VersionText()));
    p.setFont(frameFont_);
    const QFontMetrics fm(frameFont_);
    p.setPen(Pen(kBlack, 1));
    const int w = fm.horizontalAdvance(text);
    p.drawText(pr.right - w, pr.bottom - 2 * fm.height() + fm.ascent(), text);
}

}  // namespace kuvo
