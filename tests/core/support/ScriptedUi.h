#pragma once
// A user who answers from a script: questions take the next scripted answer
// (0 when none is left), file dialogs the next scripted path (cancelled when
// none is left). Everything shown or asked is remembered for the checks.
#include <deque>
#include <string>
#include <vector>

#include "doc/Ui.h"

namespace kuvo::test {

class ScriptedUi : public IKuvoUi {
public:
    std::deque<int> answers;
    std::deque<std::string> files;
    std::vector<std::string> messages, statuses, questions;
    std::vector<int> messageSeconds;                 // one per message
    std::vector<std::string> filters, defaultNames;  // one per file dialog
    std::string typeSource;
    int typeTarget = -1;
    int refreshes = 0;

    int Ask(const std::string& text, const std::string& buttons, bool, const std::string& title) override {
        questions.push_back(text + "|" + buttons + "|" + title);
        if (answers.empty()) return 0;
        const int a = answers.front();
        answers.pop_front();
        return a;
    }
    void ShowMessage(const std::string& text, int seconds) override {
        messages.push_back(text);
        messageSeconds.push_back(seconds);
    }
    void SetStatus(const std::string& text) override { statuses.push_back(text); }
    bool ChooseOpenFile(const std::string& filter, const std::string& name, std::string& path) override {
        return Next(filter, name, path);
    }
    bool ChooseSaveFile(const std::string& filter, const std::string& name, std::string& path) override {
        return Next(filter, name, path);
    }
    void ProcessPendingEvents() override {}
    void RefreshViews() override { ++refreshes; }
    void SetWaitCursor(bool) override {}
    bool RunEditor(const std::string&) override { return false; }
    // "Overlay Eigenschaften": the values the user sets, or cancelled when
    // overlayOk is false; the values shown are kept in overlayShown.
    bool overlayOk = true;
    std::vector<std::vector<int>> overlaySet, overlayShown;
    bool EditOverlayProperties(int (&values)[8]) override {
        overlayShown.emplace_back(values, values + 8);
        if (!overlayOk) return false;
        if (!overlaySet.empty()) {
            for (int k = 0; k < 8; ++k) values[k] = overlaySet.front()[static_cast<std::size_t>(k)];
            overlaySet.erase(overlaySet.begin());
        }
        return true;
    }
    bool ChoosePointTypeChange(std::string& source, int& target) override {
        source = typeSource;
        target = typeTarget;
        return !source.empty();
    }

private:
    bool Next(const std::string& filter, const std::string& name, std::string& path) {
        filters.push_back(filter);
        defaultNames.push_back(name);
        if (files.empty()) return false;
        path = files.front();
        files.pop_front();
        return true;
    }
};

}  // namespace kuvo::test
