#include "formats/CoordinateList.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "base/AtomicFile.h"
#include "base/DateTime.h"
#include "base/Text.h"
#include "geodesy/CoordText.h"
#include "geodesy/Trans.h"
#include "doc/FormatCommands.h"
#include "doc/KuvoDoc.h"
#include "model/PointTypes.h"

namespace kuvo {
namespace {

const char* const kExportFilter = "Korrdinatenliste (*.asc)|*.asc|Alle Dateien (*.*)|*.*|";
const char* const kImportFilter = "ASC-Datei (*.asc)|*.asc|UTM-Datei (*.utm)|*.utm|Alle Dateien (*.*)|*.*|";
const char* const kAskForm = "\nFormat der Export-Datei:";
const char* const kFormButtons = "kurz|mit Status";
const char* const kDefaultName = "Koordinatenliste";

// Output goes out in pieces of about this size, so a project of millions of
// points is never held twice in memory.
constexpr std::size_t kChunk = 64 * 1024;

// A name or code as the list writes it: surrounding blanks removed, the
// blanks inside as "_", so that it stays one field.
std::string ListWord(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    const std::size_t last = text.find_last_not_of(' ');
    std::string word(text.substr(first, last - first + 1));
    std::replace(word.begin(), word.end(), ' ', '_');
    return word;
}

std::string Coordinate(double value, int koorType) {
    return FormatCoordinate(value, 1.0, false, koorType == kGeographic ? 5 : 3, kSignsPlain, "", "", "", koorType);
}

// " <Abz%1d> " and from 10 on the letters; a number whose letter would run
// past the code page gets "?" (the byte would wrap round into line ends and
// tabs and break the line apart).
std::string SubtractionTag(int number) {
    if (number <= 9) return StrF(" <Abz%1d> ", number);
    if (number + 55 > 255) return " <Abz?> ";
    return StrF(" <Abz%c> ", number + 55);
}

void AppendTypeTable(std::string& out) {
    out += "# Punkttypen:\r\n";
    for (int i = 0; i + 1 < kPointTypeCount - 1; i += 2) {
        const PointType& a = kPointTypes[i];
        const PointType& b = kPointTypes[i + 1];
        if (a.kind == kKindNone && b.kind == kKindNone) continue;
        const auto code = [](const PointType& t) { return t.kind == kKindNone ? "" : t.shortCode; };
        const auto name = [](const PointType& t) { return t.kind == kKindNone ? "" : t.longName; };
        AppendF(out, "# <%s>     %20s     <%s>     %s\r\n", code(a), name(a), code(b), name(b));
    }
    const PointType& last = kPointTypes[kPointTypeCount - 1];
    AppendF(out, "# <%s>     %20s\r\n", last.shortCode, last.longName);
}

bool ValidTarget(double soll) { return soll > 0 && soll < 9.9e11; }

void AppendProjectData(std::string& out, const CFlaeche& f) {
    AppendF(out, "$PROJEKT       %s\r\n", f.titel.c_str());
    AppendF(out, "$DATUM         %s\r\n", f.datum.c_str());
    AppendF(out, "$BETRIEB       %s\r\n", f.betrieb.c_str());
    AppendF(out, "$FLUR          %s\r\n", f.flur.c_str());
    if (!f.schlag.empty()) AppendF(out, "$SCHLAG        %s\r\n", f.schlag.c_str());
    if (!f.regNr.empty()) AppendF(out, "$REGNR         %s\r\n", f.regNr.c_str());
    const double version = f.version;
    if (f.rechner == 2)
        AppendF(out, "$RECHNER       %5.2f TX4300/%04u\r\n", version, static_cast<unsigned>(f.rechnerNr));
    else if (f.rechner == 1)
        AppendF(out, "$RECHNER       %5.2f TX4100\r\n", version);
    else
        AppendF(out, "$RECHNER       %5.2f PC\r\n", version);
    const bool target = ValidTarget(f.soll);
    if (target)
        AppendF(out, "$SOLL          %10.4lf ha\r\n", f.soll * 0.0001);
    else
        out += "$SOLL                       \r\n";
    if (f.area * 0.0001 > 0)
        AppendF(out, "$IST           %10.4lf ha\r\n", f.area * 0.0001);
    else
        out += "$IST                       \r\n";
    if (f.perimeter > 0)
        AppendF(out, "$UMRING        %10.2lf m\r\n", f.perimeter);
    else
        out += "$UMRING                    \r\n";
    if (target)
        AppendF(out, "$TOLERANZ      %10.4f%10.1lf m\xB2/%.2lf%%  %s   \r\n", static_cast<double>(f.tolCode), f.tolArea,
                f.tolPercent, f.inTolerance ? "innerhalb Toleranz" : "au\xDF" "erhalb Toleranz");
    else
        AppendF(out, "$TOLERANZ      %10.4f%10.1lf m/%.2lf%%  %s   \r\n", static_cast<double>(f.tolCode), f.tolArea,
                f.tolPercent, "                  ");
}

// The whole list in pieces to `sink` (a callable taking std::string_view and
// returning false on a write error). False when a piece could not be written.
template <class Sink>
bool WriteList(const CFlaeche& f, int form, Sink&& sink) {
    std::string out;
    out.reserve(kChunk + 1024);
    const bool status = form == kListStatus;
    if (status) {
        AppendTypeTable(out);
        AppendProjectData(out, f);
    }
    const int count = std::min<int>(f.count, static_cast<int>(f.points.size()));
    int subtraction = 0;
    for (int i = 0; i < count; ++i) {
        const oPunkt& p = f.points[static_cast<std::size_t>(i)];
        std::string name = ListWord(p.name.view());
        if (name.empty()) name = StrF("%d", i + 1);
        const std::string x = Coordinate(p.x, f.koorType);
        const std::string y = Coordinate(p.y, f.koorType);
        const double height = p.height;
        if (!status) {
            AppendF(out, "%-8s   %s   %s  %9.3f\r\n", name.c_str(), x.c_str(), y.c_str(), height);
        } else {
            // A point of type -1 or of an unknown type gets no tag at all, so
            // it reads back as type -1 instead of as some other type.
            std::string tag;
            if (p.type == kTypeSubtraction) {
                tag = SubtractionTag(subtraction);
                // Counted after the tag: the first point of the n-th hole
                // carries n - 1, so the 11th hole is the first with a letter.
                if (i > 0 && f.points[static_cast<std::size_t>(i - 1)].type == kTypeAreaPoint) ++subtraction;
            } else if (const PointType* t = PointTypeAt(p.type)) {
                tag = StrF(" <%s> ", t->shortCode);
            }
            AppendF(out, "%-8s   %s   %s  %9.3f %s", name.c_str(), x.c_str(), y.c_str(), height, tag.c_str());
            if (p.sats > 0) AppendF(out, " S=%d", p.sats);
            if (p.dop > 0) AppendF(out, " pdop=%.1f", static_cast<double>(p.dop));
            if (p.solution != 2) AppendF(out, " M=%d", p.solution);
            const std::string code = ListWord(p.code.view());
            if (!code.empty()) out.append(" Code=").append(code);
            if (p.time != 0) out.append(" Time=").append(FormatDateTime(p.time));
            out += "\r\n";
        }
        if (out.size() >= kChunk) {
            if (!sink(std::string_view(out))) return false;
            out.clear();
        }
    }
    return out.empty() || sink(std::string_view(out));
}

// --- reading -------------------------------------------------------------------

float ToFloat(double v) {
    if (!std::isfinite(v)) return 0.0f;
    return static_cast<float>(std::clamp(v, -static_cast<double>(FLT_MAX), static_cast<double>(FLT_MAX)));
}

int ToInt(long long v) { return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX)); }

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

// The text after `key` in the line, or nothing (npos) when the key is missing.
std::size_t After(std::string_view line, std::string_view key) {
    const std::size_t at = line.find(key);
    return at == std::string_view::npos ? at : at + key.size();
}

void ReadKeyword(CFlaeche& f, const std::string& line) {
    const auto second = [&] { return GetField(line, ' ', 1); };
    if (StartsWith(line, "$PROJEKT")) {
        // The keyword and its blanks take 15 characters; a shorter line has no title.
        f.titel = line.size() > 15 ? line.substr(15) : std::string();
    } else if (StartsWith(line, "$DATUM")) {
        f.datum = second();
    } else if (StartsWith(line, "$BETRIEB")) {
        f.betrieb = second();
    } else if (StartsWith(line, "$FLUR")) {
        f.flur = second();
    } else if (StartsWith(line, "$SCHLAG")) {
        f.schlag = second();
    } else if (StartsWith(line, "$REGNR")) {
        f.regNr = second();
    } else if (StartsWith(line, "$SOLL")) {
        f.soll = LeadingDouble(second()) * 10000;
        if (!std::isfinite(f.soll)) f.soll = 0;
    } else if (StartsWith(line, "$TOLERANZ")) {
        const double code = LeadingDouble(second());
        f.tolCode = ToFloat(code);
        if (code > 0.51 && code < 0.54)
            f.tolMode = 0;
        else if (code < -1.4)
            f.tolMode = 1;
        else if (code < 0)
            f.tolMode = 4;
        else if (code > 2.49 && code < 2.51)
            f.tolMode = 3;
        else
            f.tolMode = 2;
    }
}

// Fields beyond the height of a degree line are never used.
constexpr int kUsedFields = 7;

// One point line into `p`; false when the line adds no point.
bool ReadPointLine(const std::string& line, int koorType, CTrans& trans, oPunkt& p) {
    char sep = line.find('\t') != std::string::npos ? '\t' : ' ';
    if (std::count(line.begin(), line.end(), ';') >= 3) sep = ';';
    const int fieldCount = FieldCount(line, sep);
    if (fieldCount == 2) return false;

    std::string name = GetField(line, sep, 0);
    std::vector<std::string> values;  // fields 1, 2, ... up to the first empty one
    for (int k = 1; k < fieldCount && k <= kUsedFields; ++k) {
        std::string v = GetField(line, sep, k);
        if (v.empty()) break;
        if (const std::size_t comma = v.find(','); comma != std::string::npos) v[comma] = '.';
        values.push_back(std::move(v));
    }
    const auto field = [&](int k) -> std::string_view {
        return k >= 1 && static_cast<std::size_t>(k) <= values.size() ? std::string_view(values[k - 1])
                                                                         : std::string_view();
    };

    double x = 0, y = 0, h = 0;
    const std::string_view f1 = field(1);
    if (!f1.empty() && (f1[0] == '-' || f1[0] == '+') && fieldCount >= 6) {
        const auto degrees = [&](int k) {
            const double d = std::fabs(static_cast<double>(LeadingInt(field(k))));
            const double m = std::fabs(static_cast<double>(LeadingInt(field(k + 1))));
            const double s = std::fabs(LeadingDouble(field(k + 2)));
            const double sign = StartsWith(field(k), "-") ? -1.0 : 1.0;
            return sign * (d + m / 60 + s / 3600);
        };
        x = degrees(1);
        y = degrees(4);
        h = LeadingDouble(field(7));
        if (koorType != kGeographic) {
            double e, n, hOut;
            trans.Wgs84ToUtm(y, x, h, e, n, hOut);
            x = e, y = n;
        }
    } else {
        x = LeadingDouble(field(1));
        y = LeadingDouble(field(2));
        h = LeadingDouble(field(3));
        if (koorType == kGeographic) {
            double lat, lon, hOut;
            trans.UtmToWgs84(x, y, h, lat, lon, hOut);
            x = lon, y = lat;
        }
    }

    p = oPunkt{};
    p.solution = 2;  // fixed, unless the line says otherwise
    if (std::size_t at = After(line, " S="); at != std::string::npos)
        p.sats = ToInt(LeadingInt(std::string_view(line).substr(at)));
    if (std::size_t at = After(line, " pdop="); at != std::string::npos)
        p.dop = ToFloat(LeadingDouble(std::string_view(line).substr(at)));
    if (std::size_t at = After(line, " M="); at != std::string::npos)
        p.solution = ToInt(LeadingInt(std::string_view(line).substr(at)));
    std::string code;
    if (std::size_t at = After(line, " Code="); at != std::string::npos) {
        code = line.substr(at, kCodeLength);
        code = code.substr(0, code.find(' '));
    }
    if (std::size_t at = After(line, " Time="); at != std::string::npos) {
        const std::string_view rest = std::string_view(line).substr(at);
        const std::string_view text = rest.substr(0, rest.find(' '));
        if (!text.empty()) p.time = ParseDateTime(text, kDayFirst);
        if (!std::isfinite(p.time)) p.time = 0;
    }
    p.mode = 1;
    p.epochs = 1;
    if (line.find(" L", 16) != std::string::npos) {
        p.mode = 0;
    } else if (const std::size_t at = line.find(" P", 16); at != std::string::npos) {
        p.epochs = ToInt(LeadingInt(std::string_view(line).substr(at + 2, 10)));
    }

    std::replace(name.begin(), name.end(), '_', ' ');
    const std::size_t first = name.find_first_not_of(' ');
    if (first == std::string::npos) return false;
    name = name.substr(first, name.find_last_not_of(' ') - first + 1);

    // A position that no projection can give (degrees far out of range)
    // would spoil the extent and every computation after it.
    if (!std::isfinite(x) || !std::isfinite(y)) return false;

    p.type = PointTypeFromTags(line);
    if (line.find("<Abz") != std::string::npos) p.type = kTypeSubtraction;
    p.code = code;  // cut to the record's 9 characters
    p.name = name;  // and to its 80
    p.x = x;
    p.y = y;
    p.height = ToFloat(h);
    p.ref = -1;
    return true;
}

bool IsRegularFile(std::FILE* file) {
    struct stat st {};
    return fstat(fileno(file), &st) == 0 && S_ISREG(st.st_mode);
}

// --- the editor's temporary list ------------------------------------------------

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

std::string TempFolder() {
    const char* tmp = std::getenv("TMPDIR");
    return tmp && *tmp ? std::string(tmp) : std::string("/tmp");
}

// Opens the list the editor left behind: our own regular file, never a link
// put in its place.
std::FILE* OpenEditedList(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) {
        ::close(fd);
        return nullptr;
    }
    std::FILE* file = fdopen(fd, "rb");
    if (!file) ::close(fd);
    return file;
}

bool SameAsWritten(std::FILE* file, const Fingerprint& written) {
    Fingerprint now;
    std::vector<char> buf(kChunk);
    std::size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), file)) > 0) now.Add(std::string_view(buf.data(), n));
    if (std::ferror(file)) return true;  // unreadable: treat as untouched
    return now == written;
}

}  // namespace

int WriteCoordinateList(CKuvoDoc& doc, std::FILE* file, int form) {
    if (!file) return 0;
    const bool written = WriteList(doc.project, form, [&](std::string_view s) {
        return std::fwrite(s.data(), 1, s.size(), file) == s.size();
    });
    return written && std::fflush(file) == 0 ? 1 : 0;
}

int ReadCoordinateList(CKuvoDoc& doc, std::FILE* file) {
    CFlaeche& f = doc.project;
    f.datum = TodayText();
    // One transformation for the whole file: the first converted point fixes the zone.
    CTrans trans(2, kAutoMeridian);
    oPunkt p;
    for (std::string line = ReadLine(file); !line.empty(); line = ReadLine(file)) {
        if (line[0] == '#' || line.find_first_not_of(' ') == std::string::npos) continue;
        if (line[0] == '$') {
            ReadKeyword(f, line);
            continue;
        }
        if (ReadPointLine(line, f.koorType, trans, p)) f.AddPoint(p, -1);
    }
    return 1;
}

int ImportCoordinateList(CKuvoDoc& doc, const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return -1;
    if (!IsRegularFile(file)) {
        std::fclose(file);
        return -1;
    }
    ReadCoordinateList(doc, file);
    std::fclose(file);
    return 1;
}

int ExportCoordinateList(CKuvoDoc& doc, const std::string& path, const ExportOptions& options) {
    const std::string formName = OptionOr(options, "form", "status");
    int form;
    if (formName == "kurz")
        form = kListShort;
    else if (formName == "status")
        form = kListStatus;
    else {
        doc.Ui().ShowMessage("\n\n              Unbekannte Form \"" + formName + "\" (kurz oder status) !");
        return 0;
    }
    AtomicFile file(path);
    WriteList(doc.project, form, [&](std::string_view s) { return file.Write(s); });
    if (!file.Commit()) {
        doc.Ui().ShowMessage(kMsgCannotWrite);
        return 0;
    }
    return 1;
}

void CmdExportCoordinateList(CKuvoDoc& doc) {
    if (doc.project.count == 0) {
        doc.Ui().ShowMessage(kMsgNoPoints);
        return;
    }
    const int answer = doc.Ui().Ask(kAskForm, kFormButtons, true);
    if (answer != 1 && answer != 2) return;
    std::string path;
    if (!ChooseExportFile(doc, kExportFilter, DefaultExportName(doc.project, kDefaultName) + ".asc", path)) return;
    ExportCoordinateList(doc, path, {{"form", answer == 1 ? "kurz" : "status"}});
}

void CmdImportCoordinateList(CKuvoDoc& doc) {
    std::string path;
    if (!ChooseImportFile(doc, kImportFilter, "*.asc", path)) return;
    doc.TakeUndoSnapshot();
    const int before = doc.project.count;
    if (ImportCoordinateList(doc, path) != 1) {
        doc.Ui().ShowMessage(kMsgCannotOpen);
        return;
    }
    doc.project.diffStart = before;
    doc.project.Recompute(2);
    doc.Ui().RefreshViews();
    doc.SetModified();
}

void CmdEditProject(CKuvoDoc& doc) {
    // A private file of our own rather than "tmp.asc" in the working folder,
    // which would overwrite a user's file and race with a second instance.
    std::string templ = TempFolder() + "/kuvo-projekt-XXXXXX.asc";
    std::vector<char> name(templ.begin(), templ.end());
    name.push_back('\0');
    const int fd = mkostemps(name.data(), 4, O_CLOEXEC);  // mode 0600
    if (fd < 0) {
        doc.Ui().ShowMessage(kMsgCannotWrite);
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
    if (std::FILE* file = fdopen(fd, "wb")) {
        ok = WriteList(doc.project, kListStatus, [&](std::string_view s) {
            written.Add(s);
            return std::fwrite(s.data(), 1, s.size(), file) == s.size();
        });
        ok = std::fclose(file) == 0 && ok;
    } else {
        ::close(fd);
    }
    doc.Ui().SetWaitCursor(false);
    // A list cut short by a full disk must not come back as the project.
    if (!ok) {
        doc.Ui().ShowMessage(kMsgCannotWrite);
        return;
    }

    if (!doc.Ui().RunEditor(path)) return;

    std::FILE* file = OpenEditedList(path);
    if (!file) return;
    // An untouched list would only lose what the list does not carry (modes,
    // epochs, references, the comparison set), so it is not read back.
    if (SameAsWritten(file, written)) {
        std::fclose(file);
        return;
    }
    std::rewind(file);
    doc.Ui().SetWaitCursor(true);
    doc.TakeUndoSnapshot();
    doc.project.Reset();
    // The list is the whole project: with an area still selected, AddPoint
    // would insert every point into that (now empty) range and scramble the order.
    doc.project.selectedArea = 0;
    ReadCoordinateList(doc, file);
    std::fclose(file);
    doc.project.SelectArea(0);
    doc.project.Recompute(2);
    doc.Ui().RefreshViews();
    doc.SetModified();
    doc.Ui().SetWaitCursor(false);
}

}  // namespace kuvo
