#include "formats/CoordinateList.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "base/DateTime.h"
#include "base/Text.h"
#include "formats/FormatSupport.h"
#include "geodesy/CoordText.h"
#include "geodesy/Trans.h"
#include "model/PointTypes.h"

namespace kuvo {
namespace {

// Output goes out in pieces of about this size, so a project of millions of
// points is never held twice in memory.
constexpr std::size_t kChunk = std::size_t{64} * 1024;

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

std::string Coordinate(double value, KoordSystem koorType) {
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
                f.tolPercent, f.inTolerance ? "innerhalb Toleranz" : "au\337erhalb Toleranz");
    else
        AppendF(out, "$TOLERANZ      %10.4f%10.1lf m/%.2lf%%  %s   \r\n", static_cast<double>(f.tolCode), f.tolArea,
                f.tolPercent, "                  ");
}

// The whole list in pieces to the sink.
void WriteList(const CFlaeche& f, int form, IByteSink& sink) {
    std::string out;
    out.reserve(kChunk + 1024);
    const bool status = form == kListStatus;
    if (status) {
        AppendTypeTable(out);
        AppendProjectData(out, f);
    }
    const int count = std::min<int>(f.Count(), static_cast<int>(f.Points().size()));
    int subtraction = 0;
    for (int i = 0; i < count; ++i) {
        const oPunkt& p = f.Points()[static_cast<std::size_t>(i)];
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
                if (i > 0 && f.Points().Record(static_cast<std::size_t>(i - 1)).type == kTypeAreaPoint) ++subtraction;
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
            sink.Write(out);
            out.clear();
        }
    }
    if (!out.empty()) sink.Write(out);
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

// The text after a keyword: the whole rest of the line ("Hof Meier",
// "Flur 3, Flurst\374ck 45/2"), without the blanks around it.
std::string RestAfter(const std::string& line, std::size_t keywordLength) {
    const std::size_t first = line.find_first_not_of(' ', keywordLength);
    if (first == std::string::npos) return std::string();
    return line.substr(first, line.find_last_not_of(' ') - first + 1);
}

void ReadKeyword(CFlaeche& f, const std::string& line) {
    const auto second = [&] { return GetField(line, ' ', 1); };
    if (StartsWith(line, "$PROJEKT")) {
        // The keyword and its blanks take 15 characters; a shorter line has no title.
        f.titel = line.size() > 15 ? line.substr(15) : std::string();
    } else if (StartsWith(line, "$DATUM")) {
        f.datum = second();
    } else if (StartsWith(line, "$BETRIEB")) {
        f.betrieb = RestAfter(line, 8);
    } else if (StartsWith(line, "$FLUR")) {
        f.flur = RestAfter(line, 5);
    } else if (StartsWith(line, "$SCHLAG")) {
        f.schlag = RestAfter(line, 7);
    } else if (StartsWith(line, "$REGNR")) {
        f.regNr = RestAfter(line, 6);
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
bool ReadPointLine(const std::string& line, KoordSystem koorType, CTrans& trans, oPunkt& p) {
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

    // A line of text is no point at 0/0: the coordinates must be numbers.
    const auto numbers = [&](int from, int to) {
        for (int k = from; k <= to; ++k)
            if (!StartsWithNumber(field(k))) return false;
        return true;
    };
    double x = 0, y = 0, h = 0;
    const std::string_view f1 = field(1);
    if (!f1.empty() && (f1[0] == '-' || f1[0] == '+') && fieldCount >= 6) {
        if (!numbers(1, 6)) return false;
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
        if (!numbers(1, 2)) return false;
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

}  // namespace

oReadResult ReadCoordinateList(std::string_view bytes, const oReadOptions&, CFlaeche& f) {
    f.datum = TodayText();
    // One transformation for the whole file: the first converted point fixes the zone.
    CTrans trans(2, kAutoMeridian);
    CLineReader lines(bytes);
    oPunkt p;
    oReadResult r;
    for (std::string line = lines.Next(); !line.empty(); line = lines.Next()) {
        if (line[0] == '#' || line.find_first_not_of(" \t") == std::string::npos) continue;
        if (line[0] == '$') {
            ReadKeyword(f, line);
            continue;
        }
        const bool point = ReadPointLine(line, f.koorType, trans, p);
        if (point) f.AddPoint(p, -1);
        r.Examined(point);
    }
    return r;
}

oWriteResult WriteCoordinateList(const CFlaeche& project, const ExportOptions& options, IByteSink& sink) {
    const std::string formName = OptionOr(options, "form", "status");
    int form;
    if (formName == "kurz")
        form = kListShort;
    else if (formName == "status")
        form = kListStatus;
    else
        return {false, "\n\n              Unbekannte Form \"" + formName + "\" (kurz oder status) !"};
    WriteList(project, form, sink);
    return {};
}

}  // namespace kuvo
