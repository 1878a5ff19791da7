#pragma once
#include <string>

#include "model/Ui.h"

namespace kuvo {

// The batch program's answers: no dialogs, every question takes the answer
// the GUI offers first, and the last message is kept for the error line.
class CCliUi : public IKuvoUi {
public:
    int Ask(const std::string&, const std::string&, bool, const std::string&) override { return 1; }
    void ShowMessage(const std::string& text, int) override { lastMessage = text; }
    void SetStatus(const std::string&) override {}
    bool ChooseOpenFile(const std::string&, const std::string&, std::string&) override { return false; }
    bool ChooseSaveFile(const std::string&, const std::string&, std::string&) override { return false; }
    void ProcessPendingEvents() override {}
    void RefreshViews() override {}
    void SetWaitCursor(bool) override {}
    bool RunEditor(const std::string&) override { return false; }
    bool ChoosePointTypeChange(std::string&, int&) override { return false; }

    // The last message as one line of UTF-8 without the dialog's padding.
    std::string LastMessageLine() const;

    std::string lastMessage;
};

}  // namespace kuvo
