// The map view's commands that open the point dialog.
#include "dialogs/DlgMesspunkt.h"
#include "mapview/PointCommands.h"
#include "view/KuvoView.h"

namespace kuvo {

void CKuvoView::Search() {
    if (!doc_ || doc_->project.Count() < 1) return;
    const int u = currentPoint >= 0 && currentPoint < doc_->project.Count() ? currentPoint : 0;
    HideTooltip();
    CDlgMesspunkt dialog(*doc_, this, u + 1, this);
    dialog.exec();
    tipPoint_ = lastMoveHit_ = -1;
    Repaint();
}

void CKuvoView::EditPoint(int index) {
    if (!doc_ || index < 0 || index >= doc_->project.Count()) return;
    HideTooltip();
    // Whatever the dialog does (apply, delete, set off new points) is taken
    // back whole unless it ends with OK.
    CProjectSnapshot backup;
    backup.Take(doc_->project);
    const bool wasModified = doc_->IsModified();
    CDlgMesspunkt dialog(*doc_, this, index + 1, this);
    const bool ok = dialog.exec() == QDialog::Accepted;
    tipPoint_ = lastMoveHit_ = -1;
    if (!doc_) return;
    if (!ok) {
        backup.RestoreInto(doc_->project);
        doc_->SetModified(wasModified);
        Repaint();
        return;
    }
    if (doc_->App().keepUndo) doc_->history.Push(std::move(backup), "Punkt bearbeiten");
    // After stepping or deleting in the dialog, index may hold another
    // point: only the point the dialog still shows is stored back.
    if (dialog.StillShows(index + 1) && index < doc_->project.Count() &&
        StoreEditedPoint(doc_->project, index, dialog.Record()))
        doc_->SetModified();
    Repaint();
}

}  // namespace kuvo
