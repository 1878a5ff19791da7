#pragma once
#include <string>

#include "doc/Ui.h"

namespace kuvo {

// The batch program's answers: no dialogs, every question takes the answer
// the GUI offers first, and the last message is kept for the error line.
class CCliUi : public CSilentUi {
public:
    void ShowMessage(const std::string& text, int) override { lastMessage = text; }

    // The last message as one line of UTF-8 without the dialog's padding.
    std::string LastMessageLine() const;

    std::string lastMessage;
};

}  // namespace kuvo
