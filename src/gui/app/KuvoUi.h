#pragma once
#include "doc/Ui.h"

class QWidget;

namespace kuvo {

class CMainFrame;

// The document's questions, messages and file choices as the main window's
// dialogs and status bar.
class CKuvoUi : public IKuvoUi {
public:
    explicit CKuvoUi(CMainFrame& frame);
    ~CKuvoUi() override;
    CKuvoUi(const CKuvoUi&) = delete;
    CKuvoUi& operator=(const CKuvoUi&) = delete;

    int Ask(const std::string& text, const std::string& buttons, bool offerCancel, const std::string& title) override;
    void ShowMessage(const std::string& text, int seconds) override;
    void SetStatus(const std::string& text) override;
    bool ChooseOpenFile(const std::string& filter, const std::string& defaultName, std::string& path) override;
    bool ChooseSaveFile(const std::string& filter, const std::string& defaultName, std::string& path) override;
    void ProcessPendingEvents() override;
    void RefreshViews() override;
    void SetWaitCursor(bool on) override;
    bool RunEditor(const std::string& path) override;
    bool ChoosePointTypeChange(std::string& sourceName, int& target) override;
    bool EditOverlayProperties(int (&values)[8]) override;

    // The window a dialog belongs to: the one that is modal now, or the
    // main window.
    QWidget* DialogParent() const;

private:
    bool ChooseFile(bool save, const std::string& filter, const std::string& defaultName, std::string& path);

    // A dialog needs the normal pointer while the wait cursor is on.
    class CNormalCursor {
    public:
        explicit CNormalCursor(CKuvoUi& ui);
        ~CNormalCursor();
        CNormalCursor(const CNormalCursor&) = delete;
        CNormalCursor& operator=(const CNormalCursor&) = delete;

    private:
        CKuvoUi& ui_;
        bool wasWaiting_;
    };

    CMainFrame& frame_;
    bool waitCursor_ = false;
};

}  // namespace kuvo
