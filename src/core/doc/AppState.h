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

// The application's context, held by whoever runs the program (the main
// window, the batch program, a test) and handed to every document and view:
// the settings (each document works on a copy), the window placement, the
// two document slots, the last extension of a file dialog, the OziExplorer
// commands' memory and the flags that long operations and timers look at.
struct oAppState {
    oSettings settings;
    oPlacement placement;
    bool fixedStartScale = false;
    std::string lastExtension = "*";
    std::string lastSaveFolder;  // of the last project file saved, with its "/"
    oOziMemory ozi;
    CKuvoDoc* firstProject = nullptr;
    CKuvoDoc* secondProject = nullptr;
    bool reloading = false;      // a reload is running
    bool writing = false;        // a file is written or read while messages are pumped: no reloads, no closing
    bool cancelDrawing = false;  // Esc during a tile download
    // The point dialog's coordinate form (0 "DD.ddddddd", 1 "DD MM.mmm", 2
    // "DD MM SS.sss"): what the user chose last stays while the program runs.
    int pointDialogForm = 0;
    // The batch program must not rewrite the user's settings file.
    bool persistSettings = true;
    // How a claim on a project file names this program to another writer.
    std::string programName = "kuvo";
    // An undo copy of a project costs as much memory as the project; the batch
    // program never undoes.
    bool keepUndo = true;
};

// Writes the settings file (when persisting) and makes the record the
// context's settings.
void StoreAppSettings(oAppState& app, const oSettings& settings);

// Sets a flag for as long as it lives and then restores what it was before,
// so guards nest (an import inside a reload) and an early return or an
// exception cannot leave the flag set.
class CFlagGuard {
public:
    explicit CFlagGuard(bool& flag, bool value = true) : flag_(flag), previous_(flag) { flag_ = value; }
    ~CFlagGuard() { flag_ = previous_; }
    CFlagGuard(const CFlagGuard&) = delete;
    CFlagGuard& operator=(const CFlagGuard&) = delete;

private:
    bool& flag_;
    bool previous_;
};

}  // namespace kuvo
