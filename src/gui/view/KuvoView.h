#pragma once
#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QWidget>

class QMenu;
class QPrinter;

namespace kuvo {
class CDlgComPort;
}
#include <string>

#include "mapview/ViewCommands.h"
#include "doc/KuvoDoc.h"
#include "view/MapRenderer.h"
#include "mapview/Hover.h"

namespace kuvo {

class C_ColorToolTip;
class CTileLayer;

// The map of one project in its child window. Paints through CMapRenderer
// into a back buffer and shows that; runs the View menu's commands and the
// two timers of the automatic refresh.
class CKuvoView : public QWidget, public IDocView {
    Q_OBJECT
public:
    explicit CKuvoView(CKuvoDoc* doc, QWidget* parent = nullptr);
    ~CKuvoView() override;

    CKuvoDoc* Document() const { return doc_; }
    // The document goes before the window: nothing may reach it any more.
    void Detach();

    // The refresh message: hide the tooltip, forget the incremental drawing
    // state, paint everything anew.
    void RefreshMessage();
    // The document's title, as the caption names it.
    void SetTitle(const QString& title);

    // IDocView
    void HideTooltip() override;
    void ResetDifferenceState() override;
    void FlashPoint(int index) override;
    void AfterReload(int previousCount) override;
    void Repaint() override;
    void Fit() override;

    // View menu commands.
    void ZoomIn(bool anchored);
    void ZoomOut(bool anchored);
    void PanLeft();
    void PanRight();
    void PanUp();
    void PanDown();
    void ToggleDisplay(DisplaySwitch which);
    void Coding(int bit);
    void ToggleFixedStartScale();
    void ChooseScale(int index);
    void ToggleAutoRefresh();
    void CancelDrawing();
    bool DrawLiveSegment(bool reset);

    // One print job or preview page of the map on printer (its painter is
    // begun and ended here); the window repaints with its own layout
    // afterwards. False when nothing could be drawn.
    bool Print(QPrinter& printer);
    // The measurement protocol on printer.
    bool PrintProtocol(QPrinter& printer);

    // Timer state of the automatic refresh.
    bool RefreshTimerRunning() const { return refreshTimer_.isActive(); }
    bool FitTimerRunning() const { return fitTimer_.isActive(); }
    int RefreshInterval() const { return refreshTimer_.interval(); }

    // What the last paint drew, and its caption.
    const QImage& BackBuffer() const { return buffer_; }
    QString Caption() const { return caption_; }
    CMapRenderer& Renderer() { return renderer_; }
    CTileLayer* Tiles() const { return tiles_; }
    int FlashedPoint() const { return flash_; }

    // The point dialog's hooks: draw a point highlighted and make it the
    // current one; keep the window's size and centre it on a point (the
    // project extent follows, the settings are stored).
    void HighlightPoint(int index);
    void CentreOnPoint(int index);

    // Context menu 184 for a click at pos with point hit under it (-1
    // none): items enabled and checked as they apply. Owned by the caller.
    QMenu* BuildContextMenu(int hit);
    // Runs one of its commands for a click at pos (client coordinates).
    void ContextCommand(int id, const QPoint& pos, int hit);
    // "Suchen": the point dialog on the current point (the first without one).
    void Search();
    // "Bearbeiten" on point index, undone whole unless the dialog ends with OK.
    void EditPoint(int index);
    // "Konfiguration": the configuration dialog, its change undone in one step.
    void Configure();
    // "COM Port": brings the recording dialog to the front, or opens a new
    // one when there is none or it was closed.
    void OpenComPort();
    CDlgComPort* ComPortDialog() const;
    // A recorded point was added at index: drawn without a full repaint when
    // it continues the live line, flashed, the caption and the modified
    // mark updated.
    void RecordedPoint(int index, bool averaged);
    // "Position folgen": the window moves, keeping its size, when the point
    // leaves its middle.
    void KeepPointInView(int index);
    int LastMoveHit() const { return lastMoveHit_; }

    // The status-bar text of a mouse position in the client area.
    std::string PositionText(int px, int py) const;

    std::string followName;  // point that reloads keep in view
    bool loadingTiles = false;
    // The point the mouse last rested on (-1 none), the point whose tooltip
    // is shown and the one shown before it, the reference for distances.
    int currentPoint = -1;
    int TipPoint() const { return tipPoint_; }
    QString TooltipText() const { return tipText_; }

signals:
    void CaptionChanged(const QString& caption);
    void DocumentModified();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void ShowContextMenu(const QPoint& pos);
    int HitAt(const QPoint& pos);

private:
    void Render();
    void ShowTileStatus();
    void StoreSettings();
    void StartTimers();
    void StopTimers();
    void OnRefreshTimer();
    void OnFitTimer();
    void Follow();

    CKuvoDoc* doc_;
    CMapRenderer renderer_;
    QImage buffer_;
    bool dirty_ = true;
    bool shownModified_ = false;
    bool tileStatusShown_ = false;
    // The window was chosen while the project had no point: the first
    // points that come in (recorded, imported) get a window that fits them.
    bool emptyWindow_ = false;
    QString title_, caption_;
    C_ColorToolTip* toolTip_ = nullptr;
    int tipPoint_ = -1, lastMoveHit_ = -1;
    bool leftDown_ = false;
    QPoint down_;
    CHoverIndex hoverIndex_;
    bool hoverIndexValid_ = false;
    int hoverIndexCount_ = 0;
    QString tipText_;
    QTimer refreshTimer_, fitTimer_;
    QPointer<CDlgComPort> comPortDialog_;
    CTileLayer* tiles_ = nullptr;
    QTimer tileRepaint_;
    int flash_ = -1;
    QTimer flashTimer_;
    QTimer heldRender_;
};

}  // namespace kuvo
