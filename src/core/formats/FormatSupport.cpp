#include "formats/FormatSupport.h"

#include <sys/stat.h>

#include <cctype>
#include <ctime>
#include <filesystem>

#include "base/AtomicFile.h"
#include "base/Text.h"
#include "doc/KuvoDoc.h"

namespace kuvo {

const char* const kMsgNoPoints = "\n\n\nKeine Punkte vorhanden!";
const char* const kMsgCannotOpen = "\n\n              Kann Datei nicht \xF6" "ffnen !";
const char* const kMsgCannotWrite = "\n\n              Kann Datei nicht schreiben !";
const char* const kAskOverwrite = "\xDC" "berschreiben der vorhandenen Datei?";

std::string OptionOr(const ExportOptions& options, const std::string& name, const std::string& fallback) {
    const auto it = options.find(name);
    return it == options.end() ? fallback : it->second;
}

std::string DefaultExportName(const CFlaeche& project, std::string_view fallback) {
    std::string name = project.titel.empty() ? std::string(fallback) : project.titel;
    for (char& c : name)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (!name.empty() && name[0] >= 'a' && name[0] <= 'z') name[0] = static_cast<char>(name[0] - 'a' + 'A');
    return name;
}

bool ChooseExportFile(CKuvoDoc& doc, const std::string& filter, const std::string& defaultName, std::string& path) {
    if (doc.project.count == 0) {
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

bool WriteFileAtomically(const std::string& path, std::string_view content) {
    AtomicFile file(path);
    file.Write(content);
    return file.Commit();
}

namespace {
std::string DateText(const std::tm& t) {
    return StrF("%02d.%02d.%04d", t.tm_mday, t.tm_mon + 1, t.tm_year + 1900);
}
}  // namespace

std::string TodayText() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return DateText(local);
}

std::string FileDateText(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return {};
    std::tm local{};
    if (!localtime_r(&st.st_mtime, &local)) return {};
    return DateText(local);
}

CToProject::CToProject(CFlaeche& project, int meridian) : project_(project), trans_(0, meridian), meridian_(meridian) {}

void CToProject::Convert(double lat, double lon, double h, double& x, double& y, double& hOut) {
    x = lon, y = lat, hOut = h;
    if (project_.koorType == kGeographic) return;
    trans_.FromWgs84(project_.koorType, meridian_, lat, lon, h, x, y, hOut);
    meridian_ = trans_.meridian;  // fixed by the first point from now on
    if (project_.meridian == kAutoMeridian && meridian_ != kAutoMeridian) project_.meridian = meridian_;
}

CFromProject::CFromProject(const CFlaeche& project)
    : koorType_(project.koorType), meridian_(project.meridian), trans_(0, project.meridian) {}

void CFromProject::Convert(double x, double y, double h, double& lat, double& lon, double& hOut) {
    if (koorType_ == kGeographic) {
        lat = y, lon = x, hOut = h;
        return;
    }
    trans_.ToWgs84(koorType_, meridian_, x, y, h, lat, lon, hOut);
}

CImportBusy::CImportBusy() : previous_(AppFlags().writing) { AppFlags().writing = true; }
CImportBusy::~CImportBusy() { AppFlags().writing = previous_; }

void SetReloadSource(CKuvoDoc& doc, const std::string& path, const std::string& kind) {
    const std::size_t slash = path.find_last_of('/');
    doc.filePath = path;
    doc.fileFolder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    doc.fileExt = kind;
}

}  // namespace kuvo
