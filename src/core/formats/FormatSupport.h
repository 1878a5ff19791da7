#pragma once
// What the import and export commands of every exchange format share: the
// standard messages and questions, choosing the file, the conversion of
// positions between WGS84 and the project's system, and the atomic write.
#include <map>
#include <string>
#include <string_view>

#include "geodesy/Trans.h"
#include "model/Flaeche.h"

namespace kuvo {

class CKuvoDoc;

// Code page 1252 texts of the message dialog.
extern const char* const kMsgNoPoints;      // "\n\n\nKeine Punkte vorhanden!"
extern const char* const kMsgCannotOpen;    // "\n\n              Kann Datei nicht öffnen !"
extern const char* const kMsgCannotWrite;   // "\n\n              Kann Datei nicht schreiben !"
extern const char* const kAskOverwrite;     // "Überschreiben der vorhandenen Datei?"

// Answers to an export's questions, by name; the GUI fills them from its
// dialogs, the batch program from its command line. A missing name means
// the GUI's default.
using ExportOptions = std::map<std::string, std::string>;
std::string OptionOr(const ExportOptions& options, const std::string& name, const std::string& fallback);

// `titel`, or `fallback` when empty; lower case with the first letter a-z
// upper-cased.
std::string DefaultExportName(const CFlaeche& project, std::string_view fallback);

// The export command's usual start: "Keine Punkte vorhanden!" for an empty
// project, the save dialog, and the overwrite question for an existing file.
// False when the command ends there.
bool ChooseExportFile(CKuvoDoc& doc, const std::string& filter, const std::string& defaultName, std::string& path);
// The import command's file dialog. False when cancelled.
bool ChooseImportFile(CKuvoDoc& doc, const std::string& filter, const std::string& defaultName, std::string& path);

// Writes `content` to `path` through a temporary file renamed into place;
// on failure the previous file is untouched. Returns whether it was written.
bool WriteFileAtomically(const std::string& path, std::string_view content);

// Dates as the readers store them: "%02d.%02d.%04d" (day, month, year).
std::string TodayText();
std::string FileDateText(const std::string& path);  // local modification date; "" when unknown

// Converts WGS84 positions into the project's system for a whole file: one
// transformation, so an automatic meridian is fixed by the first point and
// then given to the project when it had none.
class CToProject {
public:
    CToProject(CFlaeche& project, int meridian);
    // Converts into x, y, height of the project's system.
    void Convert(double lat, double lon, double h, double& x, double& y, double& hOut);
    int Meridian() const { return meridian_; }

private:
    CFlaeche& project_;
    CTrans trans_;
    int meridian_;
};

// Converts the project's points to WGS84, from its own system and meridian.
class CFromProject {
public:
    explicit CFromProject(const CFlaeche& project);
    void Convert(double x, double y, double h, double& lat, double& lon, double& hOut);

private:
    int koorType_, meridian_;
    CTrans trans_;
};

// Marks the main window busy while an import reads and processes pending
// window messages, so that reloads hold back; restores the previous state,
// so it also serves inside a reload, which sets the flag itself.
class CImportBusy {
public:
    CImportBusy();
    ~CImportBusy();
    CImportBusy(const CImportBusy&) = delete;
    CImportBusy& operator=(const CImportBusy&) = delete;

private:
    bool previous_;
};

// Stores the file an import command read as the document's reload source:
// the path, its folder and `kind`, the extension the reload dispatches on.
void SetReloadSource(CKuvoDoc& doc, const std::string& path, const std::string& kind);

}  // namespace kuvo
