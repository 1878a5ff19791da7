/*
 * Writes a project as a DXF drawing in one pass. WriteDxf sends the header, tables, blocks and
 * entities sections, in that order, through one CDxfWriter. The writer's buffer collects every
 * group and hands it to the sink in pieces of about 64 KiB. The section helpers only append
 * groups, so the final Flush in WriteDxf is what puts the tail of the file into the sink. The
 * entities section walks the point records three times: first area polylines, then subtraction
 * polylines, then a circle and a label for each single point.
 */
#include "formats/Dxf.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <string_view>

#include "model/PointTypes.h"

namespace kuvo {

namespace {

// Layer names written both into the LAYER table and into each entity's group 8; the table and the
// entities agree only because both use these constants.
const char* const kLayerArea = "Fl\344che";
const char* const kLayerProjectName = "Projektname";
const char* const kLayerSpecialPoints = "Sonderpunkte";
const char* const kLayerAreaInfo = "Fl\344cheninfos";

// Groups into a buffer that goes out in large pieces; a project of a
// million points then costs a few hundred writes, not millions.
class CDxfWriter {
public:
    // Group flushes only after appending, so the buffer can pass kFlushSize by one group; the
    // extra 4096 bytes of reserve leave room for that group.
    explicit CDxfWriter(IByteSink& sink) : sink_(sink) { buffer_.reserve(kFlushSize + 4096); }

    // The code right-aligned in three characters ("  0", " 10", "999").
    void Group(int code, std::string_view value) {
        char text[16];
        const auto res = std::to_chars(text, text + sizeof text, code);
        const std::size_t n = static_cast<std::size_t>(res.ptr - text);
        // Codes of more than three digits are written without padding. For code 8, to_chars gives
        // one character, so two spaces come first: "  8".
        if (n < 3) buffer_.append(3 - n, ' ');
        buffer_.append(text, n);
        buffer_ += "\r\n";
        buffer_ += value;
        buffer_ += "\r\n";
        // Flushing after the append means one group can push the buffer past kFlushSize before it
        // goes out.
        if (buffer_.size() >= kFlushSize) Flush();
    }
    void Int(int code, int value) {
        char text[16];
        const auto res = std::to_chars(text, text + sizeof text, value);
        Group(code, std::string_view(text, static_cast<std::size_t>(res.ptr - text)));
    }
    // "%.<precision>lf" without depending on the locale.
    void Real(int code, double value, int precision = 3) {
        char text[400];  // the largest double in fixed notation has 309 digits
        // to_chars always writes '.' as the decimal point. With the default precision, 12.3456
        // becomes "12.346".
        const auto res = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, precision);
        Group(code, std::string_view(text, static_cast<std::size_t>(res.ptr - text)));
    }
    // Skips the flush check. WriteEntities uses it only for the final line break, which the
    // caller's Flush then sends.
    void Text(std::string_view text) { buffer_ += text; }

    void Flush() {
        // Nothing flushes on destruction, so a writer dropped without this call loses whatever is
        // still buffered.
        sink_.Write(buffer_);
        buffer_.clear();
    }

private:
    static constexpr std::size_t kFlushSize = 1 << 16;
    IByteSink& sink_;
    std::string buffer_;
};

// One header group whose value is already text; WriteHeader writes it as it stands.
struct FixedGroup {
    int code;
    const char* value;
};

// The header variables after $LIMMAX, as AutoCAD release 12 wrote them.
constexpr FixedGroup kHeaderVariables[] = {
    {9, "$ORTHOMODE"},
    {70, "0"},
    {9, "$REGENMODE"},
    {70, "1"},
    {9, "$FILLMODE"},
    {70, "1"},
    {9, "$QTEXTMODE"},
    {70, "0"},
    {9, "$MIRRTEXT"},
    {70, "1"},
    {9, "$DRAGMODE"},
    {70, "2"},
    {9, "$LTSCALE"},
    {40, "1.0"},
    {9, "$OSMODE"},
    {70, "1"},
    {9, "$ATTMODE"},
    {70, "1"},
    {9, "$TEXTSIZE"},
    {40, "15.0"},
    {9, "$TRACEWID"},
    {40, "1.0"},
    {9, "$TEXTSTYLE"},
    {7, "STANDARD"},
    {9, "$CLAYER"},
    {8, "0"},
    {9, "$CELTYPE"},
    {6, "BYLAYER"},
    {9, "$CECOLOR"},
    {62, "256"},
    {9, "$DIMSCALE"},
    {40, "1.0"},
    {9, "$DIMASZ"},
    {40, "2.5"},
    {9, "$DIMEXO"},
    {40, "0.625"},
    {9, "$DIMDLI"},
    {40, "3.75"},
    {9, "$DIMRND"},
    {40, "0.0"},
    {9, "$DIMDLE"},
    {40, "0.0"},
    {9, "$DIMEXE"},
    {40, "1.25"},
    {9, "$DIMTP"},
    {40, "0.0"},
    {9, "$DIMTM"},
    {40, "0.0"},
    {9, "$DIMTXT"},
    {40, "2.5"},
    {9, "$DIMCEN"},
    {40, "2.5"},
    {9, "$DIMTSZ"},
    {40, "0.0"},
    {9, "$DIMTOL"},
    {70, "0"},
    {9, "$DIMLIM"},
    {70, "0"},
    {9, "$DIMTIH"},
    {70, "0"},
    {9, "$DIMTOH"},
    {70, "0"},
    {9, "$DIMSE1"},
    {70, "0"},
    {9, "$DIMSE2"},
    {70, "0"},
    {9, "$DIMTAD"},
    {70, "1"},
    {9, "$DIMZIN"},
    {70, "8"},
    {9, "$DIMBLK"},
    {1, ""},
    {9, "$DIMASO"},
    {70, "1"},
    {9, "$DIMSHO"},
    {70, "1"},
    {9, "$DIMPOST"},
    {1, ""},
    {9, "$DIMAPOST"},
    {1, ""},
    {9, "$DIMALT"},
    {70, "0"},
    {9, "$DIMALTD"},
    {70, "4"},
    {9, "$DIMALTF"},
    {40, "0.0394"},
    {9, "$DIMLFAC"},
    {40, "1.0"},
    {9, "$DIMTOFL"},
    {70, "1"},
    {9, "$DIMTVP"},
    {40, "0.0"},
    {9, "$DIMTIX"},
    {70, "0"},
    {9, "$DIMSOXD"},
    {70, "0"},
    {9, "$DIMSAH"},
    {70, "0"},
    {9, "$DIMBLK1"},
    {1, ""},
    {9, "$DIMBLK2"},
    {1, ""},
    {9, "$DIMSTYLE"},
    {2, "STANDARD"},
    {9, "$DIMCLRD"},
    {70, "0"},
    {9, "$DIMCLRE"},
    {70, "0"},
    {9, "$DIMCLRT"},
    {70, "0"},
    {9, "$DIMTFAC"},
    {40, "1.0"},
    {9, "$DIMGAP"},
    {40, "0.625"},
    {9, "$LUNITS"},
    {70, "2"},
    {9, "$LUPREC"},
    {70, "4"},
    {9, "$SKETCHINC"},
    {40, "1.0"},
    {9, "$FILLETRAD"},
    {40, "10.0"},
    {9, "$AUNITS"},
    {70, "0"},
    {9, "$AUPREC"},
    {70, "0"},
    {9, "$MENU"},
    {1, "."},
    {9, "$ELEVATION"},
    {40, "0.0"},
    {9, "$PELEVATION"},
    {40, "0.0"},
    {9, "$THICKNESS"},
    {40, "0.0"},
    {9, "$LIMCHECK"},
    {70, "0"},
    {9, "$BLIPMODE"},
    {70, "0"},
    {9, "$CHAMFERA"},
    {40, "10.0"},
    {9, "$CHAMFERB"},
    {40, "10.0"},
    {9, "$SKPOLY"},
    {70, "0"},
    {9, "$ANGBASE"},
    {50, "0.0"},
    {9, "$ANGDIR"},
    {70, "0"},
    {9, "$PDMODE"},
    {70, "0"},
    {9, "$PDSIZE"},
    {40, "0.0"},
    {9, "$PLINEWID"},
    {40, "0.0"},
    {9, "$COORDS"},
    {70, "1"},
    {9, "$SPLFRAME"},
    {70, "0"},
    {9, "$SPLINETYPE"},
    {70, "6"},
    {9, "$SPLINESEGS"},
    {70, "8"},
    {9, "$ATTDIA"},
    {70, "0"},
    {9, "$ATTREQ"},
    {70, "1"},
    {9, "$HANDLING"},
    {70, "1"},
    {9, "$SURFTAB1"},
    {70, "6"},
    {9, "$SURFTAB2"},
    {70, "6"},
    {9, "$SURFTYPE"},
    {70, "6"},
    {9, "$SURFU"},
    {70, "6"},
    {9, "$SURFV"},
    {70, "6"},
    {9, "$UCSNAME"},
    {2, ""},
    {9, "$UCSORG"},
    {10, "0.0"},
    {20, "0.0"},
    {30, "0.0"},
    {9, "$UCSXDIR"},
    {10, "1.0"},
    {20, "0.0"},
    {30, "0.0"},
    {9, "$UCSYDIR"},
    {10, "0.0"},
    {20, "1.0"},
    {30, "0.0"},
    {9, "$PUCSNAME"},
    {2, ""},
    {9, "$PUCSORG"},
    {10, "0.0"},
    {20, "0.0"},
    {30, "0.0"},
    {9, "$PUCSXDIR"},
    {10, "1.0"},
    {20, "0.0"},
    {30, "0.0"},
    {9, "$PUCSYDIR"},
    {10, "0.0"},
    {20, "1.0"},
    {30, "0.0"},
    {9, "$USERI1"},
    {70, "0"},
    {9, "$USERI2"},
    {70, "0"},
    {9, "$USERI3"},
    {70, "0"},
    {9, "$USERI4"},
    {70, "0"},
    {9, "$USERI5"},
    {70, "0"},
    {9, "$USERR1"},
    {40, "0.0"},
    {9, "$USERR2"},
    {40, "0.0"},
    {9, "$USERR3"},
    {40, "0.0"},
    {9, "$USERR4"},
    {40, "0.0"},
    {9, "$USERR5"},
    {40, "0.0"},
    {9, "$WORLDVIEW"},
    {70, "1"},
    {9, "$SHADEDGE"},
    {70, "3"},
    {9, "$SHADEDIF"},
    {70, "70"},
    {9, "$TILEMODE"},
    {70, "1"},
    {9, "$MAXACTVP"},
    {70, "48"},
    {9, "$PLIMCHECK"},
    {70, "0"},
    {9, "$PEXTMAX"},
    {10, "1.000000E+020"},
    {20, "1.000000E+020"},
    {30, "1.000000E+020"},
    {9, "$PEXTMIN"},
    {10, "-1.000000E+020"},
    {20, "-1.000000E+020"},
    {30, "-1.000000E+020"},
    {9, "$PLIMMIN"},
    {10, "0.0"},
    {20, "0.0"},
    {9, "$PLIMMAX"},
    {10, "420.0"},
    {20, "297.0"},
    {9, "$UNITMODE"},
    {70, "0"},
    {9, "$VISRETAIN"},
    {70, "1"},
    {9, "$PLINEGEN"},
    {70, "0"},
    {9, "$PSLTSCALE"},
    {70, "1"},
};

// The extent (EXTMIN/EXTMAX) comes from the parameters, while the limits (LIMMIN/LIMMAX) come from
// the project's stored bounds with the same margins. With minX 1000 and maxX 1200, the x limits
// run from 998.000 to 1205.000.
void WriteHeader(CDxfWriter& w, const CFlaeche& f, double west, double east, double south, double north, double lowest,
                 double highest) {
    w.Group(0, "SECTION");
    w.Group(2, "HEADER");
    w.Group(9, "$ACADVER");
    w.Group(1, "AC1009");
    w.Group(999, "Kuvo");
    // The number goes after the 8 characters of "Version ", in fixed notation with two decimals: a
    // version of 3.5 gives "Version 3.50".
    char version[64] = "Version ";
    const auto res = std::to_chars(version + 8, version + sizeof version, static_cast<double>(f.version),
                                   std::chars_format::fixed, 2);
    w.Group(999, std::string_view(version, static_cast<std::size_t>(res.ptr - version)));
    w.Group(9, "$INSBASE");
    w.Group(10, "0.0");
    w.Group(20, "0.0");
    w.Group(30, "0.0");
    w.Group(9, "$EXTMIN");
    w.Real(10, west);
    w.Real(20, south);
    w.Real(30, lowest);
    w.Group(9, "$EXTMAX");
    w.Real(10, east);
    w.Real(20, north);
    w.Real(30, highest);
    w.Group(9, "$LIMMIN");
    w.Real(10, f.minX - 2);
    w.Real(20, f.minY - 2);
    w.Group(9, "$LIMMAX");
    w.Real(10, f.maxX + 5);
    w.Real(20, f.maxY + 5);
    // The fixed variables follow $LIMMAX in table order.
    for (const FixedGroup& g : kHeaderVariables) w.Group(g.code, g.value);
    w.Group(0, "ENDSEC");
}

// Declares the single line type CONTINUOUS, which every layer entry refers to, and then the
// layers. The flags choose which of the three optional layers exist.
void WriteTables(CDxfWriter& w, bool projectName, bool specialPoints, bool areaInfo) {
    w.Group(0, "SECTION");
    w.Group(2, "TABLES");
    w.Group(0, "TABLE");
    w.Group(2, "LTYPE");
    w.Int(70, 1);
    w.Group(0, "LTYPE");
    w.Group(2, "CONTINUOUS");
    w.Int(70, 0);
    w.Group(3, "Solid line");
    w.Int(72, 65);
    w.Int(73, 0);
    w.Group(40, "0.0");
    w.Group(0, "ENDTAB");

    w.Group(0, "TABLE");
    w.Group(2, "LAYER");
    // Group 70 carries the number of layer entries: with all three flags set, as WriteDxf passes
    // them, 1 + 1 + 1 + 1 = 4.
    w.Int(70, 1 + int(projectName) + int(specialPoints) + int(areaInfo));
    auto layer = [&](const char* name, int colour) {
        w.Group(0, "LAYER");
        w.Group(2, name);
        w.Int(70, 0);
        w.Int(62, colour);
        w.Group(6, "CONTINUOUS");
    };
    layer(kLayerArea, 7);
    if (projectName) layer(kLayerProjectName, 5);
    if (specialPoints) layer(kLayerSpecialPoints, 1);
    if (areaInfo) layer(kLayerAreaInfo, 5);
    w.Group(0, "ENDTAB");
    w.Group(0, "ENDSEC");
}

// Writes a model-space block and a paper-space block, both empty and both on the given layer; only
// the paper-space block carries group 67 set to 1.
void WriteBlocks(CDxfWriter& w, const char* layer) {
    w.Group(0, "SECTION");
    w.Group(2, "BLOCKS");
    w.Group(0, "BLOCK");
    w.Group(8, layer);
    w.Group(2, "$MODEL_SPACE");
    w.Int(70, 0);
    w.Group(10, "0.0");
    w.Group(20, "0.0");
    w.Group(30, "0.0");
    w.Group(3, "$MODEL_SPACE");
    w.Group(1, "");
    w.Group(0, "ENDBLK");
    w.Group(8, layer);
    w.Group(0, "BLOCK");
    w.Int(67, 1);
    w.Group(8, layer);
    w.Group(2, "$PAPER_SPACE");
    w.Int(70, 0);
    w.Group(10, "0.0");
    w.Group(20, "0.0");
    w.Group(30, "0.0");
    w.Group(3, "$PAPER_SPACE");
    w.Group(1, "");
    w.Group(0, "ENDBLK");
    w.Group(0, "ENDSEC");
}

// One polyline vertex on the area layer, with three decimals. It belongs to the POLYLINE begun
// last, which ends at the next SEQEND.
void WriteVertex(CDxfWriter& w, const oPunkt& p) {
    w.Group(0, "VERTEX");
    w.Group(8, kLayerArea);
    w.Real(10, p.x);
    w.Real(20, p.y);
    w.Real(30, p.height);
}

// Group 66 set to 1 announces that VERTEX entities follow. Each call must be matched by a SEQEND
// group after its vertices.
void BeginPolyline(CDxfWriter& w) {
    w.Group(0, "POLYLINE");
    w.Group(8, kLayerArea);
    w.Int(66, 1);
    w.Int(70, 1);  // closed
}

void WriteEntities(CDxfWriter& w, const CFlaeche& f) {
    // Taking the smaller of the point count and the record store keeps both type() and point()
    // within the stored records.
    const int count = std::min(f.Count(), static_cast<int>(f.Points().size()));
    auto type = [&](int i) { return f.Points().Record(static_cast<std::size_t>(i)).type; };
    auto point = [&](int i) { return f.Point(i); };

    w.Group(0, "SECTION");
    w.Group(2, "ENTITIES");

    // Areas: each from its type-16 point over the type-0 points up to the
    // next type-16 point. Type-0 runs without a start point are no area.
    int i = 0;
    // At most areaCount polylines are written, and i carries on from where the last area stopped,
    // so no new-area point starts more than one area. With types new-area, area, area,
    // subtraction, area, new-area, area, the first polyline gets points 0, 1, 2 and 4, and the
    // second gets points 5 and 6.
    for (int n = 0; n < f.areaCount; ++n) {
        while (i < count && type(i) != kTypeNewArea) ++i;
        if (i >= count) break;  // areaCount no longer matches the points
        BeginPolyline(w);
        WriteVertex(w, point(i));
        // Points of other types inside an area's run are skipped without ending it; subtraction
        // points are left to the next pass.
        for (++i; i < count && type(i) != kTypeNewArea; ++i)
            if (type(i) == kTypeAreaPoint) WriteVertex(w, point(i));
        w.Group(0, "SEQEND");
    }

    // Subtraction areas: one walk over the whole sequence; a run of type-8
    // points ends at the next type-0 or type-16 point. Every run found is
    // written and none is empty, whatever range subtractionCount was counted
    // over.
    i = 0;
    while (true) {
        while (i < count && type(i) != kTypeSubtraction) ++i;
        if (i >= count) break;
        BeginPolyline(w);
        for (; i < count; ++i) {
            const int t = type(i);
            // The ++i steps past the area or new-area point that ended the run. The search above
            // looks only for subtraction points, so it would pass that point anyway. Types
            // subtraction, subtraction, area, subtraction give two polylines: one of points 0 and
            // 1, one of point 3.
            if (t == kTypeAreaPoint || t == kTypeNewArea) {
                ++i;
                break;
            }
            // Other types, such as single points, are skipped without ending the run.
            if (t == kTypeSubtraction) WriteVertex(w, point(i));
        }
        w.Group(0, "SEQEND");
    }

    // Each single point becomes a circle of radius 0.5 at its position and its code as text of
    // height 3, placed 2 units right of and above it; both go on the special-points layer.
    for (i = 0; i < count; ++i) {
        const oPunkt& p = point(i);
        if (p.type != kTypeSingle) continue;
        w.Group(0, "CIRCLE");
        w.Group(8, kLayerSpecialPoints);
        w.Real(10, p.x);
        w.Real(20, p.y);
        w.Real(30, p.height);
        w.Real(40, 0.5);
        w.Group(0, "TEXT");
        w.Group(1, p.code.view());
        w.Group(8, kLayerSpecialPoints);
        w.Real(10, p.x + 2);
        w.Real(20, p.y + 2);
        w.Real(30, p.height);
        w.Real(40, 3);
    }

    w.Group(0, "ENDSEC");
    // EOF closes the drawing, and one more line break follows, added without group framing.
    w.Group(0, "EOF");
    w.Text("\r\n");
}

}  // namespace

// An empty project returns kMsgNoPoints before anything reaches the sink, and the options are
// ignored. All three optional layers are declared whether or not any entity uses them.
oWriteResult WriteDxf(const CFlaeche& f, const ExportOptions&, IByteSink& sink) {
    if (f.Count() == 0) return {false, kMsgNoPoints};
    CDxfWriter w(sink);
    WriteHeader(w, f, f.minX - 2, f.maxX + 5, f.minY - 2, f.maxY + 5, f.minH, f.maxH);
    WriteTables(w, true, true, true);
    WriteBlocks(w, kLayerArea);
    WriteEntities(w, f);
    // Sends the last partial buffer; without this call the file would stop at the last full flush.
    w.Flush();
    return {};
}

}  // namespace kuvo
