#pragma once
#include <string>

#include "base/Progress.h"

namespace kuvo {

// Everything the document logic needs from the user and the screen. The Qt
// program implements it with real dialogs, tests with scripted answers and
// the batch program with fixed, non-interactive ones. Texts are code page
// 1252, as everywhere in the core.
class IKuvoUi : public IProgress {
public:
    // Query with buttons separated by "|"; returns the 1-based button, 0 for
    // "Abbrechen" or Esc. An empty title means "Abfrage?".
    virtual int Ask(const std::string& text, const std::string& buttons, bool offerCancel = false,
                    const std::string& title = std::string()) = 0;
    // Message that closes itself after `seconds` (0: stays until closed).
    virtual void ShowMessage(const std::string& text, int seconds = 0) = 0;
    // File choices with the filter strings of the file dialogs
    // ("Name (*.ext)|*.ext|...|"). Return false when cancelled.
    virtual bool ChooseOpenFile(const std::string& filter, const std::string& defaultName, std::string& path) = 0;
    virtual bool ChooseSaveFile(const std::string& filter, const std::string& defaultName, std::string& path) = 0;
    // Repaints every view of every document (after bulk changes).
    virtual void RefreshViews() = 0;
    // Opens the file in the text editor and waits until it is closed.
    // Returns false when the editor could not be started.
    virtual bool RunEditor(const std::string& path) = 0;
    // "Punkte löschen": the long name of the point type to act on and the
    // type it becomes (-1 = delete). False when cancelled.
    virtual bool ChoosePointTypeChange(std::string& sourceName, int& target) = 0;
    // "Overlay Eigenschaften": the eight values of the overlay export, in the
    // dialog's order. False when cancelled; without a dialog they stay as given.
    virtual bool EditOverlayProperties(int (&values)[8]) {
        (void)values;
        return true;
    }
};

// Answers nothing, asks nobody: the first button of every question, no
// files chosen. For the batch program and as the default.
class CSilentUi : public IKuvoUi {
public:
    int Ask(const std::string&, const std::string&, bool, const std::string&) override { return 1; }
    void ShowMessage(const std::string&, int) override {}
    void SetStatus(const std::string&) override {}
    bool ChooseOpenFile(const std::string&, const std::string&, std::string&) override { return false; }
    bool ChooseSaveFile(const std::string&, const std::string&, std::string&) override { return false; }
    void ProcessPendingEvents() override {}
    void RefreshViews() override {}
    void SetWaitCursor(bool) override {}
    bool RunEditor(const std::string&) override { return false; }
    bool ChoosePointTypeChange(std::string&, int&) override { return false; }
};

}  // namespace kuvo
