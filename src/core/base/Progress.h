#pragma once
#include <string>

namespace kuvo {

// What a long operation of the core tells the window it runs under: status
// texts, the wait cursor, and moments to process pending window messages so
// the window stays responsive. Texts are code page 1252.
class IProgress {
public:
    virtual ~IProgress() = default;
    virtual void SetStatus(const std::string& text) = 0;
    virtual void SetWaitCursor(bool on) = 0;
    virtual void ProcessPendingEvents() = 0;
};

}  // namespace kuvo
