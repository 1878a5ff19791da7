/*
 * Holds helpers that the format readers and writers share. These cover the message texts laid out
 * for the message dialog, notes on unreadable or left-out points, and a scan for a file's closing
 * root tag. They also cover option lookup, export names, local dates, throttled read progress and
 * the conversions between WGS84 and the project's system. CToProject and CFromProject each keep
 * one transformation for a whole file, so the meridian fixed by the first converted point applies
 * to every later one.
 */
#include "formats/FormatSupport.h"

#include <algorithm>
#include <cctype>
#include <ctime>
#include <filesystem>

#include "base/AtomicFile.h"
#include "base/Text.h"
#include "model/ProjectFile.h"

namespace kuvo {

// The leading line breaks and spaces place each text in the message dialog; DialogText gives other
// lines the same indent of fourteen spaces.
const char* const kMsgNoPoints = "\n\n\nKeine Punkte vorhanden!";
const char* const kMsgEmptyFile = "\n\n\nDie Datei ist leer !";
const char* const kMsgCannotOpen = "\n\n              Kann Datei nicht \366ffnen !";
const char* const kMsgCannotWrite = "\n\n              Kann Datei nicht schreiben !";

std::string CannotWriteText(int errnum) {
    const std::string reason = FailureReason(errnum);
    // Without a reason the bare message comes back; otherwise the reason follows in parentheses.
    return reason.empty() ? std::string(kMsgCannotWrite) : std::string(kMsgCannotWrite) + " (" + reason + ")";
}

std::string DialogText(std::string_view line) { return "\n\n              " + std::string(line); }

std::string MsgTruncated(int pointsRead) { return DialogText(TruncatedFileText(pointsRead)); }

std::string UnreadableNote(const oReadResult& r) {
    if (r.unreadable == 0) return std::string();
    // For 3 unreadable of 120 lines this gives "3 von 120 Zeilen nicht lesbar"; the result's unit
    // takes the place of Zeilen.
    return StrF("%zu von %zu %s nicht lesbar", r.unreadable, r.examined, r.unit);
}

std::string NoPointsText(std::string_view expects, const oReadResult& r) {
    std::string text = "\n\n     Keine Punkte in der Datei: erwartet werden " + std::string(expects) + " !";
    if (const std::string note = UnreadableNote(r); !note.empty()) text += "\n     (" + note + ")";
    return text;
}

std::vector<char> WrittenPoints(const CFlaeche& f, const std::vector<oAreaRings>& areas,
                                const std::vector<std::vector<int>>& lines, bool (*single)(int type)) {
    // Only indexes below the smaller of the count and the record store get a flag, so every ring
    // and line index passed in must lie in that range.
    const int count = std::min(f.Count(), static_cast<int>(f.Points().size()));
    std::vector<char> written(static_cast<std::size_t>(count), 0);
    // Flags start from the type test, then every ring and line member is set to 1, so a point
    // counts as written if either holds.
    for (int i = 0; i < count; ++i)
        written[static_cast<std::size_t>(i)] = single(f.Points().Record(static_cast<std::size_t>(i)).type);
    const auto mark = [&written](const std::vector<int>& indexes) {
        for (const int i : indexes) written[static_cast<std::size_t>(i)] = 1;
    };
    for (const oAreaRings& area : areas) {
        mark(area.outer);
        for (const std::vector<int>& hole : area.holes) mark(hole);
    }
    for (const std::vector<int>& line : lines) mark(line);
    return written;
}

std::string NothingWrittenText(std::string_view format, std::string_view takes) {
    return "\n\n     Keine Punkte f\xFCr " + std::string(format) + ": es nimmt " + std::string(takes) + " auf !";
}

std::string LeftOutNote(int leftOut, int of, std::string_view takes) {
    // Zero or a negative count gives no note; 2 of 10 gives "2 von 10 Punkten nicht geschrieben
    // (es nimmt ... auf)".
    if (leftOut <= 0) return std::string();
    return StrF("%d von %d Punkten nicht geschrieben (es nimmt ", leftOut, of) + std::string(takes) + " auf)";
}

bool RootClosed(std::string_view text, std::string_view localName) {
    if (const std::size_t start = text.find("<" + std::string(localName)); start != std::string_view::npos) {
        // An empty root written as one tag, <gpx ... />, ends where it starts.
        const std::size_t close = text.find('>', start);
        // Only the first start tag of the name is checked for closing itself. close lies past
        // start, so close - 1 stays inside the text.
        if (close != std::string_view::npos && text[close - 1] == '/') return true;
    }
    // From the end, where a whole file has it.
    for (std::size_t at = text.rfind("</"); at != std::string_view::npos;
         at = at == 0 ? std::string_view::npos : text.rfind("</", at - 1)) {
        const std::string_view rest = text.substr(at + 2);
        const std::size_t nameEnd = rest.find_first_of(" \t\r\n>");
        // A tag cut off before its ">" does not end the element.
        if (nameEnd == std::string_view::npos) continue;
        std::string_view name = rest.substr(0, nameEnd);
        // Drops a namespace prefix, so "kml:kml" becomes "kml".
        if (const std::size_t colon = name.find(':'); colon != std::string_view::npos) name.remove_prefix(colon + 1);
        const std::size_t close = rest.find_first_not_of(" \t\r\n", nameEnd);
        // Whitespace may sit between the name and '>': "</kml:kml >" counts, but a tag cut off
        // before its '>' does not.
        if (name == localName && close != std::string_view::npos && rest[close] == '>') return true;
    }
    return false;
}

std::string OptionOr(const FormatOptions& options, const std::string& name, const std::string& fallback) {
    const auto it = options.find(name);
    return it == options.end() ? fallback : it->second;
}

std::string oReadOptions::Extension() const {
    std::string ext = fileExtension;
    // Only ASCII A-Z are lowered; other bytes, such as code page 1252 letters, stay as written.
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return ext;
}

std::string DefaultExportName(const CFlaeche& project, std::string_view fallback) {
    std::string name = project.titel.empty() ? std::string(fallback) : project.titel;
    for (char& c : name)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    // "NORDFELD 2" becomes "Nordfeld 2"; a name that starts with a digit keeps that digit as its
    // first character.
    if (!name.empty() && name[0] >= 'a' && name[0] <= 'z') name[0] = static_cast<char>(name[0] - 'a' + 'A');
    return name;
}

std::string LocalDateText(std::time_t t) {
    std::tm local{};
    if (!localtime_r(&t, &local)) return {};
    // tm_mon counts from 0 and tm_year from 1900, hence the corrections. If localtime_r fails, the
    // text is empty.
    return StrF("%02d.%02d.%04d", local.tm_mday, local.tm_mon + 1, local.tm_year + 1900);
}

std::string TodayText() { return LocalDateText(std::time(nullptr)); }

void CReadProgress::Check(int count) {
    const auto now = std::chrono::steady_clock::now();
    // The zero time point marks the first call, which always reports; after that, a report needs
    // at least 100 ms since the one before.
    if (last_ != std::chrono::steady_clock::time_point{} && now - last_ < std::chrono::milliseconds(100)) return;
    last_ = now;
    options_.Progress(StrF("%d Punkte gelesen", count));
}

CToProject::CToProject(CFlaeche& project, int meridian) : project_(project), trans_(0, meridian), meridian_(meridian) {}

void CToProject::Convert(double lat, double lon, double h, double& x, double& y, double& hOut) {
    // A geographic project takes longitude as x and latitude as y, unchanged.
    x = lon, y = lat, hOut = h;
    if (project_.koorType == kGeographic) return;
    trans_.FromWgs84(project_.koorType, meridian_, lat, lon, h, x, y, hOut);
    // Keeps the meridian the transformation settled on, so later points of the file use it. The
    // project's automatic meridian is replaced once, by the first fixed value.
    meridian_ = trans_.meridian;  // fixed by the first point from now on
    if (project_.meridian == kAutoMeridian && meridian_ != kAutoMeridian) project_.meridian = meridian_;
}

CFromProject::CFromProject(const CFlaeche& project)
    : koorType_(project.koorType), meridian_(project.meridian), trans_(0, project.meridian) {}

void CFromProject::Convert(double x, double y, double h, double& lat, double& lon, double& hOut) {
    if (koorType_ == kGeographic) {
        // Geographic projects hold longitude in x and latitude in y, so the values are copied back
        // without conversion.
        lat = y, lon = x, hOut = h;
        return;
    }
    trans_.ToWgs84(koorType_, meridian_, x, y, h, lat, lon, hOut);
}

}  // namespace kuvo
