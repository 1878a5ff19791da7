#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "base/Settings.h"
#include "doc/AppState.h"
#include "doc/ProjectLock.h"
#include "formats/FormatIo.h"
#include "measure/Statistics.h"
#include "model/Flaeche.h"
#include "model/UndoHistory.h"
#include "model/Layer.h"
#include "doc/Ui.h"

namespace kuvo {

// What the document asks of its map view. A document has no view until the
// first paint of one (and none at all in the batch program).
class IDocView {
public:
    virtual ~IDocView() = default;
    virtual void HideTooltip() = 0;
    virtual void ResetDifferenceState() = 0;
    virtual void FlashPoint(int index) = 0;
    // After a reload: follow the followed point, or fit when points came in.
    virtual void AfterReload(int previousCount) = 0;
    virtual void Repaint() = 0;
    // Fits the map to the project, as "Zoom angepaßt" does.
    virtual void Fit() = 0;
};

// One open project: the project and its undo and redo steps, the document's
// copy of the settings, the background layer and the names of its file.
// Talks to the user only through its IKuvoUi.
class CKuvoDoc {
public:
    // Takes a copy of the context's settings and the first free document
    // slot; gives it back when destroyed.
    CKuvoDoc(oAppState& app, IKuvoUi& ui);
    virtual ~CKuvoDoc();
    CKuvoDoc(const CKuvoDoc&) = delete;
    CKuvoDoc& operator=(const CKuvoDoc&) = delete;

    bool OnOpenDocument(const std::string& path);
    bool OnSaveDocument(const std::string& path);
    // "Speichern": into the document's file, or "Speichern unter" without
    // one. A project file that opened damaged is not overwritten unasked:
    // the first save offers "Speichern unter" (the default) or
    // "Überschreiben", and the damaged original stays unless overwritten.
    bool Save();
    bool SaveAs();
    // "Speichern unter"'s proposal: the title with ".prj", in the folder of
    // the file it came from, or the folder last saved to when that one is
    // not writable.
    std::string SaveAsProposal() const;
    // "Rückgängig" and "Wiederherstellen": one command back or forward.
    // Refused while a recording runs into the project: a step back would
    // take the points recorded since with it.
    void Undo();
    void Redo();
    bool CanStepHistory() const { return recordings == 0; }
    int recordings = 0;  // recordings running into this project
    void DeleteAllAreas();
    void DeleteAllLines();
    void DeleteAllPoints();
    bool InsertSubtractionArea();  // asks for the file
    bool InsertSubtractionArea(const std::string& path);
    void DeleteSubtractionAreas();
    bool AddProjectFile();  // asks for the file
    bool AddProjectFile(const std::string& path);
    // keepCurrentFigures: without a conversion, figures still current (no
    // point changed through the project since they were measured, as right
    // after reading) are not measured again.
    void ApplyCoordinateSystem(KoordSystem previousKind, int previousMeridian, int heightText, int heightSymbol,
                               int lineBright, bool keepCurrentFigures = false);
    // Before a command changes the project: the project as it is becomes
    // an undo step named for the command (code page 1252), as the menu
    // says "Rückgängig: <command>".
    void TakeUndoSnapshot(std::string command);
    // The command changed nothing after all: its step goes again.
    void DropUndoStep();
    // "Layer": asks for the background layer file. Chosen, it is loaded,
    // projected into the project's system and shown; cancelled, the setting
    // keeps its folder with "NO_LAYER" as the name and the layer goes. The
    // settings are stored either way. True when a layer was loaded.
    bool ChooseLayerFile();
    // The "Layer" item's text: "Datei: <path>", or "kein" without one.
    std::string LayerItemText() const;
    // After a file was read: when none of what the project holds would be
    // drawn with the display switches as they are, switches its kinds on and
    // says so in the status bar.
    void ShowWhatTheProjectHolds();

    // Re-reads the file when it changed, keeping the points before diffStart.
    bool ReloadDocument();
    // The view's reload (menu and timer): skipped while another reload or a
    // write runs.
    bool ViewReload();

    // Edit operations of the "Spezial" menu.
    bool CanMask() const;
    void MaskByFirstProject();
    void StoreCentrePoint();
    void Anonymise();
    void ThinLines();  // asks for the spacing
    void ThinLines(double spacing);
    void ChangePointTypes();  // asks for the types
    int ChangePointTypes(const std::string& sourceName, int target);

    // A project file open and changed is claimed (CProjectLock), so that no
    // recorder writes into it meanwhile; saved or unchanged again it is
    // free, unless holdClaim keeps it for the document's whole life.
    void SetModified(bool on = true);
    bool IsModified() const { return modified; }
    // Claims path for this document's writes; false, with ClaimHolder()
    // saying who has it, when another writer does.
    bool ClaimFile(const std::string& path);
    const std::string& ClaimHolder() const { return claimHolder_; }
    bool holdClaim = false;
    IKuvoUi& Ui() { return ui; }
    oAppState& App() { return app; }
    const oAppState& App() const { return app; }

    std::string pathName, filePath, fileFolder, fileExt;
    CFlaeche project;
    CUndoHistory history;
    oSettings settings;
    std::unique_ptr<CLayer> layer;
    bool layerLoaded = false;
    IDocView* view = nullptr;
    oPointStatistics statistics{};  // the evaluation results shown by the view
    bool showEllipses = false;
    bool pendingConversion = false;
    // The overlay export's dialog values, kept while the document is open:
    // symbol kind, colour, symbol size, zoom, line width, symbol fill, area
    // fill, areas as polygons.
    int overlayProperties[8] = {5, 1, 10, 1, 1, 1, 1, 1};
    std::int64_t fileTime = 0;  // modification time of the file at the last read, ns
    std::string title;          // window title, code page 1252
    std::string openWarning;    // what a damaged file lost, when it was opened
    oReadResult lastRead;       // what the last reader said

private:
    // Reads a project file into a temporary project converted to the
    // settings' system; reports and returns false when it cannot be read.
    bool ReadConverted(const std::string& path, CFlaeche& into);
    bool Reload();
    int AppendToFirstProject();
    void ProjectLayer(KoordSystem kind);
    void AfterBulkDelete();
    // Undo or Redo, unless a recording runs.
    void StepHistory(bool (CUndoHistory::*step)(CFlaeche&));
    // After an undo or a redo put another project in place.
    void AfterHistoryStep(const oFlaecheHeader& before, int countBefore);
    void Repaint();

    oAppState& app;
    IKuvoUi& ui;
    bool modified = false;
    bool damageAccepted_ = false;  // the user chose to overwrite the damaged file
    std::unique_ptr<CProjectLock> claim_;
    std::string claimHolder_;
};

// Modification time of a file in nanoseconds, 0 when it cannot be read.
std::int64_t FileTime(const std::string& path);

}  // namespace kuvo
