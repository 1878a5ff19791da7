// The View menu's commands: they act on the map of the active window.
#include <QAction>
#include <QMenu>

#include "app/ChildFrame.h"
#include "app/GuiText.h"
#include "app/MainFrame.h"
#include "mapview/ViewTransform.h"
#include "doc/KuvoDoc.h"
#include "view/KuvoView.h"

namespace kuvo {

// Each handler here forwards to the map of the active window and does nothing when no window is
// active.
void CMainFrame::OnZoomIn() {
    if (CKuvoView* v = ActiveView()) v->ZoomIn(false);
}

void CMainFrame::OnZoomOut() {
    if (CKuvoView* v = ActiveView()) v->ZoomOut(false);
}

void CMainFrame::OnZoomFit() {
    if (CKuvoView* v = ActiveView()) v->Fit();
}

void CMainFrame::OnPanLeft() {
    if (CKuvoView* v = ActiveView()) v->PanLeft();
}

void CMainFrame::OnPanRight() {
    if (CKuvoView* v = ActiveView()) v->PanRight();
}

void CMainFrame::OnPanUp() {
    if (CKuvoView* v = ActiveView()) v->PanUp();
}

void CMainFrame::OnPanDown() {
    if (CKuvoView* v = ActiveView()) v->PanDown();
}

void CMainFrame::OnFixedStartScale() {
    if (CKuvoView* v = ActiveView()) v->ToggleFixedStartScale();
}

void CMainFrame::OnAutoRefresh() {
    if (CKuvoView* v = ActiveView()) v->ToggleAutoRefresh();
}

// State queries read the active document's settings and report false, so the item shows unchecked,
// when there is none.
bool CMainFrame::FixedStartScaleOn() const {
    const CKuvoDoc* doc = ActiveDocument();
    return doc && kuvo::FixedStartScaleChecked(doc->settings);
}

bool CMainFrame::AutoRefreshOn() const {
    const CKuvoDoc* doc = ActiveDocument();
    return doc && doc->settings.Refresh;
}

void CMainFrame::DisplayCommand(DisplaySwitch which) {
    if (CKuvoView* v = ActiveView()) v->ToggleDisplay(which);
}

bool CMainFrame::DisplayState(DisplaySwitch which) const {
    const CKuvoDoc* doc = ActiveDocument();
    return doc && DisplayChecked(doc->settings, which);
}

void CMainFrame::CodingCommand(int bit) {
    if (CKuvoView* v = ActiveView()) v->Coding(bit);
}

bool CMainFrame::CodingState(int bit) const {
    const CKuvoDoc* doc = ActiveDocument();
    return doc && CodingChecked(doc->settings, bit);
}

// Whether a coding bit can be chosen comes from the project, not from the view settings.
bool CMainFrame::CodingAllowed(int bit) const {
    const CKuvoDoc* doc = ActiveDocument();
    return doc && CodingEnabled(doc->project, bit);
}

void CMainFrame::RebuildScaleMenu() {
    QAction* placeholder = Action(ID_SCALE_PLACEHOLDER);
    // The placeholder may sit in several menus; each menu whose first entry is still the
    // placeholder is filled, and once removed it is no longer first, so later calls leave that
    // menu alone and never add the items twice.
    for (QObject* o : placeholder->associatedObjects()) {
        auto* menu = qobject_cast<QMenu*>(o);
        if (!menu || menu->actions().isEmpty() || menu->actions().first() != placeholder) continue;
        menu->removeAction(placeholder);
        menu->setEnabled(true);
        const std::vector<std::string> texts = ScaleMenuItems();
        for (std::size_t i = 0; i < texts.size(); ++i) {
            QAction* a = menu->addAction(FromCp(texts[i]));
            // The data carries kScaleMenuFirstId plus the position, while the lambda captures the
            // position i itself, which is the index ChooseScale receives.
            a->setData(kScaleMenuFirstId + static_cast<int>(i));
            a->setCheckable(true);
            connect(a, &QAction::triggered, this, [this, i] {
                // Scale choices are ignored while a command runs or the window is closing.
                if (busy_ > 0 || closing_) return;
                if (CKuvoView* v = ActiveView()) v->ChooseScale(static_cast<int>(i));
                // Refreshes checks and enabled states so the new scale shows as checked.
                UpdateCommands();
            });
            scaleActions_.push_back(a);
        }
    }
    // Sets the check marks at once so the new items are right before the menu first opens.
    UpdateViewItems();
}

void CMainFrame::UpdateViewItems() {
    const CKuvoDoc* doc = ActiveDocument();
    for (std::size_t i = 0; i < scaleActions_.size(); ++i) {
        // Scale items are usable only with a document open and no command running.
        scaleActions_[i]->setEnabled(doc && busy_ == 0);
        scaleActions_[i]->setChecked(doc && ScaleChecked(doc->settings, static_cast<int>(i)));
    }
    // Without a document the application's refresh time is shown; 30 gives "autom. Refresh (30
    // sec)".
    const int seconds = doc ? doc->settings.RefreshZeit : App().settings.RefreshZeit;
    if (QAction* a = Action(ID_AUTO_REFRESH)) a->setText(QStringLiteral("autom. Refresh (%1 sec)").arg(seconds));
    // Without a document this item reads "kein".
    if (QAction* a = Action(36033)) a->setText(doc ? FromCp(doc->LayerItemText()) : QStringLiteral("kein"));
    UpdateUndoItems();
}

void CMainFrame::OnSearch() {
    if (CKuvoView* v = ActiveView()) v->Search();
}

void CMainFrame::OnComPort() {
    if (CKuvoView* v = ActiveView()) v->OpenComPort();
}

void CMainFrame::OnConfiguration() {
    if (CKuvoView* v = ActiveView()) v->Configure();
}

// --- Kartenhintergrund ---------------------------------------------------------------

bool CMainFrame::TileMenuAllowed() const {
    // Tiles lie in geographic coordinates; a projected map cannot show them.
    const CKuvoDoc* doc = ActiveDocument();
    return doc && doc->project.koorType == kGeographic;
}

bool CMainFrame::TileServerAllowed(int index) const {
    // A negative index passes the size check and depends only on the coordinate type; an index
    // beyond the table's rows is refused.
    return TileMenuAllowed() && index < static_cast<int>(tileServers_.rows.size());
}

bool CMainFrame::TileServerState(int index) const {
    const CKuvoDoc* doc = ActiveDocument();
    if (!doc) return false;
    // SelectServer resolves the stored setting against the table, and the checked item is the one
    // whose index equals the resolved serverIndex, which need not be the raw stored value.
    const int selected = SelectServer(tileServers_, doc->settings.OSMServer).serverIndex;
    return selected == index;
}

void CMainFrame::TileServerCommand(int index) {
    CKuvoDoc* doc = ActiveDocument();
    // Negative indices such as -1 for "keine" skip the allowed check, so the background can be
    // switched off even on a projected map.
    if (!doc || (index >= 0 && !TileServerAllowed(index))) return;
    doc->settings.OSMServer = index;
    // Stored in the application settings so the choice carries over, then the map is redrawn with
    // the new background.
    StoreAppSettings(app_, doc->settings);
    if (CKuvoView* v = ActiveView()) v->Repaint();
}

bool CMainFrame::TileCacheUsed() const {
    const CKuvoDoc* doc = ActiveDocument();
    return doc && !doc->settings.OSMOnline;
}

void CMainFrame::OnTileOnline() {
    CKuvoDoc* doc = ActiveDocument();
    if (!doc) return;
    doc->settings.OSMOnline = !doc->settings.OSMOnline;
    // The setting is stored but the map is not repainted here; it shows the change at its next
    // redraw.
    StoreAppSettings(app_, doc->settings);
}

void CMainFrame::ShowTileServerNames() {
    // The nine ids are the menu items for table positions 0 through 8, in that order; each gets
    // its label from ServerMenuText.
    static const int ids[] = {36086, 36076, 36077, 36078, 36079, 36080, 36081, 36082, 36083};
    for (int i = 0; i < 9; ++i)
        if (QAction* a = Action(ids[i])) a->setText(FromCp(ServerMenuText(tileServers_, i)));
}

}  // namespace kuvo
