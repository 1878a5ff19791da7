// The coordinate list's import and export commands and "Projekt bearbeiten",
// which hands the project to the text editor as a list and reads it back.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "base/CodePage.h"
#include "base/Text.h"
#include "doc/FormatCommands.h"
#include "doc/KuvoDoc.h"
#include "formats/CoordinateList.h"

namespace kuvo {
namespace {

const char* const kAskForm = "\nFormat der Export-Datei:";
const char* const kFormButtons = "kurz|mit Status";
const char* const kAskEditDone = "\nFertig bearbeitet?";
const char* const kEditDoneButtons = "\334bernehmen|Verwerfen";
const char* const kEditorFailed = "\n\n     Editor \"%s\" kann nicht gestartet werden !";
constexpr FormatCommandId kExportCommand = kCmdExportAsc;
constexpr FormatCommandId kImportCommand = kCmdImportAsc;

// FNV-1a over the bytes, to see whether the editor changed the list without
// keeping a second copy of a large one.
struct Fingerprint {
    std::uint64_t hash = 14695981039346656037ull;
    std::uint64_t size = 0;
    void Add(std::string_view s) {
        for (unsigned char c : s) hash = (hash ^ c) * 1099511628211ull;
        size += s.size();
    }
    bool operator==(const Fingerprint&) const = default;
};

// The editor's list goes straight to its file; a failed write is remembered,
// and what follows it is dropped.
class CEditSink : public IByteSink {
public:
    explicit CEditSink(std::FILE* file) : file_(file) {}
    void Write(std::string_view bytes) override {
        if (failed_) return;
        written.Add(bytes);
        failed_ = std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size();
    }
    bool Failed() const { return failed_; }
    Fingerprint written;

private:
    std::FILE* file_;
    bool failed_ = false;
};

std::string TempFolder() {
    const char* tmp = std::getenv("TMPDIR");
    return tmp && *tmp ? std::string(tmp) : std::string("/tmp");
}

// Reads the list the editor left behind: our own regular file, never a link
// put in its place. False when there is none to read.
bool ReadEditedList(const std::string& path, std::string& bytes) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) {
        ::close(fd);
        return false;
    }
    std::FILE* file = fdopen(fd, "rb");
    if (!file) {
        ::close(fd);
        return false;
    }
    bytes.clear();
    char buf[1 << 16];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, file)) > 0) bytes.append(buf, n);
    const bool ok = !std::ferror(file);
    std::fclose(file);
    return ok;  // unreadable: treated as untouched
}

}  // namespace

void CmdExportCoordinateList(CKuvoDoc& doc) {
    if (doc.project.Count() == 0) {
        doc.Ui().ShowMessage(kMsgNoPoints);
        return;
    }
    const int answer = doc.Ui().Ask(kAskForm, kFormButtons, true);
    if (answer != 1 && answer != 2) return;
    std::string path;
    if (!ChooseExportFile(doc, kExportCommand, path)) return;
    WriteExport(doc, WriteCoordinateList, path, {{"form", answer == 1 ? "kurz" : "status"}});
}

void CmdImportCoordinateList(CKuvoDoc& doc) {
    std::string path;
    if (!ChooseImportFile(doc, kImportCommand, path)) return;
    // Not RunImport: the list does not become the document's reload source.
    TakeImportStep(doc, path);
    const int before = doc.project.Count();
    const oReadResult r = ReadIntoProject(doc, ReadCoordinateList, path, ReadOptionsFor(doc, path));
    if (!r.Ok()) {
        doc.Ui().ShowMessage(r.message);
        return EndImportStep(doc, before);
    }
    doc.project.diffStart = before;
    doc.project.Recompute(Remeasure::kExtentAndFigures);
    doc.Ui().RefreshViews();
    doc.SetModified();
    ShowReadNote(doc, r);
}

void CmdEditProject(CKuvoDoc& doc) {
    // A private file of our own rather than "tmp.asc" in the working folder,
    // which would overwrite a user's file and race with a second instance.
    std::string templ = TempFolder() + "/kuvo-projekt-XXXXXX.asc";
    std::vector<char> name(templ.begin(), templ.end());
    name.push_back('\0');
    const int fd = mkostemps(name.data(), 4, O_CLOEXEC);  // mode 0600
    if (fd < 0) {
        doc.Ui().ShowMessage(CannotWriteText(errno));
        return;
    }
    const std::string path = name.data();
    struct Remove {
        const std::string& path;
        ~Remove() { ::unlink(path.c_str()); }
    } remove{path};

    doc.Ui().SetWaitCursor(true);
    Fingerprint written;
    bool ok = false;
    int error = 0;
    if (std::FILE* file = fdopen(fd, "wb")) {
        CEditSink sink(file);
        ok = WriteCoordinateList(doc.project, {{"form", "status"}}, sink).ok && !sink.Failed();
        if (!ok) error = errno;
        if (std::fclose(file) != 0 && ok) {
            ok = false;
            error = errno;
        }
        written = sink.written;
    } else {
        error = errno;
        ::close(fd);
    }
    doc.Ui().SetWaitCursor(false);
    // A list cut short by a full disk must not come back as the project.
    if (!ok) {
        doc.Ui().ShowMessage(CannotWriteText(error));
        return;
    }

    if (!doc.Ui().RunEditor(path)) {
        doc.Ui().ShowMessage(StrF(kEditorFailed, Utf8ToCp1252(doc.settings.Editor).c_str()));
        return;
    }
    // Many editors (xdg-open first of all) hand the file to a window of
    // their own and return at once: the list stays until the user says the
    // edit is done.
    if (doc.Ui().Ask(kAskEditDone, kEditDoneButtons) != 1) return;

    std::string bytes;
    if (!ReadEditedList(path, bytes)) return;
    // An untouched list would only lose what the list does not carry (modes,
    // epochs, references, the comparison set), so it is not read back.
    Fingerprint now;
    now.Add(bytes);
    if (now == written) return;

    doc.Ui().SetWaitCursor(true);
    doc.TakeUndoSnapshot("Projekt bearbeiten");
    doc.project.Reset();
    // The list is the whole project: with an area still selected, AddPoint
    // would insert every point into that (now empty) range and scramble the order.
    doc.project.selectedArea = 0;
    ReadCoordinateList(bytes, oReadOptions{}, doc.project);
    doc.project.SelectArea(0);
    doc.project.Recompute(Remeasure::kExtentAndFigures);
    doc.Ui().RefreshViews();
    doc.SetModified();
    doc.Ui().SetWaitCursor(false);
}

}  // namespace kuvo
