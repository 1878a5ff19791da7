#pragma once
#include <string>

#include "base/Settings.h"

namespace kuvo {

class CKuvoDoc;

// What the main window keeps for all documents: its settings (each document
// works on a copy), its placement, the two document slots and the last
// extension used in a file dialog.
struct oAppState {
    oSettings settings;
    oPlacement placement;
    bool fixedStartScale = false;
    std::string lastExtension = "*";
    CKuvoDoc* firstProject = nullptr;
    CKuvoDoc* secondProject = nullptr;
    bool reloading = false;  // a reload is running
    // The batch program must not rewrite the user's settings file.
    bool persistSettings = true;
};
oAppState& App();

// Writes the settings file (when persisting) and makes the record the main
// window's settings.
void StoreAppSettings(const oSettings& settings);

}  // namespace kuvo
