/*
 * Hosts one CKuvoView for a document inside a QMdiSubWindow and builds the window title from the
 * view's caption or the frame's title, plus the modified mark. Closing goes through the main
 * frame's CanCloseFrame, unless Detach has cut the frame loose from its document first.
 */
#include "app/ChildFrame.h"

#include <QCloseEvent>

#include "app/AppIcon.h"
#include "app/GuiText.h"
#include "app/MainFrame.h"
#include "doc/KuvoDoc.h"
#include "view/KuvoView.h"

namespace kuvo {

CChildFrame::CChildFrame(CMainFrame& main, CKuvoDoc* doc) : main_(main), doc_(doc) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowIcon(AppIcon());
    view_ = new CKuvoView(doc, this);
    setWidget(view_);
    // The modified flag is read back from the document here, since a new caption may follow a save
    // or a reload.
    connect(view_, &CKuvoView::CaptionChanged, this, [this](const QString& caption) {
        caption_ = caption;
        if (doc_) modified_ = doc_->IsModified();
        ShowCaption();
    });
    connect(view_, &CKuvoView::DocumentModified, this, [this] {
        modified_ = true;
        ShowCaption();
    });
    resize(kWidth, kHeight);
}

void CChildFrame::Refresh(const QString& title, bool modified) {
    title_ = title;
    modified_ = modified;
    if (doc_) {
        view_->SetTitle(title);
        view_->RefreshMessage();
    }
    ShowCaption();
}

void CChildFrame::ShowCaption() {
    // The map's caption once it has one ("3 Punkte - Wiese - GK9°..."), the title before.
    QString shown = caption_.isEmpty() ? title_ : caption_;
    // Qt reads "[*]" as the place of the modified mark and shows "[*][*]" as a literal "[*]", so a
    // caption's own brackets stay text and only the appended one marks changes.
    shown.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
    setWindowTitle(shown + QStringLiteral("[*]"));
    setWindowModified(modified_);
}

void CChildFrame::Detach() {
    view_->Detach();
    doc_ = nullptr;
    closed_ = true;
}

// A detached frame closes without asking; otherwise a refusal clears approved_, so the next close
// asks again, and FrameClosed runs only if the base class accepted.
void CChildFrame::closeEvent(QCloseEvent* event) {
    if (closed_) {
        QMdiSubWindow::closeEvent(event);
        return;
    }
    if (!main_.CanCloseFrame(this)) {
        approved_ = false;
        event->ignore();
        return;
    }
    QMdiSubWindow::closeEvent(event);
    if (event->isAccepted()) main_.FrameClosed(this);
}

}  // namespace kuvo
