#pragma once
#include <chrono>
// The drawing of a project's map: content, frame, grid, legend. Paints into a
// QImage, so the window, the batch renderer and the tests share one code path
// and the pixel under a text can be read back.
#include <QBrush>
#include <QFont>
#include <QImage>
#include <QPen>
#include <QPoint>
#include <QString>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "mapview/TileServers.h"
#include "mapview/ViewTransform.h"
#include "view/TileLayer.h"

class QPainter;

namespace kuvo {

class CFlaeche;
class CKuvoDoc;
struct oPunkt;

class CMapRenderer {
public:
    CMapRenderer();

    // One full paint of the document into image (its size is the client
    // area). Applies a pending coordinate conversion, lays the page out,
    // chooses the world window and draws. Returns false when a paint is
    // already running (the request is dropped) or the window has no area.
    bool Paint(QImage& image, CKuvoDoc& doc);

    // One printed page (print job, preview or PDF): the same paint laid out
    // on A4 landscape in the device's pixels, page being the drawing
    // rectangle and dpi the device's. letterHeight is the height of "A" on
    // the screen, which sets the size of the texts as on the window. The
    // window's transform is restored afterwards, so the screen layout is
    // intact when the job ends.
    bool PaintPage(QPainter& p, const QRect& page, int dpi, int letterHeight, CKuvoDoc& doc);

    // A fixed scale of the table (index into it) for the next paint of a
    // picture or page of that size, without a paint: the window is fitted
    // to the project first and the scale then keeps that centre, as in the
    // program's window.
    bool FixScale(CKuvoDoc& doc, const QSize& size, int dpi, int letterHeight, bool printing, int index);

    // The areas, holes and lines of the project, without frame or points,
    // through view (the caller's window and frame) at printing sizes.
    void DrawOutline(QPainter& p, CKuvoDoc& doc, const CViewTransform& view);

    // The segment from the previous to the last point of a recording, drawn
    // straight into the image. reset only forgets the marker. Returns whether
    // the last point is a line point.
    bool DrawLiveSegment(QImage& image, CKuvoDoc& doc, bool reset);
    void ResetLiveMarker();

    // The child window's caption for the state of the last paint.
    std::string Caption(const CKuvoDoc& doc, const std::string& title) const;

    // The point nearest to the pixel within radius, -1 when none.
    int PointAt(const CKuvoDoc& doc, int px, int py, int radius) const;

    // Applies a conversion the document waits for; clears codings that have
    // nothing to compare with.
    void PrepareDocument(CKuvoDoc& doc);

    CViewTransform tf;
    // The web map tiles under a geographic map: the layer that holds them
    // (none: no background), the server chosen, and how long a paint waits
    // for its tiles (0 on screen, where they come in later).
    CTileLayer* tiles = nullptr;
    oTileServer tileServer;
    std::chrono::milliseconds tileWait{0};
    const QFont& LabelFont() const { return labelFont_; }
    // Where the last paint put the coordinates below the frame (the bottom
    // row of their boxes) and the footer's title and scale (the top row).
    int gridLabelsBottom = 0, footerTop = 0;
    // What the last paint's tile background drew.
    CTileLayer::oDrawResult tileResult;
    bool painting = false;
    bool abortPaint = false;
    int currentPoint = -1;
    int areaCounter = 0, hatchCounter = 0;
    int paints = 0;  // completed paints, for tests and the first-paint work
    // End of the live line segment drawn last; (-1, -1): the next one starts a line.
    QPoint liveMarker{-1, -1};

    // Symbol sizes of the current paint: s symbol size, s1 single point
    // radius, r coded circle radius.
    int symbolSize = 16, dotRadius = 3, codedRadius = 3;
    // Symbols, pens and the lengths' font are this many times wider on paper.
    int printFactor = 1;

private:
    // Colours are 0x00BBGGRR; pens and brushes are made once per colour.
    const QPen& Pen(std::uint32_t colour, int width);
    const QBrush& Brush(std::uint32_t colour);

    void PaintLaidOut(QPainter& p, const QImage* pixels, CKuvoDoc& doc);
    void DrawMap(QPainter& p, const QImage* pixels, CKuvoDoc& doc);
    void DrawAreaOutlines(QPainter& p, CKuvoDoc& doc);
    void DrawFilledAreas(QPainter& p, CKuvoDoc& doc);
    void DrawLines(QPainter& p, CKuvoDoc& doc);
    void DrawPointSymbols(QPainter& p, const QImage* pixels, CKuvoDoc& doc);
    void DrawCodedPoints(QPainter& p, CKuvoDoc& doc);
    void DrawEllipses(QPainter& p, CKuvoDoc& doc);
    void DrawLayer(QPainter& p, CKuvoDoc& doc, int size);
    void DrawLabels(QPainter& p, CKuvoDoc& doc);
    void DrawLabel(QPainter& p, QString text, int px, int py, bool freeText);
    void DrawSegmentLength(QPainter& p, const CKuvoDoc& doc, int i, int j);

    // Symbols.cpp
    void DrawSymbol(QPainter& p, const QImage* pixels, int px, int py, int type, int s, int dot, const oPunkt& point,
                    bool geographic);
    void DrawPictogram(QPainter& p, int px, int py, int type, int s);
    void DrawIcon(QPainter& p, int px, int py, int type, int size);

    // Frame.cpp
    void DrawFrame(QPainter& p, CKuvoDoc& doc, bool secondPass);
    void DrawLegend(QPainter& p, CKuvoDoc& doc, double gx, int t);
    void DrawCredit(QPainter& p);
    void TraceParallel(QPainter& p, double lat, double fromLon, double toLon, double step);
    void TraceMeridian(QPainter& p, double lon, double step);
    void DrawPolarCirclesProjected(QPainter& p, const CKuvoDoc& doc);

    // Where every point of the project lies for the current window, worked
    // out once per paint (on all cores for large projects) and shared by the
    // passes.
    struct oScreenPoint {
        int x = 0, y = 0;
        bool ok = false;  // false: not finite, not drawn where that matters
    };
    void TransformPoints(const CFlaeche& f);
    QPoint ScreenAt(int i) const {
        const oScreenPoint& s = screen_[static_cast<std::size_t>(i)];
        return {s.x, s.y};
    }
    bool ScreenAt(int i, int& px, int& py) const {
        const oScreenPoint& s = screen_[static_cast<std::size_t>(i)];
        px = s.x;
        py = s.y;
        return s.ok;
    }
    std::vector<oScreenPoint> screen_;

    void MakeFonts(int heightText);
    bool Visible(int px, int py, int margin) const;

    std::unordered_map<std::uint64_t, QPen> pens_;
    std::unordered_map<std::uint32_t, QBrush> brushes_;
    QFont labelFont_, frameFont_, vframeFont_, scaleFont_, scaleBarFont_, lengthFont_;
    int lengthFontHeight_ = 1;
    std::vector<QPoint> polygon_;  // grows as an area needs; nothing has a vertex limit
    // The labels of the paint by pixel, while they are drawn.
    std::unordered_map<std::uint64_t, std::vector<std::string_view>> labelled_;
    std::vector<QPoint> polyline_;
    int iconSize_ = -1;
    std::array<QImage, 13> icons_;
};

// Colour 0x00BBGGRR as Qt's colour.
inline QColor ToQColor(std::uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// The template font "Arial" of the given height (negative: character height).
QFont MapFont(int height, int weight);

}  // namespace kuvo
