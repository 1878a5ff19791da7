// kuvo-cli record: the port dialog's recording without a window, for a
// logger in a tractor cab or a box without a display.
#include "Record.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "CliUi.h"
#include "base/CodePage.h"
#include "base/Paths.h"
#include "doc/KuvoDoc.h"
#include "doc/Recording.h"
#include "formats/Registry.h"
#include "gnss/NmeaRecorder.h"
#include "gnss/SerialPort.h"

namespace kuvo {

namespace {

// The loop sleeps this long between polls, so queued positions are taken up several times a
// second.
constexpr auto kPollEvery = std::chrono::milliseconds(150);
// Interval of the periodic saves. If the process is killed outright, at most about this much
// recording is lost.
constexpr double kSaveEverySeconds = 10;

// Written by the signal handler and read by the main loop. volatile sig_atomic_t is the type the C
// standard lets a handler write.
volatile sig_atomic_t stopRequested = 0;

// Only sets the flag. The loop sees it at its next check, at most one poll interval later, then
// stops and saves.
void RequestStop(int) { stopRequested = 1; }

// Prints the message on stderr with the program's prefix and returns 1, so callers can write
// return Fail(...).
int Fail(const std::string& message) {
    std::fprintf(stderr, "kuvo-cli: %s\n", message.c_str());
    return 1;
}

// Parses a decimal whole number in [lo, hi]. Empty text, trailing characters or an out-of-range
// value give nullopt. Example: "4800" gives 4800, but "4800x" and "48 00" give nothing.
std::optional<long> WholeNumber(const std::string& text, long lo, long hi) {
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || v < lo || v > hi) return std::nullopt;
    return v;
}

double Seconds() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

// The parsed command line. Fields left at their defaults (baud 0, no system, no meridian) let the
// document's settings decide.
struct Options {
    std::string device, out;
    long baud = 0;
    int rate = 0;
    long seconds = 0;  // 0: until stopped
    oQualityGate gate;
    std::optional<KoordSystem> system;
    std::optional<int> meridian;
    bool force = false;  // append to a project that opened damaged
};

// 0 when the arguments are usable, else the exit status after the message.
int Parse(const std::vector<std::string>& args, Options& o, bool& usage) {
    std::vector<std::string> files;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Every option but --force takes a value. The branches below advance with args[++i] only
        // after the check after this one has made sure a value follows.
        const bool hasValue = i + 1 < args.size();
        if (a == "--force") {
            o.force = true;
            continue;
        }
        // An option in the last place, lacking its value, is a usage error. It is caught here,
        // before any branch could read past the end of args.
        if (a.rfind("--", 0) == 0 && a != "--" && !hasValue) {
            usage = true;
            return 2;
        }
        if (a == "--baud") {
            const auto v = WholeNumber(args[++i], 1, 10000000);
            if (!v || !IsSerialBaudRate(*v))
                return Fail("--baud takes 2400, 4800, 9600, 14400, 19200, 28800, 38400, 57600 or 115200, not '" +
                            args[i] + "'");
            o.baud = *v;
        } else if (a == "--rate") {
            const auto v = WholeNumber(args[++i], 1, 30);
            // The value must first lie in 1..30, and then be one of the four rates the recorder
            // offers.
            if (!v || (*v != 1 && *v != 5 && *v != 10 && *v != 30))
                return Fail("--rate takes 1, 5, 10 or 30, not '" + args[i] + "'");
            // A rate of 1 is stored as 0, the same as giving no --rate, so both keep every
            // position.
            o.rate = *v == 1 ? 0 : static_cast<int>(*v);
        } else if (a == "--seconds") {
            // The upper bound is ten years of 366 days in seconds. Zero is refused, because a
            // stored 0 means recording until stopped.
            const auto v = WholeNumber(args[++i], 1, 10L * 366 * 24 * 3600);
            if (!v) return Fail("--seconds takes a whole number of seconds, not '" + args[i] + "'");
            o.seconds = *v;
        } else if (a == "--min-solution") {
            // Matches case-insensitively against the four solution level texts. The index found, 0
            // to 3, becomes the gate's minimum solution. Example: "FIX" is lowered to "fix" and
            // takes that text's index.
            std::string v = args[++i];
            std::transform(v.begin(), v.end(), v.begin(), [](unsigned char c) { return std::tolower(c); });
            int level = -1;
            for (int k = 0; k < 4; ++k) {
                std::string name = kSolutionLevelTexts[k];
                std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
                if (v == name) level = k;
            }
            if (level < 0) return Fail("--min-solution takes alle, dgps, float or fix, not '" + args[i] + "'");
            o.gate.minSolution = level;
        } else if (a == "--max-hdop") {
            char* end = nullptr;
            const double v = std::strtod(args[++i].c_str(), &end);
            // strtod also accepts forms such as "inf" and "nan", which the finiteness check
            // refuses. The value must lie in (0, 1000].
            if (args[i].empty() || *end != '\0' || !std::isfinite(v) || v <= 0 || v > 1000)
                return Fail("--max-hdop takes a positive number, not '" + args[i] + "'");
            o.gate.maxHdop = v;
        } else if (a == "--min-sats") {
            const auto v = WholeNumber(args[++i], 1, 99);
            if (!v) return Fail("--min-sats takes a number of satellites from 1 to 99, not '" + args[i] + "'");
            o.gate.minSats = static_cast<int>(*v);
        } else if (a == "--system") {
            const std::string& v = args[++i];
            if (v == "geo")
                o.system = kGeographic;
            else if (v == "gk")
                o.system = kGaussKrueger;
            else if (v == "utm")
                o.system = kUtm;
            else
                return Fail("--system takes geo, gk or utm, not '" + v + "'");
        } else if (a == "--meridian") {
            // Whole degrees in -180..180. It is kept apart from --system so each option can be
            // given alone.
            const auto v = WholeNumber(args[++i], -180, 180);
            if (!v) return Fail("--meridian takes whole degrees, not '" + args[i] + "'");
            o.meridian = static_cast<int>(*v);
        } else if (a.rfind("--", 0) == 0) {
            usage = true;
            return 2;
        } else {
            files.push_back(a);
        }
    }
    // There must be exactly two positional arguments, DEVICE and OUT. A wrong count shows the
    // usage; a wrong extension on OUT gives an error of its own.
    if (files.size() != 2) {
        usage = true;
        return 2;
    }
    o.device = files[0];
    o.out = files[1];
    if (ExtensionOf(o.out) != "prj")
        return Fail(o.out + ": the recording is written as a project, OUT must end in .prj");
    return 0;
}

// The project the recording goes into: OUT.prj when it exists (the
// recording starts a new line behind what it holds), else a new one.
bool PrepareProject(CKuvoDoc& doc, CCliUi& ui, const Options& o) {
    // An existing OUT is opened and appended to; a missing one becomes a new project below.
    if (std::filesystem::exists(o.out)) {
        if (!doc.OnOpenDocument(o.out)) {
            const std::string why = ui.LastMessageLine();
            Fail(o.out + ": " + (why.empty() ? "Kann Datei nicht \xC3\266ffnen !" : why));
            return false;
        }
        // Every save rewrites the whole file from what was read: what stood
        // behind the damage would be gone.
        if (!doc.openWarning.empty() && !o.force) {
            Fail(o.out + ": " + Cp1252ToUtf8(doc.openWarning) +
                 "; recording into it would lose what stands behind the damage. Record into a new file, or "
                 "append anyway with --force");
            return false;
        }
        // Before appending, the whole project is selected and its extent and figures are
        // recomputed, so they start from what the file holds.
        doc.project.SelectArea(0);
        doc.project.Recompute(Remeasure::kExtentAndFigures);
        // Either option converts the points already in the file. The old kind and meridian are
        // kept so that ApplyCoordinateSystem can transform from them. A meridian alone keeps the
        // file's system.
        if (o.system || o.meridian) {
            const KoordSystem oldKind = doc.project.koorType;
            const int oldMeridian = doc.project.meridian;
            doc.project.koorType = o.system.value_or(oldKind);
            // A geographic target leaves the meridian as it was. For the other systems, a missing
            // --meridian means kAutoMeridian.
            if (doc.project.koorType != kGeographic) doc.project.meridian = o.meridian.value_or(kAutoMeridian);
            doc.ApplyCoordinateSystem(oldKind, oldMeridian, doc.settings.HeightText, doc.settings.HeightSymbol,
                                      doc.settings.LineBright);
        }
        return true;
    }
    // A new file takes its system from --system, and otherwise from the user's settings.
    const KoordSystem system = o.system.value_or(AsKoordSystem(doc.settings.KoordSystem));
    // A system named without a meridian takes the zone of the first position.
    const int meridian = o.meridian.value_or(o.system ? kAutoMeridian : doc.settings.ZentralMeridian);
    doc.settings.KoordSystem = system;
    doc.settings.ZentralMeridian = meridian;
    doc.project.koorType = system;
    // Geographic coordinates need no central meridian, so the project gets the automatic marker.
    doc.project.meridian = system == kGeographic ? kAutoMeridian : meridian;
    doc.project.titel = StemOf(o.out);
    doc.SetModified();  // so that the file exists even when nothing came
    return true;
}

// Saves to OUT. On failure it prints the UI's last message, or a fallback text, and returns false;
// the caller decides whether the run goes on.
bool Save(CKuvoDoc& doc, CCliUi& ui, const std::string& out) {
    if (doc.OnSaveDocument(out)) return true;
    const std::string why = ui.LastMessageLine();
    Fail(out + ": " + (why.empty() ? "Kann Datei nicht schreiben !" : why));
    return false;
}

// Prints one appended point as a table row. The index comes from the recorder and is checked
// against the point count before it is used.
void PrintPoint(const CKuvoDoc& doc, const oAppendedPoint& a) {
    if (a.index < 0 || a.index >= doc.project.Count()) return;
    const oPunkt& p = doc.project.Points()[static_cast<std::size_t>(a.index)];
    const bool geographic = doc.project.koorType == kGeographic;
    // Geographic coordinates are degrees and get eight decimals; projected ones are metres and get
    // three. The row number counts from 1.
    std::printf(geographic ? "%7d  %s  x %.8f  y %.8f  h %.3f  sats %d  hdop %.1f  solution %d%s%s\n"
                           : "%7d  %s  x %.3f  y %.3f  h %.3f  sats %d  hdop %.1f  solution %d%s%s\n",
                a.index + 1, Cp1252ToUtf8(p.code.str()).c_str(), p.x, p.y, static_cast<double>(p.height), p.sats,
                static_cast<double>(p.dop), p.solution, a.averaged ? "  averaged as " : "",
                a.averaged ? Cp1252ToUtf8(p.name.str()).c_str() : "");
    // Flushed after every point, so each row appears as soon as it is recorded.
    std::fflush(stdout);
}

}  // namespace

int RecordCommand(oAppState& app, const std::vector<std::string>& args, int (*usage)()) {
    Options o;
    bool wantsUsage = false;
    // Parse returns 0 for usable arguments. A usage error returns the status of the given usage
    // callback; any other error returns its own status.
    if (const int status = Parse(args, o, wantsUsage); status != 0) return wantsUsage ? usage() : status;

    CCliUi ui;
    app.programName = "kuvo-cli record";
    CKuvoDoc doc(app, ui);
    // The file is this recording's for as long as it runs: a second writer
    // would drop the points of one of the two.
    doc.holdClaim = true;
    // OUT is claimed before anything is read or written. A file that another writer holds ends the
    // run, naming that holder.
    if (!doc.ClaimFile(o.out))
        return Fail(o.out + ": " + Cp1252ToUtf8("wird gerade von " + Utf8ToCp1252(doc.ClaimHolder()) + " geschrieben"));
    // This is taken before PrepareProject, which does not create the file. A new project is
    // therefore saved once, right after the receiver opens.
    const bool newFile = !std::filesystem::exists(o.out);
    if (!PrepareProject(doc, ui, o)) return 1;
    // The baud rate is --baud if given; otherwise the settings' rate when it is a serial rate;
    // otherwise 4800.
    const long baud = o.baud ? o.baud : IsSerialBaudRate(doc.settings.COMBaud) ? doc.settings.COMBaud : 4800;

    CRecording rec(doc);
    // The gate is set before Start, so even the first positions are filtered.
    rec.SetGate(o.gate);
    // Start opens the device. On failure, the recorder's message is converted from code page 1252
    // for stderr.
    if (!rec.Start(o.device, static_cast<int>(baud), o.rate))
        return Fail(o.device + ": " + Cp1252ToUtf8(rec.Message()));
    // A file that cannot be written should say so now, not after the first
    // ten seconds in the field.
    if (newFile && !Save(doc, ui, o.out)) return 1;

    // A second Ctrl+C ends a save that hangs.
    struct sigaction action {};
    action.sa_handler = RequestStop;
    // SA_RESETHAND puts the default action back once the handler has run. That is what lets a
    // second signal end the process.
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);

    // Point rows are printed only when stdout is a terminal, so redirected output carries none of
    // them.
    const bool terminal = ::isatty(STDOUT_FILENO) == 1;
    const double start = Seconds();
    double lastSave = start;
    bool warned = false;
    int status = 0;
    // Each turn polls, reports, checks the end conditions, saves when due and sleeps. A signal is
    // seen at the next check of the loop condition.
    while (!stopRequested) {
        const oRecordingPoll r = rec.Poll();
        if (terminal)
            for (const oAppendedPoint& a : r.appended) PrintPoint(doc, a);
        // The recorder stopped on its own. The loop ends with status 3, and the file is still
        // saved below.
        if (r.stopped) {
            std::fprintf(stderr, "kuvo-cli: %s\n", Cp1252ToUtf8(rec.Message()).c_str());
            status = kExitReceiverGone;
            break;
        }
        // The gate's warning once for each stretch of blocked positions.
        const std::string warning = rec.WarningText();
        if (!warning.empty() && !warned) std::fprintf(stderr, "kuvo-cli: %s\n", Cp1252ToUtf8(warning).c_str());
        // warned follows whether a warning is showing, so a warning is printed again only after a
        // poll without one.
        warned = !warning.empty();

        const double now = Seconds();
        // Time comes from the steady clock, so a change of the system clock neither cuts the
        // recording short nor stretches it.
        if (o.seconds > 0 && now - start >= static_cast<double>(o.seconds)) break;
        // Saves at most every kSaveEverySeconds and only when something changed. A failed save is
        // reported, but recording goes on and the timer restarts.
        if (now - lastSave >= kSaveEverySeconds) {
            if (doc.IsModified()) Save(doc, ui, o.out);
            lastSave = now;
        }
        std::this_thread::sleep_for(kPollEvery);
    }
    rec.Stop();
    // One more poll after Stop takes up the positions still queued, so they reach the final save.
    rec.Poll();  // what is still queued
    // A failed final save gives status 1, unless an earlier status, such as receiver gone, is
    // already set.
    if (doc.IsModified() && !Save(doc, ui, o.out) && status == 0) status = 1;
    // A recording of nothing is no success: say what came instead.
    if (rec.Points() == 0 && status == 0) {
        // The recorder's text is built for the current time and explains what arrived instead of
        // points.
        std::fprintf(stderr, "kuvo-cli: %s: nothing recorded: %s\n", o.out.c_str(),
                     Cp1252ToUtf8(rec.Recorder().NothingRecordedText(Seconds())).c_str());
        status = kExitNothingRecorded;
    }
    return status;
}

}  // namespace kuvo
