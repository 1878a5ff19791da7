// kuvo-cli: the project computations for scripts and servers, without a window.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "CliUi.h"
#include "Record.h"
#ifdef KUVO_CLI_RENDER
#include "Render.h"
#endif
#include "base/CodePage.h"
#include "base/Version.h"
#include "formats/Registry.h"
#include "geodesy/Trans.h"
#include "measure/Reports.h"
#include "measure/Statistics.h"
#include "doc/AppState.h"
#include "doc/FormatCommands.h"
#include "doc/KuvoDoc.h"
#include "doc/ProjectData.h"

namespace {

using namespace kuvo;

// The usage text. It goes to stderr with status 2 on a usage error and to stdout for --help. The
// map verbs appear only when render support is compiled in.
const char* const kUsage =
    "Usage:\n"
    "  kuvo-cli info [--json] FILE      project overview and area information\n"
    "  kuvo-cli stats FILE              evaluation of a permanent point measurement\n"
    "  kuvo-cli convert IN OUT [--system geo|gk|utm] [--meridian N] [--option NAME=VALUE]...\n"
    "                                   read IN, optionally change the coordinate system,\n"
    "                                   write OUT (format from its extension); --option\n"
    "                                   answers a question the export asks in the program\n"
    "  kuvo-cli formats                 the formats that can be read and written\n"
    "  kuvo-cli project-data FILE.prj [--title T] [--farm T] [--district T] [--plot T]\n"
    "                  [--registration T] [--target AREA] [--rule 0-5]\n"
    "                                   the project's own data: printed without options,\n"
    "                                   else changed and the file saved; AREA is square\n"
    "                                   metres or hectares (\"2,05 ha\"), \"\" for none\n"
    "  kuvo-cli record DEVICE OUT.prj [--baud N] [--rate 1|5|10|30] [--seconds N]\n"
    "                  [--min-solution alle|dgps|float|fix] [--max-hdop X] [--min-sats N]\n"
    "                  [--system geo|gk|utm] [--meridian N] [--force]\n"
    "                                   record a GNSS receiver on a serial device (GGA\n"
    "                                   and GLL sentences, at most one position a second,\n"
    "                                   every --rate-th) into OUT.prj, appended when it\n"
    "                                   exists; the file is saved every 10 s and at the\n"
    "                                   end, after --seconds or on SIGINT/SIGTERM; exit\n"
    "                                   status 3 when the receiver goes away. Positions\n"
    "                                   below the minimum solution, above --max-hdop or\n"
    "                                   with fewer satellites are not recorded. A line\n"
    "                                   per point on a terminal. A file that opens\n"
    "                                   damaged is appended to only with --force; a file\n"
    "                                   another program writes is refused. Exit status 4\n"
    "                                   when nothing was recorded, with what arrived\n"
#ifdef KUVO_CLI_RENDER
    "  kuvo-cli render FILE OUT.png [--size WxH] [--scale N] [--view-code N] [--labels]\n"
    "                  [--server INDEX [--online]]\n"
    "                                   the map as a window of that size shows it; --scale\n"
    "                                   takes a denominator of the scale table (automatic\n"
    "                                   without), --view-code the colour coding bits;\n"
    "                                   --server draws the tiles of that row of the tile\n"
    "                                   server table under a geographic map (through the\n"
    "                                   tile cache; --online fetches every tile)\n"
    "  kuvo-cli print FILE OUT.pdf [--scale N] [--view-code N]\n"
    "                                   the map as \"Drucken\" prints it: one A4 landscape\n"
    "                                   page; at a fixed --scale 1 mm on paper is N mm\n"
    "                                   on the ground\n"
    "  kuvo-cli protocol FILE OUT.pdf   the measurement protocol (Messprotokoll): the\n"
    "                                   map at a scale that fits, the areas, the result\n"
    "                                   against the target area and the receiver quality\n"
#endif
    "  kuvo-cli --help | --version\n";

// Prints the message on stderr with the program's prefix and returns 1, the general error status.
int Fail(const std::string& message) {
    std::fprintf(stderr, "kuvo-cli: %s\n", message.c_str());
    return 1;
}

// Prints the usage on stderr and returns 2, the status of a wrong command line. RecordCommand gets
// this function as a callback.
int Usage() {
    std::fputs(kUsage, stderr);
    return 2;
}

// Opens a file as the program would and selects the whole project. Formats
// that the program only imports are read into the empty project.
// Errors and warnings name the file and, where the reader says it, the line.
bool Open(CKuvoDoc& doc, CCliUi& ui, const std::string& path) {
    // The format is looked up by the file's extension alone.
    const FormatEntry* format = FindFormat(ExtensionOf(path));
    // Cleared so that a message or line number left from an earlier read cannot be reported for
    // this file.
    doc.lastRead = {};
    // A format with a reader that does not open as a project is imported, and the import counts as
    // read only when ImportFile returns more than zero. Projects and unknown extensions go through
    // OnOpenDocument.
    const bool read =
        format && !format->opens && format->reader ? ImportFile(doc, *format, path) > 0 : doc.OnOpenDocument(path);
    const oReadResult& r = doc.lastRead;
    const std::string where = r.line > 0 ? path + ":" + std::to_string(r.line) : path;
    if (!read) {
        // The reader's own message is preferred over the last dialog message, and either is folded
        // to one line. With neither, a fixed fallback text is used.
        const std::string why = r.message.empty() ? ui.LastMessageLine() : MessageLine(r.message);
        Fail(where + ": " + (why.empty() ? "Kann Datei nicht \xC3\266ffnen !" : why));
        return false;
    }
    // A read that succeeded can still carry a message. It is printed as a warning, and the open
    // goes on.
    if (!r.message.empty()) std::fprintf(stderr, "kuvo-cli: %s: %s\n", where.c_str(), MessageLine(r.message).c_str());
    if (const std::string note = UnreadableNote(r); !note.empty())
        std::fprintf(stderr, "kuvo-cli: %s: %s\n", path.c_str(), Cp1252ToUtf8(note).c_str());
    if (!doc.openWarning.empty())
        std::fprintf(stderr, "kuvo-cli: %s: %s\n", path.c_str(), Cp1252ToUtf8(doc.openWarning).c_str());
    // The figures are refreshed after the selection, so area, perimeter and counts match it before
    // any command reads them.
    doc.project.SelectArea(0);
    doc.project.RefreshFigures();
    return true;
}

// Replaces every '|' with a newline. It is used on the overview text, where "A|B" becomes two
// lines.
std::string Lines(std::string text) {
    for (char& c : text)
        if (c == '|') c = '\n';
    return text;
}

// info takes one file and an optional --json, in any order. A second file is a usage error.
int Info(oAppState& app, const std::vector<std::string>& args) {
    bool json = false;
    std::string path;
    for (const std::string& a : args) {
        if (a == "--json")
            json = true;
        else if (path.empty())
            path = a;
        else
            return Usage();
    }
    if (path.empty()) return Usage();
    CCliUi ui;
    CKuvoDoc doc(app, ui);
    if (!Open(doc, ui, path)) return 1;
    CFlaeche& f = doc.project;
    if (json) {
        // Uses the stored line length when the figures are current, and computes it otherwise.
        const double lineLength = f.FiguresCurrent() ? f.MeasuredLineLength() : f.ComputeLineLength();
        // ordered_json keeps insertion order, so the keys appear in the output in the order they
        // are set here.
        nlohmann::ordered_json j;
        j["points"] = f.Count();
        j["areas"] = f.areaCount;
        j["lines"] = f.lineCount;
        j["subtraction_areas"] = f.subtractionCount;
        j["area_m2"] = f.area;
        j["perimeter_m"] = f.perimeter;
        j["line_length_m"] = lineLength;
        j["tolerance_m2"] = f.tolArea;
        j["tolerance_percent"] = f.tolPercent;
        j["in_tolerance"] = f.inTolerance;
        j["target_m2"] = f.soll;
        j["coordinate_system"] = f.koorType;
        j["meridian"] = f.meridian;
        // A project without points has no extent, only the empty bounds' markers.
        if (f.minX <= f.maxX && f.minY <= f.maxY)
            j["extent"] = {f.minX, f.minY, f.maxX, f.maxY};
        else
            j["extent"] = nullptr;
        // Texts are held in code page 1252 and are converted, since nlohmann's dump rejects
        // invalid UTF-8.
        j["title"] = Cp1252ToUtf8(f.titel);
        j["date"] = Cp1252ToUtf8(f.datum);
        j["farm"] = Cp1252ToUtf8(f.betrieb);
        j["district"] = Cp1252ToUtf8(f.flur);
        j["plot"] = Cp1252ToUtf8(f.schlag);
        j["registration"] = Cp1252ToUtf8(f.regNr);
        j["tolerance_rule"] = f.tolMode;
        // The file's version is a float; 4.2 should read 4.2, not 4.19999980926.
        j["version"] = std::round(static_cast<double>(f.version) * 1000) / 1000;
        std::cout << j.dump(2) << '\n';
        return 0;
    }
    // The overview is taken from the project as opened. The area info follows SelectArea and
    // Recompute, so it rests on fresh extent and figures.
    const std::string overview = ProjectOverviewText(f);
    f.SelectArea(0);
    f.Recompute(Remeasure::kExtentAndFigures);
    const std::string info = AreaInfoText(f);
    std::cout << Cp1252ToUtf8(Lines(overview)) << "\n\n" << Cp1252ToUtf8(info);
    return 0;
}

int Stats(oAppState& app, const std::vector<std::string>& args) {
    // stats takes exactly one file and no options.
    if (args.size() != 1) return Usage();
    CCliUi ui;
    CKuvoDoc doc(app, ui);
    if (!Open(doc, ui, args[0])) return 1;
    // The statistics are computed over the whole project and then written as text in the project's
    // coordinate system.
    const oPointStatistics s = ComputePointStatistics(doc.project);
    std::cout << Cp1252ToUtf8(PermanentPointText(doc.project, s, doc.project.koorType));
    return 0;
}

// Parses a decimal integer within -1000..1000. Empty text, trailing characters or a larger
// magnitude give nullopt. Callers narrow the range further where they need to.
std::optional<int> ParseInt(const std::string& text) {
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || v < -1000 || v > 1000) return std::nullopt;
    return static_cast<int>(v);
}

// convert accepts options before, between or after the two files. An option with no value after it
// falls to the usage error.
int Convert(oAppState& app, const std::vector<std::string>& args) {
    std::vector<std::string> files;
    std::optional<KoordSystem> system;
    std::optional<int> meridian;
    ExportOptions options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--system" && i + 1 < args.size()) {
            const std::string& v = args[++i];
            if (v == "geo")
                system = kGeographic;
            else if (v == "gk")
                system = kGaussKrueger;
            else if (v == "utm")
                system = kUtm;
            else
                return Fail("--system takes geo, gk or utm, not '" + v + "'");
        } else if (a == "--meridian" && i + 1 < args.size()) {
            meridian = ParseInt(args[++i]);
            if (!meridian) return Fail("--meridian takes whole degrees, not '" + args[i] + "'");
        } else if (a == "--option" && i + 1 < args.size()) {
            const std::string& v = args[++i];
            const std::size_t eq = v.find('=');
            // A value without '=' or with an empty name, such as "=x", is refused. An empty value,
            // such as "name=", is kept.
            if (eq == std::string::npos || eq == 0) return Fail("--option takes NAME=VALUE, not '" + v + "'");
            // When a name is given more than once, its last value wins.
            options[v.substr(0, eq)] = v.substr(eq + 1);
        } else if (a.rfind("--", 0) == 0) {
            return Usage();
        } else {
            files.push_back(a);
        }
    }
    if (files.size() != 2) return Usage();
    const std::string& in = files[0];
    const std::string& out = files[1];

    CCliUi ui;
    CKuvoDoc doc(app, ui);
    if (!Open(doc, ui, in)) return 1;

    // Converts only when an option asks for it. A meridian alone keeps the input's system; a
    // non-geographic system without --meridian gets the automatic meridian.
    if (system || meridian) {
        const KoordSystem oldKind = doc.project.koorType;
        const int oldMeridian = doc.project.meridian;
        doc.project.koorType = system.value_or(oldKind);
        if (doc.project.koorType != kGeographic) doc.project.meridian = meridian.value_or(kAutoMeridian);
        doc.ApplyCoordinateSystem(oldKind, oldMeridian, doc.settings.HeightText, doc.settings.HeightSymbol,
                                  doc.settings.LineBright);
    }

    // The output format depends on OUT's extension alone, whatever the input was.
    const std::string ext = ExtensionOf(out);
    bool written = false;
    if (ext == "prj") {
        written = doc.OnSaveDocument(out);
    } else if (const FormatEntry* f = FindFormat(ext); f && f->writer) {
        // Every --option name must belong to the chosen format, checked before anything is
        // written, so a misspelt name fails without touching OUT.
        for (const auto& option : options) {
            const std::string& name = option.first;
            const bool known = std::any_of(f->options.begin(), f->options.end(),
                                           [&](const ExportOption& o) { return name == o.name; });
            if (!known) return Fail("the ." + ext + " export has no option '" + name + "'");
        }
        const oWriteResult w = ExportFile(doc, *f, out, options);
        // A failed export that carries its own message reports it as one line. A failure without a
        // message falls through to the generic text below.
        if (!w.ok && !w.message.empty()) return Fail(out + ": " + MessageLine(w.message));
        // A note can come with a successful export and is printed as a warning.
        if (!w.note.empty()) std::fprintf(stderr, "kuvo-cli: %s: %s\n", out.c_str(), Cp1252ToUtf8(w.note).c_str());
        written = w.ok;
    } else {
        return Fail(out + ": no writer for the extension '." + ext + "'");
    }
    if (!written) {
        const std::string why = ui.LastMessageLine();
        return Fail(out + ": " + (why.empty() ? "Kann Datei nicht schreiben !" : why));
    }
    return 0;
}

#ifdef KUVO_CLI_RENDER
// The options of the map verbs; a picture also takes its size, labels and
// tiles. Returns the exit status on an error, -1 when the options are good.
int ParseMapOptions(const std::vector<std::string>& args, bool picture, std::vector<std::string>& files,
                    oRenderOptions& options) {
    // Options that take a value are recognised only when a value follows. Otherwise, and for the
    // picture-only options under print, they fall to the usage error.
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (picture && a == "--size" && i + 1 < args.size()) {
            const std::string& v = args[++i];
            int w = 0, h = 0;
            char rest = 0;
            // The trailing %c catches text after the height: "800x600px" reads three items and is
            // refused. Each side must lie in 1..20000.
            if (std::sscanf(v.c_str(), "%dx%d%c", &w, &h, &rest) != 2 || w < 1 || h < 1 || w > 20000 || h > 20000)
                return Fail("--size takes WIDTHxHEIGHT in pixels, not '" + v + "'");
            options.width = w;
            options.height = h;
        } else if (a == "--scale" && i + 1 < args.size()) {
            char* end = nullptr;
            // Any positive number is accepted here; !(x > 0) also refuses NaN. Whether the value
            // is in the scale table is checked later by ApplyMapOptions.
            options.scale = std::strtod(args[++i].c_str(), &end);
            if (*end != '\0' || !(options.scale > 0)) return Fail("--scale takes a denominator, not '" + args[i] + "'");
        } else if (a == "--view-code" && i + 1 < args.size()) {
            char* end = nullptr;
            // Base 0 lets the coding bits be given in decimal, in hex such as 0x1F, or in octal
            // such as 017.
            const long v = std::strtol(args[++i].c_str(), &end, 0);
            if (*end != '\0' || v < 0 || v > 255) return Fail("--view-code takes 0 to 255, not '" + args[i] + "'");
            options.viewCode = static_cast<int>(v);
        } else if (picture && a == "--labels") {
            options.labels = true;
        } else if (picture && a == "--server" && i + 1 < args.size()) {
            char* end = nullptr;
            const long v = std::strtol(args[++i].c_str(), &end, 10);
            // The row must lie in 0..99. Whether that row exists is checked when the server table
            // is loaded.
            if (*end != '\0' || v < 0 || v > 99)
                return Fail("--server takes a row of the tile server table, not '" + args[i] + "'");
            options.server = static_cast<int>(v);
        } else if (picture && a == "--online") {
            options.online = true;
        } else if (a.rfind("--", 0) == 0) {
            return Usage();
        } else {
            files.push_back(a);
        }
    }
    // Returns -1 for good options, because 0 and above are exit statuses. Exactly two files are
    // required.
    return files.size() == 2 ? -1 : Usage();
}

// render, print and protocol: open FILE, write the second file.
int MapCommand(oAppState& app, const std::vector<std::string>& args, const std::string& command) {
    std::vector<std::string> files;
    oRenderOptions options;
    // protocol takes no options at all, only FILE and OUT.
    if (command == "protocol") {
        for (const std::string& a : args) {
            if (a.rfind("--", 0) == 0) return Usage();
            files.push_back(a);
        }
        if (files.size() != 2) return Usage();
    } else if (const int status = ParseMapOptions(args, command == "render", files, options); status >= 0) {
        return status;
    }
    CCliUi ui;
    CKuvoDoc doc(app, ui);
    if (!Open(doc, ui, files[0])) return 1;
    // The verb picks the writer. Each writer returns an error text, empty on success.
    const std::string error = command == "render"  ? RenderToPng(doc, files[1], options)
                              : command == "print" ? PrintToPdf(doc, files[1], options)
                                                   : ProtocolToPdf(doc, files[1]);
    return error.empty() ? 0 : Fail(error);
}
#endif

// project-data: prints the project's own data, or changes them and saves.
int ProjectDataCommand(oAppState& app, const std::vector<std::string>& args) {
    std::string path;
    std::vector<std::pair<std::string, std::string>> changes;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Every argument starting with "--" takes the next argument as its value, even an empty
        // one. Unknown names are refused only in the loop below, after the file has been opened.
        if (a.rfind("--", 0) == 0) {
            if (i + 1 >= args.size()) return Usage();
            changes.emplace_back(a, args[++i]);
        } else if (path.empty()) {
            path = a;
        } else {
            return Usage();
        }
    }
    if (path.empty()) return Usage();
    // The project data are stored only in a project file, so other extensions are refused before
    // anything is opened.
    if (ExtensionOf(path) != "prj") return Fail(path + ": the project data are kept in a project file (.prj)");
    CCliUi ui;
    CKuvoDoc doc(app, ui);
    if (!Open(doc, ui, path)) return 1;
    oProjectData data = ProjectDataOf(doc.project);
    for (const auto& [option, value] : changes) {
        // Values arrive as UTF-8 and are stored in code page 1252.
        const std::string text = Utf8ToCp1252(value);
        if (option == "--title")
            data.titel = text;
        else if (option == "--farm")
            data.betrieb = text;
        else if (option == "--district")
            data.flur = text;
        else if (option == "--plot")
            data.schlag = text;
        else if (option == "--registration")
            data.regNr = text;
        else if (option == "--target") {
            // A bad value ends the run before any save, so a partial set of changes is never
            // written.
            if (!ParseTargetArea(text, data.soll))
                return Fail("--target takes square metres or hectares (\"20500\", \"2,05 ha\"), not '" + value + "'");
        } else if (option == "--rule") {
            const std::optional<int> rule = ParseInt(value);
            // The rule must lie in 0..kToleranceRuleCount-1, narrower than ParseInt's range.
            if (!rule || *rule < 0 || *rule >= kToleranceRuleCount)
                return Fail("--rule takes 0 to " + std::to_string(kToleranceRuleCount - 1) + ", not '" + value + "'");
            data.tolMode = *rule;
        } else {
            return Usage();
        }
    }
    // Without options, each field is printed on its own labelled line. A target of 0 or less
    // prints as none.
    if (changes.empty()) {
        const oProjectData& d = data;
        std::cout << "Titel: " << Cp1252ToUtf8(d.titel) << "\nBetrieb: " << Cp1252ToUtf8(d.betrieb)
                  << "\nFlur: " << Cp1252ToUtf8(d.flur) << "\nSchlag: " << Cp1252ToUtf8(d.schlag)
                  << "\nReg.-Nr.: " << Cp1252ToUtf8(d.regNr) << "\nSollfl\xC3\244che: "
                  << (d.soll > 0 ? Cp1252ToUtf8(TargetAreaText(d.soll)) + " m\xC2\xB2" : std::string("keine"))
                  << "\nToleranzregel: " << Cp1252ToUtf8(ToleranceRuleChoice(d.tolMode)) << '\n';
        return 0;
    }
    // SetProjectData returns false when the data are unchanged. Then nothing is saved, and the
    // status is 0.
    if (!SetProjectData(doc, data)) return 0;  // nothing differs: the file stays as it is
    if (!doc.OnSaveDocument(path)) {
        const std::string why = ui.LastMessageLine();
        return Fail(path + ": " + (why.empty() ? "Kann Datei nicht schreiben !" : why));
    }
    return 0;
}

// The project format is listed first. Each registered format that reads or writes follows with its
// export options; formats that do neither are skipped.
int ListFormats() {
    std::cout << "Kuvo Projekte (prj): read, write\n";
    for (const FormatEntry& f : Formats()) {
        const bool reads = f.reader != nullptr, writes = f.writer != nullptr;
        if (!reads && !writes) continue;
        std::cout << Cp1252ToUtf8(f.name) << " (" << f.extensions << "):" << (reads ? " read" : "")
                  << (reads && writes ? "," : "") << (writes ? " write" : "") << '\n';
        for (const ExportOption& o : f.options)
            std::cout << "    --option " << o.name << "=" << o.values << "  (default " << o.defaultValue << ")\n";
    }
    return 0;
}

}  // namespace

namespace {

// Dispatches on the first argument. Help and version are answered before the settings are read.
int Run(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) return Usage();
    const std::string command = args.front();
    args.erase(args.begin());
    // Help goes to stdout with status 0 and is followed by the format list, unlike the usage error
    // on stderr with status 2.
    if (command == "--help" || command == "-h" || command == "help") {
        std::fputs(kUsage, stdout);
        std::fputs("\nFormats and their export options:\n", stdout);
        return ListFormats();
    }
    if (command == "--version") {
        std::printf("kuvo-cli %s\n", VersionText().c_str());
        return 0;
    }
    // A batch run reads the user's settings but never rewrites them.
    oAppState app;
    app.programName = "kuvo-cli";
    app.persistSettings = false;
    // No undo history is kept for the commands of a batch run.
    app.keepUndo = false;
    // The settings are read once here and reach every command through app.
    ReadSettings(app.settings);
    if (command == "info") return Info(app, args);
    if (command == "stats") return Stats(app, args);
    if (command == "convert") return Convert(app, args);
    if (command == "formats") return ListFormats();
    if (command == "project-data") return ProjectDataCommand(app, args);
    // record gets Usage as a callback, so its own parser prints the same text.
    if (command == "record") return RecordCommand(app, args, Usage);
#ifdef KUVO_CLI_RENDER
    if (command == "render" || command == "print" || command == "protocol") return MapCommand(app, args, command);
#endif
    // An unknown command, or a map verb in a build without render support, shows the usage with
    // status 2.
    return Usage();
}

}  // namespace

int main(int argc, char** argv) {
    // Out of memory on a file too large for the machine: a message and a
    // failure status rather than an abort.
    try {
        // Run returns the chosen command's exit status. Any std::exception that escapes it is
        // caught below and ends with status 2, the same as a usage error.
        return Run(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kuvo-cli: %s\n", e.what());
        return 2;
    }
}
