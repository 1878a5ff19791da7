#include "doc/FormatCommands.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "base/AtomicFile.h"
#include "base/CodePage.h"
#include "base/Paths.h"
#include "doc/KuvoDoc.h"
#include "formats/Csv.h"
#include "formats/FormatSupport.h"
#include "formats/Loc.h"

namespace kuvo {

const char* const kAskOverwrite = "\334berschreiben der vorhandenen Datei?";

namespace {

// The writer's bytes go straight into the temporary file of the atomic write.
class CFileSink : public IByteSink {
public:
    explicit CFileSink(AtomicFile& file) : file_(file) {}
    void Write(std::string_view bytes) override { file_.Write(bytes); }

private:
    AtomicFile& file_;
};

}  // namespace

bool ReadFileBytes(const std::string& path, std::string& bytes, std::size_t limit) {
    bytes.clear();
    // Non-blocking, so that a FIFO named like a track cannot hang the
    // program before the check below refuses it; only regular files are read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (ok && st.st_size > 0) bytes.reserve(std::min(static_cast<std::size_t>(st.st_size), limit));
    char buf[1 << 16];
    while (ok && bytes.size() < limit) {
        const ssize_t n = ::read(fd, buf, std::min(sizeof buf, limit - bytes.size()));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        bytes.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    if (!ok) bytes.clear();
    return ok;
}

std::string FileDateText(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return {};
    return LocalDateText(st.st_mtime);
}

bool WriteFileAtomically(const std::string& path, std::string_view content) {
    AtomicFile file(path);
    file.Write(content);
    return file.Commit();
}

oReadOptions ReadOptionsFor(CKuvoDoc& doc, const std::string& path) {
    oReadOptions o;
    o.meridian = doc.project.meridian;
    o.defaultType = doc.settings.defPkt;
    o.fileDate = FileDateText(path);
    o.fileStem = StemOf(path);
    o.fileExtension = ExtensionAsWritten(path);
    IKuvoUi& ui = doc.Ui();
    o.progress = [&ui](const std::string& text) {
        if (!text.empty()) ui.SetStatus(text);
        ui.ProcessPendingEvents();
    };
    return o;
}

ExportOptions DisplayOptionsFor(const CKuvoDoc& doc) {
    const oSettings& s = doc.settings;
    return {{"lineColour", std::to_string(s.ColLine)},
            {"areaColour", std::to_string(s.ColFlaeche)},
            {"areaColours", s.FlVario ? "1" : "0"},
            {"lineWidth", std::to_string(s.LineBright)}};
}

void KeepUnlessPointsCame(CKuvoDoc& doc, ReaderFn reader, int countBefore, const oFlaecheHeader& headerBefore,
                          oReadResult& r) {
    if (!r.Ok() || doc.project.Count() != countBefore) return;
    // Nothing gained: the project stays as it was (a reader may have set its
    // date or title), and the user learns what the file should hold.
    static_cast<oFlaecheHeader&>(doc.project) = headerBefore;
    std::string message = NoPointsText(ExpectedContent(reader), r);
    if (!r.message.empty()) message += "\n" + r.message;
    r.status = kReadWrongKind;
    r.message = std::move(message);
    r.noPoints = true;
}

oReadResult ReadIntoProject(CKuvoDoc& doc, ReaderFn reader, const std::string& path, const oReadOptions& options) {
    std::string bytes;
    // A large file whose beginning is no file of the format (gigabytes of
    // anything else under a track's name) is not read whole: the reader
    // tries the beginning first, on a scratch project.
    if (!ReadFileBytes(path, bytes, kTrialBytes + 1)) return {kReadFailed, kMsgCannotOpen, 0};
    if (bytes.size() > kTrialBytes) {
        bytes.resize(kTrialBytes);
        CFlaeche scratch;
        scratch.koorType = doc.project.koorType;
        scratch.meridian = doc.project.meridian;
        oReadOptions quiet = options;
        quiet.progress = nullptr;
        if (oReadResult r = reader(bytes, quiet, scratch); r.status == kReadWrongKind) return r;
        if (!ReadFileBytes(path, bytes)) return {kReadFailed, kMsgCannotOpen, 0};
    }
    const int countBefore = doc.project.Count();
    const oFlaecheHeader headerBefore = doc.project.Header();
    // Reloads hold back while the reader pumps window messages.
    const CFlagGuard busy(doc.App().writing);
    oReadResult r = reader(bytes, options, doc.project);
    // An empty file is reported by every reader: those that look for a
    // header do so themselves, the others take it for a list without lines
    // (a logger's file that is still empty included).
    if (bytes.empty() && r.Ok()) r = {kReadWrongKind, kMsgEmptyFile, 0};
    KeepUnlessPointsCame(doc, reader, countBefore, headerBefore, r);
    if (countBefore == 0 && doc.project.titel != headerBefore.titel) doc.title = doc.project.titel;
    return r;
}

void TakeImportStep(CKuvoDoc& doc, const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    doc.TakeUndoSnapshot("Import " + Utf8ToCp1252(slash == std::string::npos ? path : path.substr(slash + 1)));
}

void EndImportStep(CKuvoDoc& doc, int countBefore) {
    if (doc.project.Count() == countBefore) doc.DropUndoStep();
}

bool RunImport(CKuvoDoc& doc, ReaderFn reader, const std::string& path, const oReadOptions& options,
               const oImportSteps& steps) {
    TakeImportStep(doc, path);
    const int count = doc.project.Count();
    const oReadResult r = ReadIntoProject(doc, reader, path, options);
    if (!r.message.empty()) doc.Ui().ShowMessage(r.message);
    if (!r.Ok()) {
        EndImportStep(doc, count);
        return false;
    }
    doc.Ui().RefreshViews();
    doc.SetModified();
    if (steps.reloadSource) {
        SetReloadSource(doc, path, steps.reloadKind ? std::string(steps.reloadKind) : ExtensionOf(path));
        doc.project.diffStart = count;
    }
    doc.project.Recompute(Remeasure::kExtentAndFigures);
    doc.ShowWhatTheProjectHolds();
    ShowReadNote(doc, r);
    return true;
}

void ShowReadNote(CKuvoDoc& doc, const oReadResult& r) {
    if (const std::string note = UnreadableNote(r); !note.empty()) doc.Ui().SetStatus(note);
}

bool ChooseExportFile(CKuvoDoc& doc, const std::string& filter, const std::string& defaultName, std::string& path) {
    if (doc.project.Count() == 0) {
        doc.Ui().ShowMessage(kMsgNoPoints);
        return false;
    }
    if (!doc.Ui().ChooseSaveFile(filter, defaultName, path)) return false;
    std::error_code ec;
    if (std::filesystem::exists(path, ec) && doc.Ui().Ask(kAskOverwrite, "Ja|Nein") != 1) return false;
    return true;
}

bool ChooseImportFile(CKuvoDoc& doc, const std::string& filter, const std::string& defaultName, std::string& path) {
    return doc.Ui().ChooseOpenFile(filter, defaultName, path);
}

oWriteResult WriteExport(CKuvoDoc& doc, WriterFn writer, const std::string& path, const ExportOptions& options) {
    ExportOptions withExtension = options;
    withExtension.emplace(kFileExtensionName, ExtensionOf(path));
    AtomicFile file(path);
    CFileSink sink(file);
    oWriteResult r = writer(doc.project, withExtension, sink);
    if (r.ok && !file.Commit()) r = {false, CannotWriteText(file.Error())};
    if (!r.ok) {
        file.Discard();
        doc.Ui().ShowMessage(r.message.empty() ? std::string(kMsgCannotWrite) : r.message);
        if (r.message.empty()) r.message = kMsgCannotWrite;
    } else if (!r.note.empty()) {
        // Written, with what the format left out.
        doc.Ui().SetStatus(r.note);
    }
    return r;
}

oWriteResult WriteExportAsking(CKuvoDoc& doc, WriterFn writer, const std::string& path, const ExportOptions& options) {
    std::error_code ec;
    if (std::filesystem::exists(path, ec) && doc.Ui().Ask(kAskOverwrite, "Ja|Nein") != 1) return {false, ""};
    return WriteExport(doc, writer, path, options);
}

bool ChooseExportFile(CKuvoDoc& doc, int commandId, std::string& path) {
    const oFormatCommand* c = FindFormatCommand(commandId);
    if (!c) return false;
    return ChooseExportFile(doc, c->filter, DefaultExportName(doc.project, c->defaultName) + c->suffix, path);
}

bool ChooseImportFile(CKuvoDoc& doc, int commandId, std::string& path) {
    const oFormatCommand* c = FindFormatCommand(commandId);
    return c && ChooseImportFile(doc, c->filter, c->defaultName, path);
}

int ImportFile(CKuvoDoc& doc, const FormatEntry& format, const std::string& path, bool reload) {
    if (!format.reader) {
        doc.lastRead = {kReadFailed, kMsgCannotOpen, 0};
        return kReadFailed;
    }
    if (format.showsPoints) doc.settings.Punkte = true;
    // A LOC file also writes a waypoint file per cache, which takes the
    // document's questions.
    doc.lastRead = format.reader == ReadLoc ? ReadLocFile(doc, path)
                                            : ReadIntoProject(doc, format.reader, path, ReadOptionsFor(doc, path));
    // A file that a logger is still writing reads as cut off at every reload;
    // a dialog each time would stop the user, as the project file's reload
    // keeps its note to itself too.
    // A logger that starts its file anew leaves it empty for a moment.
    // A logger's file that holds no position yet reloads as an empty track.
    if (reload && doc.lastRead.noPoints) doc.lastRead = {};
    const bool quiet = reload && (doc.lastRead.Ok() || doc.lastRead.message == kMsgEmptyFile);
    if (doc.lastRead.status != kReadFailed && !doc.lastRead.message.empty() && !quiet)
        doc.Ui().ShowMessage(doc.lastRead.message);
    // A list opened as a document is no project file yet: closing it asks
    // to save.
    if (format.reader == ReadCsv && doc.lastRead.Ok()) {
        doc.Ui().RefreshViews();
        doc.SetModified();
    }
    return doc.lastRead.status;
}

oWriteResult ExportFile(CKuvoDoc& doc, const FormatEntry& format, const std::string& path,
                        const ExportOptions& options) {
    if (format.writer) {
        ExportOptions all = DisplayOptionsFor(doc);
        for (const auto& [name, value] : options) all[name] = value;
        return WriteExport(doc, format.writer, path, all);
    }
    doc.Ui().ShowMessage(kMsgCannotWrite);
    return {false, kMsgCannotWrite};
}

bool RunFormatCommand(CKuvoDoc& doc, int id) {
    static const std::pair<int, void (*)(CKuvoDoc&)> kCommands[] = {
        {kCmdImportAsc, CmdImportCoordinateList},
        {kCmdImportCsv, CmdImportCsv},
        {kCmdImportWgs, CmdImportWgsFile},
        {kCmdImportCartesian, CmdImportCartesianFile},
        {kCmdImportUtm, CmdImportUtmFile},
        {kCmdImportNmea, CmdImportNmeaLog},
        {kCmdImportLayer, CmdImportLayerFile},
        {kCmdImportCheckInit, CmdImportCheckInit},
        {kCmdImportOverlay, CmdImportOverlay},
        {kCmdImportOzi, CmdImportOzi},
        {kCmdImportLoc, CmdImportLoc},
        {kCmdImportGpx, CmdImportGpx},
        {kCmdImportKml, CmdImportKml},
        {kCmdExportAsc, CmdExportCoordinateList},
        {kCmdExportCsv, CmdExportCsv},
        {kCmdExportDxf, CmdExportDxf},
        {kCmdExportLfs, CmdExportLfs},
        {kCmdExportWgs, CmdExportWgsFile},
        {kCmdExportOverlay, CmdExportOverlay},
        {kCmdExportOzi, CmdExportOzi},
        {kCmdExportExpertGps, CmdExportExpertGps},
        {kCmdExportGpx, CmdExportGpx},
        {kCmdExportKml, CmdExportKml},
    };
    for (const auto& [commandId, fn] : kCommands) {
        if (commandId == id) {
            fn(doc);
            return true;
        }
    }
    return false;
}

void SetReloadSource(CKuvoDoc& doc, const std::string& path, const std::string& kind) {
    doc.filePath = path;
    doc.fileFolder = FolderOf(path);
    doc.fileExt = kind;
}

}  // namespace kuvo
