#pragma once
#include <string>

#include "doc/Ui.h"

namespace kuvo {

// A message of the dialog (code page 1252, with its line breaks and padding)
// as one line of UTF-8.
std::string MessageLine(const std::string& message);

// The batch program's answers: no dialogs, every question takes the answer
// the GUI offers first, and the last message is kept for the error line.
class CCliUi : public CSilentUi {
public:
    void ShowMessage(const std::string& text, int) override { lastMessage = text; }

    // The last message as one line of UTF-8 without the dialog's padding.
    std::string LastMessageLine() const { return MessageLine(lastMessage); }

    std::string lastMessage;
};

}  // namespace kuvo
