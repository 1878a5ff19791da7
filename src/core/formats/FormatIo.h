#pragma once
// The contract of every exchange format: a reader turns bytes into points, a
// writer turns a project into bytes. Neither knows the document, the user
// or the file system; the document layer reads and writes the files, asks
// the questions and shows the messages.
#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "geodesy/Trans.h"
#include "model/Flaeche.h"

namespace kuvo {

// Reader results, as the document's open dispatch has always counted them.
constexpr int kReadOk = 1;
constexpr int kReadFailed = -1;     // the bytes could not be read at all
constexpr int kReadWrongKind = -2;  // not a file of the reader's format

struct oReadResult {
    int status = kReadOk;
    // What the user is told (code page 1252, laid out for the message
    // dialog with its leading line breaks); empty when there is nothing to say.
    std::string message;
    // 1-based line of the fault, 0 when no line applies.
    std::size_t line = 0;
    // What the reader looked at (lines, or the positions of a markup file)
    // and how much of it it could not use: unreadable, not merely of no
    // interest (a comment, another NMEA sentence). The document says "n von
    // m Zeilen nicht lesbar" when anything was skipped.
    std::size_t examined = 0;
    std::size_t unreadable = 0;
    const char* unit = "Zeilen";  // what `examined` counts, code page 1252
    // Set by the document layer: the file was read but gave no point.
    bool noPoints = false;
    bool Ok() const { return status == kReadOk; }
    // Counts one item looked at; `usable` false when it could not be used.
    void Examined(bool usable) {
        ++examined;
        if (!usable) ++unreadable;
    }
};

// A reader's progress text for the status bar ("%d Punkte gelesen"). The
// document shows it and keeps the window responsive; an empty text only keeps
// the window responsive. Without a callback the reader runs silently.
using ProgressFn = std::function<void(const std::string& cp1252Status)>;

// Answers to a format's questions, by name ("form", "as", ...): export
// options, and the import questions the document layer asked.
using FormatOptions = std::map<std::string, std::string>;
using ExportOptions = FormatOptions;
std::string OptionOr(const FormatOptions& options, const std::string& name, const std::string& fallback);
// The name under which the document layer gives every writer (in its
// options) the file's extension, lower case without the dot ("plt"), for
// formats whose files differ by it; readers have oReadOptions::Extension().
inline constexpr char kFileExtensionName[] = "extension";

// What a reader is told besides the bytes. The points go into the project
// it is given, in that project's system (`koorType`, `meridian`).
struct oReadOptions {
    int meridian = kAutoMeridian;   // of the conversion from WGS84; automatic: fixed by the first point
    int defaultType = 1;            // point type of plain waypoints (the setting defPkt)
    std::string fileDate;           // the file's modification date "DD.MM.YYYY", "" when unknown
    std::string fileStem;           // the file's name without folder and extension
    std::string fileExtension;      // its extension as written, without the dot; "" when none
    std::string Extension() const;  // fileExtension in lower case
    FormatOptions answers;          // format-specific questions answered by the caller
    ProgressFn progress;
    void Progress(const std::string& text) const {
        if (progress) progress(text);
    }
};

// Where a writer's bytes go: a file written atomically, a string in tests.
class IByteSink {
public:
    virtual ~IByteSink() = default;
    virtual void Write(std::string_view bytes) = 0;
};

class CStringSink : public IByteSink {
public:
    void Write(std::string_view bytes) override { data.append(bytes); }
    std::string data;
};

struct oWriteResult {
    bool ok = true;
    std::string message;  // why nothing was written, code page 1252; empty when written
    // Written, but with something to say (what the format left out), one
    // line in code page 1252; empty when all went in.
    std::string note = {};
};

using ReaderFn = oReadResult (*)(std::string_view bytes, const oReadOptions& options, CFlaeche& into);
using WriterFn = oWriteResult (*)(const CFlaeche& project, const ExportOptions& options, IByteSink& sink);

// Code page 1252 texts shared by the formats' results.
extern const char* const kMsgNoPoints;     // "\n\n\nKeine Punkte vorhanden!"
extern const char* const kMsgEmptyFile;    // "\n\n\nDie Datei ist leer !"
extern const char* const kMsgCannotOpen;   // "\n\n              Kann Datei nicht öffnen !"
extern const char* const kMsgCannotWrite;  // "\n\n              Kann Datei nicht schreiben !"

// "Kann Datei nicht schreiben !" with the system's reason in words after it
// ("(Datentr\xE4ger voll)"); kMsgCannotWrite alone for 0.
std::string CannotWriteText(int errnum);
// A one-line text laid out for the message dialog as the messages above are.
std::string DialogText(std::string_view line);
// "%zu von %zu Zeilen nicht lesbar" of a result (its unit instead of
// Zeilen); "" when nothing was skipped.
std::string UnreadableNote(const oReadResult& result);
// Why a file gave no point, with what its format holds: "Keine Punkte in
// der Datei: erwartet werden <expects> !", and the unreadable note after it.
std::string NoPointsText(std::string_view expects, const oReadResult& result);
// Why a writer wrote nothing although the project has points: "Keine
// Punkte für <format>: es nimmt <takes> auf !", for the message dialog.
std::string NothingWrittenText(std::string_view format, std::string_view takes);
// The note of a writer that left points out: "%d von %d Punkten nicht
// geschrieben (es nimmt <takes> auf)"; "" when none was left out.
std::string LeftOutNote(int leftOut, int of, std::string_view takes);
// A file cut off inside an element or before its root's end tag, after
// `pointsRead` points from it; the reader keeps them and still reports
// kReadOk. The words of the project file's note (TruncatedFileText).
std::string MsgTruncated(int pointsRead);

}  // namespace kuvo
