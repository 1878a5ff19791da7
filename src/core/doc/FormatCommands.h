#pragma once
// The import and export commands of every exchange format, on the readers
// and writers of the format registry: the file dialogs, the questions, the
// undo step, the messages, progress, refresh and the atomic write.
#include <cstdint>
#include <string>

#include "formats/FormatIo.h"
#include "formats/Registry.h"

namespace kuvo {

class CKuvoDoc;

extern const char* const kAskOverwrite;  // "Überschreiben der vorhandenen Datei?"

// Reads a regular file, whole or its first `limit` bytes. False when it
// cannot be opened or read, or is no regular file (a FIFO, a device, a
// folder).
bool ReadFileBytes(const std::string& path, std::string& bytes, std::size_t limit = SIZE_MAX);
// How much of a file an import tries before it reads the whole file.
constexpr std::size_t kTrialBytes = 1 << 20;
// The local modification date "DD.MM.YYYY" of a file; "" when unknown.
std::string FileDateText(const std::string& path);
// Writes `content` through a temporary file renamed into place; on failure
// the previous file is untouched.
bool WriteFileAtomically(const std::string& path, std::string_view content);

// The options every reader gets from a document: the project's meridian,
// the default point type, the file's date, name and extension (the answer
// kFileExtensionName), and progress shown in the status bar while the window
// stays responsive.
oReadOptions ReadOptionsFor(CKuvoDoc& doc, const std::string& path);

// The document's display settings that writers draw with, as export
// options: "lineColour", "areaColour", "areaColours" and "lineWidth".
ExportOptions DisplayOptionsFor(const CKuvoDoc& doc);

// Reads `path` with the format's reader into the document's project (no
// questions, no undo copy, no message): opening, reloading and the batch
// program. A file that cannot be read gives kReadFailed with the message
// "Kann Datei nicht öffnen !"; one that gives no point kReadWrongKind with
// `noPoints`, what the format expects as message and the project as it was.
// The main window counts as busy meanwhile.
oReadResult ReadIntoProject(CKuvoDoc& doc, ReaderFn reader, const std::string& path, const oReadOptions& options);

// A read that added no point to the document's project: the project's
// header back as it was before, the result kReadWrongKind with `noPoints` and
// what the reader's files hold as message (the reader's own after it).
void KeepUnlessPointsCame(CKuvoDoc& doc, ReaderFn reader, int countBefore, const oFlaecheHeader& headerBefore,
                          oReadResult& result);
// Shows in the status bar how much of the file could not be read
// ("n von m Zeilen nicht lesbar"); nothing when all was read.
void ShowReadNote(CKuvoDoc& doc, const oReadResult& result);

// How an import command treats the document around the read.
struct oImportSteps {
    bool reloadSource = true;          // the file becomes the document's reload source, diffStart its first point
    const char* reloadKind = nullptr;  // the extension the reload dispatches on; nullptr: the file's own
};

// The undo step of an import: "Import <file name>".
void TakeImportStep(CKuvoDoc& doc, const std::string& path);
// An import that brought no point changed nothing (readers only add, and
// the header comes back when nothing came): its undo step goes again.
void EndImportStep(CKuvoDoc& doc, int countBefore);

// The import command after its questions: undo step, read, report the
// reader's message, then refresh, mark modified, reload source and
// recompute. True when the file was read.
bool RunImport(CKuvoDoc& doc, ReaderFn reader, const std::string& path, const oReadOptions& options,
               const oImportSteps& steps = {});

// The export command's usual start: "Keine Punkte vorhanden!" for an empty
// project, the save dialog, and the overwrite question for an existing file.
// False when the command ends there.
bool ChooseExportFile(CKuvoDoc& doc, const std::string& filter, const std::string& defaultName, std::string& path);
// The import command's file dialog. False when cancelled.
bool ChooseImportFile(CKuvoDoc& doc, const std::string& filter, const std::string& defaultName, std::string& path);

// Writes the project with `writer` to `path` atomically, telling it the
// file's extension (the option kFileExtensionName); shows the writer's
// message, or "Kann Datei nicht schreiben !" when the file could not be
// written (the old one then stays). The result carries the message.
oWriteResult WriteExport(CKuvoDoc& doc, WriterFn writer, const std::string& path, const ExportOptions& options);
// WriteExport after "Überschreiben der vorhandenen Datei?" for an existing
// file, for save dialogs that do not ask themselves ("Speichern unter" as
// layer or GNSMART file). {false, ""} when the user keeps the file.
oWriteResult WriteExportAsking(CKuvoDoc& doc, WriterFn writer, const std::string& path, const ExportOptions& options);

// The same with the file dialog's filter and default name of a registry
// command (an export's default name: the project's title or the command's
// fallback, with its suffix).
bool ChooseExportFile(CKuvoDoc& doc, int commandId, std::string& path);
bool ChooseImportFile(CKuvoDoc& doc, int commandId, std::string& path);

// Opening, reloading and the batch program: the format's reader into the
// document's project without questions. A wrong-kind file is reported with
// the reader's message; one that cannot be read is left to the caller. The
// result stays in doc.lastRead, and a message of a file that was read (one
// cut off) is shown too, except on a `reload`. A CSV list marks the document
// modified; a LOC file writes its caches' waypoint files as the import
// command does.
int ImportFile(CKuvoDoc& doc, const FormatEntry& format, const std::string& path, bool reload = false);
// The export without questions (the batch program) with the document's
// display settings: the writer's result, reported.
oWriteResult ExportFile(CKuvoDoc& doc, const FormatEntry& format, const std::string& path,
                        const ExportOptions& options);

// Runs the registry command `id` (an import or export of the file menu) on
// the document. False when no such command is built.
bool RunFormatCommand(CKuvoDoc& doc, int id);

// The commands behind the registry's menu rows, one unit per format.
void CmdImportCoordinateList(CKuvoDoc& doc);
void CmdExportCoordinateList(CKuvoDoc& doc);
void CmdEditProject(CKuvoDoc& doc);  // "Projekt bearbeiten"
void CmdImportCsv(CKuvoDoc& doc);
void CmdImportCheckInit(CKuvoDoc& doc);
void CmdExportCsv(CKuvoDoc& doc);
void CmdExportExpertGps(CKuvoDoc& doc);
void CmdExportDxf(CKuvoDoc& doc);
void CmdImportGpx(CKuvoDoc& doc);
void CmdExportGpx(CKuvoDoc& doc);
void CmdImportKml(CKuvoDoc& doc);
void CmdExportKml(CKuvoDoc& doc);
void CmdImportLayerFile(CKuvoDoc& doc);
void CmdExportLfs(CKuvoDoc& doc);
void CmdImportLoc(CKuvoDoc& doc);
// The LOC import after the file dialog: the caches into the project, and
// each one's waypoint file into the LOC file's folder, asking before one is
// replaced; "Abbrechen" ends the reading there, the caches read so far
// staying. Caches whose id cannot name a file are reported once. A file
// whose extension is not "loc" is not read (kReadWrongKind, nothing said).
oReadResult ReadLocFile(CKuvoDoc& doc, const std::string& path);
void CmdImportNmeaLog(CKuvoDoc& doc);
void CmdImportOverlay(CKuvoDoc& doc);
void CmdExportOverlay(CKuvoDoc& doc);
void CmdImportOzi(CKuvoDoc& doc);
void CmdExportOzi(CKuvoDoc& doc);
void CmdImportWgsFile(CKuvoDoc& doc);
void CmdImportUtmFile(CKuvoDoc& doc);
void CmdImportCartesianFile(CKuvoDoc& doc);
void CmdExportWgsFile(CKuvoDoc& doc);

// Stores the file an import command read as the document's reload source:
// the path, its folder and `kind`, the extension the reload dispatches on.
void SetReloadSource(CKuvoDoc& doc, const std::string& path, const std::string& kind);

}  // namespace kuvo
