#pragma once
#include <QMdiSubWindow>

namespace kuvo {

class CKuvoDoc;
class CMainFrame;
class CKuvoView;

// The child window of one document; a document may have several.
class CChildFrame : public QMdiSubWindow {
    Q_OBJECT
public:
    static constexpr int kWidth = 600, kHeight = 415;

    CChildFrame(CMainFrame& main, CKuvoDoc* doc);

    CKuvoDoc* Document() const { return doc_; }
    CKuvoView* View() const { return view_; }
    // Title (with ":n" when the document has several windows); the map
    // repaints, as after the refresh message.
    void Refresh(const QString& title, bool modified);
    const QString& Title() const { return title_; }

    // The document's close was agreed already: no second question.
    void Approve() { approved_ = true; }
    bool Approved() const { return approved_; }
    bool IsClosed() const { return closed_; }
    void Detach();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    CMainFrame& main_;
    CKuvoDoc* doc_;
    void ShowCaption();

    CKuvoView* view_;
    QString title_, caption_;
    bool modified_ = false;
    bool approved_ = false;
    bool closed_ = false;
};

}  // namespace kuvo
