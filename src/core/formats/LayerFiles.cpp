#include "formats/LayerFiles.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "base/TagScan.h"
#include "base/Text.h"
#include "formats/FormatSupport.h"
#include "model/PointTypes.h"

namespace kuvo {
namespace {

constexpr double kSeparator = 900;  // an impossible latitude
// GNSMART's fixed header fields after the vertex count.
const char* const kGnsmartHeader = "%d 1 0x258025\r\n";

// Areas and lines form one kind of run; every other type is its own.
int RunKind(int type) {
    return type == kTypeAreaPoint || type == kTypeNewArea || type == kTypeLine || type == kTypeNewLine ? 0 : type;
}

}  // namespace

// The project is converted point by point rather than in place, so that
// neither it nor the user's undo step changes.
oWriteResult WriteLayerFile(const CFlaeche& project, const ExportOptions&, IByteSink& sink) {
    CFromProject toWgs(project);
    std::string out;
    int previous = -1;
    for (const oPunkt& p : project.Points()) {
        double lat, lon, h;
        toWgs.Convert(p.x, p.y, p.height, lat, lon, h);
        if (!std::isfinite(lat) || !std::isfinite(lon)) continue;
        if (p.type != previous) {
            // A line's start and its points are one run.
            if (!(previous == kTypeNewLine && p.type == kTypeLine)) AppendF(out, "900 %d\n", RunKind(p.type));
            previous = p.type;
        }
        AppendF(out, "%.7lf %.7lf\n", lat, lon);
    }
    sink.Write(out);
    return {};
}

oWriteResult WriteGnsmartFile(const CFlaeche& f, const ExportOptions&, IByteSink& sink) {
    CFromProject toWgs(f);
    std::string out, vertices;
    const std::size_t count = f.Points().size();
    for (std::size_t i = 0; i < count;) {
        const int type = f.Points().Record(i).type;
        if (type != kTypeNewArea && type != kTypeNewLine) {
            ++i;  // single points, holes and loose run points are not written
            continue;
        }
        const int member = type == kTypeNewArea ? kTypeAreaPoint : kTypeLine;
        std::size_t n = 1;
        while (i + n < count && f.Points().Record(i + n).type == member) ++n;
        vertices.clear();
        int written = 0;
        for (std::size_t k = i; k < i + n; ++k) {
            double lat, lon, h;
            toWgs.Convert(f.Points().Record(k).x, f.Points().Record(k).y, f.Points().Record(k).height, lat, lon, h);
            if (!std::isfinite(lat) || !std::isfinite(lon)) continue;
            AppendF(vertices, "%.6lf %.6lf\r\n", lat, lon);
            ++written;
        }
        // The count says how many vertex lines follow, so it is taken after
        // damaged points were left out.
        if (written > 0) {
            AppendF(out, kGnsmartHeader, written);
            out += vertices;
            out += "\r\n";
        }
        i += n;
    }
    sink.Write(out);
    return {};
}

oReadResult ReadLayerFile(std::string_view bytes, const oReadOptions& options, CFlaeche& f) {
    const bool asAreas = OptionOr(options.answers, "as", "flaeche") != "linie";
    const int first = asAreas ? kTypeNewArea : kTypeNewLine;
    const int following = asAreas ? kTypeAreaPoint : kTypeLine;
    int running = following;
    bool added = false;
    // The writer puts "900 0" between an area's start point and its other
    // points; such a separator continues the area instead of leaving the
    // start point behind as an area of its own.
    bool startedRun = false;  // the last separator was "900 0" and started a run
    int sinceSeparator = 0;
    // The command offers GNSMART files too; their header lines ("5 1 0x258025")
    // start a run instead of giving a vertex at their first two numbers.
    std::string ext = options.fileExtension;
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    const bool gnsmart = ext == "dat";
    // The project's zone when it has one, so the layer lands beside its points.
    CToProject toProject(f, options.meridian);
    CLineReader lines(bytes);
    oReadResult r;
    for (std::string line = lines.Next(); !line.empty(); line = lines.Next()) {
        if (Trim(line).empty()) continue;
        r.Examined(true);
        if (gnsmart) {
            const int fields = FieldCount(Trim(line), ' ');
            if (fields == 1 || fields == 3) {
                running = first;
                startedRun = false;
                continue;
            }
        }
        double lat, lon;
        ++r.unreadable;  // until the line is used
        if (ScanItems(line, lat, lon) != 2) continue;
        if (lat == kSeparator) {
            --r.unreadable;
            const bool continues = startedRun && lon == 0 && sinceSeparator == 1;
            startedRun = !continues && lon == 0;
            sinceSeparator = 0;
            if (!continues) running = first;
            continue;
        }
        double x, y, h;
        toProject.Convert(lat, lon, 0, x, y, h);
        if (!std::isfinite(x) || !std::isfinite(y)) continue;
        oPunkt p;
        p.x = x, p.y = y, p.height = 0;
        // An area needs its start point, also the first one of the file.
        p.type = asAreas && !added ? first : running;
        p.sats = 0, p.dop = 0, p.solution = 2, p.mode = 1, p.epochs = 1, p.time = 0, p.ref = -1;
        f.AddPoint(p);
        --r.unreadable;
        added = true;
        ++sinceSeparator;
        running = following;
    }
    return r;
}

}  // namespace kuvo
