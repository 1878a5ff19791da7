#pragma once
#include <string>

#include "base/Settings.h"

namespace kuvo {

class CKuvoDoc;

// Whether the last file of the OziExplorer export and of the import was a
// track; the next file dialog of the same command opens on tracks.
struct oOziMemory {
    bool exportTrack = false;
    bool importTrack = false;
};

// What the main window keeps for all documents: its settings (each document
// works on a copy), its placement, the two document slots, the last
// extension used in a file dialog and the OziExplorer commands' memory.
struct oAppState {
    oSettings settings;
    oPlacement placement;
    bool fixedStartScale = false;
    std::string lastExtension = "*";
    oOziMemory ozi;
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
