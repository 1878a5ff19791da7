/*
 * Holds one open project with its undo history, optional layer and a claim on its PRJ file, and
 * runs its commands. Opening resets the project, reads it through a registry importer or the PRJ
 * reader and records the file as the reload source, which Reload reads again when its modification
 * time changes, keeping the points before diffStart. Saving writes PRJ after claiming the file;
 * .lay and .dat go to registry writers. Editing commands take an undo snapshot, change the
 * project, recompute, repaint and mark it modified. The first and second project in the
 * application state link two documents for appending and masking.
 */
#include "doc/KuvoDoc.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>

#include "base/CodePage.h"
#include "base/DateTime.h"
#include "base/Paths.h"
#include "base/Text.h"
#include "doc/FormatCommands.h"
#include "formats/Registry.h"
#include "geodesy/Trans.h"
#include "geodesy/Zones.h"
#include "measure/AreaFinder.h"
#include "doc/AppState.h"
#include "model/PointTypes.h"
#include "model/ProjectFile.h"

namespace kuvo {

namespace {

// Messages stand in the middle of the message dialog, hence the leading
// line breaks and blanks.
const char* const kCannotOpen = "\n\n              Kann Datei nicht \366ffnen !";
const char* const kNotKuvo = "\n\n              Keine Kuvo Datei !";
const char* const kCannotWrite = "\n\n              Kann Datei nicht schreiben !";
const char* const kNotPrj = "\n\n              Datei nicht im PRJ-Format !";
// Filled with openWarning; Save asks it before the first save over a file that was damaged when it
// was opened.
const char* const kSaveDamaged =
    "\nDie Datei war beim \326ffnen besch\344digt:\n%s\n\n"
    "\334berschrieben ginge verloren, was hinter dem Schaden steht.";
// The first %s is the file's name, the second the holder that ClaimFile left in claimHolder_.
const char* const kClaimed = "\n\n     %s wird gerade von %s geschrieben !";
// The ViewCode bits that OnOpenDocument (for every file but PRJ) and AfterHistoryStep clear, and
// that ApplyCoordinateSystem tests before linking a comparison set.
constexpr int kDifferenceBits = 0x10 | 0x20;

}  // namespace

// Nanoseconds since the epoch, e.g. 12 s and 5 ns give 12000000005; 0 when stat fails, which
// equals the fileTime an open leaves, so Reload skips a file that has gone.
std::int64_t FileTime(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return 0;
    return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
}

CKuvoDoc::CKuvoDoc(oAppState& a, IKuvoUi& u) : app(a), ui(u) {
    settings = app.settings;
    project.koorType = AsKoordSystem(settings.KoordSystem);
    project.meridian = settings.ZentralMeridian;
    project.progress = &ui;
    // UndoSpeicher counts mebibytes: 8 gives 8 << 20 = 8388608 bytes; zero or a negative value
    // takes DefaultUndoLimit.
    history.SetLimit(settings.UndoSpeicher > 0 ? static_cast<std::size_t>(settings.UndoSpeicher) << 20
                                               : DefaultUndoLimit());
    // The first document becomes firstProject, the next one secondProject while the first is open;
    // any further one is in neither slot, so it cannot append to or mask by the first.
    if (!app.firstProject)
        app.firstProject = this;
    else if (!app.secondProject)
        app.secondProject = this;
    // A layer is loaded at start unless the setting is empty or holds the NO_LAYER marker that
    // ChooseLayerFile writes on cancel.
    if (!settings.Layer.empty() && settings.Layer.find("NO_LAYER") == std::string::npos) {
        layer = std::make_unique<CLayer>();
        layer->Load(settings.Layer);
    }
}

CKuvoDoc::~CKuvoDoc() {
    // Frees its slot, so CanMask and AppendToFirstProject find no destroyed document there.
    if (app.firstProject == this) app.firstProject = nullptr;
    if (app.secondProject == this) app.secondProject = nullptr;
}

// The claim's outcome is not checked here; OnSaveDocument claims again and refuses to write while
// another program holds the file.
void CKuvoDoc::SetModified(bool on) {
    // Claimed when changes begin, free again when they are saved.
    if (on && !modified && !claim_ && ExtensionOf(pathName) == "prj") ClaimFile(pathName);
    // holdClaim keeps the claim across a save; otherwise marking the document unmodified releases
    // it.
    if (!on && !holdClaim) claim_.reset();
    modified = on;
}

bool CKuvoDoc::ClaimFile(const std::string& path) {
    // A claim already held under this path's claim name is kept without claiming again.
    if (claim_ && claim_->Path() == CProjectLock::ClaimName(path)) return true;
    // Any other claim is released first, so a claim that fails leaves the document holding none.
    claim_.reset();
    claim_ = CProjectLock::Claim(path, app.programName, claimHolder_);
    // Without a runtime folder nobody can claim anything: the write goes ahead.
    return claim_ || claimHolder_.empty();
}

void CKuvoDoc::Repaint() {
    if (view) view->Repaint();
}

namespace {
// The undo label Reload looks for to merge consecutive reloads into one step.
const char* const kReloadStep = "neu Laden";
}

void CKuvoDoc::TakeUndoSnapshot(std::string command) {
    // With keepUndo off no snapshot is taken, so every command runs without an undo step.
    if (app.keepUndo) history.Push(project, std::move(command));
}

void CKuvoDoc::DropUndoStep() {
    // Guarded like TakeUndoSnapshot, so with keepUndo off nothing is dropped.
    if (app.keepUndo) history.DropNewest();
}

void CKuvoDoc::ProjectLayer(KoordSystem kind) {
    if (!layer) return;
    // A geographic layer keeps its own meridian; any other kind takes the project's before
    // Project() runs.
    if (kind != kGeographic) layer->meridian = project.meridian;
    layer->layerKind = kind;
    layer->Project();
}

bool CKuvoDoc::OnOpenDocument(const std::string& path) {
    ui.SetStatus("Lese Datei...");
    const std::string ext = ExtensionOf(path);
    settings.AktDir = FolderOf(path);
    settings.AktExtension = ext;
    app.lastExtension = ext;

    // Reset before reading: a failed open returns false with an empty project and no reload
    // source, so Reload cannot read the previous file again.
    project.Reset();
    filePath.clear(), fileFolder.clear(), fileExt.clear();
    // diffStart starts at the count after the reset, so the points a reader adds lie at or after
    // it unless the reader moves it.
    project.diffStart = project.Count();
    openWarning.clear();
    lastRead = {};

    int result;
    bool layerChanged = false;
    const FormatEntry* format = FindFormat(ext);
    // Registry formats marked opens go through ImportFile; every other extension, prj or not, goes
    // to the PRJ reader.
    const bool imported = format && format->opens;
    if (imported) {
        // A format whose reader is not built yet cannot open the file.
        result = ImportFile(*this, *format, path);
        if (project.titel.empty()) project.titel = StemOf(path);
    } else {
        // 1 is success; -2 and 0 or -1 are handled below. On success the document's settings are
        // taken from app.settings, which ReadProject was given, then the system and meridian from
        // the file.
        result = ReadProject(project, path, app.settings, layerChanged, &openWarning);
        if (result == 1) {
            settings = app.settings;
            settings.KoordSystem = project.koorType;
            settings.ZentralMeridian = project.meridian;
            pendingConversion = true;
            // Given the project's own system and meridian, ApplyCoordinateSystem converts nothing
            // and, with keepCurrentFigures, only refreshes the figures; it still stores the
            // settings and resets the view's difference state.
            ApplyCoordinateSystem(project.koorType, project.meridian, settings.HeightText, settings.HeightSymbol,
                                  settings.LineBright, true);
            title = project.titel;
        }
    }

    int appended = -1;
    // A CSV list opened in the second document while a different first one exists is appended to
    // the first; this runs before the error checks, but only for a positive result.
    if (result > 0 && ext == "csv" && app.secondProject == this && app.firstProject && app.firstProject != this)
        appended = AppendToFirstProject();

    // 0 and -1 both mean the file could not be opened.
    if (result == -1 || result == 0) {
        ui.ShowMessage(kCannotOpen);
        ui.SetStatus("Kann Datei nicht \366ffnen !");
        return false;
    }
    if (result == -2) {
        // An importer has said what kind of file it expected.
        if (!imported) ui.ShowMessage(kNotKuvo);
        // lastRead is only filled by ImportFile, so after the PRJ reader the second status text is
        // shown.
        ui.SetStatus(lastRead.noPoints ? "Keine Punkte in der Datei !" : "Keine Kuvo Datei !.");
        return false;
    }

    // The status bar goes back to its idle text ("Bereit"), unless part of
    // the file could not be read.
    ui.SetStatus(UnreadableNote(lastRead));
    // The reload source is recorded only after a successful read; fileTime 0 makes the first
    // Reload read the file again whenever FileTime finds it.
    filePath = path;
    fileFolder = FolderOf(path);
    fileExt = ext;
    pathName = path;
    fileTime = 0;
    // A title from the PRJ branch stays; an import takes the project's title, which falls back to
    // the file's stem.
    if (title.empty()) title = project.titel;
    project.ComputePerimeterAreaExtent();
    project.Recompute(Remeasure::kTolerance);
    // A project just opened has nothing to take back.
    history.Clear();
    // The difference bits are cleared for every file but a PRJ project.
    if (ext != "prj") settings.ViewCode &= ~kDifferenceBits;

    // layerChanged comes only from the PRJ reader: a NO_LAYER marker drops the layer, any other
    // path loads it anew.
    if (layerChanged) {
        if (settings.Layer.find("NO_LAYER") != std::string::npos) {
            layer.reset();
            layerLoaded = false;
        } else {
            if (!layer) layer = std::make_unique<CLayer>();
            layer->Load(settings.Layer);
            layerLoaded = true;
        }
    }
    // Any layer is projected to the opened project's meridian and the settings' system.
    if (layer) {
        layer->meridian = project.meridian;
        layer->layerKind = AsKoordSystem(settings.KoordSystem);
        layer->Project();
    }

    // A damaged file keeps the points before the damage; say so, or the
    // next save would make the loss permanent without anyone noticing.
    if (!openWarning.empty()) ui.ShowMessage(DialogText(openWarning));

    if (appended >= 0) {
        ui.ShowMessage(StrF("%d Punkte am Projekt '%s' angeh\xE4ngt!", appended,
                            Utf8ToCp1252(app.firstProject->pathName).c_str()));
        // A CSV list marks its own document modified; its points now sit in the first project,
        // which AppendToFirstProject marked, so this document is cleared.
        SetModified(false);
    }
    ShowWhatTheProjectHolds();
    return true;
}

bool CKuvoDoc::ChooseLayerFile() {
    // An empty setting or the NO_LAYER marker counts as no layer, and the dialog then starts from
    // "*.lay".
    const bool none = settings.Layer.empty() || settings.Layer.find("NO_LAYER") != std::string::npos;
    std::string path;
    const bool chosen =
        ui.ChooseOpenFile("Layer (*.lay)|*.lay|Alle Dateien (*.*)|*.*|", none ? "*.lay" : settings.Layer, path);
    if (chosen) {
        ui.SetWaitCursor(true);
        settings.Layer = path;
        if (!layer) layer = std::make_unique<CLayer>();
        layer->Load(path);
        layer->meridian = project.meridian;
        layer->layerKind = AsKoordSystem(settings.KoordSystem);
        layer->Project();
        layer->ComputeExtent();
        layerLoaded = true;
        settings.LayerShown = true;
        ui.SetWaitCursor(false);
    } else {
        // Cancelling stores the marker in the layer's folder, e.g. "/maps/a.lay" becomes
        // "/maps/NO_LAYER", so a new document loads no layer.
        settings.Layer = FolderOf(settings.Layer) + "NO_LAYER";
        layer.reset();
        layerLoaded = false;
        settings.LayerShown = false;
    }
    // Stored app-wide, so the next document starts with the same layer choice.
    StoreAppSettings(app, settings);
    Repaint();
    return chosen;
}

std::string CKuvoDoc::LayerItemText() const {
    return settings.Layer.empty() ? std::string("kein") : "Datei: " + settings.Layer;
}

void CKuvoDoc::ShowWhatTheProjectHolds() {
    // Points count as shown with Punkte, Besch or any ViewCode bit set.
    const bool pointsShown = settings.Punkte || settings.Besch || settings.ViewCode != 0;
    bool points = false, lines = false, areas = false;
    for (const oPunkt& p : project.Points()) {
        // Single and text kinds both count as points.
        const int kind = PointKindOf(p.type);
        points = points || kind == kKindSingle || kind == kKindText;
        lines = lines || kind == kKindLine;
        areas = areas || kind == kKindArea;
        // Something of it is drawn: the rest of a million points need no look.
        if ((points && pointsShown) || (lines && settings.Linie) || (areas && settings.Area)) return;
        // All three kinds found and none of them shown: the remaining points need no look either.
        if (points && lines && areas) break;
    }
    // An empty project, or one holding only other kinds, turns nothing on.
    if (!points && !lines && !areas) return;
    // Nothing of it would be drawn: a user would take the empty map for a
    // failed read.
    std::string shown;
    auto turnOn = [&shown](bool& flag, const char* name) {
        flag = true;
        shown += (shown.empty() ? "" : ", ") + std::string(name);
    };
    // Only kinds that are present and hidden are turned on, e.g. a project of lines only with
    // Linie off gives "Eingeblendet: Linien".
    if (points) turnOn(settings.Punkte, "Punkte");
    if (lines) turnOn(settings.Linie, "Linien");
    if (areas) turnOn(settings.Area, "Fl\344chen");
    StoreAppSettings(app, settings);
    ui.SetStatus("Eingeblendet: " + shown);
}

int CKuvoDoc::AppendToFirstProject() {
    // Relies on app.firstProject being set and distinct from this document, as OnOpenDocument
    // checks before calling.
    CKuvoDoc& first = *app.firstProject;
    // The points arrive in this document's system; the first project may
    // be in another one.
    CFlaeche incoming;
    // The copy is converted, so this document's project stays in its own system.
    incoming.Copy(project);
    if (incoming.koorType != first.project.koorType || incoming.meridian != first.project.meridian)
        incoming.TransformAll(incoming.koorType, incoming.meridian, first.project.koorType, first.project.meridian);
    // The undo step and the modified mark belong to the first document, where the points land.
    first.TakeUndoSnapshot("Punkte angeh\xE4ngt");
    for (const oPunkt& p : incoming.Points()) first.project.AddPoint(p);
    first.project.SelectArea(0);
    first.project.Recompute(Remeasure::kExtentAndFigures);
    first.SetModified();
    ui.RefreshViews();
    // This document's count is the number appended, e.g. 37 points read give 37.
    return project.Count();
}

bool CKuvoDoc::OnSaveDocument(const std::string& path) {
    // Only the last three characters count, compared in lower case: "Feld.PRJ" gives "prj"; a path
    // shorter than three characters is compared whole.
    std::string tail = path.size() >= 3 ? path.substr(path.size() - 3) : path;
    std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char c) { return std::tolower(c); });
    if (tail != "prj") {
        ui.ShowMessage(kNotPrj);
        return false;
    }
    // Another writer of the same file (a recording into it) would lose its
    // points to this save, or this save's to its next one.
    if (!ClaimFile(path)) {
        // With no '/' in the path, rfind gives npos and npos + 1 wraps to 0, so the whole path is
        // named.
        ui.ShowMessage(
            StrF(kClaimed, Utf8ToCp1252(path.substr(path.rfind('/') + 1)).c_str(), Utf8ToCp1252(claimHolder_).c_str()));
        return false;
    }
    // Other versions would label a 4.2 layout wrongly and corrupt the point
    // types when the file is read again.
    // Reloads and closing hold back while the file is written.
    const CFlagGuard writing(app.writing);
    // WriteProject gives 1 on success; any other result shows the text CannotWriteText makes of
    // its error code.
    if (int error = 0; WriteProject(project, path, 4.2f, settings, &ui, &error) != 1) {
        ui.ShowMessage(CannotWriteText(error));
        return false;
    }
    // Path, folder and last save folder change only after a successful write; SetModified(false)
    // then releases the claim unless holdClaim is set.
    pathName = path;
    settings.AktDir = FolderOf(path);
    app.lastSaveFolder = settings.AktDir;
    SetModified(false);
    ui.RefreshViews();
    return true;
}

std::string CKuvoDoc::SaveAsProposal() const {
    // The project's title as the name (a file's name holds no "/"), else the
    // name of the file it came from.
    std::string name = Cp1252ToUtf8(project.titel);
    // '/' and control characters become '_', e.g. the title "A/B" proposes "A_B.prj".
    for (char& c : name)
        if (c == '/' || (static_cast<unsigned char>(c) < 32)) c = '_';
    // A title that is empty, "." or ".." after that gives way to the stem of the saved or opened
    // file.
    if (name.empty() || name == "." || name == "..") name = StemOf(pathName.empty() ? filePath : pathName);
    if (name.empty()) name = "Projekt";
    // Beside the file it came from, unless that folder cannot take it.
    std::string folder = FolderOf(pathName.empty() ? filePath : pathName);
    // With no source file the folder stays empty; a folder without write access gives way to the
    // last folder saved to.
    if (!folder.empty() && ::access(folder.c_str(), W_OK) != 0) folder = app.lastSaveFolder;
    // A damaged original is kept: the proposal is another file.
    if (!openWarning.empty() && folder + name + ".prj" == filePath) name += "-neu";
    return folder + name + ".prj";
}

bool CKuvoDoc::Save() {
    // An unsaved document goes through the save dialog.
    if (pathName.empty()) return SaveAs();
    // Asked only when saving over the damaged file itself, and not again once damageAccepted_ is
    // set: 1 goes to SaveAs, 2 overwrites, anything else cancels.
    if (!openWarning.empty() && pathName == filePath && !damageAccepted_) {
        switch (ui.Ask(StrF(kSaveDamaged, openWarning.c_str()), "Speichern unter|\334berschreiben", true)) {
            case 1:
                return SaveAs();
            case 2:
                break;
            default:
                return false;
        }
        damageAccepted_ = true;
    }
    return OnSaveDocument(pathName);
}

bool CKuvoDoc::SaveAs() {
    std::string path;
    if (!ui.ChooseSaveFile(kSaveAsFilter, SaveAsProposal(), path)) return false;
    const std::string ext = ExtensionOf(path);
    settings.AktExtension = ext;
    // Layer and .dat files go to the registry writers with the overwrite question; every other
    // extension goes to OnSaveDocument, which refuses all but prj.
    if (ext == "lay" || ext == "dat") {
        const FormatEntry* format = FindFormat(ext);
        if (!format || !format->writer) {
            ui.ShowMessage(kCannotWrite);
            return false;
        }
        return WriteExportAsking(*this, format->writer, path, {}).ok;
    }
    return OnSaveDocument(path);
}

namespace {
const char* const kNotWhileRecording = "R\374ckg\344ngig erst nach der Aufzeichnung";
}

void CKuvoDoc::Undo() { StepHistory(&CUndoHistory::Undo); }

void CKuvoDoc::Redo() { StepHistory(&CUndoHistory::Redo); }

void CKuvoDoc::StepHistory(bool (CUndoHistory::*step)(CFlaeche&)) {
    // Undo and Redo share this path through a member pointer; when CanStepHistory refuses,
    // kNotWhileRecording is shown instead.
    if (!CanStepHistory()) return ui.SetStatus(kNotWhileRecording);
    // Header and count are taken before the step for AfterHistoryStep; a step that returns false
    // changes nothing further.
    const oFlaecheHeader before = project.Header();
    const int countBefore = project.Count();
    if ((history.*step)(project)) AfterHistoryStep(before, countBefore);
}

void CKuvoDoc::AfterHistoryStep(const oFlaecheHeader& before, int countBefore) {
    // A window that showed the project's title shows the title that came back.
    if (title == before.titel) title = project.titel;
    // Points back from nothing, or in another system: the window still shows
    // where nothing was, or the other system's coordinates.
    const bool reappeared = countBefore == 0 && project.Count() > 0;
    const bool otherSystem = project.koorType != before.koorType || project.meridian != before.meridian;
    // Reload converts into the settings' system, so the settings follow the restored project's
    // system and meridian.
    settings.KoordSystem = project.koorType;
    settings.ZentralMeridian = project.meridian;
    settings.ViewCode &= ~kDifferenceBits;
    if (layer) ProjectLayer(AsKoordSystem(settings.KoordSystem));
    ui.RefreshViews();
    // E.g. undoing "alle Punkte löschen" that left 0 points brings them back, and the view fits
    // them.
    if ((reappeared || otherSystem) && view) view->Fit();
    // A step in either direction counts as a change to be saved.
    SetModified();
}

void CKuvoDoc::AfterBulkDelete() {
    // Counts and extents would otherwise describe points that are gone.
    project.SelectArea(0);
    // Reload truncates to diffStart, so it may not exceed the count: 120 points with diffStart
    // 100, of which 40 are deleted, leave diffStart 80.
    project.diffStart = std::min(project.diffStart, project.Count());
    project.Recompute(Remeasure::kExtentAndFigures);
    // Statistics are reset to empty rather than recomputed.
    statistics = oPointStatistics{};
    Repaint();
    SetModified();
}

void CKuvoDoc::DeleteAllAreas() {
    TakeUndoSnapshot("alle Fl\344chen l\xF6schen");
    project.RemovePointsIf([](const oPunkt& p) {
        return p.type == kTypeAreaPoint || p.type == kTypeSubtraction || p.type == kTypeNewArea;
    });
    // Subtraction points go with the areas, so their counter goes to 0.
    project.subtractionCount = 0;
    AfterBulkDelete();
    // Set after AfterBulkDelete's recompute, so the area figures read 0 whatever it computed.
    project.perimeter = project.area = 0;
}

void CKuvoDoc::DeleteAllLines() {
    TakeUndoSnapshot("alle Linien l\xF6schen");
    project.RemovePointsIf([](const oPunkt& p) { return p.type == kTypeLine || p.type == kTypeNewLine; });
    AfterBulkDelete();
}

void CKuvoDoc::DeleteAllPoints() {
    TakeUndoSnapshot("alle Punkte l\xF6schen");
    project.RemovePointsIf(
        [](const oPunkt& p) { return p.type == kTypeSingle || p.type == kTypeBase || p.type > kTypeNewLine; });
    AfterBulkDelete();
}

bool CKuvoDoc::ReadConverted(const std::string& path, CFlaeche& into) {
    oSettings display = app.settings;  // the file's display settings are not taken here
    bool layerChanged = false;
    // Read into a separate project; 1 is success, -2 shows "Keine Kuvo Datei !", any other failure
    // "Kann Datei nicht öffnen !".
    const int result = ReadProject(into, path, display, layerChanged);
    if (result != 1) {
        ui.ShowMessage(result == -2 ? kNotKuvo : kCannotOpen);
        return false;
    }
    // A file in another system is converted to the document's settings system; its meridian
    // becomes what TransformAll returns, and its extent is computed anew.
    if (into.koorType != settings.KoordSystem || into.meridian != settings.ZentralMeridian) {
        const KoordSystem system = AsKoordSystem(settings.KoordSystem);
        const int m = into.TransformAll(into.koorType, into.meridian, system, settings.ZentralMeridian);
        into.koorType = system;
        into.meridian = m;
        into.ComputeExtent(kMaskSingle | kMaskLine | kMaskArea);
    }
    return true;
}

bool CKuvoDoc::InsertSubtractionArea() {
    std::string path;
    if (!ui.ChooseOpenFile(kProjectFileFilter, "*.prj", path)) return false;
    return InsertSubtractionArea(path);
}

bool CKuvoDoc::InsertSubtractionArea(const std::string& path) {
    CFlaeche hole;
    // An unreadable file must change nothing, not even the undo copy.
    if (!ReadConverted(path, hole)) return false;
    TakeUndoSnapshot("Abzugsfl\344che einf\xFCgen");
    // The check applies only when the file holds more than single points: the hole's extent must
    // lie within the project's.
    if (hole.singleCount < hole.Count() && (project.minY > hole.minY || hole.maxY > project.maxY ||
                                            project.minX > hole.minX || hole.maxX > project.maxX)) {
        ui.ShowMessage(
            "\n\n           Abzugsfl\344che liegt nicht\n           innerhalb der Ursprungsfl\344che !\n\n"
            "           Operation nicht m\xF6glich !\n");
        return false;
    }
    // The project's last point is needed below, so an empty project ends here.
    if (project.Count() < 1) return false;
    const oPunkt last = project.Points().back();
    std::optional<oPunkt> firstVertex;
    // Area vertices become subtraction points, single points come over as they are, and every
    // other type is left out.
    for (const oPunkt& p : hole.Points()) {
        if (p.type == kTypeAreaPoint) {
            oPunkt v = p;
            v.type = kTypeSubtraction;
            project.AddPoint(v);
            if (!firstVertex) firstVertex = p;
        } else if (p.type == kTypeSingle) {
            project.AddPoint(p);
        }
    }
    // E.g. a project ending in area point A and a hole H1, H2, H3 gets H1, H2, H3, H1 as
    // subtraction points, then A again.
    if (firstVertex) {
        oPunkt close = *firstVertex;
        close.type = kTypeSubtraction;
        project.AddPoint(close);
        // Only a hole needs the copy that brings the enclosing area's run
        // past its vertices.
        project.AddPoint(last);
    }
    project.Recompute(Remeasure::kFigures);
    Repaint();
    SetModified();
    return true;
}

void CKuvoDoc::DeleteSubtractionAreas() {
    TakeUndoSnapshot("alle Abzugsfl\344chen l\xF6schen");
    bool haveAreaPoint = false;
    oPunkt lastArea;
    // lastArea is the latest area point seen so far, so the predicate relies on the points being
    // visited in order; the copy is matched by x, y and code, not by position.
    project.RemovePointsIf([&](const oPunkt& p) {
        // Hole vertices go, and so does the copy of the enclosing area's last
        // point that the insertion added after them.
        if (p.type == kTypeSubtraction ||
            (haveAreaPoint && p.x == lastArea.x && p.y == lastArea.y && p.code == lastArea.code))
            return true;
        if (p.type == kTypeAreaPoint) {
            lastArea = p;
            haveAreaPoint = true;
        }
        return false;
    });
    // All subtraction points are gone, so the counter goes to 0 and the figures are recomputed.
    project.subtractionCount = 0;
    project.Recompute(Remeasure::kFigures);
    Repaint();
    SetModified();
}

bool CKuvoDoc::AddProjectFile() {
    std::string path;
    if (!ui.ChooseOpenFile(kProjectFileFilter, "*.prj", path)) return false;
    return AddProjectFile(path);
}

bool CKuvoDoc::AddProjectFile(const std::string& path) {
    CFlaeche other;
    // An unreadable file leaves the project and the undo history as they were; read points arrive
    // converted and keep their types.
    if (!ReadConverted(path, other)) return false;
    TakeUndoSnapshot("Projekt hinzuf\xFCgen");
    for (const oPunkt& p : other.Points()) project.AddPoint(p);
    project.Recompute(Remeasure::kFigures);
    Repaint();
    SetModified();
    return true;
}

void CKuvoDoc::ApplyCoordinateSystem(KoordSystem k, int m, int heightText, int heightSymbol, int lineBright,
                                     bool keepCurrentFigures) {
    // The height and line settings are written whatever the system.
    settings.HeightText = heightText;
    settings.HeightSymbol = heightSymbol;
    settings.LineBright = lineBright;
    if (k != project.koorType || m != project.meridian) {
        // A geographic project keeps longitudes in x: an automatic target meridian becomes the one
        // nearest the middle of its extent, e.g. minX 6 and maxX 14 ask for 10.
        if (project.koorType == kGeographic && m == kAutoMeridian)
            m = MeridianNearest(k, (project.minX + project.maxX) / 2);
        // An automatic target meridian is fixed by the first point for the
        // conversion but stays automatic in the project.
        project.TransformAll(k, m, project.koorType, project.meridian);
        ProjectLayer(project.koorType);
        project.Recompute(Remeasure::kExtentAndFigures);
    } else if (keepCurrentFigures) {
        project.RefreshFigures();
    } else {
        project.Recompute(Remeasure::kExtentAndFigures);
    }
    // The settings take the project's system as it stands after any conversion and are stored
    // app-wide.
    settings.KoordSystem = project.koorType;
    settings.ZentralMeridian = project.meridian;
    StoreAppSettings(app, settings);
    // The view's difference state is reset and, with a difference bit set, the comparison set
    // linked again.
    if (view) {
        view->ResetDifferenceState();
        if (settings.ViewCode & kDifferenceBits) LinkComparisonSet(project);
    }
}

// --- reload ------------------------------------------------------------------

bool CKuvoDoc::ReloadDocument() {
    // F5 must not empty a project that is being written or read.
    if (app.reloading || app.writing) return false;
    // Both flags hold for the whole Reload, so a reload delivered through its ProcessPendingEvents
    // call returns false at the check above.
    const CFlagGuard reloading(app.reloading), writing(app.writing);
    return Reload();
}

bool CKuvoDoc::ViewReload() {
    if (app.reloading || app.writing) return false;
    const CFlagGuard writing(app.writing), reloading(app.reloading);
    // The view gets the count from before the read, since Reload truncates and adds points.
    const int before = project.Count();
    const bool ok = Reload();
    if (view) {
        view->HideTooltip();
        view->AfterReload(before);
    }
    return ok;
}

bool CKuvoDoc::Reload() {
    // A layer whose vertices are empty is loaded again from the setting first, even when no file
    // is reloaded afterwards.
    if (layer && layer->vertices.empty() && !settings.Layer.empty()) {
        layer->Load(settings.Layer);
        layer->meridian = project.meridian;
        layer->layerKind = AsKoordSystem(settings.KoordSystem);
        layer->Project();
    }
    // Without a reload source there is nothing to read; a failed open leaves none.
    if (filePath.empty() || fileFolder.empty() || fileExt.empty()) return false;
    // Taken before reading, so a write during the read is seen next time.
    const std::int64_t time = FileTime(filePath);
    // An unchanged modification time ends here quietly: no undo step, no status text.
    if (time == fileTime) return false;

    ui.SetStatus("Lese Datei...");
    const std::time_t started = std::time(nullptr);
    // A logger's file is reloaded every few seconds: one step holds the
    // project as it was before the last reload, instead of a step for each.
    if (app.keepUndo && history.UndoCommand() == kReloadStep && !history.CanRedo()) history.DropNewest();
    TakeUndoSnapshot(kReloadStep);

    // Points before diffStart stay and the file's points come after them, e.g. 80 points with
    // diffStart 50 keep 50; a negative diffStart keeps none.
    const int keep = project.diffStart;
    project.Truncate(std::max(keep, 0));
    project.selectedArea = 0;

    bool ok = false;
    if (fileExt == "prj") {
        // Read apart, convert only the new points, then append: the kept
        // comparison set is in the settings' system already.
        CFlaeche read;
        oSettings display = app.settings;
        bool layerChanged = false;
        if (ReadProject(read, filePath, display, layerChanged) == 1) {
            // The file's display settings go to app.settings; the document's own settings keep
            // deciding the target system.
            app.settings = display;
            const KoordSystem system = AsKoordSystem(settings.KoordSystem);
            if (read.koorType != system || read.meridian != settings.ZentralMeridian)
                read.TransformAll(read.koorType, read.meridian, system, settings.ZentralMeridian);
            project.koorType = system;
            project.meridian = settings.ZentralMeridian;
            for (const oPunkt& p : read.Points()) project.AddPoint(p);
            // With nothing kept, title and diffStart come from the file.
            if (keep < 1) {
                project.titel = read.titel;
                project.diffStart = read.diffStart;
            }
            project.SelectArea(0);
            // When ComputeExtent gives 0 and the layer's extent gives more, the layer's bounds
            // become the project's.
            if (project.ComputeExtent(kMaskSingle | kMaskLine | kMaskArea) == 0 && layer &&
                layer->ComputeExtent() > 0) {
                project.minX = layer->minX, project.maxX = layer->maxX;
                project.minY = layer->minY, project.maxY = layer->maxY;
            }
            project.Recompute(Remeasure::kExtentAndFigures);
            ok = true;
        }
    } else if (const FormatEntry* format = FindFormat(fileExt); format && format->reloads && format->reader) {
        ok = ImportFile(*this, *format, filePath, true) > 0;
        project.SelectArea(0);
        project.Recompute(Remeasure::kExtentAndFigures);
    }

    if (ok) {
        std::tm local{};
        // The time shown is when the read started; without local time every field shows -1.
        const bool haveTime = localtime_r(&started, &local) != nullptr;
        ui.SetStatus(StrF("%02d:%02d:%02d - Neu gelesen von %s", haveTime ? local.tm_hour : -1,
                          haveTime ? local.tm_min : -1, haveTime ? local.tm_sec : -1, Utf8ToCp1252(filePath).c_str()));
        // fileTime moves only on success, so a failed read is tried again on the next reload even
        // of an unchanged file.
        fileTime = time;
    } else {
        ui.SetStatus(StrF("Fehler beim Lesen von %s", Utf8ToCp1252(filePath).c_str()));
        // Revert returns to the snapshot taken above; without keepUndo there is none.
        if (app.keepUndo) history.Revert(project);
    }

    if (view) view->HideTooltip();
    ui.RefreshViews();
    ui.ProcessPendingEvents();
    // The last point, the newest one read, is flashed.
    if (view && project.Count() > 0) view->FlashPoint(project.Count() - 1);
    return ok;
}

// --- edit operations -----------------------------------------------------------

bool CKuvoDoc::CanMask() const { return app.firstProject && app.firstProject != this && app.secondProject; }

// Points of this project lying in no area of the first project go; a first project without areas
// changes nothing and takes no undo step.
void CKuvoDoc::MaskByFirstProject() {
    if (!CanMask()) return;
    CFlaeche& mask = app.firstProject->project;
    if (mask.areaCount < 1) return;
    TakeUndoSnapshot("Projekt \374ber 1. Projekt maskieren");
    ui.SetWaitCursor(true);
    // Positions are compared in the mask's system; a project in another one
    // would otherwise lose every point.
    const bool convert = mask.koorType != project.koorType || mask.meridian != project.meridian;
    CTrans from(0), to(0);
    const int before = project.Count();
    double shownPercent = -1;
    std::vector<char> outside(project.Points().size(), 0);
    const CAreaFinder areas(mask);
    for (int i = 0; i < before; ++i) {
        const PointRecord& p = project.Points().Record(static_cast<std::size_t>(i));
        double x = p.x, y = p.y;
        if (convert) {
            // A geographic point already holds latitude in y and longitude in x; heights are not
            // taken from the points.
            double lat = p.y, lon = p.x, h = 0, hOut;
            if (project.koorType != kGeographic)
                from.ToWgs84(project.koorType, project.meridian, p.x, p.y, 0, lat, lon, h);
            if (mask.koorType != kGeographic)
                to.FromWgs84(mask.koorType, mask.meridian, lat, lon, h, x, y, hOut);
            else
                x = lon, y = lat;
        }
        // Marked only; all outside points go in one pass after the loop.
        outside[static_cast<std::size_t>(i)] = areas.Find(x, y) == 0;
        // Formatted only when the shown number changes (nearbyint rounds as
        // "%.0lf" does): a text per point would cost more than the masking.
        const double percent = (i + 1) * 100.0 / before;
        // E.g. with 400 points the first gives 0.25, shown as 0, and the text changes about every
        // fourth point.
        if (std::nearbyint(percent) != shownPercent) {
            shownPercent = std::nearbyint(percent);
            ui.SetStatus(StrF("%5.0lf %%", percent));
        }
        // Pending events run every 100 points, so the window stays responsive during a long mask.
        if ((i + 1) % 100 == 0) ui.ProcessPendingEvents();
    }
    project.RemovePoints(outside);
    project.ComputeExtent(kMaskUsual);
    ui.SetWaitCursor(false);
    SetModified();
    Repaint();
}

void CKuvoDoc::StoreCentrePoint() {
    // The statistics are stored on the document even when empty.
    statistics = ComputePointStatistics(project);
    // No point to average: no "Mittelwert" at (0, 0).
    if (statistics.statCount == 0) return;
    TakeUndoSnapshot("Mittelpunkt speichern");
    oPunkt p;
    p.name = "Mittelwert";
    p.x = statistics.meanX;
    p.y = statistics.meanY;
    p.height = static_cast<float>(statistics.meanH);
    p.type = kTypeSingle;
    p.solution = 2;
    p.mode = 1;
    p.epochs = 1;
    p.time = NowJulian();
    p.ref = -1;
    project.AddPoint(p);
    SetModified();
    Repaint();
}

void CKuvoDoc::Anonymise() {
    // Only the first answer ("Ja") goes on.
    if (ui.Ask("Punktnamen l\xF6schen?", "Ja|Nein") != 1) return;
    TakeUndoSnapshot("Anonymisieren");
    int n = 0;
    project.EditPoints([&n](oPunkt& p) {
        // Single points are numbered "1", "2", … in the order EditPoints visits them; text and
        // other kinds keep their names.
        if (PointKindOf(p.type) == kKindSingle) p.name = std::to_string(++n);
    });
    // With no single point there is no message and no modified mark.
    if (n > 0) {
        Repaint();
        SetModified();
        ui.Ask(StrF("%d Punkte\ndurchnummeriert!", n), "OK", false, "Erfolgreich");
    }
}

void CKuvoDoc::ThinLines() {
    static const double kSpacings[] = {10, 50, 100, 500, 1000, 2000, 5000, 10000};
    const int answer = ui.Ask("Ausd\xFCnnen aller Linien auf Abstand:", "10m|50m|100m|500m|1km|2km|5km|10km");
    // Answers 1 to 8 pick the spacing in metres, e.g. 3 gives 100; anything else cancels.
    if (answer <= 0 || answer > 8) return;
    ThinLines(kSpacings[answer - 1]);
}

void CKuvoDoc::ThinLines(double d) {
    // Reloads hold back while points are marked and removed.
    const CFlagGuard writing(app.writing);
    TakeUndoSnapshot("Linien ausd\xFCnnen");
    const bool geographic = project.koorType == kGeographic;
    int anchor = -1, prev = -1;  // kept from one line to the next
    // Points are only marked here and go in one pass at the end; the lines
    // are walked from the last, so no index moves while they are.
    std::vector<char> thinned(project.Points().size(), 0);
    for (int t = project.lineCount; t >= 0; --t) {
        project.SelectLine(t);
        // A line shorter than d keeps every point.
        if (project.ComputeLineLength() < d) continue;
        double g = 0;
        // Walks the selected line's range: a kTypeNewLine starts a run, and each line point adds
        // its segment length to g.
        for (int w = project.rangeFirst; w <= project.rangeLast && w < project.Count(); ++w) {
            const int type = project.Points().Record(static_cast<std::size_t>(w)).type;
            if (type == kTypeNewLine) {
                anchor = prev = w;
            } else if (type == kTypeLine) {
                // Indexes from an earlier pass may point past removed points.
                if (prev >= w) prev = -1;
                if (anchor >= w) anchor = -1;
                if (prev >= 0)
                    g += SegmentLength(project.Points().Record(static_cast<std::size_t>(prev)),
                                       project.Points().Record(static_cast<std::size_t>(w)), geographic);
                prev = w;
                if (anchor < 0) anchor = w;
                // E.g. d = 100 and points 11 to 15 each 40 m apart after a start at 10: at 13 g is
                // 120, so 11 and 12 go; 15 ends the range, so 14 goes; 10, 13 and 15 stay.
                if (g > d || w == project.rangeLast) {
                    for (int k = anchor + 1; k < w; ++k) thinned[static_cast<std::size_t>(k)] = 1;
                    g = 0;
                    anchor = prev = w;
                }
            }
        }
    }
    // One pass removes every marked point.
    project.RemovePoints(thinned);
    project.SelectArea(0);
    project.Recompute(Remeasure::kExtentAndFigures);
    ui.RefreshViews();
    SetModified();
}

void CKuvoDoc::ChangePointTypes() {
    std::string source;
    int target = -1;
    if (!ui.ChoosePointTypeChange(source, target)) return;
    ChangePointTypes(source, target);
}

// target -1 deletes every point whose type name is source; any other target sets that type; an
// empty source changes nothing.
int CKuvoDoc::ChangePointTypes(const std::string& source, int target) {
    TakeUndoSnapshot("Punkttypen \xE4ndern");
    int deleted = 0, changed = 0;
    if (!source.empty() && target == -1) {
        deleted = project.RemovePointsIf([&](const oPunkt& p) { return PointTypeName(p.type) == source; });
    } else if (!source.empty()) {
        project.EditPoints([&](oPunkt& p) {
            if (PointTypeName(p.type) != source) return;
            p.type = target;
            ++changed;
        });
    }
    // Nothing matched: 0, with no repaint and no modified mark.
    if (deleted + changed == 0) return 0;
    statistics = oPointStatistics{};
    Repaint();
    SetModified();
    // Only one branch above runs, so the message reports either deletions or changes.
    if (deleted == 0)
        ui.Ask(StrF("%d Punkte ge\xE4ndert!", changed), "OK", false, "Punkte \xE4ndern");
    else
        ui.Ask(StrF("%d Punkte gel\xF6scht!", deleted), "OK", false, "Punkte l\xF6schen");
    return deleted + changed;
}

}  // namespace kuvo
