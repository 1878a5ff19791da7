/*
 * Draws a project's map onto a window's back buffer or a printer page: world outline or tiles,
 * background layer, areas, lines, point symbols, coded colour circles with difference vectors,
 * error ellipses and labels, inside a frame drawn before and after the content. Paint and
 * PaintPage lay out the transform `tf`, then PaintLaidOut sets the print factor and fonts, and
 * DrawMap runs the drawing steps in a fixed order. Each step walks the project's points by type
 * and reads the screen positions that TransformPoints cached for that paint. The `painting` flag
 * turns away a paint started while another runs, and `abortPaint` ends the point loops early; both
 * are cleared when a paint finishes. PaintPage and DrawOutline save the window's transform and
 * restore it, with print factor 1 and the window's fonts, so hit tests and the next paint see the
 * window layout again.
 */
#include "view/MapRenderer.h"
#include "view/TileLayer.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "app/GuiText.h"
#include "geodesy/Trans.h"
#include "mapview/Colours.h"
#include "mapview/ViewCommands.h"
#include "doc/AppState.h"
#include "doc/KuvoDoc.h"
#include "model/PointTypes.h"
#include "geodesy/Zones.h"

namespace kuvo {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = kPi / 180.0;
// DrawCodedPoints uses it to turn height differences in metres into degrees for geographic
// projects, so vertical vectors are scaled in the same unit as the horizontal ones.
constexpr double kEarthRadius = kWgs84A;  // the web maps' sphere
constexpr std::uint32_t kBlack = 0, kWhite = Rgb(255, 255, 255);

// Shared by all views: where the last live line point was drawn.

bool IsLineType(int type) { return type == kTypeLine || type == kTypeNewLine; }

// The colour a line or live point gets from its coded quantity; keeps
// `colour` when no line coding is active.
std::uint32_t LineCodeColour(int viewCode, const PointRecord& pt, const PointRecord* previousLinePoint,
                             const CFlaeche& f, std::uint32_t colour) {
    // The coding bits are tested in this order, so when several are set the first one wins:
    // kCodeFix together with kCodePdop colours by solution.
    if (viewCode & kCodeFix) {
        int solution = pt.solution;
        // A segment shows its worse end.
        if (previousLinePoint && previousLinePoint->solution < solution) solution = previousLinePoint->solution;
        return FixColour(solution);
    }
    if (viewCode & kCodePdop) return DopColour(pt.dop);
    if (viewCode & kCodeRelHeight) return RelHeightColour(pt.height, f.minH, f.maxH);
    if (viewCode & kCodeSats) return SatColour(pt.sats);
    if (viewCode & kCodeMap) return HypsoColour(pt.height);
    return colour;
}

// Both ends beyond the same edge: the segment cannot cross the frame.
bool OutsideSameSide(const QPoint& a, const QPoint& b, const QRect& r) {
    // Only the case of both ends beyond one edge is rejected; a segment passing a corner with its
    // ends beyond two different edges is still drawn and left to the painter's clip.
    return (a.x() < r.left() && b.x() < r.left()) || (a.x() > r.right() && b.x() > r.right()) ||
           (a.y() < r.top() && b.y() < r.top()) || (a.y() > r.bottom() && b.y() > r.bottom());
}

// Converts from the project's code page and shows underscores as spaces, so "A_1" is drawn as "A
// 1".
QString LabelText(const std::string_view cp) {
    QString s = FromCp(std::string(cp));
    s.replace(QLatin1Char('_'), QLatin1Char(' '));
    return s;
}

}  // namespace

// Heights may arrive negative and are used by their magnitude with at least one pixel: -12 gives
// 12 pixels, 0 gives 1.
QFont MapFont(int height, int weight) {
    QFont f(QStringLiteral("Arial"));
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(std::max(1, std::abs(height)));
    // Windows weights 100..900 on Qt's scale of the same numbers.
    f.setWeight(static_cast<QFont::Weight>(std::clamp(weight, 100, 900)));
    return f;
}

// Fonts for a text height of 8 exist before any document is known; every paint rebuilds them from
// the document's settings.
CMapRenderer::CMapRenderer() { MakeFonts(8); }

const QPen& CMapRenderer::Pen(std::uint32_t colour, int width) {
    // Width sits in the high 32 bits and colour in the low 32, so each width and colour pair
    // caches its own pen: width 2 with colour 0xFF gives key 0x2000000FF.
    const std::uint64_t key = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(width)) << 32) | colour;
    auto it = pens_.find(key);
    if (it == pens_.end()) {
        // A width below one is drawn one pixel wide, while the key keeps the width asked for, so
        // widths 0 and 1 are separate entries with equal pens.
        QPen pen(ToQColor(colour), std::max(width, 1));
        // Round like the drawing system's wide pens; at two or three pixels
        // a bevel looks the same and strokes several times faster.
        pen.setCapStyle(width > 3 ? Qt::RoundCap : Qt::SquareCap);
        pen.setJoinStyle(width > 3 ? Qt::RoundJoin : Qt::BevelJoin);
        it = pens_.emplace(key, pen).first;
    }
    return it->second;
}

// Brushes are cached by colour alone, since a solid brush has no other parameter here.
const QBrush& CMapRenderer::Brush(std::uint32_t colour) {
    auto it = brushes_.find(colour);
    if (it == brushes_.end()) it = brushes_.emplace(colour, QBrush(ToQColor(colour))).first;
    return it->second;
}

// Must run after printFactor is set, because the length font is scaled by it: a text height of 8
// gives 12 pixels on screen and 60 when printing.
void CMapRenderer::MakeFonts(int heightText) {
    const oFontHeights h = tf.FontHeights(heightText);
    labelFont_ = MapFont(h.label, 300);
    frameFont_ = MapFont(h.frameLabel, 400);
    vframeFont_ = frameFont_;
    scaleFont_ = MapFont(h.scaleText, 100);
    scaleBarFont_ = MapFont(h.scaleBar, 200);
    lengthFontHeight_ = std::clamp(heightText * 3 / 2, 1, 500) * printFactor;
    lengthFont_ = MapFont(lengthFontHeight_, 500);
}

// Inclusive test against the frame widened by `margin` on every side, so a symbol whose centre
// lies just outside the frame still draws its visible part.
bool CMapRenderer::Visible(int px, int py, int margin) const {
    const oRect& f = tf.frameRect;
    return px >= f.left - margin && px <= f.right + margin && py >= f.top - margin && py <= f.bottom + margin;
}

// Fills screen_ with one entry per project point, in project order, holding its screen position
// and whether the transform succeeded; ScreenAt reads these entries in every later drawing step of
// the same paint.
void CMapRenderer::TransformPoints(const CFlaeche& f) {
    const std::size_t n = static_cast<std::size_t>(std::max(f.Count(), 0));
    screen_.resize(n);
    // The first call fixes what the transform keeps of the window; from then
    // on the threads only read it.
    int wx, wy;
    tf.WorldToScreen(0, 0, wx, wy);
    auto run = [this, &f](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i) {
            const PointRecord& pt = f.Points().Record(i);
            oScreenPoint& s = screen_[i];
            s.ok = tf.WorldToScreen(pt.x, pt.y, s.x, s.y);
        }
    };
    // Each point on its own: the same pixels whichever thread works it out.
    const std::size_t threads =
        std::clamp<std::size_t>(n / 65536, 1, std::max(1u, std::thread::hardware_concurrency()));
    // One thread per 65536 points, capped by the hardware thread count (at least 1, since that
    // count may be 0): 200000 points on eight cores use 3 threads, while 100000 points run inline
    // on the calling thread.
    if (threads <= 1) {
        run(0, n);
        return;
    }
    std::vector<std::thread> workers;
    // The chunk size is rounded up so the chunks cover all n points, and each bound is capped at
    // n: with n = 200000 and 3 threads the ranges are [0, 66667), [66667, 133334) and [133334,
    // 200000). screen_ was resized beforehand, and the threads write disjoint elements.
    const std::size_t chunk = (n + threads - 1) / threads;
    for (std::size_t t = 1; t < threads; ++t)
        workers.emplace_back(run, std::min(n, t * chunk), std::min(n, (t + 1) * chunk));
    // The calling thread works the first chunk itself, then joins every worker before returning,
    // so the cache is complete when drawing starts.
    run(0, std::min(n, chunk));
    for (std::thread& w : workers) w.join();
}

// An x below zero means no live point has been drawn yet; DrawLiveSegment tests exactly that.
void CMapRenderer::ResetLiveMarker() { liveMarker = QPoint(-1, -1); }

// Runs before every layout. A pending conversion is applied once from the stored settings and then
// cleared, so later paints do not convert the project again.
void CMapRenderer::PrepareDocument(CKuvoDoc& doc) {
    oSettings& st = doc.settings;
    if (doc.pendingConversion) {
        doc.pendingConversion = false;
        // Set by opening, which measured the project already.
        doc.ApplyCoordinateSystem(AsKoordSystem(st.KoordSystem), st.ZentralMeridian, st.HeightText, st.HeightSymbol,
                                  st.LineBright, true);
    }
    // Without a comparison set the difference codings are off.
    ClearDisabledCoding(st, doc.project);
}

// Returns false, leaving the image untouched, while another paint is running; returns false after
// filling the image white when the layout leaves no frame. Each completed paint is counted in
// `paints`.
bool CMapRenderer::Paint(QImage& image, CKuvoDoc& doc) {
    // A full repaint replaces the pixels the marker referred to; DrawLiveSegment re-seeds the
    // marker from the next-to-last point, so the following live segment still joins the line.
    ResetLiveMarker();
    if (painting) return false;
    PrepareDocument(doc);

    image.fill(Qt::white);
    // Falls back to 96 dpi when the image reports none; at 144 dpi the letter height is 24 pixels.
    const int dpi = image.logicalDpiX() > 0 ? image.logicalDpiX() : 96;
    // The height of "A" in the window's standard font: 16 pixels at 96 dpi.
    const int letterHeight = std::max(1, 16 * dpi / 96);
    tf.ComputeLayout({0, 0, image.width(), image.height()}, dpi, letterHeight, false);
    if (tf.FrameWidth() <= 0 || tf.FrameHeight() <= 0) return false;
    QPainter p(&image);
    PaintLaidOut(p, &image, doc);
    ++paints;
    return true;
}

// Lays the map out in the page's own size with no print margin, then moves the painter to the
// page's corner so the page can sit anywhere on the sheet.
bool CMapRenderer::PaintPage(QPainter& p, const QRect& page, int dpi, int letterHeight, CKuvoDoc& doc) {
    ResetLiveMarker();
    if (painting) return false;
    PrepareDocument(doc);
    // Copies the window's transform so it can be put back below, whether or not the page was
    // drawn.
    const CViewTransform screen = tf;
    tf.printMargin = 0;
    tf.ComputeLayout({0, 0, page.width(), page.height()}, dpi, std::max(letterHeight, 1), true);
    bool ok = tf.FrameWidth() > 0 && tf.FrameHeight() > 0;
    if (ok) {
        p.save();
        p.translate(page.topLeft());
        PaintLaidOut(p, nullptr, doc);
        p.restore();
    }
    // Back to the window's layout: the mouse and the next paint work with it.
    tf = screen;
    // PaintLaidOut set the factor to 5 for paper; the window's line widths and fonts need factor 1
    // again.
    printFactor = 1;
    MakeFonts(doc.settings.HeightText);
    ResetLiveMarker();
    return ok;
}

// PrepareWindow is called here without the fixed-start-scale flag. Masstab is stored only when it
// succeeds, but `tf` keeps the new layout either way.
bool CMapRenderer::FixScale(CKuvoDoc& doc, const QSize& size, int dpi, int letterHeight, bool printing, int index) {
    PrepareDocument(doc);
    tf.ComputeLayout({0, 0, size.width(), size.height()}, dpi, std::max(letterHeight, 1), printing);
    if (!tf.PrepareWindow(doc.project, doc.settings, false)) return false;
    doc.settings.Masstab = index;
    return true;
}

// `painting` stays set for the whole of DrawMap so a nested paint returns at once. `abortPaint` is
// cleared afterwards so a cancel only ends the paint it interrupted.
void CMapRenderer::PaintLaidOut(QPainter& p, const QImage* pixels, CKuvoDoc& doc) {
    painting = true;
    // The factor scales line widths, symbol sizes and the length font for printer resolution.
    printFactor = tf.printing ? 5 : 1;
    MakeFonts(doc.settings.HeightText);
    DrawMap(p, pixels, doc);
    painting = false;
    abortPaint = false;
}

// Draws only the areas and lines of the project into a given view, with the settings changed for
// the duration. Settings, transform, print factor and fonts are all restored at the end, and
// nothing is drawn while another paint runs.
void CMapRenderer::DrawOutline(QPainter& p, CKuvoDoc& doc, const CViewTransform& view) {
    if (painting) return;
    const CViewTransform screen = tf;
    oSettings& st = doc.settings;
    // A full copy of the settings, written back below, so none of the temporary changes stay in
    // the document.
    const oSettings shown = st;
    // The areas filled and outlined, the lines in their plain colour, no
    // segment lengths: the sheet's table holds the figures.
    st.Fill = st.Area = st.Linie = true;
    st.Laengen = false;
    st.ViewCode = 0;
    // A pale fill keeps the outlines and the numbers on it readable.
    const std::uint32_t c = st.ColFlaeche;
    // Moves each channel three fifths of the way towards 255: 0 becomes 153 and 100 becomes 193.
    // The low byte goes to Rgb's first argument.
    auto pale = [](std::uint32_t v) { return 255 - (255 - v) * 2 / 5; };
    // kColourPerArea selects a colour per area rather than naming a colour, so it is passed on
    // unchanged.
    if (c != kColourPerArea) st.ColFlaeche = Rgb(pale(c & 0xFF), pale((c >> 8) & 0xFF), pale((c >> 16) & 0xFF));
    tf = view;
    printFactor = 5;
    painting = true;
    TransformPoints(doc.project);
    MakeFonts(st.HeightText);
    p.save();
    const oRect& fr = tf.frameRect;
    // The clip lies one pixel inside the frame so the fill and lines never cover the frame line.
    p.setClipRect(QRect(fr.left + 1, fr.top + 1, fr.Width() - 1, fr.Height() - 1));
    DrawFilledAreas(p, doc);
    p.setBrush(Qt::NoBrush);
    // A hairline at printer resolution hardly shows beside the fill.
    p.setPen(Pen(kBlack, std::max(1, tf.dpi / 150)));
    DrawAreaOutlines(p, doc);
    DrawLines(p, doc);
    p.restore();
    painting = false;
    abortPaint = false;
    st = shown;
    tf = screen;
    printFactor = 1;
    MakeFonts(st.HeightText);
}

// A tile server's name appears in the caption only when tiles exist, a server is chosen and the
// project is geographic.
std::string CMapRenderer::Caption(const CKuvoDoc& doc, const std::string& title) const {
    // The project's own zone: an import fixes it by its first point, while
    // the settings may still hold the zone of another window.
    const int meridian = doc.project.meridian != kAutoMeridian ? doc.project.meridian : doc.settings.ZentralMeridian;
    const bool tilesShown = tiles && tileServer.serverIndex >= 0 && doc.project.koorType == kGeographic;
    return UpdateTitle(title, doc.project.Count(), doc.project.koorType, meridian,
                       tilesShown ? tileServer.serverName : std::string(), tf.scaleDenominator);
}

// Per-paint outputs are reset first. If PrepareWindow fails, the image stays white without a
// frame. Drawing order sets what covers what: globe or tiles, then layer order 0, areas, lines,
// symbols, coded circles, ellipses, layer order 1, labels, and the frame again on top.
void CMapRenderer::DrawMap(QPainter& p, const QImage* pixels, CKuvoDoc& doc) {
    oSettings& st = doc.settings;
    tileResult = {};
    gridLabelsBottom = footerTop = 0;
    areaCounter = hatchCounter = 0;
    if (!tf.PrepareWindow(doc.project, st, doc.App().fixedStartScale)) return;
    TransformPoints(doc.project);

    const int W = tf.FrameWidth(), H = tf.FrameHeight();
    // The base size is 0.3 % of the frame's width plus height: 6 pixels for W + H = 2000. Above
    // 0.9 mm the dot radius becomes 1.4 mm; the coded size is capped at 0.4 mm.
    int s1 = ToPixel((W + H) * 0.003);
    int s2 = s1;
    if (tf.PixelsToMm(s1) > 0.9) s1 = tf.MmToPixels(1.4);
    if (tf.PixelsToMm(s2) > 0.4) s2 = tf.MmToPixels(0.4);
    symbolSize = std::clamp(st.HeightSymbol, 0, 1000) * printFactor;
    dotRadius = s1;

    // The first frame pass is drawn before clipping is set; the second pass at the end draws over
    // the content.
    DrawFrame(p, doc, false);

    const oRect& fr = tf.frameRect;
    p.setClipRect(QRect(fr.left + 1, fr.top + 1, fr.Width() - 1, fr.Height() - 1));
    p.setBackgroundMode(Qt::TransparentMode);
    p.setPen(Pen(Rgb(140, 140, 140), 1));
    p.setBrush(Qt::NoBrush);

    // At world scale without a grid, a white ellipse through ±180° longitude and ±90° latitude
    // outlines the globe.
    if (tf.WorldScale() && !st.Gitter) {
        const int l = tf.WorldToScreenX(-180), r = tf.WorldToScreenX(180);
        const int t = tf.WorldToScreenY(90), b = tf.WorldToScreenY(-90);
        p.setBrush(Brush(kWhite));
        p.drawEllipse(QRect(QPoint(l, t), QPoint(r, b)));
        p.setBrush(Qt::NoBrush);
    }
    // Tiles are drawn only for geographic maps below world scale; tileResult carries the outcome
    // of this paint to the view.
    if (tiles && tileServer.serverIndex >= 0 && tf.Geographic() && !tf.WorldScale()) {
        // A tile that could not be had is marked lightly: the map over it matters.
        tileResult =
            tiles->Draw(p, tf, tileServer, TileCacheFolder(st), st.OSMOnline, Pen(Rgb(190, 190, 190), 1), tileWait);
        tiles->DrawAttribution(p, tf, tileServer);
    }
    if (st.LayerShown && st.LayerOrder == 0) DrawLayer(p, doc, 8 * printFactor);

    p.setPen(Pen(kBlack, 1));
    if (st.Area && !st.Fill) DrawAreaOutlines(p, doc);
    if (st.Area && st.Fill) DrawFilledAreas(p, doc);
    if (st.Linie) DrawLines(p, doc);

    p.setBrush(Brush(kBlack));
    const int vc = st.ViewCode;
    // The coded radius is 4 × s2 for legend codings, 2 × s2 for difference codings and s2
    // otherwise: with s2 = 4 a legend coding gives 16. A symbol height below that diameter takes
    // over (HeightSymbol 10 gives 5, or 40 on paper); otherwise paper shrinks the radius to 78 %.
    int r = (vc & kLegendCodingBits) ? s2 * 4 : (vc & kCodeDifferenceBits) ? s2 * 2 : s2;
    if (st.HeightSymbol < 2 * r)
        r = std::max(st.HeightSymbol, 0) / 2 * (tf.printing ? 8 : 1);
    else if (tf.printing)
        r = static_cast<int>(r * 0.78);
    codedRadius = r;

    if (st.Punkte) DrawPointSymbols(p, pixels, doc);
    if (vc != 0) DrawCodedPoints(p, doc);
    if (doc.showEllipses) DrawEllipses(p, doc);
    if (st.LayerShown && st.LayerOrder == 1) DrawLayer(p, doc, 8 * printFactor);
    if (st.Besch) DrawLabels(p, doc);

    p.setClipping(false);
    DrawFrame(p, doc, true);
    if (tf.printing) DrawCredit(p);
}

// Previous area-type point `t` drives the drawing. A new-area point closes the previous ring to
// its first point and starts a ring. An area point joins an area or new-area predecessor, and only
// moves after a subtraction point. A subtraction point joins a subtraction predecessor, and only
// moves after an area point. Points of other types do not change `t`. For NewArea A, Area B, Area
// C, Subtraction D, Subtraction E, Area F this draws A–B, B–C, D–E and the closing F–A. Segment
// lengths are drawn after all the lines so no line crosses their text.
void CMapRenderer::DrawAreaOutlines(QPainter& p, CKuvoDoc& doc) {
    const CFlaeche& f = doc.project;
    const bool lengths = doc.settings.Laengen;
    std::vector<std::pair<int, int>> segments;
    int t = -1, ringFirst = -1, curIdx = -1;
    QPoint cur, first;
    auto lineTo = [&](const QPoint& q, int idx) {
        p.drawLine(cur, q);
        if (lengths && curIdx >= 0) segments.emplace_back(curIdx, idx);
        cur = q;
        curIdx = idx;
    };
    for (int i = 0; i < f.Count() && !abortPaint; ++i) {
        const PointRecord& pt = f.Points().Record(static_cast<std::size_t>(i));
        const int type = pt.type;
        if (type != kTypeAreaPoint && type != kTypeSubtraction && type != kTypeNewArea) continue;
        const QPoint q = ScreenAt(i);
        if (type == kTypeNewArea) {
            if (ringFirst >= 0) lineTo(first, ringFirst);
            ringFirst = i;
            first = cur = q;
            curIdx = i;
        } else if (type == kTypeAreaPoint) {
            if (t == kTypeAreaPoint || t == kTypeNewArea) {
                lineTo(q, i);
            } else if (t == kTypeSubtraction) {
                cur = q;
                curIdx = i;
            }
        } else if (t == kTypeSubtraction) {
            lineTo(q, i);
        } else if (t == kTypeAreaPoint) {
            cur = q;
            curIdx = i;
        }
        t = type;
    }
    if (ringFirst >= 0 && !abortPaint) lineTo(first, ringFirst);
    for (const auto& [a, b] : segments) DrawSegmentLength(p, doc, a, b);
}

// First pass: every area and new-area point goes into one polygon, and each new-area point starts
// the next polygon. Odd-even filling leaves alternate regions of a self-crossing ring empty.
// Second pass: each run of subtraction points is painted white over the fill.
void CMapRenderer::DrawFilledAreas(QPainter& p, CKuvoDoc& doc) {
    const CFlaeche& f = doc.project;
    const oSettings& st = doc.settings;
    p.setPen(Pen(kBlack, 1));
    p.setBrush(Brush(st.ColFlaeche));
    auto fill = [&] {
        if (!polygon_.empty()) p.drawPolygon(polygon_.data(), static_cast<int>(polygon_.size()), Qt::OddEvenFill);
        polygon_.clear();
    };
    polygon_.clear();
    int n = 0;
    for (int i = 0; i < f.Count() && !abortPaint; ++i) {
        const PointRecord& pt = f.Points().Record(static_cast<std::size_t>(i));
        if (pt.type != kTypeAreaPoint && pt.type != kTypeNewArea) continue;
        const QPoint q = ScreenAt(i);
        if (pt.type == kTypeNewArea) {
            fill();
            // With varying area colours, a code of "C" followed by digits sets the colour index
            // ("C5" gives 5); the next area without such a code gets 6.
            if (st.FlVario) {
                const std::string code(f.Points().Code(static_cast<std::size_t>(i)));
                if (code.size() >= 2 && code[0] == 'C' && code[1] >= '0' && code[1] <= '9')
                    n = std::atoi(code.c_str() + 1);
                p.setBrush(Brush(AreaColour(st.ColFlaeche, n, false)));
                ++n;
            }
        }
        polygon_.push_back(q);
    }
    fill();

    // Subtraction areas: every run of consecutive type-8 points is a hole.
    p.setBrush(Brush(kWhite));
    // Every non-subtraction point ends a hole; fill() does nothing on an empty polygon, so long
    // runs of other points draw nothing.
    for (int i = 0; i < f.Count() && !abortPaint; ++i) {
        const PointRecord& pt = f.Points().Record(static_cast<std::size_t>(i));
        if (pt.type != kTypeSubtraction) {
            fill();
            continue;
        }
        const QPoint q = ScreenAt(i);
        polygon_.push_back(q);
    }
    fill();
}

// All line points form one path that restarts at each new-line point and breaks wherever the coded
// colour changes. The closing segment back to the start is drawn only when the last run did not
// begin with a new-line point, which happens only when no line point is a new-line point.
void CMapRenderer::DrawLines(QPainter& p, CKuvoDoc& doc) {
    const CFlaeche& f = doc.project;
    const oSettings& st = doc.settings;
    const int vc = st.ViewCode;
    const int width = std::clamp(st.LineBright, 1, 100) * printFactor;
    const oRect& fr = tf.frameRect;
    // The frame is widened by the pen width, so a thick stroke just outside the edge is not
    // dropped.
    const QRect frame(fr.left - width, fr.top - width, fr.Width() + 2 * width, fr.Height() + 2 * width);

    std::uint32_t colour = st.ColLine, penColour = st.ColLine;
    std::vector<std::pair<int, int>> segments;
    polyline_.clear();
    auto flush = [&] {
        if (polyline_.size() >= 2) {
            p.setPen(Pen(penColour, width));
            p.drawPolyline(polyline_.data(), static_cast<int>(polyline_.size()));
        }
        polyline_.clear();
    };
    int lineNo = 0, startIdx = -1, curIdx = -1;
    bool startWasNewLine = false;
    QPoint cur, start;
    const PointRecord* previous = nullptr;
    for (int i = 0; i < f.Count() && !abortPaint; ++i) {
        const PointRecord& pt = f.Points().Record(static_cast<std::size_t>(i));
        if (!IsLineType(pt.type)) continue;
        // `previous` is not reset when a new line starts, so the first segment of a line is also
        // compared with the last point of the line before it.
        colour = LineCodeColour(vc, pt, previous, f, colour);
        previous = &pt;
        const QPoint q = ScreenAt(i);
        if (startIdx < 0 || pt.type == kTypeNewLine) {
            flush();
            ++lineNo;
            startIdx = i;
            startWasNewLine = pt.type == kTypeNewLine;
            // With no coding and the per-area colour mode, the lines are numbered from 1 and each
            // number gets its own colour.
            if (vc == 0 && st.ColLine == kColourPerArea) colour = AreaColour(kColourPerArea, lineNo, false);
            start = cur = q;
            curIdx = i;
            polyline_.push_back(q);
            continue;
        }
        // On a colour change the run so far is stroked in the old colour and the new run restarts
        // at the current end, so the line shows no gap.
        if (colour != penColour) {
            flush();
            penColour = colour;
            polyline_.push_back(cur);
        }
        if (OutsideSameSide(cur, q, frame)) {
            // Nothing of it shows; the run starts again at the far end.
            flush();
            polyline_.push_back(q);
        } else if (polyline_.empty() || std::abs(polyline_.back().x() - q.x()) > 1 ||
                   std::abs(polyline_.back().y() - q.y()) > 1) {
            // Steps within a pixel do not show in a line at least one pixel
            // wide; a dense track would otherwise be stroked point by point.
            polyline_.push_back(q);
            // Short runs stroke much faster than one long self-crossing path;
            // the round caps join them seamlessly.
            if (polyline_.size() >= 64) {
                flush();
                polyline_.push_back(q);
            }
        }
        // Lengths are recorded for every segment, including sub-pixel and off-screen ones;
        // DrawSegmentLength then drops those whose midpoint is far outside.
        if (st.Laengen) segments.emplace_back(curIdx, i);
        cur = q;
        curIdx = i;
    }
    flush();
    // Skipped after a cancel, so an interrupted paint draws no closing segment.
    if (startIdx >= 0 && !startWasNewLine && !abortPaint) {
        p.setPen(Pen(penColour, width));
        p.drawLine(cur, start);
        if (st.Laengen) segments.emplace_back(curIdx, startIdx);
    }
    for (const auto& [a, b] : segments) DrawSegmentLength(p, doc, a, b);
}

// Symbols are drawn for single points and for types 20 and above. An active coding suppresses the
// symbol where its coloured circle will stand instead.
void CMapRenderer::DrawPointSymbols(QPainter& p, const QImage* pixels, CKuvoDoc& doc) {
    const CFlaeche& f = doc.project;
    const int vc = doc.settings.ViewCode;
    const int s = symbolSize;
    const bool geographic = f.koorType == 0;
    for (int i = 0; i < f.Count() && !abortPaint; ++i) {
        const PointRecord& pt = f.Points().Record(static_cast<std::size_t>(i));
        const int type = pt.type;
        if (type != kTypeSingle && type < 20) continue;
        // A coded point shows its colour circle instead.
        if (vc & (kCodeSats | kCodePdop | kCodeFix)) {
            if (pt.sats != 0) continue;
        } else if (vc & (kCodeRelHeight | kCodeMap | kCodeAbsDiff)) {
            if (pt.height >= kNoHeight) continue;
        } else if (vc & kCodeDifferenceBits) {
            continue;
        }
        int px, py;
        if (!ScreenAt(i, px, py)) continue;
        // Circles and text can reach far beyond their point, so only the other symbols are culled
        // by their position.
        const bool wide = type == kTypeCircle || type == kTypeCircleEmpty || type == kTypeText;
        if (!wide && !Visible(px, py, s + dotRadius + 2)) continue;
        DrawSymbol(p, pixels, px, py, type, s, dotRadius, f.Point(i), geographic);
    }
}

// Draws a coloured circle per non-line point by the first active coding and, for difference
// codings, vectors to each point's reference point. The pen and brush are left black for the steps
// after it.
void CMapRenderer::DrawCodedPoints(QPainter& p, CKuvoDoc& doc) {
    const CFlaeche& f = doc.project;
    const oSettings& st = doc.settings;
    const int vc = st.ViewCode;
    const int r = codedRadius;
    // Falls back to a factor of 1 when DiffFaktor is zero, negative or not finite; a factor of 100
    // turns a 2 cm shift into a 2 m vector.
    const double factor = st.DiffFaktor > 0 && std::isfinite(st.DiffFaktor) ? st.DiffFaktor : 1.0;
    // For geographic projects, metres are divided by the length of one degree on the sphere, about
    // 111319 m, so 1 m of height becomes roughly 0.000009 degrees.
    const double toDegrees = f.koorType == 0 ? 1.0 / (kDeg * kEarthRadius) : 1.0;
    // Paper shows every vector; the screen only those ending near the window.
    const bool printing = tf.printing;
    for (int i = 0; i < f.Count() && !abortPaint; ++i) {
        const PointRecord& pt = f.Points().Record(static_cast<std::size_t>(i));
        if (IsLineType(pt.type)) continue;
        int px, py;
        if (!ScreenAt(i, px, py)) continue;
        // Vectors need a difference coding and a reference that is a valid point index; such
        // points skip the visibility test because their vector may reach into the frame.
        const bool vectors = (vc & kCodeDifferenceBits) && pt.ref >= 0 && pt.ref < f.Count();
        if (!vectors && !Visible(px, py, r + 2)) continue;

        bool valid = true, circle = true;
        std::uint32_t colour = kBlack;
        if (vc & kCodeSats) {
            colour = SatColour(pt.sats);
            valid = pt.sats != 0;
        } else if (vc & kCodePdop) {
            colour = DopColour(pt.dop);
            valid = pt.sats != 0;
            // A white PDOP colour means the point gets no circle.
            circle = colour != kWhite;
        } else if (vc & kCodeFix) {
            colour = FixColour(pt.solution);
            valid = pt.sats != 0;
        } else if (vc & kCodeRelHeight) {
            colour = RelHeightColour(pt.height, f.minH, f.maxH);
            valid = pt.height >= kNoHeight;
        } else if (vc & kCodeAbsDiff) {
            colour = AbsDiffColour(pt.height, f.minH, f.maxH);
            valid = pt.height >= kNoHeight;
        } else if (vc & kCodeMap) {
            colour = HypsoColour(pt.height);
            valid = pt.height >= kNoHeight;
        }
        p.setPen(Pen(colour, 2));
        p.setBrush(Brush(colour));

        if (vectors) {
            const PointRecord& q = f.Points().Record(static_cast<std::size_t>(pt.ref));
            const double dx = q.x - pt.x, dy = q.y - pt.y;
            const double dh = (static_cast<double>(q.height) - pt.height) * toDegrees;
            if (vc & kCodeDiff) {
                int ex, ey;
                tf.WorldToScreen(pt.x + factor * dx, pt.y + factor * dy, ex, ey);
                // On screen, a vector is drawn only when its far end lies inside a fixed pixel
                // window around the visible area; on paper every vector is drawn.
                if (printing || (ex >= -999 && ex <= 2999 && ey >= -799 && ey <= 1999)) {
                    p.setPen(Pen(Rgb(255, 0, 0), printing ? 10 : 2));
                    p.drawLine(px, py, ex, ey);
                }
            }
            if (vc & kCodeHeightDiff) {
                const int ey = tf.WorldToScreenY(pt.y + factor * dh);
                if (printing || (ey >= -799 && ey <= 1999)) {
                    p.setPen(Pen(dh >= 0 ? Rgb(0, 0, 255) : Rgb(255, 0, 0), printing ? 10 : 3));
                    p.drawLine(px, py, px, ey);
                    // On screen y grows downward, so for a rising height (dh ≥ 0) the barbs end a
                    // pixels below the tip and the arrow points up; a is 6 pixels on screen and 20
                    // on paper.
                    const int a = printing ? 20 : 6, ay = dh >= 0 ? ey + a : ey - a;
                    p.drawLine(px, ey, px - a, ay);
                    p.drawLine(px, ey, px + a, ay);
                }
                // Without horizontal vectors, a short horizontal tick marks the point's own
                // position at the foot of the height arrow.
                if (!(vc & kCodeDiff)) {
                    const int tick = printing ? 15 : 5;
                    p.setPen(Pen(kBlack, printing ? 5 : 1));
                    p.drawLine(px - tick, py, px + tick, py);
                }
            }
            // Circles under vectors are filled black, outlined in the coding's colour.
            p.setPen(Pen(colour, 2));
            p.setBrush(Brush(kBlack));
        }
        // No circle under height-difference coding. Under the difference coding only points with a
        // reference get one. A point that is not valid still gets one when it is a single or base
        // point.
        if (!(vc & kCodeHeightDiff) && circle && (!(vc & kCodeDiff) || pt.ref >= 0) &&
            (valid || pt.type == kTypeSingle || pt.type == kTypeBase))
            p.drawEllipse(QPoint(px, py), r, r);
    }
    p.setPen(Pen(kBlack, 2));
    p.setBrush(Brush(kBlack));
}

// Draws three ellipses at one, two and three standard deviations around the mean, rotated by
// ellipseAngle. The half-axes are sdMin measured along screen x and sdMax along screen y. When the
// y half-axis comes out as zero pixels, a circle of the x half-axis is drawn.
void CMapRenderer::DrawEllipses(QPainter& p, CKuvoDoc& doc) {
    const oPointStatistics& s = doc.statistics;
    int cx, cy;
    if (!tf.WorldToScreen(s.meanX, s.meanY, cx, cy)) return;
    const double a0 = tf.WorldToScreenX(s.meanX + s.sdMin) - tf.WorldToScreenX(s.meanX);
    const double b0 = tf.WorldToScreenY(s.meanY + s.sdMax) - tf.WorldToScreenY(s.meanY);
    const double th = s.ellipseAngle, c = std::cos(th), sn = std::sin(th);
    p.setPen(Pen(Rgb(0, 0, 255), 1));
    p.setBrush(Qt::NoBrush);
    for (int k = 1; k <= 3; ++k) {
        const double a = a0 * k, b = (b0 == 0 ? a0 : b0) * k;
        auto at = [&](double t) {
            const double x = a * std::sin(t), y = b * std::cos(t);
            return QPoint(ToPixel(cx + x * c - y * sn), ToPixel(cy + x * sn + y * c));
        };
        polyline_.clear();
        polyline_.push_back(at(0));
        // Steps of 0.05 radians give 126 points, plus the first point repeated to close each
        // ellipse.
        for (int step = 1; step * 0.05 < 2 * kPi; ++step) polyline_.push_back(at(step * 0.05));
        polyline_.push_back(at(0));
        p.drawPolyline(polyline_.data(), static_cast<int>(polyline_.size()));
    }
}

// Vertices come in groups. One with latitude 900 starts a group whose kind is its longitude; other
// latitudes above 90 are skipped. Kind 0 and the line types are drawn as polylines, and kinds 20
// to 32 as icons where visible. Printing draws the layer in black.
void CMapRenderer::DrawLayer(QPainter& p, CKuvoDoc& doc, int size) {
    if (!doc.layer) return;
    p.setPen(Pen(tf.printing ? kBlack : doc.settings.ColLayer, 1));
    p.setBrush(Qt::NoBrush);
    int kind = 0;
    bool fresh = true;
    polyline_.clear();
    auto flush = [&] {
        if (polyline_.size() >= 2) p.drawPolyline(polyline_.data(), static_cast<int>(polyline_.size()));
        polyline_.clear();
    };
    for (const oLayer& v : doc.layer->vertices) {
        if (abortPaint) break;
        if (v.lat == 900) {
            flush();
            kind = static_cast<int>(v.lon);
            fresh = true;
            continue;
        }
        if (v.lat > 90) continue;
        QPoint q;
        tf.WorldToScreen(v.x, v.y, q.rx(), q.ry());
        // The first vertex of a line group flushes the previous group, so separate groups are
        // never joined.
        if (kind == 0 || kind == kTypeLine || kind == kTypeNewLine) {
            if (fresh) flush();
            fresh = false;
            polyline_.push_back(q);
        } else if (kind >= 20 && kind <= 32) {
            if (Visible(q.x(), q.y(), size)) DrawIcon(p, q.x(), q.y(), kind, size);
        }
    }
    flush();
}

// Labels need point symbols shown; line and text points get none. Without a coding only single,
// base and type 20+ points are labelled; with difference codings only points that have a
// reference.
void CMapRenderer::DrawLabels(QPainter& p, CKuvoDoc& doc) {
    const CFlaeche& f = doc.project;
    const oSettings& st = doc.settings;
    if (!st.Punkte) return;
    const int vc = st.ViewCode;
    p.setFont(labelFont_);
    p.setPen(Pen(kBlack, 1));
    const int lineHeight = QFontMetrics(labelFont_).height();
    labelled_.clear();
    for (int i = 0; i < f.Count() && !abortPaint; ++i) {
        const PointRecord& pt = f.Points().Record(static_cast<std::size_t>(i));
        const int type = pt.type;
        if (IsLineType(type) || type == kTypeText) continue;
        if (vc == 0 && type != kTypeSingle && type != kTypeBase && type <= 19) continue;
        if ((vc & kCodeDifferenceBits) && pt.ref < 0) continue;
        std::string_view text = f.Points().Name(static_cast<std::size_t>(i));
        // A point without a name shows its code instead, except for circles, which then stay
        // unlabelled.
        if (text.empty() && type != kTypeCircle && type != kTypeCircleEmpty)
            text = f.Points().Code(static_cast<std::size_t>(i));
        if (text.empty()) continue;
        int px, py;
        // The 2000-pixel margin keeps labels whose point lies off screen but whose text may still
        // reach into the frame.
        if (!ScreenAt(i, px, py) || !Visible(px, py, 2000)) continue;
        // Points on the same pixel (a hole's closing vertex, the corner
        // repeated after a hole): each text once, the others below it.
        const std::uint64_t key =
            static_cast<std::uint64_t>(static_cast<std::uint32_t>(px)) << 32 | static_cast<std::uint32_t>(py);
        // For two points at pixel (100, 50), the first label is drawn at y 50, a different second
        // label one line lower, and a repeated text is skipped.
        std::vector<std::string_view>& here = labelled_[key];
        if (std::find(here.begin(), here.end(), text) != here.end()) continue;
        DrawLabel(p, LabelText(text), px, py + static_cast<int>(here.size()) * lineHeight, st.FreeText);
        here.push_back(text);
    }
    // The entries point into the project's name storage, so none is kept beyond this paint.
    labelled_.clear();
}

// A leading ',' puts the text left of the point, '`' left and above, and the acute accent U+00B4
// above; the marker itself is not drawn. The gap is the width of ".." : ",A" at px 100 with a gap
// of 6 and a text width of 10 starts at x 84.
void CMapRenderer::DrawLabel(QPainter& p, QString text, int px, int py, bool freeText) {
    const QFontMetrics fm(p.font());
    const int gw = fm.horizontalAdvance(QStringLiteral("..")), gh = fm.height();
    bool left = false, above = false;
    if (text.startsWith(QLatin1Char(','))) {
        left = true;
    } else if (text.startsWith(QLatin1Char('`'))) {
        left = above = true;
    } else if (text.startsWith(QChar(0xB4))) {
        above = true;
    }
    if (left || above) text.remove(0, 1);
    const int w = fm.horizontalAdvance(text);
    const int x = left ? px - gw - w : px + gw;
    const int y = above ? py - gh : py;
    if (freeText) p.fillRect(QRect(x, y, w, gh), Qt::white);
    p.drawText(x, y + fm.ascent(), text);
}

void CMapRenderer::DrawSegmentLength(QPainter& p, const CKuvoDoc& doc, int i, int j) {
    const CFlaeche& f = doc.project;
    // Indices outside the project draw nothing.
    if (i < 0 || j < 0 || i >= f.Count() || j >= f.Count()) return;
    const PointRecord& a = f.Points().Record(static_cast<std::size_t>(i));
    const PointRecord& b = f.Points().Record(static_cast<std::size_t>(j));
    int ax, ay, bx, by;
    ScreenAt(i, ax, ay);
    ScreenAt(j, bx, by);
    const int mx = (ax + bx) / 2, my = (ay + by) / 2;
    // A length whose segment midpoint lies more than 200 pixels outside the frame is not drawn.
    if (!Visible(mx, my, 200)) return;

    double dx = a.x - b.x, dy = a.y - b.y, d, bearing;
    // Geographic degree differences are scaled by the meridian radius and the normal radius ×
    // cos(latitude) at the mean latitude; beyond 100 km DistanceAzimuth gives distance and bearing
    // instead.
    if (f.koorType == 0) {
        CTrans wgs(2);
        const double lat = (a.y + b.y) / 2 * kDeg;
        dy *= wgs.MeridianRadius(lat) * kDeg;
        dx *= wgs.NormalRadius(lat) * kDeg * std::cos(lat);
        d = std::hypot(dx, dy);
        // dx and dy run from b to a, so subtracting 180 gives the bearing from a to b: b due north
        // of a gives atan2(0, −1) = 180 and a bearing of 0.
        bearing = std::atan2(dx, dy) / kDeg - 180;
        if (d > 100000) {
            double azimuth = 0;
            wgs.DistanceAzimuth(a.y, a.x, b.y, b.x, d, azimuth);
            bearing = azimuth / kDeg;
        }
    } else {
        d = std::hypot(dx, dy);
        bearing = std::atan2(dx, dy) / kDeg - 180;
    }
    if (!std::isfinite(d) || !std::isfinite(bearing)) return;
    // The angle is folded into −90..90 so the text never stands upside down: a bearing of 0 gives
    // 270, then 90 (reading bottom to top), and a bearing of 90 gives 180, then 0 (horizontal).
    double alpha = 270 - bearing;
    alpha -= std::floor(alpha / 360) * 360;
    if (alpha > 90) alpha -= 180;
    if (alpha > 90) alpha -= 180;

    // Below 2000 m the length is in metres, from there on in kilometres, with fewer decimals as
    // the value grows: 1234.5 m shows "1235m", 56.78 m "56.8m", 0.5 m "0.500m" and 2500 m "2.50
    // km".
    const double v = d < 2000 ? d : d / 1000;
    const int decimals = v > 100 ? 0 : v > 10 ? 1 : v > 1 ? 2 : 3;
    char buf[64];
    std::snprintf(buf, sizeof buf, d < 2000 ? "%.*fm" : "%.*f km", decimals, v);
    const QString text = QString::fromLatin1(buf);

    const QFontMetrics fm(lengthFont_);
    // The origin is shifted by half the rotated width and height so the text box is centred on the
    // midpoint; at alpha 0 it is (mx − w/2, my − h/2).
    const int h = static_cast<int>(2.25 * lengthFontHeight_), w = fm.horizontalAdvance(text);
    const double sa = std::sin(alpha * kDeg), ca = std::cos(alpha * kDeg);
    const int ox = mx - static_cast<int>(sa * h / 2 + ca * w / 2);
    const int oy = my + static_cast<int>(sa * w / 2 - ca * h / 2);
    p.save();
    p.setFont(lengthFont_);
    p.setPen(Pen(kBlack, 1));
    p.translate(ox, oy);
    p.rotate(-alpha);  // counter-clockwise on the screen
    p.drawText(0, fm.ascent(), text);
    p.restore();
}

// Nearest point within `radius` pixels, transformed anew rather than read from screen_, so it also
// works after a print restored the window layout. Ties go to the later point, and −1 means none is
// close enough.
int CMapRenderer::PointAt(const CKuvoDoc& doc, int px, int py, int radius) const {
    const CFlaeche& f = doc.project;
    int best = -1;
    long long bestD = static_cast<long long>(radius) * radius;
    for (int i = 0; i < f.Count(); ++i) {
        const PointRecord& pt = f.Points().Record(static_cast<std::size_t>(i));
        int x, y;
        if (!tf.WorldToScreen(pt.x, pt.y, x, y)) continue;
        const long long d = static_cast<long long>(x - px) * (x - px) + static_cast<long long>(y - py) * (y - py);
        if (d <= bestD) {
            bestD = d;
            best = i;
        }
    }
    return best;
}

// With reset, only the marker is forgotten. The last point must be a line point. A missing marker
// is seeded from the next-to-last point when that is a line point too. A new-line point only moves
// the marker. The result is true whenever the last point is a line point, even when nothing could
// be drawn.
bool CMapRenderer::DrawLiveSegment(QImage& image, CKuvoDoc& doc, bool reset) {
    if (reset) {
        ResetLiveMarker();
        return false;
    }
    const CFlaeche& f = doc.project;
    if (f.Count() < 1) return false;
    const PointRecord& last = f.Points().Record(static_cast<std::size_t>(f.Count() - 1));
    const bool lastIsLine = IsLineType(last.type);
    if (f.Count() >= 2) {
        const PointRecord& prev = f.Points().Record(static_cast<std::size_t>(f.Count() - 2));
        if (lastIsLine && IsLineType(prev.type) && liveMarker.x() < 0) {
            QPoint q;
            tf.WorldToScreen(prev.x, prev.y, q.rx(), q.ry());
            liveMarker = q;
        }
    }
    if (!lastIsLine) return false;
    const oSettings& st = doc.settings;
    std::uint32_t colour = LineCodeColour(st.ViewCode, last, nullptr, f, st.ColLine);
    // With no coding and the per-area colour mode, the live line takes the colour of the project's
    // current line count, matching the numbering in DrawLines.
    if (st.ViewCode == 0 && st.ColLine == kColourPerArea) colour = AreaColour(kColourPerArea, f.lineCount, false);
    QPoint q;
    tf.WorldToScreen(last.x, last.y, q.rx(), q.ry());
    if (last.type == kTypeLine && liveMarker.x() >= 0 && !image.isNull()) {
        QPainter p(&image);
        const oRect& fr = tf.frameRect;
        p.setClipRect(QRect(fr.left + 1, fr.top + 1, fr.Width() - 1, fr.Height() - 1));
        // The width is not scaled by printFactor, since this draws only into the window's back
        // buffer.
        p.setPen(Pen(colour, std::clamp(st.LineBright, 1, 100)));
        p.drawLine(liveMarker, q);
    }
    liveMarker = q;
    return true;
}

}  // namespace kuvo
