/*
 * The map widget: it keeps an off-screen picture, buffer_, that the renderer fills in Render
 * whenever Repaint has set dirty_, and paintEvent copies it to the screen, adding the flash marker
 * on top. Commands such as zoom, pan, fit, scale and coding change the renderer's transform or the
 * settings, store the settings and call Repaint. Mouse moves show the position in the status bar
 * and a tooltip over the point found by a lazily rebuilt hover index; dragging shifts the map, and
 * a right click opens a menu whose choice goes to ContextCommand. Timers reload and refit the
 * project, gather tile arrivals into one repaint, hold rendering during loads and end the flash.
 * Detach leaves doc_ null, which most methods check first.
 */
#include "view/KuvoView.h"

#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QPrinter>
#include <QWheelEvent>
#include <algorithm>
#include <chrono>
#include <memory>

#include "app/GuiText.h"
#include "mapview/Hover.h"
#include "mapview/PointCommands.h"
#include "app/MainFrame.h"
#include "app/WebPage.h"
#include "geodesy/CoordText.h"
#include "measure/Reports.h"
#include "measure/Statistics.h"
#include "doc/AppState.h"
#include "view/ColorToolTip.h"
#include "dialogs/DlgComPort.h"
#include "view/PrintPages.h"
#include "view/TileLayer.h"
#include "base/DateTime.h"
#include "base/Text.h"

namespace kuvo {

namespace {

// One hour.
constexpr int kFitInterval = 3'600'000;  // ms
constexpr int kFlashTime = 700;          // ms
constexpr int kTileRepaintDelay = 100;   // ms
constexpr int kHeldRenderDelay = 50;     // ms: a held picture is drawn soon after the operation

// Null when the top-level window is not a CMainFrame.
CMainFrame* MainFrameOf(const QWidget* w) { return qobject_cast<CMainFrame*>(w->window()); }

}  // namespace

CKuvoView::CKuvoView(CKuvoDoc* doc, QWidget* parent) : QWidget(parent), doc_(doc) {
    // paintEvent covers every pixel itself, with the picture or white, so Qt need not clear the
    // background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Moves arrive without a pressed button, for the position text and the hover tooltip.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    refreshTimer_.setTimerType(Qt::CoarseTimer);
    fitTimer_.setTimerType(Qt::CoarseTimer);
    connect(&refreshTimer_, &QTimer::timeout, this, &CKuvoView::OnRefreshTimer);
    connect(&fitTimer_, &QTimer::timeout, this, &CKuvoView::OnFitTimer);
    // Owned by the view as its Qt child; the renderer draws with the same layer.
    tiles_ = new CTileLayer(this);
    renderer_.tiles = tiles_;
    // Tiles come in after the paint that asked for them, often several in
    // a row: one repaint for those of a tenth of a second.
    tileRepaint_.setSingleShot(true);
    tileRepaint_.setInterval(kTileRepaintDelay);
    // The repaint is skipped once the view is detached.
    connect(&tileRepaint_, &QTimer::timeout, this, [this] {
        if (doc_) Repaint();
    });
    connect(tiles_, &CTileLayer::TilesArrived, this, [this] {
        // An active timer is not restarted, so a steady stream of arrivals cannot keep postponing
        // the repaint.
        if (!tileRepaint_.isActive()) tileRepaint_.start();
    });
    heldRender_.setSingleShot(true);
    heldRender_.setInterval(kHeldRenderDelay);
    // Only schedules a paint; paintEvent asks again whether the maps are still held.
    connect(&heldRender_, &QTimer::timeout, this, [this] { update(); });
    flashTimer_.setSingleShot(true);
    connect(&flashTimer_, &QTimer::timeout, this, [this] {
        // The marker vanishes by a plain update: the picture is not rendered again.
        flash_ = -1;
        update();
    });
}

CKuvoView::~CKuvoView() {
    StopTimers();
    Detach();
}

void CKuvoView::Detach() {
    StopTimers();
    // The recording writes into the document: it ends with it.
    delete comPortDialog_;
    // The document's view pointer is cleared only when it names this view, leaving any other view
    // registered.
    if (doc_ && doc_->view == this) doc_->view = nullptr;
    doc_ = nullptr;
}

// Without a document only the title is kept; the caption follows on the next render.
void CKuvoView::SetTitle(const QString& title) {
    title_ = title;
    if (doc_) {
        caption_ = FromCp(renderer_.Caption(*doc_, ToCp(title_)));
        emit CaptionChanged(caption_);
    }
}

void CKuvoView::RefreshMessage() {
    HideTooltip();
    // After a bulk change an index may name another point, or none: the
    // next tooltip must not measure to it.
    tipPoint_ = lastMoveHit_ = -1;
    ResetDifferenceState();
    Repaint();
}

void CKuvoView::HideTooltip() {
    if (toolTip_) toolTip_->Hide();
}

void CKuvoView::ResetDifferenceState() { renderer_.ResetLiveMarker(); }

// Unlike update alone, which repaints the stored picture, this makes the next paint render anew.
void CKuvoView::Repaint() {
    dirty_ = true;
    update();
}

void CKuvoView::StoreSettings() {
    if (doc_) StoreAppSettings(doc_->App(), doc_->settings);
}

// --- paint -----------------------------------------------------------------------

void CKuvoView::Render() {
    if (!doc_) return;
    // Whatever changed the project repaints it: the hover index follows.
    hoverIndexValid_ = false;
    // The document takes this view when it has none.
    if (!doc_->view) doc_->view = this;
    if (!toolTip_) {
        // Created on the first render and owned by this view.
        toolTip_ = new C_ColorToolTip();
        toolTip_->Create(200, 20, this);
    }
    if (CMainFrame* main = MainFrameOf(this)) {
        main->RebuildScaleMenu();
        // The tile server is chosen afresh on each render from the main window's list and the
        // settings.
        renderer_.tileServer = SelectServer(main->TileServers(), doc_->settings.OSMServer);
    }

    if (emptyWindow_ && doc_->project.Count() > 0) {
        // The first points arrived in a window chosen for none.
        renderer_.tf.Fit(doc_->settings, doc_->project, doc_->layer.get(), doc_->App().fixedStartScale);
        renderer_.ResetLiveMarker();
    }
    const QSize size = this->size();
    if (buffer_.size() != size) {
        // Reallocated only when the size changes; at least 1×1 so a collapsed window still has an
        // image.
        buffer_ = QImage(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
        // Logical resolution of the window, so millimetres come out right.
        const int dpi = logicalDpiX() > 0 ? logicalDpiX() : 96;
        // For example 96 dpi / 0.0254 gives 3779.5, rounded to 3780 dots per metre.
        buffer_.setDotsPerMeterX(qRound(dpi / 0.0254));
        buffer_.setDotsPerMeterY(qRound(dpi / 0.0254));
    }
    // When Paint reports failure dirty_ stays set, so the next paint tries again, and the caption
    // is left as it was.
    if (!renderer_.Paint(buffer_, *doc_)) return;
    dirty_ = false;
    // Remembers that this picture had no points, so the first points to arrive refit the window
    // above.
    emptyWindow_ = doc_->project.Count() == 0;
    const QString caption = FromCp(renderer_.Caption(*doc_, ToCp(title_)));
    ShowTileStatus();
    // A point set or edited from the map changes the project without a
    // refresh of the frames: the caption's mark follows the document.
    const bool modified = doc_->IsModified();
    if (caption != caption_ || modified != shownModified_) {
        caption_ = caption;
        shownModified_ = modified;
        // Emitted only when the caption text or the modified mark changed.
        emit CaptionChanged(caption_);
    }
}

// Puts the state of tile loading into the status bar after a render.
void CKuvoView::ShowTileStatus() {
    // While tiles come in their places stay empty; a short word says why.
    const CTileLayer::oDrawResult& t = renderer_.tileResult;
    std::string text;
    if (t.waiting > 0) {
        // The total counts waiting, drawn and failed tiles: 3 waiting, 10 drawn and 1 failed reads
        // "noch 3 von 14".
        text = StrF("Kartenkacheln werden geladen: noch %d von %d", t.waiting, t.waiting + t.drawn + t.crossed);
    } else if (tileStatusShown_) {
        text = t.crossed > 0 ? StrF("%d Kartenkacheln nicht erhalten", t.crossed) : std::string();
    } else {
        // When no loading message was shown the status bar keeps whatever it shows.
        return;
    }
    tileStatusShown_ = t.waiting > 0;
    // Not from inside this paint: the status bar paints itself at once.
    QMetaObject::invokeMethod(
        this,
        [this, text] {
            // Checked again because the queued call runs later, perhaps after Detach.
            if (doc_) doc_->Ui().SetStatus(text);
        },
        Qt::QueuedConnection);
}

// --- printing --------------------------------------------------------------------

namespace {
// A printed page is drawn once: it waits for its tiles, bounded, so a dead
// server cannot hold the job for long.
constexpr std::chrono::milliseconds kPrintTileWait{15000};

// The drawing rectangle of the printer's page, from the painter's origin.
QRect PageRectOf(QPrinter& printer) {
    return QRect(QPoint(0, 0), printer.pageLayout().paintRectPixels(printer.resolution()).size());
}
}  // namespace

// Draws the map once onto the printer's page.
bool CKuvoView::Print(QPrinter& printer) {
    if (!doc_) return false;
    QPainter p;
    if (!p.begin(&printer)) return false;
    const int screenDpi = logicalDpiX() > 0 ? logicalDpiX() : 96;
    // Only the print waits for tiles; reset to zero afterwards so screen paints never wait.
    renderer_.tileWait = kPrintTileWait;
    const bool ok = renderer_.PaintPage(p, PageRectOf(printer), printer.logicalDpiX(),
                                        std::max(1, kScreenLetterHeight * screenDpi / 96), *doc_);
    renderer_.tileWait = std::chrono::milliseconds(0);
    p.end();
    // The screen is drawn again at its own resolution.
    dirty_ = true;
    update();
    return ok;
}

bool CKuvoView::PrintProtocol(QPrinter& printer) {
    if (!doc_) return false;
    QPainter p;
    if (!p.begin(&printer)) return false;
    // The protocol page is dated with the current time.
    const bool ok = PaintProtocolPage(p, PageRectOf(printer), printer.logicalDpiX(), *doc_, renderer_, NowJulian());
    p.end();
    dirty_ = true;
    update();
    return ok;
}

void CKuvoView::paintEvent(QPaintEvent* event) {
    // Each paint keeps the timers running while automatic refresh is on; StartTimers leaves
    // running ones alone.
    if (doc_ && doc_->settings.Refresh) StartTimers();
    if (dirty_ || buffer_.size() != size()) {
        CMainFrame* main = MainFrameOf(this);
        // While maps are held the old picture is drawn; the render is retried 50 ms later.
        if (main && main->HoldingMaps()) {
            // A load or save shows its progress: its project is half done.
            // The last picture stays until the operation has ended.
            if (!heldRender_.isActive()) heldRender_.start();
        } else {
            Render();
        }
    }
    QPainter p(this);
    // A picture of the wrong size leaves part of the window uncovered: it is painted white first.
    if (buffer_.size() != size()) p.fillRect(rect(), Qt::white);
    // Only the exposed part is copied.
    p.drawImage(event->rect(), buffer_, event->rect());
    // The index is checked against the count because points may have been removed since
    // FlashPoint.
    if (flash_ >= 0 && doc_ && flash_ < doc_->project.Count()) {
        // The marker goes over the picture; the picture itself stays as it was.
        const oPunkt& pt = doc_->project.Points()[static_cast<std::size_t>(flash_)];
        const CViewTransform& tf = renderer_.tf;
        int px, py;
        if (tf.WorldToScreen(pt.x, pt.y, px, py)) {
            // The marker's radius is half the symbol height, kept between 1 and 100.
            const int r = std::clamp(doc_->settings.HeightSymbol / 2, 1, 100);
            const oRect& fr = tf.frameRect;
            // The marker stays inside the map frame.
            p.setClipRect(QRect(fr.left + 1, fr.top + 1, fr.Width() - 1, fr.Height() - 1));
            p.setPen(QPen(QColor(0, 0, 255), 3));
            p.setBrush(Qt::NoBrush);
            // With r = 6 the circle's radius is 11 and the four ticks run from 6 to 9 pixels out
            // from the point.
            const int rc = r * 3 / 2 + 2, r2 = r * 3 / 2;
            p.drawEllipse(QPoint(px, py), rc, rc);
            p.drawLine(px + r, py, px + r2, py);
            p.drawLine(px - r, py, px - r2, py);
            p.drawLine(px, py + r, px, py + r2);
            p.drawLine(px, py - r, px, py - r2);
        }
    }
}

void CKuvoView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Only marks the picture stale; the paint that follows the resize renders it.
    dirty_ = true;
}

// Shows the marker over the point for 700 ms; a new call restarts the timer and replaces any
// previous marker. The renderer's current point is set for the next render too.
void CKuvoView::FlashPoint(int index) {
    if (!doc_ || index < 0 || index >= doc_->project.Count()) return;
    renderer_.currentPoint = index;
    flash_ = index;
    update();
    flashTimer_.start(kFlashTime);
}

void CKuvoView::RecordedPoint(int index, bool averaged) {
    if (!doc_ || index < 0 || index >= doc_->project.Count()) return;
    // A full render is needed when the window had no points, the point was averaged, it is not the
    // last one, there is no picture yet or one is already due; otherwise only the new segment is
    // drawn into the picture.
    if (emptyWindow_ || averaged || index != doc_->project.Count() - 1 || buffer_.isNull() || dirty_)
        Repaint();
    else
        DrawLiveSegment(false);
    FlashPoint(index);
    // Rebuilds the caption, so its modified mark follows the new point.
    SetTitle(title_);
    emit DocumentModified();
}

CDlgComPort* CKuvoView::ComPortDialog() const { return comPortDialog_.data(); }

void CKuvoView::OpenComPort() {
    if (!doc_) return;
    // A visible dialog that is still open is brought to the front; any other one is deleted and
    // replaced.
    if (comPortDialog_ && !comPortDialog_->Closed() && comPortDialog_->isVisible()) {
        comPortDialog_->showNormal();
        comPortDialog_->raise();
        comPortDialog_->activateWindow();
        return;
    }
    delete comPortDialog_;
    comPortDialog_ = new CDlgComPort(*doc_, this, this);
    comPortDialog_->show();
}

void CKuvoView::HighlightPoint(int index) {
    if (!doc_ || index < 0 || index >= doc_->project.Count()) return;
    // Sets the view's current point; FlashPoint sets the renderer's one.
    currentPoint = index;
    FlashPoint(index);
}

void CKuvoView::CentreOnPoint(int index) {
    if (!doc_ || index < 0 || index >= doc_->project.Count()) return;
    const oPunkt& p = doc_->project.Points()[static_cast<std::size_t>(index)];
    // The window is moved only when it has been set.
    if (renderer_.tf.WindowSet()) CentreOn(renderer_.tf, doc_->project, p.x, p.y);
    StoreSettings();
    currentPoint = index;
    renderer_.currentPoint = index;
    Repaint();
}

// Draws the live segment straight into the picture and shows it without a full render; returns
// what the renderer reports.
bool CKuvoView::DrawLiveSegment(bool reset) {
    if (!doc_) return false;
    const bool line = renderer_.DrawLiveSegment(buffer_, *doc_, reset);
    update();
    return line;
}

// --- mouse ---------------------------------------------------------------------------

std::string CKuvoView::PositionText(int px, int py) const {
    if (!doc_) return std::string();
    const CViewTransform& tf = renderer_.tf;
    double x = 0, y = 0;
    tf.ScreenToWorld(px, py, x, y);
    const KoordSystem k = doc_->project.koorType;
    return FormatCoordinate(x, tf.scaleDenominator, true, -1, kMapLabelsX.signs, kMapLabelsX.geo, kMapLabelsX.gk,
                            kMapLabelsX.utm, k) +
           "   " +
           FormatCoordinate(y, tf.scaleDenominator, true, -1, kMapLabelsY.signs, kMapLabelsY.geo, kMapLabelsY.gk,
                            kMapLabelsY.utm, k);
}

void CKuvoView::mouseMoveEvent(QMouseEvent* event) {
    QWidget::mouseMoveEvent(event);
    // Nothing while a file is written or read, or before the first paint.
    if (!doc_ || renderer_.paints == 0 || doc_->App().writing) return;
    const QPoint pos = event->position().toPoint();
    CViewTransform& tf = renderer_.tf;
    const oRect& frame = tf.frameRect;
    // Only positions strictly inside the frame count; outside, the stored mouse position becomes
    // -1 and tooltip and status text are cleared.
    if (pos.x() <= frame.left || pos.x() >= frame.right || pos.y() <= frame.top || pos.y() >= frame.bottom) {
        tf.mouseX = tf.mouseY = -1;
        HideTooltip();
        doc_->Ui().SetStatus("");
        return;
    }
    tf.mouseX = pos.x();
    tf.mouseY = pos.y();
    if (leftDown_ && (event->buttons() & Qt::LeftButton)) {
        // Dragging: the map follows the mouse. Rows go through the horizontal
        // inverse too, which in projected systems is the same scale.
        setCursor(Qt::SizeAllCursor);
        HideTooltip();
        // The shift changes by the world distance from the last mouse position to this one, so the
        // point under the mouse stays under it; rows are subtracted because screen rows grow
        // downwards.
        tf.shiftX += tf.ScreenToWorldX(down_.x()) - tf.ScreenToWorldX(pos.x());
        tf.shiftY -= tf.ScreenToWorldX(down_.y()) - tf.ScreenToWorldX(pos.y());
        if (tf.Geographic()) {
            // The window stays on the globe where it fits on it.
            auto limit = [](double& shift, double low, double high) {
                // When the window is wider or taller than the allowed range the bounds cross and
                // the shift is left as it is.
                if (low <= high) shift = std::clamp(shift, low, high);
            };
            limit(tf.shiftX, -180.0 - tf.winMinX, 180.0 - tf.winMaxX);
            limit(tf.shiftY, -85.0 - tf.winMinY, 85.0 - tf.winMaxY);
        }
        // The next move measures from here.
        down_ = pos;
        // No render while tiles are loading, or while the shift is zero.
        if ((tf.shiftX != 0 || tf.shiftY != 0) && !loadingTiles) Repaint();
        return;
    }
    // The position text appears only when the project has points.
    doc_->Ui().SetStatus(doc_->project.Count() > 0 ? PositionText(pos.x(), pos.y()) : std::string());

    const int hit = HitAt(pos);
    if (hit >= 0) {
        // The text is rebuilt on every move, measured against the last point left, but the window
        // is shown again only when the hit point changes.
        tipText_ = FromCp(PointTooltipText(doc_->project, hit, lastMoveHit_, doc_->settings, tf));
        currentPoint = hit;
        if (hit != tipPoint_) {
            HideTooltip();
            if (toolTip_) {
                const QPoint global = mapToGlobal(pos);
                toolTip_->Show(global.x(), global.y(), tipText_);
            }
            tipPoint_ = hit;
        }
        return;
    }
    HideTooltip();
    // The point just left becomes the previous point for the next tooltip.
    if (tipPoint_ >= 0 && tipPoint_ != lastMoveHit_) lastMoveHit_ = tipPoint_;
    tipPoint_ = -1;
}

void CKuvoView::mousePressEvent(QMouseEvent* event) {
    QWidget::mousePressEvent(event);
    // The context menu opens on the press itself.
    if (event->button() == Qt::RightButton) {
        ShowContextMenu(event->position().toPoint());
        return;
    }
    if (event->button() != Qt::LeftButton) return;
    leftDown_ = true;
    // Start of a drag; mouseMoveEvent moves it along.
    down_ = event->position().toPoint();
}

void CKuvoView::mouseReleaseEvent(QMouseEvent* event) {
    QWidget::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton) return;
    leftDown_ = false;
    unsetCursor();
}

void CKuvoView::mouseDoubleClickEvent(QMouseEvent* event) {
    QWidget::mouseDoubleClickEvent(event);
    if (!doc_ || renderer_.paints == 0 || event->button() != Qt::LeftButton) return;
    double x = 0, y = 0;
    const QPoint pos = event->position().toPoint();
    renderer_.tf.ScreenToWorld(pos.x(), pos.y(), x, y);
    // An empty text means nothing to report at that place, and no message appears.
    const std::string text = AreaInfoAt(doc_->project, x, y);
    if (text.empty()) return;
    HideTooltip();
    doc_->Ui().ShowMessage(text, 0);
}

// --- context menu ------------------------------------------------------------------

int CKuvoView::HitAt(const QPoint& pos) {
    if (!doc_) return -1;
    if (!hoverIndexValid_ || hoverIndexCount_ != doc_->project.Count()) {
        hoverIndex_.Build(doc_->project);
        hoverIndexCount_ = doc_->project.Count();
        hoverIndexValid_ = true;
    }
    return hoverIndex_.HitTest(doc_->project, renderer_.tf, doc_->settings, pos.x(), pos.y());
}

// Builds the menu from kContextMenuItems, id 0 being a separator; point commands are enabled only
// for a valid hit, copying also needs another project, and "follow" is checked when the hit
// point's name is the followed one.
QMenu* CKuvoView::BuildContextMenu(int hit) {
    auto* menu = new QMenu(this);
    const bool point = doc_ && hit >= 0 && hit < doc_->project.Count();
    for (const oContextMenuItem& item : kContextMenuItems) {
        if (item.id == 0) {
            menu->addSeparator();
            continue;
        }
        QAction* a = menu->addAction(FromCp(item.text));
        a->setData(item.id);
        switch (item.id) {
            case kCmdEditPoint:
            case kCmdDeletePoint:
                a->setEnabled(point);
                break;
            case kCmdCopyToOther:
                a->setEnabled(point && OtherProject(*doc_) != nullptr);
                break;
            case kCmdFollow:
                a->setCheckable(true);
                a->setChecked(point && !followName.empty() &&
                              doc_->project.Points()[static_cast<std::size_t>(hit)].name.view() == followName);
                break;
            default:
                break;
        }
    }
    return menu;
}

void CKuvoView::ShowContextMenu(const QPoint& pos) {
    if (!doc_ || renderer_.paints == 0) return;
    const CViewTransform& tf = renderer_.tf;
    const oRect& frame = tf.frameRect;
    // No menu outside the frame.
    if (pos.x() <= frame.left || pos.x() >= frame.right || pos.y() <= frame.top || pos.y() >= frame.bottom) return;
    const int hit = HitAt(pos);
    if (hit >= 0) {
        currentPoint = hit;
        HideTooltip();
    }
    double x = 0, y = 0;
    tf.ScreenToWorld(pos.x(), pos.y(), x, y);
    // Nor when ClickOnWorld rejects the clicked position.
    if (!ClickOnWorld(tf, x)) return;
    // The menu is deleted when this function returns, after exec.
    std::unique_ptr<QMenu> menu(BuildContextMenu(hit));
    QAction* chosen = menu->exec(mapToGlobal(pos));
    if (!chosen) return;
    ContextCommand(chosen->data().toInt(), pos, hit);
    // The caption's "*" and the undo items follow what the command changed.
    if (doc_) doc_->Ui().RefreshViews();
}

// Carries out a context menu command at a screen position, for the point hit there or for none.
void CKuvoView::ContextCommand(int id, const QPoint& pos, int hit) {
    if (!doc_) return;
    CFlaeche& f = doc_->project;
    CViewTransform& tf = renderer_.tf;
    // A hit past the end of the points is treated as none.
    if (hit >= f.Count()) hit = -1;
    double x = 0, y = 0;
    tf.ScreenToWorld(pos.x(), pos.y(), x, y);
    // A copy, so the point's data stays usable even after the command changes the project.
    const oPunkt hitPoint = hit >= 0 ? f.Point(hit) : oPunkt();
    const oPunkt* point = hit >= 0 ? &hitPoint : nullptr;

    // Commands that set a new point are tried first.
    if (NewPointType(id, doc_->settings) >= 0) {
        if (SetPointCommand(*doc_, id, hit, x, y, tf)) Repaint();
        return;
    }
    if (const int scale = CentreScaleIndex(id); scale >= 0) {
        // Centres on the hit point, or on the clicked position when there is none.
        CentreAtScale(tf, f, doc_->settings, scale, point ? point->x : x, point ? point->y : y);
        renderer_.ResetLiveMarker();
        StoreSettings();
        Repaint();
        return;
    }
    switch (id) {
        case kCmdCopyToOther:
            if (point && CopyPointToOtherProject(*doc_, hit)) doc_->Ui().RefreshViews();
            break;
        case kCmdFollow:
            if (point) ToggleFollow(followName, point->name.view());
            break;
        case kCmdWebMap:
            OpenWebPage(point ? WebMapUrlOfPoint(f, hit) : WebMapUrlOfPosition(f, x, y));
            break;
        case kCmdEditPoint:
            if (point) EditPoint(hit);
            break;
        case kCmdDeletePoint:
            if (!point) break;
            // Only an answer of 1, the first choice "Ja", deletes the point.
            if (doc_->Ui().Ask(DeletePointQuestion(f, hit), "Ja|Nein") != 1) break;
            DeletePoint(*doc_, hit);
            HideTooltip();
            tipPoint_ = lastMoveHit_ = -1;
            // A current point past the new end is cleared.
            if (currentPoint >= f.Count()) currentPoint = -1;
            Repaint();
            break;
        default:
            break;
    }
}

void CKuvoView::wheelEvent(QWheelEvent* event) {
    event->accept();
    if (loadingTiles || !doc_) return;
    const QPoint pos = event->position().toPoint();
    // The mouse position is stored as the anchor of the zoom.
    renderer_.tf.mouseX = pos.x();
    renderer_.tf.mouseY = pos.y();
    // Only the sign of the vertical turn counts: one zoom step per event.
    const int delta = event->angleDelta().y();
    if (delta > 0)
        ZoomIn(true);
    else if (delta < 0)
        ZoomOut(true);
}

// --- commands --------------------------------------------------------------------------

void CKuvoView::ZoomIn(bool anchored) {
    // Settings are stored and the map rendered only when the transform reports a change.
    if (doc_ && renderer_.tf.ZoomIn(anchored, doc_->settings, doc_->project, doc_->App().fixedStartScale)) {
        StoreSettings();
        Repaint();
    }
}

void CKuvoView::ZoomOut(bool anchored) {
    if (doc_ && renderer_.tf.ZoomOut(anchored, doc_->settings, doc_->project, doc_->App().fixedStartScale)) {
        StoreSettings();
        Repaint();
    }
}

void CKuvoView::Fit() {
    if (!doc_) return;
    renderer_.tf.Fit(doc_->settings, doc_->project, doc_->layer.get(), doc_->App().fixedStartScale);
    StoreSettings();
    Repaint();
}

void CKuvoView::PanLeft() {
    renderer_.tf.PanLeft();
    Repaint();
}

void CKuvoView::PanRight() {
    renderer_.tf.PanRight();
    Repaint();
}

void CKuvoView::PanUp() {
    renderer_.tf.PanUp();
    Repaint();
}

void CKuvoView::PanDown() {
    renderer_.tf.PanDown();
    Repaint();
}

void CKuvoView::ToggleDisplay(DisplaySwitch which) {
    if (!doc_) return;
    kuvo::ToggleDisplay(doc_->settings, which);
    // Switching the line display also resets the live marker.
    if (which == DisplaySwitch::Linie) renderer_.ResetLiveMarker();
    StoreSettings();
    Repaint();
}

void CKuvoView::Coding(int bit) {
    if (!doc_) return;
    // The comparison set is linked only when ApplyCoding reports true.
    if (ApplyCoding(doc_->settings, doc_->project, bit)) LinkComparisonSet(doc_->project);
    StoreSettings();
    Repaint();
}

void CKuvoView::ToggleFixedStartScale() {
    if (!doc_) return;
    kuvo::ToggleFixedStartScale(renderer_.tf, doc_->settings, doc_->project, doc_->App().fixedStartScale);
    // The application settings take the new start scale too.
    doc_->App().settings.StartMasstab = doc_->settings.StartMasstab;
    StoreSettings();
    Repaint();
}

void CKuvoView::ChooseScale(int index) {
    if (!doc_ || !kuvo::ChooseScale(renderer_.tf, index, doc_->settings, doc_->project, doc_->layer.get(),
                                    doc_->App().fixedStartScale))
        return;
    renderer_.ResetLiveMarker();
    StoreSettings();
    Repaint();
}

void CKuvoView::CancelDrawing() {
    // Only a running paint can be stopped; the next one starts afresh.
    if (renderer_.painting) renderer_.abortPaint = true;
    // Tiles under way are given up until the map moves.
    if (tiles_->Cancel()) Repaint();
}

// --- timers ------------------------------------------------------------------------------

void CKuvoView::StartTimers() {
    if (!doc_) return;
    // The interval is kept between 1 s and 24 h: 0 gives 1 s, 90 gives 90 000 ms. A running timer
    // is not restarted, so a new interval applies only after the timers are stopped.
    const int seconds = std::clamp(doc_->settings.RefreshZeit, 1, 24 * 3600);
    if (!refreshTimer_.isActive()) refreshTimer_.start(seconds * 1000);
    if (!fitTimer_.isActive()) fitTimer_.start(kFitInterval);
}

void CKuvoView::StopTimers() {
    refreshTimer_.stop();
    fitTimer_.stop();
}

void CKuvoView::ToggleAutoRefresh() {
    if (!doc_) return;
    if (doc_->settings.Refresh) {
        StopTimers();
        doc_->settings.Refresh = false;
    } else {
        doc_->settings.Refresh = true;
        StartTimers();
    }
    StoreSettings();
}

void CKuvoView::OnRefreshTimer() {
    if (!doc_) return;
    // A command that waits for the user must not see its project change.
    if (CMainFrame* main = MainFrameOf(this); main && main->Busy()) return;
    // Busy state is checked first; otherwise the document reloads its project.
    doc_->ViewReload();
}

// Once an hour the window is fitted to the project.
void CKuvoView::OnFitTimer() { Fit(); }

// Keeps every point named followName in view, rendering again when the window moves; when no point
// has that name, following ends.
void CKuvoView::Follow() {
    CFlaeche& f = doc_->project;
    bool found = false;
    for (const oPunkt& pt : f.Points()) {
        if (pt.name.view() != followName) continue;
        found = true;
        if (KeepInView(renderer_.tf, f, pt.x, pt.y)) Repaint();
    }
    if (!found) followName.clear();
}

void CKuvoView::KeepPointInView(int index) {
    if (!doc_ || index < 0 || index >= doc_->project.Count()) return;
    const oPunkt& pt = doc_->project.Points()[static_cast<std::size_t>(index)];
    if (KeepInView(renderer_.tf, doc_->project, pt.x, pt.y)) {
        renderer_.ResetLiveMarker();
        Repaint();
    }
}

void CKuvoView::AfterReload(int previousCount) {
    HideTooltip();
    Repaint();
    if (!doc_) return;
    if (!followName.empty()) {
        Follow();
        return;
    }
    // Refits only while the fit timer runs, the number of points changed and the file is not KML.
    if (fitTimer_.isActive() && doc_->project.Count() != previousCount && doc_->fileExt != "kml") Fit();
}

}  // namespace kuvo
